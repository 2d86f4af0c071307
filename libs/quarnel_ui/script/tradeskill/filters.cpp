/*
 * Lets scripts read and change which recipe groups and which inventory slots are shown. The two
 * filters are stored in opposite senses: a set of hidden group keys, and a bit mask of shown
 * slots. Each call rebuilds the current list from the snapshot and uses the script's 1-based index
 * to find the key or bit, with 0 standing for the whole filter. Setters turn their other arguments
 * into one FilterChange, edit the model and raise trade_skill_touched, which the game side reads
 * and clears.
 */
#include "quarnel_ui/script/tradeskill/filters.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tradeskill/recipe_lua.hpp"
#include "quarnel_ui/script/tradeskill/view.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_ui::script::tradeskill::filters {

namespace filters_detail {

using char_stats::args::push_flag;
using recipe_lua::index_arg;
using recipe_lua::optional_whole_arg;

// Bits 19 to 22 are the four bag slots and share one text.
constexpr std::array<std::string_view, 24> kSlotTextKeys{
    "HEADSLOT",     "NECKSLOT",   "SHOULDERSLOT", "SHIRTSLOT",    "CHESTSLOT",    "WAISTSLOT",
    "LEGSSLOT",     "FEETSLOT",   "WRISTSLOT",    "HANDSSLOT",    "FINGER0SLOT",  "FINGER1SLOT",
    "TRINKET0SLOT", "TRINKET1SLOT", "BACKSLOT",   "MAINHANDSLOT", "SECONDARYHANDSLOT", "RANGEDSLOT",
    "TABARDSLOT",   "BAGSLOT",    "BAGSLOT",      "BAGSLOT",      "BAGSLOT",      "NONEQUIPSLOT",
};

// What a setter's on-off and exclusive arguments ask for one entry.
enum class FilterChange : uint8_t { Hide, Only, Show };

// Hiding is tested first, so it wins over exclusive: 0 and 1 give Hide, 1 and 1 give Only. A
// missing on-off argument counts as on, so two missing arguments give Show.
FilterChange change_of(std::optional<int64_t> on_off, std::optional<int64_t> exclusive) {
    if (on_off && *on_off == 0) return FilterChange::Hide;
    if (exclusive && *exclusive != 0) return FilterChange::Only;
    return FilterChange::Show;
}

// Whether a slot bit is let through by the slot filter.
bool slot_shown(const model::Model& model, uint32_t bit) { return ((model.trade_skill_slot_filter >> bit) & 1u) != 0; }

}  // namespace filters_detail

// Bits past the table give an empty key instead of reading out of bounds.
std::string_view slot_text_key(uint32_t bit) {
    return bit < filters_detail::kSlotTextKeys.size() ? filters_detail::kSlotTextKeys[bit] : std::string_view{};
}

int get_sub_class_filter(lua_State* L) {
    using namespace filters_detail;
    const uint64_t index = index_arg(L, 1);
    bool shown = false;
    {
        const model::ModelRef model = model::borrow(L);
        if (model->trade_skill) {
            const std::vector<view::TradeSkillGroup> groups = view::build_groups(model->trade_skill->recipes);
            const auto hidden = [&](const view::TradeSkillGroup& group) {
                return model->trade_skill_hidden_subclasses.contains(group.key());
            };
            // Index 0 asks whether nothing is hidden, which also holds for an empty group list. It
            // must be handled before the subtraction below, and an index past the end leaves the
            // answer false.
            if (index == 0)
                shown = std::ranges::none_of(groups, hidden);
            else if (index <= groups.size())
                shown = !hidden(groups[size_t(index - 1)]);
        }
    }
    push_flag(L, shown);
    return 1;
}

