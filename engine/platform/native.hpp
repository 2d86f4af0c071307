// For the engine's own back ends (the GPU device) only: the windowing library's handle of an open
// window. Nothing outside engine/ includes this.
#pragma once

struct SDL_Window;

namespace engine::platform {
class NativeWindow;
SDL_Window* sdl_window(const NativeWindow& w);
}  // namespace engine::platform
