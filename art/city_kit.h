#pragma once
// The city kit: buildings, road pieces with markings, street furniture, trees and people.
// Footprints are centred on the origin with the base at y = 0 unless a piece says otherwise.
#include "engine/gen/mesh.h"

namespace art {

using engine::Color;
using engine::gen::Mesh;

// How much of a block's facade is built: everything; for far away, its windows bare panes without
// frames, mullions or sills (each thinner than a pixel there, and most of the triangles); further
// still, each floor's row of windows one band of glass with the wall between the windows laid
// over it as strips, the same grid of panes from a fraction of the triangles.
enum class Facade { full, far, distant };
// Door on the +Z face.
Mesh building(float width, float height, float depth, Color wall, int floors, Facade facade = Facade::full);
// Straight road along Z, from -length/2 to +length/2, top at y = 0, with edge lines and a dashed
// centre line; road_crossing is a square junction with zebra crossings on its four sides.
Mesh road_piece(float length, float width);
Mesh road_crossing(float width);
Mesh sidewalk(float length, float width);  // pavement slab with kerbs, 0.15 m high, along Z
Mesh lamp_post();                          // about 5 m high, arm and lamp facing +Z
Mesh tree();                               // trunk and a low-poly crown, about 5 m high
Mesh tree_far();                           // the same with a coarser trunk and crown, for far away
Mesh lamp_post_far();                      // the same post with coarse round parts
Mesh traffic_cone();
Mesh person(Color shirt = {0.2f, 0.45f, 0.85f, 1});  // about 1.8 m, facing +Z, feet at y = 0

}  // namespace art

namespace art {

// More of the kit: houses with a pitched roof (ridge along X), low warehouses with a loading door
// on +Z, the harbour's crane and containers, street furniture and the park's fountain.
Mesh house(float width, float depth, int floors, Color wall, Color roof, bool far = false);  // far: bare panes
Mesh warehouse(float width, float depth, float height, Color wall);
Mesh traffic_light();  // pole with an arm over the road (+Z) and a dark head; lamps are separate
Mesh crane();          // about 32 m, jib along +Z
Mesh shipping_container(Color colour);  // 6 x 2.6 x 2.4 m, long side along Z
Mesh shipping_container_far(Color colour);  // a plain box of the same size, ribs left out
Mesh bench();
Mesh fountain();       // basin 7 m across
Mesh clock_tower();    // the downtown landmark, about 46 m
Mesh railing(float length);  // 1 m high, along Z, centred

}  // namespace art
