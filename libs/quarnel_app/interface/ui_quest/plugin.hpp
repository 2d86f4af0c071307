// The quest-giver module: the dialog's state with its server events, the quest information lines,
// the walk-away close of the dialog, and the quest log's header names.
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_quest {

struct UiQuestPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_quest::UiQuestPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_quest
