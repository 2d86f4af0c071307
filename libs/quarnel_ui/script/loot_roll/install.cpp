// The group-loot roll functions. A need or greed on an item that binds when picked up waits for the
// player's confirmation (the game side asks and the dialog answers through ConfirmLootRoll); every
// other choice is a vote to send.
#include "quarnel_ui/script/loot_roll/loot_roll.hpp"

#include <lua.hpp>

#include <array>
#include <optional>
#include <string>

#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::loot_roll {

namespace loot_roll_detail {

constexpr uint8_t kGreed = 2;  // the highest choice

// The entry is copied out inside the inner scope, so the borrow has ended before anything is
// pushed; the pointer from `find` refers into the model and must not be used after that scope.
int item_info(lua_State* L) {
    const uint32_t roll_id = char_stats::args::u32(L, 1);
    std::optional<loot::LootRollEntry> entry;
    {
        const model::ModelRef model = model::borrow(L);
        if (const loot::LootRollEntry* found = find(*model, roll_id)) entry = *found;
    }
    // An unknown roll still gives six values, with count and quality as the number 1, so a
    // script's multiple assignment keeps its positions.
    if (!entry) {
        lua_pushnil(L);
        lua_pushnil(L);
        lua_pushnumber(L, 1);
        lua_pushnumber(L, 1);
        lua_pushnil(L);
        lua_pushnil(L);
        return 6;
    }
    char_stats::args::push_optional_text(L, entry->texture);
    char_stats::args::push_optional_text(L, entry->name);
    char_stats::args::push_integer(L, entry->count);
    // A missing quality reads as 1, while a stored 0 stays 0.
    char_stats::args::push_integer(L, entry->quality.value_or(1));
    lua_pushboolean(L, entry->bind_on_pickup);
    char_stats::args::push_integer(L, entry->item_id);
    return 6;
}

// An unknown roll and an entry without a link give the same answer, since both leave `link` empty.
int item_link(lua_State* L) {
    const uint32_t roll_id = char_stats::args::u32(L, 1);
    std::optional<std::string> link;
    {
        const model::ModelRef model = model::borrow(L);
        if (const loot::LootRollEntry* found = find(*model, roll_id)) link = found->link;
    }
    char_stats::args::push_optional_text(L, link);
    return 1;
}

// Answers the stored milliseconds without counting down here; an unknown roll gives 0.
int time_left(lua_State* L) {
    const uint32_t roll_id = char_stats::args::u32(L, 1);
    uint32_t left = 0;
    {
        const model::ModelRef model = model::borrow(L);
        if (const loot::LootRollEntry* found = find(*model, roll_id)) left = found->time_left_ms;
    }
    char_stats::args::push_integer(L, left);
    return 1;
}

int roll_on_loot(lua_State* L) {
    const uint32_t roll_id = char_stats::args::u32(L, 1);
    const uint8_t choice = char_stats::args::u8(L, 2);
    model::ModelMut model = model::borrow_mut(L);
    const loot::LootRollEntry* entry = find(*model, roll_id);
    // An unknown roll or a choice above 2 is dropped without a Lua error; this test also guards
    // the dereference below.
    if (!entry || choice > kGreed) return 0;
    // For an item that binds, choice 2 goes to the confirms and choice 0 to the votes; for any
    // other item, 1 and 2 go to the votes as well.
    auto& queue = choice != 0 && entry->bind_on_pickup ? model->loot_roll_confirms : model->loot_roll_votes;
    queue.emplace_back(roll_id, choice);
    return 0;
}

// Queues a vote whatever the item's binding, so a confirmed choice is not sent round to the
// confirms again. The roll is looked up anew, as it may have closed in the meantime.
int confirm_loot_roll(lua_State* L) {
    const uint32_t roll_id = char_stats::args::u32(L, 1);
    const uint8_t choice = char_stats::args::u8(L, 2);
    model::ModelMut model = model::borrow_mut(L);
    if (choice <= kGreed && find(*model, roll_id)) model->loot_roll_votes.emplace_back(roll_id, choice);
    return 0;
}

}  // namespace loot_roll_detail

// The pointer leads into the model's own vector, so replacing or resizing the list invalidates it.
const loot::LootRollEntry* find(const model::Model& model, uint32_t roll_id) {
    for (const loot::LootRollEntry& entry : model.loot_rolls->rolls)
        if (entry.roll_id == roll_id) return &entry;
    return nullptr;
}

Step install(lua_State* L) {
    using namespace loot_roll_detail;
    // The array size must match the entries: a larger one would add a value-initialized entry at
    // the end.
    static constexpr std::array<GlobalFunction, 5> functions{{
        {"GetLootRollItemInfo", &item_info},
        {"GetLootRollItemLink", &item_link},
        {"GetLootRollTimeLeft", &time_left},
        {"RollOnLoot", &roll_on_loot},
        {"ConfirmLootRoll", &confirm_loot_roll},
    }};
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::loot_roll
