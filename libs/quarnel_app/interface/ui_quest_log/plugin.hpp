// The quest log's game side, file by file:
//   state     the quest templates, the last snapshot's bookkeeping and the collapsed headers
//   net       the template answers and the session's end
//   order     the headers and the order of groups and quests
//   entries   the header and quest entries, objective lines and details
//   feed      the per-frame quest log and the server clock for its timers
//   requests  the interface's abandon, share and collapse requests
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_quest_log {

struct UiQuestLogPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_quest_log::UiQuestLogPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_quest_log
