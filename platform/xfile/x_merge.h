#pragma once
// Merges the meshes of a parsed X file into one XMesh: frame transforms
// applied, faces fanned into triangles and grouped by material, vertices split
// wherever a position is used with two normals or by two materials.
#include "platform/xfile/x_mesh.h"
#include "platform/xfile/x_scene.h"

#include <string>

namespace xfile {

// The material given to a mesh without a material list when other meshes of
// the same file have one: mid grey, opaque.
XMaterial defaultXMaterial();

bool mergeXScene(const XScene& scene, XMesh& mesh, std::string& error);

} // namespace xfile
