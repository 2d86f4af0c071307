// The talent window's game side: the talent tables, the pages of the player's class fed into the
// script host, and the interface's learn calls sent to the server.
//
// Files:
//   plugin   this plug-in
//   talents  the talent tables resource and its start-up loader
//   pages    rank_of and build_pages: the pages of one race and class (no world access)
//   feed     feed_talents and its memo
//   learn    drain_talent_learns
// Systems, in order: Startup load_talents (after AssetSet); Update feed_talents (UnitFeed),
// drain_talent_learns (after UiInput).
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_talent {

struct UiTalentPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_talent::UiTalentPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_talent
