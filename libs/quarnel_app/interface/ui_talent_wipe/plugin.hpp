// A trainer's talent-reset offer: the server's offer, the interface's confirmation dialog and the
// confirmation sent back, with the offer dropped when the player walks away from the trainer.
//
// Files:
//   plugin  this plug-in
//   state   the pending offer (TalentWipeState) and its place among the NPC windows
//   net     the server's offer
//   feed    feed_talent_wipe and drain_talent_wipe
// Systems, in order: the walk-away check (before feed_talent_wipe), feed_talent_wipe (UiFeed),
// drain_talent_wipe (after UiInput); the one-shot handler of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_talent_wipe {

struct UiTalentWipePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_talent_wipe::UiTalentWipePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_talent_wipe
