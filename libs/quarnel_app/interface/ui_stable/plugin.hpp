// The stable master window's game side: which master's window is open with the pets it listed and
// the slots bought, the window's snapshot and events, the interface's stable requests, the server's
// stable results with the refused purchase's line, and the pet the window's model shows.
//
// Files:
//   state     the open window (StableOpen), the refused actions (StableErrors), the slot price
//             table and the window's place among the NPC windows
//   snapshot  the window as the interface reads it
//   net       the stabled-pet list, the stable results and the session's end
//   feed      feed_stable, drain_stable and feed_stable_booth
// Systems, in order: the walk-away check (before feed_stable), feed_stable (UiFeed), drain_stable
// and feed_stable_booth (after UiInput; the booth while the window is open or the booth still shows
// a pet); one-shot handlers of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_stable {

struct UiStablePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_stable::UiStablePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_stable
