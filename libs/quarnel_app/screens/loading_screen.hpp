// The loading screen's plug-in: the cover's state, the messages that raise and drop it, its driver
// and the input swallowed under it. The state it drives is on the session floor
// (session/loading_screen.hpp), where the game floor reads it.
//
// Files:
//   loading_screen                  this plug-in
//   loading_screen/driver           the per-frame driver
//   loading_screen/cover_tree       the node tree, its visibility, art and bar
//   loading_screen/input            input swallowed under the cover
//   loading_screen (session floor)  the cover's state (LoadingScreen, EntryCover), which the game floor reads
#pragma once

#include <string>

#include "engine/app/plugin.hpp"

namespace quarnel_app::loading_screen {

struct LoadingScreenPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::loading_screen::LoadingScreenPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::loading_screen
