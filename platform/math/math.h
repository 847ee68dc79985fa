#pragma once
// Conventions: row vectors (p x M, translation in row 4; A x B applies A first).
// Left-handed axes (+X right, +Y up, +Z forward); a positive angle turns clockwise seen
// from the axis's positive end. Single precision throughout; angles in radians.
//
// The whole math layer in one include.
#include "platform/math/bounding_sphere.h"
#include "platform/math/compare.h"
#include "platform/math/math_types.h"
#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/trigonometry.h"
#include "platform/math/vector.h"
