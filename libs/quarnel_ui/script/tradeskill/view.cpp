/*
 * Derives the numbered trade-skill rows from the stored snapshot and resolves row numbers back to
 * recipes. build_groups buckets and sorts recipe indices, and rows drops what the filters hide and
 * flattens the rest into headers and entries. Row lookups, selection and the collapsing of a
 * single header go through that same list, so they agree on numbering while the model is
 * unchanged. Only select and set_collapsed write to the model; a row number obtained before a
 * change to filters, collapsed groups or snapshot may name a different row afterwards.
 */
#include "quarnel_ui/script/tradeskill/view.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/reputation/reputation.hpp"

namespace quarnel_ui::script::tradeskill {

std::string_view difficulty_word(TradeSkillDifficulty difficulty) {
    static constexpr std::array<std::string_view, 4> words{"optimal", "medium", "easy", "trivial"};
    // A value outside the enum is clamped to the last word, so it reads as "trivial" instead of
    // indexing past the array.
    return words[size_t(difficulty) < words.size() ? size_t(difficulty) : words.size() - 1];
}

}  // namespace quarnel_ui::script::tradeskill

namespace quarnel_ui::script::tradeskill::view {

namespace view_detail {

// Slot masks by inventory type 0-28; type 0 (and any type past the table) is "not equippable".
constexpr std::array<uint32_t, 29> kSlotMasks{
    1u << kNonEquipSlotBit,
    1u << 0,                 // head
    1u << 1,                 // neck
    1u << 2,                 // shoulder
    1u << 3,                 // body
    1u << 4,                 // chest
    1u << 5,                 // waist
    1u << 6,                 // legs
    1u << 7,                 // feet
    1u << 8,                 // wrist
    1u << 9,                 // hand
    1u << 10,                // finger
    1u << 12,                // trinket
    (1u << 15) | (1u << 16),  // one-hand weapon: either hand
    1u << 16,                // shield
    1u << 17,                // ranged
    1u << 14,                // cloak
    1u << 15,                // two-hand weapon
    1u << 19,                // bag
    1u << 18,                // tabard
    1u << 4,                 // robe
    1u << 15,                // main hand
    1u << 16,                // off hand
    1u << 16,                // held in the off hand
    1u << kNonEquipSlotBit,  // ammo
    1u << 17,                // thrown
    1u << 17,                // ranged (right)
    1u << kNonEquipSlotBit,  // quiver
    1u << 17,                // relic
};

// Groups by class (the unknown-item group last), then name; equal names go by sub-class number so
// that the order, and with it every group index scripts hold, is the same on each build.
bool group_before(const TradeSkillGroup& a, const TradeSkillGroup& b) {
    // no_subclass_key holds the largest 32-bit class, so this plain numeric comparison is what
    // puts the unknown-item group last.
    if (a.item_class != b.item_class) return a.item_class < b.item_class;
    if (const std::strong_ordering c = collate(a.name, b.name); c != 0) return c < 0;
    return a.subclass < b.subclass;
}

}  // namespace view_detail

uint32_t slot_mask(uint32_t inventory_type) {
    return inventory_type < view_detail::kSlotMasks.size() ? view_detail::kSlotMasks[inventory_type]
                                                           : view_detail::kSlotMasks[0];
}

// Group and recipe order both rest on this comparison, so a change to reputation::collate also
// moves trade-skill row numbers.
std::strong_ordering collate(std::string_view a, std::string_view b) { return reputation::collate(a, b); }

bool recipe_before(const TradeSkillRecipe& a, const TradeSkillRecipe& b) {
    // Compares the enum's numeric values, so reordering the TradeSkillDifficulty enumerators would
    // reorder the list.
    if (a.difficulty != b.difficulty) return a.difficulty < b.difficulty;
    if (a.product_item_level != b.product_item_level) return a.product_item_level < b.product_item_level;
    return collate(a.name, b.name) < 0;
}

std::vector<TradeSkillGroup> build_groups(std::span<const TradeSkillRecipe> recipes) {
    std::vector<TradeSkillGroup> groups;
    std::map<GroupKey, size_t> by_key;
    for (size_t index = 0; index < recipes.size(); ++index) {
        const TradeSkillRecipe& recipe = recipes[index];
        const GroupKey key = recipe.group_key();
        // groups.size() is read before the push_back below, so a new key maps to the slot about to
        // be filled, while a known key keeps its old slot. Recipes with keys A, B, A give A the
        // indices {0, 2} and B {1}.
        const auto [at, added] = by_key.try_emplace(key, groups.size());
        if (added)
            groups.push_back(TradeSkillGroup{recipe.subclass ? recipe.subclass->name : std::string(), {}, key.first,
                                             key.second});
        groups[at->second].recipe_indices.push_back(index);
    }
    // Only the indices are sorted; the recipes stay in place because rows and the selection refer
    // to them by snapshot position. Recipes that compare equal keep snapshot order.
    for (TradeSkillGroup& group : groups)
        std::ranges::stable_sort(group.recipe_indices, [&](size_t a, size_t b) {
            return recipe_before(recipes[a], recipes[b]);
        });
    // Has to follow the grouping loop: by_key stores positions in groups, and this sort makes them
    // stale.
    std::ranges::stable_sort(groups, view_detail::group_before);
    return groups;
}

bool passes_filters(const model::Model& model, const TradeSkillRecipe& recipe) {
    if (model.trade_skill_hidden_subclasses.contains(recipe.group_key())) return false;
    // One shared bit is enough: a one-hand weapon has bits 15 and 16 and passes if the filter has
    // either. A filter of 0 hides every recipe, since each mask has at least one bit.
    return (slot_mask(recipe.product_inventory_type) & model.trade_skill_slot_filter) != 0;
}

std::vector<Row> rows(const model::Model& model) {
    std::vector<Row> out;
    if (!model.trade_skill) return out;
    const std::vector<TradeSkillRecipe>& recipes = model.trade_skill->recipes;
    for (TradeSkillGroup& group : build_groups(recipes)) {
        if (model.trade_skill_hidden_subclasses.contains(group.key())) continue;
        std::erase_if(group.recipe_indices, [&](size_t index) { return !passes_filters(model, recipes[index]); });
        if (group.recipe_indices.empty()) continue;
        // The name is moved out here, but group.key() below reads only the two numbers and stays
        // valid.
        out.emplace_back(std::in_place_type<Row::Header>, std::move(group.name), group.item_class, group.subclass);
        // Tested after the header is added, so a collapsed group keeps a row through which it can
        // be expanded again.
        if (model.trade_skill_collapsed.contains(group.key())) continue;
        for (const size_t index : group.recipe_indices) out.emplace_back(std::in_place_type<Row::Entry>, index);
    }
    return out;
}

size_t num_rows(const model::Model& model) { return rows(model).size(); }

const Row* row_at(std::span<const Row> rows, uint64_t index) {
    // The check runs on the full 64-bit index before it is narrowed, and ruling out 0 keeps index
    // - 1 from wrapping. The result points into the caller's rows, which must outlive it.
    if (index == 0 || index > rows.size()) return nullptr;
    return &rows[size_t(index - 1)];
}

uint32_t first_recipe_index(const model::Model& model) {
    const std::vector<Row> visible = rows(model);
    const auto found = std::ranges::find_if(visible, [](const Row& row) { return row.entry() != nullptr; });
    return found == visible.end() ? 0 : uint32_t(found - visible.begin()) + 1;
}

uint32_t selected_visible_index(const model::Model& model) {
    // The stored selection is the recipe index plus 1, not a row number: recipe index 4 is stored
    // as 5 even if it is shown in row 2. Without this check, 0 would wrap when 1 is subtracted.
    if (model.trade_skill_selection == 0) return 0;
    const size_t wanted = size_t(model.trade_skill_selection) - 1;
    const std::vector<Row> visible = rows(model);
    const auto found = std::ranges::find_if(visible, [&](const Row& row) {
        const Row::Entry* entry = row.entry();
        return entry && entry->recipe_index == wanted;
    });
    return found == visible.end() ? 0 : uint32_t(found - visible.begin()) + 1;
}

void select(model::Model& model, uint32_t index) {
    const std::vector<Row> visible = rows(model);
    const Row* row = row_at(visible, index);
    if (!row) {
        model.trade_skill_selection = 0;
        model.trade_skill_selected_spell = 0;
        return;
    }
    const Row::Entry* entry = row->entry();
    if (!entry) return;  // a header keeps the selection
    model.trade_skill_selection = uint32_t(entry->recipe_index) + 1;
    // An entry row exists only when a snapshot is stored, so trade_skill needs no check here.
    model.trade_skill_selected_spell = model.trade_skill->recipes[entry->recipe_index].spell_id;
}

void set_collapsed(model::Model& model, uint64_t index, bool collapse) {
    if (index == 0) {
        if (!collapse) {
            model.trade_skill_collapsed.clear();
        } else if (model.trade_skill) {
            // Takes the groups from build_groups rather than rows, so groups currently hidden by a
            // filter are collapsed too.
            for (const TradeSkillGroup& group : build_groups(model.trade_skill->recipes))
                model.trade_skill_collapsed.insert(group.key());
        }
        return;
    }
    const std::vector<Row> visible = rows(model);
    const Row* row = row_at(visible, index);
    const Row::Header* header = row ? row->header() : nullptr;
    if (!header) return;
    if (collapse)
        model.trade_skill_collapsed.insert(header->key());
    else
        model.trade_skill_collapsed.erase(header->key());
}

std::vector<uint32_t> present_inv_slots(const model::Model& model) {
    std::vector<uint32_t> out;
    if (!model.trade_skill) return out;
    uint32_t present = 0;
    for (const TradeSkillRecipe& recipe : model.trade_skill->recipes) present |= slot_mask(recipe.product_inventory_type);
    // The bound is inclusive so that the "not equippable" bit is reported. A head item and a
    // one-hand weapon together give 0, 15, 16.
    for (uint32_t bit = 0; bit <= kNonEquipSlotBit; ++bit)
        if ((present >> bit) & 1u) out.push_back(bit);
    return out;
}

const TradeSkillRecipe* recipe_at(const model::Model& model, uint64_t row) {
    if (row == 0) return nullptr;
    const std::vector<Row> visible = rows(model);
    const Row* found = row_at(visible, row);
    const Row::Entry* entry = found ? found->entry() : nullptr;
    if (!entry) return nullptr;
    // Points into the model's recipes, not into the local row list, which is destroyed on return.
    return &model.trade_skill->recipes[entry->recipe_index];
}

}  // namespace quarnel_ui::script::tradeskill::view
