// The quest-giver dialog's functions of the interface: the greeting, detail, progress and reward
// pages read from the stored dialog, and the verbs that queue the player's answers. The quest log
// shares the item lines, the reward spell's results and the index rule declared here.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/quest/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::quest {

// Sets the 29 globals of the dialog in their fixed order; the first failure ends it.
Step install(lua_State* L);

// The item list a type names: "required", "choice" or "reward", compared exactly; none otherwise.
const std::vector<QuestItemView>* item_vec(const QuestState& dialog, std::string_view type);

// The line at a 1-based index of a list; none for 0 or past the end.
const QuestItemView* item_at(const std::vector<QuestItemView>& items, uint64_t index);

// Pushes the text as a Lua string.
void push_text(lua_State* L, std::string_view text);

// Pushes the five results of an item line: its name (the empty string while unknown), its icon
// (nil when absent), count, quality, and 1 when the player can use it. Returns 5.
int push_item_line(lua_State* L, const QuestItemView& line);

// Pushes the three results of a reward spell: its icon, its name (each nil when absent) and 1 when
// it belongs to a trade skill; three nils without a spell. Returns 3.
int reward_spell_returns(lua_State* L, const std::optional<QuestRewardSpell>& spell);

// An index argument read through Lua's own number coercion and truncated toward zero, saturated to
// the 64-bit range (NaN gives 0); a value Lua cannot make a number raises `message`.
int64_t coerced_index(lua_State* L, int index, std::string_view message);

}  // namespace quarnel_ui::script::quest
