// The trade-skill window's functions of the interface: the skill line, the visible rows and their
// recipes, links, the selection, the two filters, collapsing headers, and the verbs that queue a
// recipe or close the window. Readers answer through the view (view.hpp); verbs change its fields
// or leave requests and flags for the game side. Nothing here fires an event.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::tradeskill::api {

// The count DoTradeSkill queues: 1 without a repeat; otherwise the repeat (at least 1, at most the
// 32-bit maximum) capped by how often the reagents suffice, where 0 available counts as 1.
[[nodiscard]] uint32_t repeat_count(std::optional<int64_t> repeat, uint32_t num_available);

// Sets the 25 functions as globals, from GetTradeSkillLine to SetTradeSkillInvSlotFilter in the
// window's order; the first failure ends it.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::tradeskill::api
