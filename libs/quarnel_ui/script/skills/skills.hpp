// The skill-line functions of the interface: the player's skill lines under their categories, the
// reported ranks, the selection and the abandon requests queued for the game side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/reputation/reputation.hpp"
#include "quarnel_ui/script/skills/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::skills {

// Sets the module's Lua globals in their order; the first failure ends it.
Step install(lua_State* L);

// The skill list orders names by the reputation list's rule.
using reputation::collate;
using reputation::collate_less;

// The groups by category: members ranked lines first, each part by name (the reputation list's
// collate); groups by order, then by id.
[[nodiscard]] std::vector<SkillGroup> build_groups(std::span<const SkillEntry> skills);

[[nodiscard]] std::vector<Row> rows(const model::Model& model);
// The 1-based row without building the list; none for 0, past the end, or a skill row whose entry
// the snapshot does not hold.
[[nodiscard]] std::optional<Row> row_at(const model::Model& model, uint64_t index);
[[nodiscard]] size_t num_rows(const model::Model& model);
// The skill line of the 1-based row when it is a skill row; none otherwise.
[[nodiscard]] const SkillEntry* entry_at(const model::Model& model, uint64_t index);

// A header row collapses or expands its group; index 0 stands for every group (expanding empties
// the set); a skill row or an index past the end does nothing.
void set_collapsed(model::Model& model, uint64_t index, bool collapsed);
// A skill row selects its line; anything else clears the selection.
void set_selected(model::Model& model, uint64_t index);
// The 1-based row of the selected line; 0 when none is selected or its group is collapsed.
[[nodiscard]] uint64_t selected_index(const model::Model& model);

// The (rank, max rank) reported for an entry: the bonus added to non-zero values, below 1 gives 0,
// a single-rank line as 0 or 1 out of 1.
[[nodiscard]] std::pair<int64_t, int64_t> displayed_ranks(const SkillEntry& entry);

}  // namespace quarnel_ui::script::skills
