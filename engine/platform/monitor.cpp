/*
 * Builds a snapshot of the connected displays by querying the library afresh on each call, so
 * nothing is cached.
 */
#include "engine/platform/monitor.hpp"

#include <SDL2/SDL.h>

#include "engine/platform/platform.hpp"

namespace engine::platform {

std::vector<Monitor> monitors(const Platform&) {
    std::vector<Monitor> out;
    // A negative count reports failure; the loop then never runs and the result is empty.
    const int displays = SDL_GetNumVideoDisplays();
    for (int d = 0; d < displays; ++d) {
        Monitor m;
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(d, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
            m.physical = {uint32_t(desktop.w), uint32_t(desktop.h)};
        // An error code here leaves the mode list empty, yet the display is still returned.
        const int n = SDL_GetNumDisplayModes(d);
        for (int i = 0; i < n; ++i) {
            SDL_DisplayMode mode{};
            if (SDL_GetDisplayMode(d, i, &mode) == 0 && mode.w > 0 && mode.h > 0)
                m.modes.push_back({uint32_t(mode.w), uint32_t(mode.h)});
        }
        out.push_back(std::move(m));
    }
    return out;
}

}  // namespace engine::platform
