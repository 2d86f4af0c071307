// The reputation functions of the interface: the faction list grouped under collapsible headers,
// the selection, the watched faction and the at-war and inactive changes queued for the game side.
// `collate` is the name ordering every header list of the interface shares.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/reputation/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::reputation {

// Sets the module's Lua globals in their order; the first failure ends it.
Step install(lua_State* L);

// The name ordering: the texts under the full Unicode lower-case mapping compared byte by byte
// (UTF-8, a prefix first), ties broken by the unchanged bytes, so "Bar" < "bar" < "Zed".
[[nodiscard]] std::strong_ordering collate(std::string_view a, std::string_view b);
// collate(a, b) < 0, for sorts.
[[nodiscard]] bool collate_less(std::string_view a, std::string_view b);

// The panel's groups built from the snapshot's factions: listed factions by header, the inactive
// ones apart; members by name, groups named headers first, then the unnamed key 0, then inactive.
[[nodiscard]] std::vector<FactionGroup> build_groups(std::span<const FactionEntry> factions);

// The rows as the panel numbers them from 1: each group's header, then its members unless the
// group is collapsed.
[[nodiscard]] std::vector<Row> rows(const model::Model& model);
// The 1-based row without building the list; none for 0, past the end, or a faction row whose
// entry the snapshot does not hold.
[[nodiscard]] std::optional<Row> row_at(const model::Model& model, uint64_t index);
[[nodiscard]] size_t num_rows(const model::Model& model);
// The faction of the 1-based row when it is a faction row; none otherwise.
[[nodiscard]] const FactionEntry* entry_at(const model::Model& model, uint64_t index);
[[nodiscard]] FactionEntry* entry_at_mut(model::Model& model, uint64_t index);

// Collapses or expands the group of a header row; index 0, a faction row or one past the end
// stands for every current group.
void set_collapsed(model::Model& model, uint64_t index, bool collapsed);

// The name of a group no header faction names: the global FACTION_INACTIVE (key -1) or
// FACTION_OTHER when it is a string or number, else "Inactive" or "Other". The model must be free.
[[nodiscard]] std::string synthetic_header(lua_State* L, int64_t key);

// The 1-based row of the selected faction; 0 when none is selected or its group is collapsed.
[[nodiscard]] uint64_t selected_row(const model::Model& model);

}  // namespace quarnel_ui::script::reputation
