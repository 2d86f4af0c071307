// Internal: what an open window holds.
#pragma once

#include <SDL2/SDL.h>

#include "engine/platform/window.hpp"

namespace engine::platform {

// Owns both handles. Either may be null, so a partly filled Impl can be destroyed.
struct NativeWindow::Impl {
    SDL_Window* win = nullptr;
    Window desc;
    SDL_Cursor* cursor = nullptr;
    ~Impl() {
        if (cursor) {
            // Switches to the default cursor first, so the one being freed is not in use.
            SDL_SetCursor(SDL_GetDefaultCursor());
            SDL_FreeCursor(cursor);
        }
        if (win) SDL_DestroyWindow(win);
    }
    void apply_mode();
    void apply_cursor();
};

}  // namespace engine::platform
