#pragma once
#include "MeshBuilder.h"

// Which part of each sample picture textures which part of its mesh: the
// meshes and the pictures are made to the same layout.
namespace Lumek::Content::UvRegions {

// Clothes: the torso, the sleeves (and a hood), the legs, and trims (collars,
// cuffs, strings, boots).
inline constexpr UvRect GarmentBody{{0.0f, 0.0f}, {1.0f, 0.58f}};
inline constexpr UvRect GarmentSleeve{{0.0f, 0.58f}, {1.0f, 0.74f}};
inline constexpr UvRect GarmentLeg{{0.0f, 0.74f}, {1.0f, 0.9f}};
inline constexpr UvRect GarmentTrim{{0.0f, 0.9f}, {1.0f, 1.0f}};

// Hair and helmets: the main surface, and an accent (a hair tie, a visor).
inline constexpr UvRect HeadMain{{0.0f, 0.0f}, {1.0f, 0.8f}};
inline constexpr UvRect HeadAccent{{0.0f, 0.8f}, {1.0f, 1.0f}};

// Glasses: the frame and the lenses.
inline constexpr UvRect GlassesFrame{{0.0f, 0.0f}, {1.0f, 0.5f}};
inline constexpr UvRect GlassesLens{{0.0f, 0.5f}, {1.0f, 1.0f}};

// The balloon: its skin and its string.
inline constexpr UvRect BalloonSkin{{0.0f, 0.0f}, {1.0f, 0.8f}};
inline constexpr UvRect BalloonString{{0.0f, 0.8f}, {1.0f, 1.0f}};

}  // namespace Lumek::Content::UvRegions
