#pragma once
// Reads the world's cameras, lights, mesh renderers and UI elements into the renderers' terms.
// This is the one place where scene objects meet graphics.
#include "engine/core/world.h"
#include "engine/gen/image.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/ui_renderer.h"

namespace engine::window {

// Fills `out` (reusing its storage) from the active camera, the sun and every enabled mesh
// renderer on an active object. False when there is no camera (nothing 3D to draw).
bool collect_scene(World& world, render::RenderScene& out);

// The camera's clear colour, for frames without a 3D view.
Color background_colour(World& world);

// Draws every visible image and text of the world's canvases, in their order.
// `seconds` drives the caret's blink.
void draw_ui(World& world, render::UiRenderer& ui, double seconds);

// A generated picture (engine::gen::registered_picture, then image_by_name), made once per name: for the renderers and
// the UI layout. Null for an unknown name.
const gen::Image* cached_picture(const std::string& name);
std::optional<render::Picture> generated_picture(const std::string& name);

// Nine-slice border, in source pixels, of pictures made to stretch (panels and pill buttons);
// zero for pictures that stretch whole.
int slice_margin_of(const std::string& picture, int width, int height);

}  // namespace engine::window
