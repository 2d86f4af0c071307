// The window side of the mouse look: this frame's buttons, motion and cursor from SDL into the
// camera's per-frame mouse struct, and the look's cursor requests back to SDL — relative mouse mode
// where the driver has it, else hide, grab and warp back to the saved place in logical pixels.
#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "quarnel_app/game/player/camera.hpp"

struct SDL_Window;

namespace quarnel_app::player::mouse_sdl {

struct MouseMemo {
    bool right = false, left = false;
};

struct CursorState {
    bool relative = false;  // relative mode is on
    bool hidden = false;    // hidden and grabbed without relative mode
};

// A position the engine reports in drawable pixels, in the window's logical pixels.
glm::vec2 to_logical(glm::vec2 drawable, float hidpi_ratio);
// Drawable pixels per logical pixel of the window (1 when unknown).
float hidpi_ratio(SDL_Window* window);

camera::MouseFrame read_mouse_frame(SDL_Window* window, MouseMemo& memo, bool over_ui, bool loading_screen);
void apply_look_effects(SDL_Window* window, const camera::LookEffects& effects, CursorState& state);

}  // namespace quarnel_app::player::mouse_sdl
