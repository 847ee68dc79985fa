#pragma once
// The content files the program loads at start-up, named as it names them
// (relative to the folder that holds Content/). The program's loaders take
// their paths from here, and the platform's content search counts a folder as
// the program's content only when it holds every one of them, so the two
// cannot drift apart. The ship's textures are named inside the model file and
// found through it.
#include <array>

namespace content_list {

inline constexpr const char* shipModel = "Content/Models/bigship1.x";
inline constexpr const char* floorEffect = "Content/Shaders/parallax_normal_mapping.fx";
inline constexpr const char* modelEffect = "Content/Shaders/blinn_phong.fx";
inline constexpr const char* floorColorMap = "Content/Textures/floor_color_map.dds";
inline constexpr const char* floorHeightMap = "Content/Textures/floor_height_map.dds";
inline constexpr const char* floorNormalMap = "Content/Textures/floor_normal_map.dds";

inline constexpr std::array<const char*, 6> programFiles = {
    shipModel, floorEffect, modelEffect, floorColorMap, floorHeightMap, floorNormalMap};

} // namespace content_list
