// Internal: what an open window holds.
#pragma once

#include <SDL2/SDL.h>

#include "engine/platform/window.hpp"

namespace engine::platform {

struct NativeWindow::Impl {
    SDL_Window* win = nullptr;
    Window desc;
    ~Impl() {
        if (win) SDL_DestroyWindow(win);
    }
    void apply_mode();
    void apply_cursor();
};

}  // namespace engine::platform
