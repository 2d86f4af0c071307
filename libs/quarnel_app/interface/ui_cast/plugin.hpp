// The interface's casting bar: the edges the spell messages queue become the interface's cast
// events once a frame, beside the flag that tells the interface whether the player is casting.
//
// Files:
//   plugin              this plug-in
//   edges (game floor)  the queue of cast-bar edges
//   feed                the feed that fires them and sets the casting flag
// Systems, in order: Update feed_cast_bar (UnitFeed, after the spell feature's LocalCancel).
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_cast {

struct UiCastPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_cast::UiCastPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_cast
