// Quest sharing within a group: the server's verdicts on the player's share become message lines,
// and a quest another member shares becomes the accept dialog whose confirmation goes back.
//
// Files:
//   state  the pending verdicts, the waiting confirmation and the held quest (QuestShare)
//   net    the verdicts, the shared quests and the session's end
//   feed   feed_quest_share and drain_quest_share
// Systems: feed_quest_share (UiFeed), drain_quest_share (after UiInput); the one-shot handlers of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_quest_share {

struct QuestSharePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_quest_share::QuestSharePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_quest_share
