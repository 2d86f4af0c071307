// The trade-skill list as the window shows it: recipes grouped under header rows by the class and
// sub-class of what they make, groups and recipes in a fixed order, the sub-class and slot filters
// and the collapsed headers applied, and the visible rows addressed from 1. The view keeps nothing
// of its own: every read groups, sorts and filters the stored snapshot again.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/tradeskill/state.hpp"

namespace quarnel_ui::script::tradeskill::view {

// One header group and the recipes under it.
struct TradeSkillGroup {
    std::string name{};
    std::vector<size_t> recipe_indices{};  // in recipe order
    uint32_t item_class = 0;               // the group key, first half
    uint32_t subclass = 0;                 // and second half
    bool operator==(const TradeSkillGroup&) const = default;

    [[nodiscard]] GroupKey key() const { return {item_class, subclass}; }
};

// A group's header row.
struct RowHeader {
    std::string name{};
    uint32_t item_class = 0;
    uint32_t subclass = 0;
    bool operator==(const RowHeader&) const = default;
    [[nodiscard]] GroupKey key() const { return {item_class, subclass}; }
};

// A recipe's row, by its recipe index.
struct RowEntry {
    size_t recipe_index = 0;
    bool operator==(const RowEntry&) const = default;
};

// One visible row: a group's header or one recipe. The two kinds stand outside the row so that
// they are complete where the variant asks whether it can be default-constructed.
struct Row {
    using Header = RowHeader;
    using Entry = RowEntry;
    std::variant<Header, Entry> value;
    bool operator==(const Row&) const = default;

    Row() = default;
    template <class Kind, class... Args>
    explicit Row(std::in_place_type_t<Kind> kind, Args&&... args) : value(kind, Kind{std::forward<Args>(args)...}) {}

    [[nodiscard]] const Header* header() const { return std::get_if<Header>(&value); }
    [[nodiscard]] const Entry* entry() const { return std::get_if<Entry>(&value); }
};

// The slot bit that means "not equippable".
inline constexpr uint32_t kNonEquipSlotBit = 23;

// The equipment-slot mask of a made item's inventory type: bit n for equipment slot n (0 = head),
// bit 19 for bags, bit 23 for items that are not equippable (also types 0 and above 28).
[[nodiscard]] uint32_t slot_mask(uint32_t inventory_type);

// The name order of both sorts: Unicode lower case compared byte by byte, ties by the stored bytes.
[[nodiscard]] std::strong_ordering collate(std::string_view a, std::string_view b);

// The order of the recipes within a group, for a stable sort: "optimal" first, then by item level,
// then by name.
[[nodiscard]] bool recipe_before(const TradeSkillRecipe& a, const TradeSkillRecipe& b);

// The groups of every recipe, ignoring all filters. A group is named after its first recipe's
// sub-class (empty for the group of unknown items); its recipes go by difficulty, item level and
// name; the groups by class, name and, for equal names, sub-class number, so the order never
// depends on anything but the snapshot.
[[nodiscard]] std::vector<TradeSkillGroup> build_groups(std::span<const TradeSkillRecipe> recipes);

// Whether neither the sub-class filter nor the slot filter hides the recipe.
[[nodiscard]] bool passes_filters(const model::Model& model, const TradeSkillRecipe& recipe);

// The visible rows: each group with a recipe that passes the filters shows its header and, unless
// collapsed, those recipes. Empty without an open window. Built afresh on each call.
[[nodiscard]] std::vector<Row> rows(const model::Model& model);
[[nodiscard]] size_t num_rows(const model::Model& model);
// The row at a 1-based position; none for 0 and past the end.
[[nodiscard]] const Row* row_at(std::span<const Row> rows, uint64_t index);

// The 1-based row of the first recipe row; 0 when there is none.
[[nodiscard]] uint32_t first_recipe_index(const model::Model& model);
// The 1-based row that shows the selected recipe; 0 when none is selected or it is not shown.
[[nodiscard]] uint32_t selected_visible_index(const model::Model& model);

// Selects the recipe of a recipe row; a header row changes nothing; 0, a row past the list or no
// open window clear the selection.
void select(model::Model& model, uint32_t index);
// Collapses (or expands) the header at a 1-based row; index 0 collapses every group of the
// snapshot or expands all. Recipe rows and rows past the list change nothing.
void set_collapsed(model::Model& model, uint64_t index, bool collapse);

// The slot bits (0-23, ascending) that at least one recipe's made item has; no filter applies.
[[nodiscard]] std::vector<uint32_t> present_inv_slots(const model::Model& model);

// The recipe shown at a 1-based visible row: none for 0, a header row, a row past the list or no
// open window. The pointer lives as long as the stored snapshot.
[[nodiscard]] const TradeSkillRecipe* recipe_at(const model::Model& model, uint64_t row);

}  // namespace quarnel_ui::script::tradeskill::view
