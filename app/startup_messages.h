#pragma once
// The texts of the start-up error boxes.
#include <string>

inline constexpr const char* startupErrorCaption = "Error";
inline constexpr const char* direct3DFailureText = "Direct3D initialization failed!";
inline constexpr const char* fontFailureText = "Failed to create font.";

// "Application initialization failed!", two line feeds, then the failure's own text.
std::string initializationFailureText(const char* what);
