#pragma once
// The city kit: buildings, road pieces with markings, street furniture, trees and people.
// Footprints are centred on the origin with the base at y = 0 unless a piece says otherwise.
#include "engine/gen/mesh.h"

namespace art {

using engine::Color;
using engine::gen::Mesh;

// Door on the +Z face. `far`: the same block for drawing far away, its windows bare panes without
// frames, mullions or sills (each thinner than a pixel there, and most of the triangles).
Mesh building(float width, float height, float depth, Color wall, int floors, bool far = false);
// Straight road along Z, from -length/2 to +length/2, top at y = 0, with edge lines and a dashed
// centre line; road_crossing is a square junction with zebra crossings on its four sides.
Mesh road_piece(float length, float width);
Mesh road_crossing(float width);
Mesh sidewalk(float length, float width);  // pavement slab with kerbs, 0.15 m high, along Z
Mesh lamp_post();                          // about 5 m high, arm and lamp facing +Z
Mesh tree();                               // trunk and a low-poly crown, about 5 m high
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
Mesh bench();
Mesh fountain();       // basin 7 m across
Mesh clock_tower();    // the downtown landmark, about 46 m
Mesh railing(float length);  // 1 m high, along Z, centred

}  // namespace art
