// The trainer window's game side: which trainer's list is open with its services kept current, the
// window's snapshot and events, the interface's purchases, and the tooltip spells of the services.
//
// Files:
//   trainer (game floor)  the open window (TrainerOpen), the refused purchases (TrainerErrors) and the
//                         tooltip spells (TrainerTooltipSubjects)
//   law                   each service's header group, icon and tooltip subject
//   reeval                the service states derived again from what the player and the pet know
//   net                   the trainer list, the purchase answers, the spell events and the session's end
//   feed                  feed_trainer and drain_trainer
// Systems, in order: the walk-away check (before feed_trainer), feed_trainer (UiFeed and TrainerFeed,
// after UnitFeed), drain_trainer (after UiInput); one-shot handlers of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_trainer {

struct UiTrainerPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_trainer::UiTrainerPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_trainer
