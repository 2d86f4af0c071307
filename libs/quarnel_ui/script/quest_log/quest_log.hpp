// The quest log's functions of the interface: the rows, objectives and details of the stored log,
// the selected row, the quest timers, the watched quests, and the abandon, share and header
// requests left for the game side. The item lines and reward spells are the dialog's records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/quest/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::quest_log {

// The most quests the player can watch at once.
inline constexpr size_t kMaxQuestWatches = 5;

// Sets the 33 globals of the log in their fixed order; the first failure ends it.
Step install(lua_State* L);

// The row at a 1-based index of the log; none for 0 or past the end.
const quest::QuestLogEntryView* row_at(const quest::QuestLogState& log, uint64_t row);
// The row at the stored selection, and its detail; none when the selection names no row.
const quest::QuestLogEntryView* selected_entry(const model::Model& model);
const quest::QuestLogDetail* selected_detail(const model::Model& model);

// Whether the quest is in the log: a quest row with its id, or hidden under a collapsed header.
bool in_log(const quest::QuestLogState& log, uint32_t quest_id);

// The seconds left of a timed row: floor(expires_at - server time - 1), saturated (NaN gives 0);
// none without the server time, for a row without a timer and for a failed quest.
std::optional<int64_t> seconds_left(const quest::QuestLogEntryView& entry, std::optional<double> server_time);
// The same, present only while the timer has not run out (0 or more seconds left).
std::optional<int64_t> live_seconds_left(const quest::QuestLogEntryView& entry, std::optional<double> server_time);

}  // namespace quarnel_ui::script::quest_log
