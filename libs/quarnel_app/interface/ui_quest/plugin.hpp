// The quest-giver module: the dialog's state with its server events, the quest information lines,
// the walk-away close of the dialog, and the quest log's header names.
//
// Files:
//   plugin              this plug-in
//   giver (game floor)  the open dialog and its stage, the queued refusal messages, the dialog's flags
//   net                 the dialog's four stages, the completion, the refusals, the quest log's changes
//   lines               the quest information lines: accepted, completed and failed quests, rewards
//   feed                the dialog as the interface sees it, with its completion sound
//   requests            the player's answers in the dialog, carried to the server
//   reward_spell        the spell a quest teaches or casts as its reward, as the interface shows it
//   header_names        the quest log's header names, read once at start-up
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_quest {

struct UiQuestPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_quest::UiQuestPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_quest
