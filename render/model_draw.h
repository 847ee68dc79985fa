#pragma once
// The ship's draw: one subset per material, the material sent before each.

void drawModel();
