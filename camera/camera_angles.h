#pragma once
// Degree and radian conversions of the camera, in single precision. Angles
// cross the camera's interface in degrees and become radians just before a
// math call; the one conversion back is the pitch that lookAt reads off.

inline constexpr float radiansPerDegree = 0.017453292f;
inline constexpr float degreesPerRadian = 57.295776f;
