// The stance bar (shapeshift forms, stances and toggled auras): the feed that tells the interface
// the bar's buttons, and the press of a button, which the script call dispatch serves.
//
// Files:
//   plugin   this plug-in
//   forms    the bar's spells and order, the active and icon rules, the kinds of change
//   feed     the per-frame feed
//   cast     a button's press: cast, cancel or nothing
// Systems, in order: Update feed_shapeshift_bar (UnitFeed, before CooldownEvents).
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_shapeshift {

struct UiShapeshiftPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_shapeshift::UiShapeshiftPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_shapeshift
