/*
 * Checks the packing of mesh vertices and indices into smaller forms by unpacking the result and
 * comparing it with the source. Positions and uvs must come back exact, normals and colours within
 * a small tolerance. Input that does not fit gives an empty result, so the tests assert that there
 * is one before reading it.
 */
#include "engine/render/vertex_pack.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using namespace engine::render;

TEST(VertexPack, KeepsPositionsAndUvsExactlyAndNormalsAndColoursClose) {
  gen::Mesh m = gen::box({2, 3, 4});
  // 0.5 * 255 = 127.5 lies midway between two steps, the worst case for the colour tolerance
  // below.
  m.vertices[0].color = {0.2f, 0.5f, 1.0f, 0.0f};
  m.vertices[1].uv = {137.25f, -3.5f};  // tiled uvs go far past 1
  auto packed = pack_vertices(m.vertices);
  ASSERT_TRUE(packed);
  ASSERT_EQ(packed->size(), m.vertices.size());
  for (std::size_t i = 0; i < m.vertices.size(); ++i) {
    const gen::Vertex& v = m.vertices[i];
    const PackedVertex& p = (*packed)[i];
    EXPECT_EQ(p.position[0], v.position.x);
    EXPECT_EQ(p.position[1], v.position.y);
    EXPECT_EQ(p.position[2], v.position.z);
    EXPECT_EQ(p.uv[0], v.uv.x);
    EXPECT_EQ(p.uv[1], v.uv.y);
    Vec3 n = unpack_normal(p.normal);
    EXPECT_NEAR(n.x, v.normal.x, 1.0f / 511);
    EXPECT_NEAR(n.y, v.normal.y, 1.0f / 511);
    EXPECT_NEAR(n.z, v.normal.z, 1.0f / 511);
    float rgba[4] = {v.color.r, v.color.g, v.color.b, v.color.a};
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(p.color[c] / 255.0f, rgba[c], 0.51f / 255);  // half a step, and float rounding
  }
}

TEST(VertexPack, NegativeNormalsSurviveTheSignBits) {
  gen::Vertex v{};
  // Not of unit length: the components must come back as given, so normalising while packing would
  // fail this test.
  v.normal = {-1, 0.25f, -0.6f};
  v.color = {1, 1, 1, 1};
  auto packed = pack_vertices(std::span(&v, 1));
  ASSERT_TRUE(packed);
  Vec3 n = unpack_normal((*packed)[0].normal);
  EXPECT_NEAR(n.x, -1, 1.0f / 511);
  EXPECT_NEAR(n.y, 0.25f, 1.0f / 511);
  EXPECT_NEAR(n.z, -0.6f, 1.0f / 511);
}

TEST(VertexPack, ColoursBrighterThanOneAreNotPacked) {
  gen::Mesh m = gen::box({1, 1, 1});
  // One channel above 1 in a single vertex is enough to refuse the whole mesh.
  m.vertices[3].color = {1.4f, 1, 1, 1};
  EXPECT_FALSE(pack_vertices(m.vertices));
}

TEST(VertexPack, IndicesNarrowOnlyWhenEveryVertexIsReachable) {
  // 65534 is the last valid index of a mesh with 65535 vertices.
  std::vector<std::uint32_t> small{0, 1, 2, 2, 1, 65534};
  auto narrow = narrow_indices(small, 65535);
  ASSERT_TRUE(narrow);
  EXPECT_EQ(std::vector<std::uint16_t>(narrow->begin(), narrow->end()),
            (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 65534}));
  EXPECT_FALSE(narrow_indices(small, 70000));  // too many vertices for 16 bits
  std::vector<std::uint32_t> past{0, 1, 5};
  EXPECT_FALSE(narrow_indices(past, 3));  // an index past the mesh
}
