/*
 * Polls SDL for one frame of mouse input and carries out the camera's cursor requests. `MouseMemo`
 * holds the buttons of the previous read, from which presses and releases are derived.
 * `CursorState` remembers how the cursor was captured, so that the release undoes the same thing.
 */
#include "quarnel_app/game/player/mouse_sdl.hpp"

#include <SDL.h>

namespace quarnel_app::player::mouse_sdl {

glm::vec2 to_logical(glm::vec2 drawable, float ratio) { return ratio > 0.0f ? drawable / ratio : drawable; }

float hidpi_ratio(SDL_Window* window) {
    if (!window) return 1.0f;
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    // Also keeps the division below from a zero width. A drawable 2880 wide in a window 1440 wide
    // gives 2.0.
    if (w <= 0 || dw <= 0) return 1.0f;
    return float(dw) / float(w);
}

camera::MouseFrame read_mouse_frame(SDL_Window* window, MouseMemo& memo, bool over_ui, bool loading_screen) {
    camera::MouseFrame f;
    int x = 0, y = 0, dx = 0, dy = 0;
    const uint32_t buttons = SDL_GetMouseState(&x, &y);
    // SDL reports the motion since the previous call, so a second call in the same frame would
    // take motion away from the look.
    SDL_GetRelativeMouseState(&dx, &dy);
    f.right_down = buttons & SDL_BUTTON(SDL_BUTTON_RIGHT);
    f.left_down = buttons & SDL_BUTTON(SDL_BUTTON_LEFT);
    // Edges compare with the last read, so the memo must be updated after them. A click that
    // starts and ends between two reads is not seen.
    f.right_went_down = f.right_down && !memo.right;
    f.left_went_down = f.left_down && !memo.left;
    f.right_went_up = !f.right_down && memo.right;
    memo.right = f.right_down;
    memo.left = f.left_down;
    f.motion = {float(dx), float(dy)};
    f.cursor = {float(x), float(y)};
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
    const bool focused = window && SDL_GetMouseFocus() == window;
    f.cursor_in_view = focused && x >= 0 && y >= 0 && x < w && y < h;
    f.over_ui = over_ui;
    f.loading_screen = loading_screen;
    return f;
}

void apply_look_effects(SDL_Window* window, const camera::LookEffects& effects, CursorState& state) {
    // An unset `hide_cursor` means no request and keeps the current mode, while false means
    // release.
    if (!window || !effects.hide_cursor) return;
    if (*effects.hide_cursor) {
        // SDL returns 0 on success and −1 where relative mode is not supported.
        if (SDL_SetRelativeMouseMode(SDL_TRUE) == 0) {
            state.relative = true;
        } else {
            // Without relative mode the cursor is hidden and kept inside the window instead.
            SDL_ShowCursor(SDL_DISABLE);
            SDL_SetWindowGrab(window, SDL_TRUE);
            state.hidden = true;
        }
        return;
    }
    // The capture is undone before the warp, so that leaving relative mode cannot move the cursor
    // off the saved place.
    if (state.relative) SDL_SetRelativeMouseMode(SDL_FALSE);
    if (state.hidden) {
        SDL_SetWindowGrab(window, SDL_FALSE);
        SDL_ShowCursor(SDL_ENABLE);
    }
    state = {};
    // The saved place is in logical pixels, which is what the window's warp takes.
    if (effects.warp_cursor)
        SDL_WarpMouseInWindow(window, int(effects.warp_cursor->x), int(effects.warp_cursor->y));
}

}  // namespace quarnel_app::player::mouse_sdl