int set_sub_class_filter(lua_State* L) {
    using namespace filters_detail;
    const uint64_t index = index_arg(L, 1);
    const FilterChange change = change_of(optional_whole_arg(L, 2), optional_whole_arg(L, 3));
    const model::ModelMut model = model::borrow_mut(L);
    if (!model->trade_skill) return 0;
    std::set<GroupKey>& hidden = model->trade_skill_hidden_subclasses;
    // Index 0 shows every group again, whatever the other two arguments ask.
    if (index == 0) {
        hidden.clear();
        model->trade_skill_touched = true;
        return 0;
    }
    const std::vector<view::TradeSkillGroup> groups = view::build_groups(model->trade_skill->recipes);
    // An index past the end changes nothing and leaves the touched flag alone.
    if (index > groups.size()) return 0;
    // The key is stored rather than the position, so the choice still fits its group when a new
    // snapshot of the same skill line orders the groups differently.
    const GroupKey key = groups[size_t(index - 1)].key();
    switch (change) {
        case FilterChange::Hide:
            hidden.insert(key);
            break;
        case FilterChange::Only:
            // With groups A, B and C, index 2 leaves A and C in the hidden set.
            hidden.clear();
            for (const view::TradeSkillGroup& group : groups)
                if (group.key() != key) hidden.insert(group.key());
            break;
        case FilterChange::Show:
            hidden.erase(key);
            break;
    }
    model->trade_skill_touched = true;
    return 0;
}

int get_inv_slots(lua_State* L) {
    // The list is a copy and the borrow ends with this statement, so the text lookups below run
    // without the model borrowed.
    const std::vector<uint32_t> slots = view::present_inv_slots(*model::borrow(L));
    recipe_lua::reserve_results(L, slots.size());
    for (const uint32_t bit : slots) {
        // A slot without a text still pushes an empty string; skipping it would shift later
        // results away from the indexes the slot filter functions use.
        const std::string text = strings::global(L, slot_text_key(bit)).value_or(std::string{});
        lua_pushlstring(L, text.data(), text.size());
    }
    return int(slots.size());
}

int get_inv_slot_filter(lua_State* L) {
    using namespace filters_detail;
    const uint64_t index = index_arg(L, 1);
    bool shown = false;
    {
        const model::ModelRef model = model::borrow(L);
        if (model->trade_skill) {
            const std::vector<uint32_t> slots = view::present_inv_slots(*model);
            // Only slots in the current list are tested, so cleared bits of other slots do not
            // matter.
            if (index == 0)
                shown = std::ranges::all_of(slots, [&](uint32_t bit) { return slot_shown(*model, bit); });
            else if (index <= slots.size())
                shown = slot_shown(*model, slots[size_t(index - 1)]);
        }
    }
    push_flag(L, shown);
    return 1;
}

int set_inv_slot_filter(lua_State* L) {
    using namespace filters_detail;
    const uint64_t index = index_arg(L, 1);
    const FilterChange change = change_of(optional_whole_arg(L, 2), optional_whole_arg(L, 3));
    const model::ModelMut model = model::borrow_mut(L);
    if (!model->trade_skill) return 0;
    uint32_t& filter = model->trade_skill_slot_filter;
    if (index == 0) {
        filter = 0xFFFF'FFFFu;
        model->trade_skill_touched = true;
        return 0;
    }
    const std::vector<uint32_t> slots = view::present_inv_slots(*model);
    if (index > slots.size()) return 0;
    // From here `bit` is a mask, not a position: slot bit 4 becomes 0x10.
    const uint32_t bit = 1u << slots[size_t(index - 1)];
    switch (change) {
        case FilterChange::Hide:
            filter &= ~bit;
            break;
        case FilterChange::Only:
            // This also clears the bits of slots not in the current list, so a slot that first
            // appears in a later snapshot of the same skill line starts out hidden.
            filter = bit;
            break;
        case FilterChange::Show:
            filter |= bit;
            break;
    }
    model->trade_skill_touched = true;
    return 0;
}

}  // namespace quarnel_ui::script::tradeskill::filters
