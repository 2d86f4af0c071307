// The guild functions of the interface: the roster with its selection and offline filter, the
// ranks and their rights, the message of the day and information text, member notes, the rank
// editor and the guild commands. Readers answer from the snapshot the game side stores; verbs queue
// requests it takes once per frame. Nothing here fires an event.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/guild/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::guild {

// Sets the 46 guild globals in their fixed order; the first failure stops it.
Step install(lua_State* L);

// The name a rank may take: the text up to its first NUL when that holds 1 to 16 UTF-16 code
// units; none otherwise. Nothing else is changed (no trimming).
std::optional<std::string> gated_rank_name(std::string_view text);

// The rank editor's entries as a rank's rights bits set them.
RankEditFlags rank_edit_flags_of(uint32_t flags);

// The rights a save gives a rank: the stored flags with the table's bits replaced by the pending ones.
uint32_t saved_rank_rights(uint32_t stored, const RankEditFlags& pending);

// The row SetGuildRosterSelection selects: 0 for a negative index, else the index capped at the
// whole roster's length (0 clears the selection).
uint32_t roster_selection(int64_t index, size_t members);

}  // namespace quarnel_ui::script::guild
