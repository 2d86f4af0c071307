// The loot window's Lua functions. An emptied slot keeps its place in the rows, so its number and
// the loot buttons showing later slots stay valid; its answers differ from a slot that never was.
#include "quarnel_ui/script/loot/loot.hpp"

#include <lua.hpp>

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/button/button.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/decimal_text.hpp"
#include "quarnel_ui/script/loot/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/region.hpp"

namespace quarnel_ui::script::loot {

namespace loot_detail {

constexpr const char* kQuestionMark = "Interface\\Icons\\INV_Misc_QuestionMark";
constexpr const char* kSetSlotUsage = "Usage: SetSlot(index)";
constexpr const char* kMethodsKey = "__quarnel_lootbutton_methods";

// The row at `index` (from 1): null when the slot does not exist or has been emptied.
const LootRow* row_at(const model::Model& model, uint64_t index) {
    if (!model.loot || index == 0 || index > model.loot->rows.size()) return nullptr;
    const std::optional<LootRow>& row = model.loot->rows[index - 1];
    return row ? &*row : nullptr;
}

int set_loot_portrait(lua_State* L) {
    const widget::RegionHandle texture = object::value_or_raise(L, region::this_texture(L, 1));
    model::ModelMut model = model::borrow_mut(L);
    if (model->loot && model->loot->source_is_unit) {
        // The portrait renderer knows the looted unit by this token, in capitals.
        region::show_portrait(*model, texture, "LOOT");
        lua_pushnumber(L, 1);
    } else {
        region::clear_texture(*model, texture);
        lua_pushnil(L);
    }
    return 1;
}

int num_loot_items(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    char_stats::args::push_integer(L, model->loot ? int64_t(model->loot->rows.size()) : 0);
    return 1;
}

int slot_info_fn(lua_State* L) {
    const uint64_t index = char_stats::args::non_negative(L, 1);
    const SlotInfo info = slot_info(*model::borrow(L), index);
    char_stats::args::push_optional_text(L, info.texture);
    lua_pushlstring(L, info.name.data(), info.name.size());
    char_stats::args::push_integer(L, info.quantity);
    char_stats::args::push_integer(L, info.quality);
    char_stats::args::push_integer(L, info.item_id);
    return 5;
}

int slot_link(lua_State* L) {
    const uint64_t index = char_stats::args::non_negative(L, 1);
    std::optional<std::string> link;
    {
        const model::ModelRef model = model::borrow(L);
        if (const LootRow* row = row_at(*model, index)) link = row->link;
    }
    char_stats::args::push_optional_text(L, link);
    return 1;
}

// LootSlotIsItem and LootSlotIsCoin: whether the slot holds a row of the kind the upvalue names.
int slot_is_kind(lua_State* L) {
    const bool coin = lua_toboolean(L, lua_upvalueindex(1)) != 0;
    const uint64_t index = char_stats::args::non_negative(L, 1);
    bool answer = false;
    {
        const model::ModelRef model = model::borrow(L);
        if (const LootRow* row = row_at(*model, index)) answer = row->coin == coin;
    }
    lua_pushboolean(L, answer);
    return 1;
}

int is_fishing_loot(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    const bool fishing = model->loot && model->loot->fishing;
    char_stats::args::push_flag(L, fishing);
    return 1;
}

// LootButton:SetSlot(index): ties the button to the loot slot `index` (stored from 0); an index
// below 1 unties it.
int set_slot(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE) object::raise(L, object::table_expected(L, 1));
    std::optional<double> number;
    if (lua_type(L, 2) == LUA_TNUMBER) {
        number = lua_tonumber(L, 2);
    } else if (lua_type(L, 2) == LUA_TSTRING) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, 2, &length);
        number = decimal_text(std::string_view(bytes, length));
    }
    if (!number) object::raise(L, kSetSlotUsage);
    const double whole = std::trunc(*number);
    // NaN fails the comparison and unties the button.
    const bool present = whole >= 1;
    const uint32_t slot = !present ? 0 : whole > 4294967295.0 ? 4294967294u : uint32_t(whole) - 1;
    object::value_or_raise(L, button::set_loot_slot(L, 1, present, slot));
    return 0;
}

int loot_slot(lua_State* L) {
    const uint32_t slot = char_stats::args::u32(L, 1);
    model::borrow_mut(L)->loot_confirms.push_back(slot);
    return 0;
}

int close_loot(lua_State* L) {
    model::borrow_mut(L)->loot_close = true;
    return 0;
}

int master_loot_candidate(lua_State* L) {
    const uint32_t index = char_stats::args::u32(L, 1);
    std::optional<std::string> name;
    {
        const model::ModelRef model = model::borrow(L);
        if (model->loot && index >= 1 && index <= model->loot->candidates.size())
            name = model->loot->candidates[index - 1];
    }
    char_stats::args::push_optional_text(L, name);
    return 1;
}

int give_master_loot(lua_State* L) {
    const uint32_t slot = char_stats::args::u32(L, 1);
    const uint32_t candidate = char_stats::args::u32(L, 2);
    model::borrow_mut(L)->loot_master_gives.emplace_back(slot, candidate);
    return 0;
}

void store_button_methods(lua_State* L) {
    lua_newtable(L);
    lua_pushcfunction(L, &set_slot);
    lua_setfield(L, -2, "SetSlot");
    lua_setfield(L, LUA_REGISTRYINDEX, kMethodsKey);
}

}  // namespace loot_detail

SlotInfo slot_info(const model::Model& model, uint64_t index) {
    if (!model.loot || index == 0 || index > model.loot->rows.size()) return SlotInfo{};
    const std::optional<LootRow>& row = model.loot->rows[index - 1];
    if (!row) return SlotInfo{std::nullopt, std::string(), 0, -1, 0};
    return SlotInfo{row->texture ? row->texture : std::optional<std::string>(loot_detail::kQuestionMark),
                    row->name.value_or(std::string()), row->quantity,
                    row->quality ? int64_t(*row->quality) : -1, row->item_id};
}

Step install(lua_State* L) {
    using namespace loot_detail;
    static constexpr std::array<FlaggedGlobal, 7> readers{{
        {"SetLootPortrait", &set_loot_portrait, -1},
        {"GetNumLootItems", &num_loot_items, -1},
        {"GetLootSlotInfo", &slot_info_fn, -1},
        {"GetLootSlotLink", &slot_link, -1},
        {"LootSlotIsItem", &slot_is_kind, 0},
        {"LootSlotIsCoin", &slot_is_kind, 1},
        {"IsFishingLoot", &is_fishing_loot, -1},
    }};
    static constexpr std::array<GlobalFunction, 4> requests{{
        {"LootSlot", &loot_slot},
        {"CloseLoot", &close_loot},
        {"GetMasterLootCandidate", &master_loot_candidate},
        {"GiveMasterLoot", &give_master_loot},
    }};
    if (Step step = set_flagged_globals(L, readers); !step) return step;
    if (Step step = protect(L, &store_button_methods); !step) return step;
    return set_global_functions(L, requests);
}

}  // namespace quarnel_ui::script::loot
