// The craft window's game side: the second profession window, opened by the trade-skill openers
// that carry a craft type. It lists the crafts of that type the player knows and casts DoCraft's
// crafts; nothing repeats.
//
// Files:
//   craft  the open window (CraftOpen)
//   feed   feed_craft and drain_craft
// Systems: Update feed_craft (UnitFeed), drain_craft after UiInput; on_session_end on Disconnected.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_craft {

struct UiCraftPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_craft::UiCraftPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_craft
