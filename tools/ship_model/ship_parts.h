#pragma once
// The ship, part by part, in model units: about 10 long, 9.4 across the wing
// tips and 2.5 high, the nose toward -Z, +Y up.
#include "tools/ship_model/ship_mesh.h"

namespace ship_model {

void addFuselage(ShipMesh& mesh);
void addCanopy(ShipMesh& mesh);
// Both sides: each part is built on the +X side and mirrored.
void addWings(ShipMesh& mesh);
void addEngines(ShipMesh& mesh);
void addFins(ShipMesh& mesh);

ShipMesh buildShip();

} // namespace ship_model
