#pragma once
// Touch routing and hit testing for the UI model. The front end feeds fingers (the mouse is
// finger 0); the console's `press` taps through the same path as a player would.
#include "engine/components/ui.h"

namespace engine::ui {

// The topmost touch target under a point: an Image with raycast_target, a Text with
// raycast_target, or a Button, Slider or InputField on an object without an Image; only objects
// active in the hierarchy on enabled canvases count. Null when nothing is there.
GameObject* hit_test(World& world, Vec2 screen_px);

// The Button, Slider or InputField that takes a press on `object`: the nearest enabled one on the
// object or its parents, provided it is interactable; null otherwise.
Component* interactable_of(GameObject& object);

// Touches, one finger per id. A button is held from down to up and clicks when the finger lifts
// over the same button; a slider follows its finger; an input field takes focus when tapped.
// A finger going down anywhere but the focused input field ends its editing.
void pointer_down(World& world, int finger, Vec2 screen_px);
void pointer_move(World& world, int finger, Vec2 screen_px);
void pointer_up(World& world, int finger, Vec2 screen_px);
// Down and up at once, on a finger of its own.
void tap(World& world, Vec2 screen_px);
// Lifts every finger without clicks (focus loss, scene changes in the front end).
void cancel_pointers(World& world);

// The input field being edited, if any (the front end routes text input and backspace to it).
InputField* focused_input(World& world);
// Whether a finger that went down on `target` is still down (a steering wheel springs back when
// it is let go).
bool held_by_finger(const World& world, const Component& target);

}  // namespace engine::ui
