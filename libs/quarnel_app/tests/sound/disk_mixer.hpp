// The mixer over SDL's disk audio driver, writing to the file `SDL_DISKAUDIOFILE` names: the real
// output path without a sound card, for tests that record the mix through the tap.
#pragma once

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/core/error.hpp"
#include "quarnel_app/game/sound/mixer.hpp"
#include "quarnel_app/game/sound/output/device.hpp"

namespace quarnel_app_test {

inline engine::Result<quarnel_app::sound::mixer::Mixer> disk_mixer(const std::optional<std::filesystem::path>&) {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) ::setenv("SDL_AUDIODRIVER", "disk", 1);
    auto host = quarnel_app::sound::output::device::sdl_host();
    (void)host->default_output_device();
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver == nullptr || std::strcmp(driver, "disk") != 0)
        if (SDL_AudioInit("disk") != 0) return std::unexpected(engine::Error::format("disk driver: {}", SDL_GetError()));
    return quarnel_app::sound::mixer::Mixer::open(host);
}

}  // namespace quarnel_app_test
