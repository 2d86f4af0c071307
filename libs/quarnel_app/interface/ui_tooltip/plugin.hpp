// The game side of the interface's tooltips: the mouse-over world tooltip of what the pointer is
// over (a unit, a game object, a corpse) and the spell tooltip views the interface asks for.
//
// Files:
//   plugin     this plug-in and its systems
//   mouseover  drive_mouseover_tooltip, its memo and its pure steps (interface point, lock lines)
//   keyed      a GlobalStrings key filled with its arguments, for every builder of keyed lines
//   spell_feed, spell_views, spell_deps   the spell tooltip feed, its views and their recorded inputs
// Systems: UnitFeed drive_mouseover_tooltip; UiFeed feed_spell_tooltips (while the in-game interface
// is up).
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_tooltip {

struct UiTooltipPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_tooltip::UiTooltipPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_tooltip
