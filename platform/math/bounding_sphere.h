#pragma once
// Conventions: row vectors (p x M, translation in row 4; A x B applies A first).
// Left-handed axes (+X right, +Y up, +Z forward); a positive angle turns clockwise seen
// from the axis's positive end. Single precision throughout; angles in radians.
#include "platform/math/math_types.h"
#include "platform/result.h"

// A sphere enclosing count positions, the first at firstPosition and each next
// one stride bytes further on (the first three floats of each record, any
// alignment). The centre is the centroid and the radius the largest distance
// from it. Fails with E_INVALIDARG, writing nothing, on a null pointer, a count
// of 0, a stride below 12 bytes, or a position or result that is not finite.
HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* firstPosition, DWORD count, DWORD stride,
                                  D3DXVECTOR3* center, float* radius);
