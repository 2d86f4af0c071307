/*
 * Switches the cover's state: raise restarts the bar, the frame count and the wait-log clock
 * together and leaves the tip cue alone, while drop sets that cue and leaves the map and bar for
 * the next raise to overwrite.
 */
#include "quarnel_app/session/loading_screen.hpp"

#include <fmt/format.h>

#include "engine/core/log.hpp"

namespace quarnel_app::loading_screen {

void LoadingScreen::raise(std::string_view reason, bool awaiting, std::optional<uint32_t> for_map, float now) {
    up = true;
    blackout = false;
    awaiting_snap = awaiting;
    map = for_map;
    ready_frames = 0;
    shown = 0;
    raised_at = now;
    last_wait_log = now;
    engine::log::info("loading screen: up ({}, map {})", reason,
                      for_map ? fmt::format("Some({})", *for_map) : std::string("None"));
}

void LoadingScreen::drop() {
    up = false;
    transition = true;
    art_resolved = false;
    blackout = false;
}

}  // namespace quarnel_app::loading_screen
