#pragma once
// Mesh vertices in the compact form the GPU is given: a software GL keeps its own copy of every
// buffer, so each byte saved here is saved on every mesh the city makes.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/gen/mesh.h"

namespace engine::render {

struct PackedVertex {
  float position[3];
  std::uint32_t normal;  // signed normalised 10:10:10:2 (x in the low bits)
  float uv[2];
  std::uint8_t color[4];  // unsigned normalised
};
static_assert(sizeof(PackedVertex) == 28);

// Packs when every colour is in 0..1 (bytes cannot hold brighter); otherwise returns nothing
// and the mesh goes up in full.
std::optional<std::vector<PackedVertex>> pack_vertices(std::span<const gen::Vertex> vertices);

// 16-bit indices when the mesh has few enough vertices; otherwise nothing.
std::optional<std::vector<std::uint16_t>> narrow_indices(std::span<const std::uint32_t> indices, std::size_t vertex_count);

// What pack_vertices stored, back as floats (the GPU's reading of it).
Vec3 unpack_normal(std::uint32_t n);

}  // namespace engine::render
