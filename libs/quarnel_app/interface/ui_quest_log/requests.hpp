// The interface's quest-log requests, once its input has run: abandoning a quest sends the
// quest-log slot the last snapshot showed it in (a quest not shown is ignored), sharing sends the
// quest to the party unchecked, and collapsing or expanding changes the collapsed header names the
// next snapshot reads. Without a script host the requests wait.
#pragma once

#include <cstdint>
#include <span>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_quest_log/state.hpp"
#include "quarnel_ui/script/quest/state.hpp"

namespace quarnel_app::net {
struct NetCommands;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_quest_log {

// Each quest in queue order: one quest-log removal for the slot of its first shown pair.
void abandon_quests(const QuestLog& log, std::span<const uint32_t> quests, ::quarnel_app::net::NetCommands* commands);
// Each quest in queue order: one push to the party.
void share_quests(std::span<const uint32_t> quests, ::quarnel_app::net::NetCommands* commands);
// Index 0 is every header of the last snapshot (expanding it forgets every collapse); n is the
// n-th entry of the last snapshot, and nothing when that is past the end or a quest.
void toggle_headers(QuestLog& log, std::span<const quarnel_ui::script::quest::QuestHeaderToggle> toggles);

void drain_quest_log_abandons(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                              engine::Res<QuestLog> log, engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands);
void drain_quest_log_pushes(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                            engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands);
void drain_quest_log_collapses(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                               engine::ResMut<QuestLog> log);

}  // namespace quarnel_app::ui_quest_log
