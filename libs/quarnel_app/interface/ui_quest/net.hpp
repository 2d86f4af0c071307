// The quest giver's server events: the dialog's four stages, the completion with its information
// lines, the giver's refusals, the quest log's failures and progress (which make every giver's status
// worth asking again), the statuses themselves, and the session's edges.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_quest::net {

// QuestGiverStatus on_giver_status, QuestGreeting on_greeting, QuestDetail on_detail, QuestProgress
// on_progress, QuestOffer on_offer, QuestComplete on_complete, QuestObjectiveKill on_objective_kill,
// QuestObjectiveItem on_objective_item, QuestObjectivesComplete on_objectives_complete, QuestFailed
// on_failed, QuestLogFull on_log_full, QuestGiverInvalid on_giver_invalid, QuestGiverFailed
// on_giver_failed, Disconnected on_session_end, Connected on_login, Worldport on_worldport; in that
// order. Inserts the empty `QuestGiver` and `QuestLines` when they are absent.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_quest::net
