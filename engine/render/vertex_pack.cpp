/*
 * Converts mesh vertices and indices to smaller integer forms, refusing the whole mesh when a
 * colour or index does not fit, so a caller gets either a complete result or nothing.
 */
#include "engine/render/vertex_pack.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace engine::render {

namespace {

// Scales to -511..511 and keeps the low ten bits in two's complement: -1 becomes -511, stored as
// 513.
std::uint32_t snorm10(float v) {
  auto i = static_cast<std::int32_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 511.0f));
  return static_cast<std::uint32_t>(i) & 0x3ffu;
}

float from_snorm10(std::uint32_t bits) {
  std::int32_t i = static_cast<std::int32_t>(bits & 0x3ffu);
  // Restores the sign: 513 - 1024 = -511, which reads back as -1.
  if (i >= 512) i -= 1024;
  return std::max(static_cast<float>(i) / 511.0f, -1.0f);
}

// NaN fails both comparisons, so a NaN colour also makes pack_vertices() return nothing.
bool unit(float v) { return v >= 0 && v <= 1; }

}  // namespace

std::optional<std::vector<PackedVertex>> pack_vertices(std::span<const gen::Vertex> vertices) {
  std::vector<PackedVertex> out;
  out.reserve(vertices.size());
  for (const gen::Vertex& v : vertices) {
    const Color& c = v.color;
    if (!unit(c.r) || !unit(c.g) || !unit(c.b) || !unit(c.a)) return std::nullopt;
    PackedVertex p;
    p.position[0] = v.position.x;
    p.position[1] = v.position.y;
    p.position[2] = v.position.z;
    p.normal = snorm10(v.normal.x) | snorm10(v.normal.y) << 10 | snorm10(v.normal.z) << 20;
    p.uv[0] = v.uv.x;
    p.uv[1] = v.uv.y;
    float rgba[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i) p.color[i] = static_cast<std::uint8_t>(std::lround(rgba[i] * 255.0f));
    out.push_back(p);
  }
  return out;
}

std::optional<std::vector<std::uint16_t>> narrow_indices(std::span<const std::uint32_t> indices, std::size_t vertex_count) {
  // At most 65535 vertices pass, so the largest index is 65534 and 0xffff, GL's 16-bit primitive
  // restart value, never appears.
  if (vertex_count > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
  std::vector<std::uint16_t> out;
  out.reserve(indices.size());
  for (std::uint32_t i : indices) {
    if (i >= vertex_count) return std::nullopt;
    out.push_back(static_cast<std::uint16_t>(i));
  }
  return out;
}

Vec3 unpack_normal(std::uint32_t n) { return {from_snorm10(n), from_snorm10(n >> 10), from_snorm10(n >> 20)}; }

}  // namespace engine::render
