// The pet functions read the pet bar and panel the game side stored last and queue what scripts
// ask of the pet: casts and orders on the shared script-call queue, autocast toggles, renames and
// the counted gives-up. Nothing here fires an event; the game side announces its own changes.
#include "quarnel_ui/script/pet/pet.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script/action/cooldown.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/counter.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/pet/state.hpp"
#include "quarnel_ui/script/slot_args.hpp"

namespace quarnel_ui::script::pet {

namespace pet_detail {

// An optional text: absent or nil gives none; a string or a number its text; anything else raises.
std::optional<std::string> optional_text(lua_State* L, int index) {
    if (binding_abi::absent_or_nil(L, index)) return std::nullopt;
    const int type = lua_type(L, index);
    // The type is tested first because lua_tolstring returns null for other types, and a
    // std::string cannot be built from null.
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        object::raise_bad_argument(L, index,
                                   "string expected, got " + std::string(binding_abi::value_type_name(L, index)));
    lua_pushvalue(L, index);  // a number is converted on the copy, leaving the argument as it was
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    // Copied with its length, so embedded zero bytes survive, and before the pop, after which Lua
    // may collect the text.
    std::string out(text, length);
    lua_pop(L, 1);
    return out;
}

void push_text_or_nil(lua_State* L, const std::optional<std::string>& text) {
    if (text)
        lua_pushlstring(L, text->data(), text->size());
    else
        lua_pushnil(L);
}

// Answers a flag as 1 or nil. A 0 would not do for false, since Lua treats 0 as true. The returned
// 1 is the result count, so a binding with a single flag can return this call directly.
int push_one_or_nil(lua_State* L, bool flag) {
    if (flag)
        lua_pushinteger(L, 1);
    else
        lua_pushnil(L);
    return 1;
}

// Turns a script's slot, counted from 1, into an entry of the stored bar, or null when it is out
// of range. With ten actions, slot 10 gives `actions[9]` and slot 11 gives null. Slot 0 needs its
// own test because `slot - 1` would wrap to the largest uint32_t. The pointer aims into the stored
// vector and does not outlast the next set_pet_actions.
const StoredPetAction* slot_at(const model::Model& model, uint32_t slot) {
    const std::vector<StoredPetAction>& actions = model.pet_bar->actions;
    if (slot == 0 || slot > actions.size()) return nullptr;
    return &actions[slot - 1];
}

// Milliseconds to the expiry, rounded half away from zero; an expiry already passed answers 0,
// since the interface reads the result as time remaining.
int get_pet_time_remaining(lua_State* L) {
    std::optional<double> expiry;
    double now = 0;
    {
        const model::ModelRef model = model::borrow(L);
        expiry = model->pet_bar->expiry;
        now = model->now;
    }
    if (!expiry) {
        lua_pushnil(L);
        return 1;
    }
    // Both values are script-clock seconds: an expiry of 12.5 at time 10.25 gives 2250.
    const double ms = std::round((*expiry - now) * 1000.0);
    lua_pushnumber(L, ms > 0 ? ms : 0.0);  // NaN fails the test too
    return 1;
}

int pet_has_action_bar(lua_State* L) { return push_one_or_nil(L, model::borrow(L)->pet_bar->has_action_bar); }

int get_pet_actions_usable(lua_State* L) { return push_one_or_nil(L, model::borrow(L)->pet_bar->actions_usable); }

int get_pet_action_info(lua_State* L) {
    const uint32_t slot = slot_args::u32(L, 1);
    std::optional<PetActionView> view;
    if (const StoredPetAction* stored = slot_at(*model::borrow(L), slot)) view = stored->view;
    // Only a slot outside the bar ends here with a single nil. An empty slot inside the bar still
    // returns seven values, with nil for its name.
    if (!view) {
        lua_pushnil(L);
        return 1;
    }
    push_text_or_nil(L, view->name);
    push_text_or_nil(L, view->subtext);
    push_text_or_nil(L, view->texture);
    push_one_or_nil(L, view->is_token);
    push_one_or_nil(L, view->is_active);
    push_one_or_nil(L, view->autocast_allowed);
    push_one_or_nil(L, view->autocast_enabled);
    return 7;
}

int get_pet_action_cooldown(lua_State* L) {
    const uint32_t slot = slot_args::u32(L, 1);
    // The default answer stands when the slot is out of range, so that case goes through the same
    // push as a filled slot and raises nothing.
    action::CooldownAnswer answer;
    {
        const model::ModelRef model = model::borrow(L);
        if (const StoredPetAction* stored = slot_at(*model, slot))
            answer = action::cooldown_answer(stored->view.cooldown, model->now);
    }
    return action::push_cooldown(L, answer);
}

int is_pet_attack_active(lua_State* L) {
    const uint32_t slot = slot_args::u32(L, 1);
    const StoredPetAction* stored = slot_at(*model::borrow(L), slot);
    // The null test must come first, as it guards the access to the view. The answer is a real
    // boolean, unlike the 1-or-nil flags of the other readers.
    lua_pushboolean(L, stored != nullptr && stored->view.attack_active);
    return 1;
}

int cast_pet_action(lua_State* L) {
    const uint32_t slot = slot_args::u32(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    const StoredPetAction* stored = slot_at(*model, slot);
    // A name is what marks a slot as filled, so a cast on an empty or out-of-range slot is dropped
    // silently. The queued call carries the slot number counted from 1, not the slot's action
    // value.
    if (stored != nullptr && stored->view.name)
        model->script_calls.push(calls::ScriptCall{calls::ScriptCall::CastPetAction{slot}});
    return 0;
}

int toggle_pet_autocast(lua_State* L) {
    const uint32_t slot = slot_args::u32(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    const StoredPetAction* stored = slot_at(*model, slot);
    // Only the request is recorded. The stored `autocast_enabled` stays as it was, so
    // GetPetActionInfo gives the old state until the next set_pet_actions. Two toggles of one slot
    // before a drain leave it in the list twice.
    if (stored != nullptr && stored->view.autocast_allowed) model->pet_requests->autocast_toggles.push_back(slot);
    return 0;
}

int has_pet_ui(lua_State* L) {
    bool shown = false;
    bool hunter = false;
    {
        const model::ModelRef model = model::borrow(L);
        shown = model->pet_bar->has_pet_ui;
        hunter = model->pet_bar->stats.hunter_pet;
    }
    push_one_or_nil(L, shown);
    // The second result needs both flags, so a `hunter_pet` left in the stats while the panel is
    // off still answers nil, nil.
    push_one_or_nil(L, shown && hunter);
    return 2;
}

int get_pet_happiness(lua_State* L) {
    std::optional<PetStats> stats;
    {
        const model::ModelRef model = model::borrow(L);
        // Both conditions are needed: a pet that is not a hunter pet, or one whose happiness was
        // not fed, gets the fixed answer below.
        if (model->pet_bar->stats.hunter_pet && model->pet_bar->stats.happiness) stats = model->pet_bar->stats;
    }
    if (!stats) {
        lua_pushnil(L);
        // The same three positions as the full answer: happiness nil, damage percent 100, loyalty
        // rate 0. Callers can do arithmetic on the last two without a nil test.
        lua_pushnumber(L, 100);
        lua_pushnumber(L, 0);
        return 3;
    }
    // The happiness is present here, since the stats were copied only when it was set.
    lua_pushinteger(L, lua_Integer(*stats->happiness));
    lua_pushnumber(L, double(stats->damage_percent));
    lua_pushnumber(L, double(stats->loyalty_rate));
    return 3;
}

int get_pet_loyalty(lua_State* L) {
    std::optional<std::string> loyalty;
    {
        const model::ModelRef model = model::borrow(L);
        // Nil therefore has two causes: the pet is not a hunter pet, or its loyalty text was not
        // fed.
        if (model->pet_bar->stats.hunter_pet) loyalty = model->pet_bar->stats.loyalty;
    }
    push_text_or_nil(L, loyalty);
    return 1;
}

int get_pet_training_points(lua_State* L) {
    // The zeros are the answer for a pet that is not a hunter pet. The feed's order is kept: a
    // field of 0x000A0003 is stored as 10 and 3 and returned that way round.
    std::array<uint16_t, 2> points{};
    {
        const model::ModelRef model = model::borrow(L);
        if (model->pet_bar->stats.hunter_pet) points = model->pet_bar->stats.training_points;
    }
    lua_pushinteger(L, points[0]);
    lua_pushinteger(L, points[1]);
    return 2;
}

int get_pet_experience(lua_State* L) {
    // Both stay 0 unless the pet is a hunter pet, so a script that divides the first result by the
    // second has to expect a zero.
    uint32_t xp = 0;
    uint32_t next = 0;
    {
        const model::ModelRef model = model::borrow(L);
        if (model->pet_bar->stats.hunter_pet) {
            xp = model->pet_bar->stats.xp;
            next = model->pet_bar->stats.next_level_xp;
        }
    }
    // Pushed as doubles, which hold every uint32_t exactly, up to 4294967295.
    lua_pushnumber(L, double(xp));
    lua_pushnumber(L, double(next));
    return 2;
}

// Compares without regard to ASCII case and independently of the locale: "pet" and "PET" match,
// "pet1" and "pettarget" do not. The size test comes first because the loop reads exactly three
// characters.
bool names_pet(std::string_view unit) {
    if (unit.size() != 3) return false;
    constexpr std::string_view pet = "pet";
    for (size_t i = 0; i < 3; ++i) {
        char c = unit[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != pet[i]) return false;
    }
    return true;
}

int unit_creature_family(lua_State* L) {
    const std::optional<std::string> unit = optional_text(L, 1);
    std::optional<std::string> family;
    // Another unit, such as "player", answers nil without an error; only an argument of the wrong
    // type raises, in optional_text. The family is not gated by `hunter_pet`, unlike loyalty and
    // experience.
    if (unit && names_pet(*unit)) family = model::borrow(L)->pet_bar->stats.family;
    push_text_or_nil(L, family);
    return 1;
}

int get_pet_icon(lua_State* L) {
    const std::optional<std::string> icon = model::borrow(L)->pet_bar->stats.icon;
    push_text_or_nil(L, icon);
    return 1;
}

int get_pet_food_types(lua_State* L) {
    const std::vector<std::string> foods = model::borrow(L)->pet_bar->stats.food_types;
    // One result per food: a list too long for the stack is an error, not an overrun.
    if (foods.size() > size_t(LUAI_MAXCSTACK) || !lua_checkstack(L, int(foods.size())))
        object::raise(L, fmt::format("GetPetFoodTypes: too many food types ({})", std::min<size_t>(foods.size(), 1u << 30)));
    for (const std::string& food : foods) lua_pushlstring(L, food.data(), food.size());
    // The count must match the pushes above. An empty diet returns no values at all, not a nil.
    return int(foods.size());
}

// The six orders: one body, the order code as its upvalue.
int pet_order(lua_State* L) {
    // The upvalue is the number that install bound to this closure. A double holds the codes
    // exactly: kAttack, 0x07000002, is stored as 117440514 and converts back unchanged.
    const uint32_t code = uint32_t(lua_tonumber(L, lua_upvalueindex(1)));
    const model::ModelMut model = model::borrow_mut(L);
    // Without an action bar the order is dropped and the script gets no sign of it.
    if (model->pet_bar->has_action_bar) model->script_calls.push(calls::ScriptCall{calls::ScriptCall::PetOrder{code}});
    return 0;
}

int pet_stop_attack(lua_State* L) {
    // Unlike the six orders this does not look at `has_action_bar`. It is counted rather than put
    // on the script-call queue, so its order relative to casts and orders is not kept.
    counter::count_up(model::borrow_mut(L)->pet_requests->stop_attacks);
    return 0;
}

int pet_can_be_abandoned(lua_State* L) { return push_one_or_nil(L, model::borrow(L)->pet_bar->can_abandon); }

int pet_can_be_renamed(lua_State* L) { return push_one_or_nil(L, model::borrow(L)->pet_bar->can_rename); }

int pet_abandon(lua_State* L) {
    // The stored `can_abandon` flag is not consulted here, so the count rises whatever
    // PetCanBeAbandoned answers.
    counter::count_up(model::borrow_mut(L)->pet_requests->abandons);
    return 0;
}

int pet_dismiss(lua_State* L) {
    counter::count_up(model::borrow_mut(L)->pet_requests->dismisses);
    return 0;
}

int pet_rename(lua_State* L) {
    std::optional<std::string> name = optional_text(L, 1);
    // A missing or nil name is ignored without an error. An empty string is a name here and is
    // queued.
    if (!name) return 0;
    // Lua strings can hold any bytes, so the encoding is checked before the name is queued; a bad
    // name raises and leaves the list unchanged.
    if (!binding_abi::is_utf8(*name)) object::raise_bad_argument(L, 1, "string is not valid UTF-8");
    model::borrow_mut(L)->pet_requests->renames.push_back(std::move(*name));
    return 0;
}

// One row of the install table. `order` counts only when `fn` is pet_order, since install decides
// by the function pointer and ignores the number for other rows.
struct PetGlobal {
    const char* name;
    int (*fn)(lua_State*);
    uint32_t order = 0;  // the order code of the six orders; 0 for the plain functions
};

// install walks these rows from top to bottom, so their order is the order in which the globals
// are set. A new pet function needs a row here, and a new order also needs its code as the third
// value.
constexpr PetGlobal kPetGlobals[] = {
    {"GetPetTimeRemaining", &get_pet_time_remaining},
    {"PetHasActionBar", &pet_has_action_bar},
    {"GetPetActionsUsable", &get_pet_actions_usable},
    {"GetPetActionInfo", &get_pet_action_info},
    {"GetPetActionCooldown", &get_pet_action_cooldown},
    {"IsPetAttackActive", &is_pet_attack_active},
    {"CastPetAction", &cast_pet_action},
    {"TogglePetAutocast", &toggle_pet_autocast},
    {"HasPetUI", &has_pet_ui},
    {"GetPetHappiness", &get_pet_happiness},
    {"GetPetLoyalty", &get_pet_loyalty},
    {"GetPetTrainingPoints", &get_pet_training_points},
    {"GetPetExperience", &get_pet_experience},
    {"UnitCreatureFamily", &unit_creature_family},
    {"GetPetIcon", &get_pet_icon},
    {"GetPetFoodTypes", &get_pet_food_types},
    {"PetPassiveMode", &pet_order, kPassiveMode},
    {"PetDefensiveMode", &pet_order, kDefensiveMode},
    {"PetAggressiveMode", &pet_order, kAggressiveMode},
    {"PetWait", &pet_order, kWait},
    {"PetFollow", &pet_order, kFollow},
    {"PetAttack", &pet_order, kAttack},
    {"PetStopAttack", &pet_stop_attack},
    {"PetCanBeAbandoned", &pet_can_be_abandoned},
    {"PetCanBeRenamed", &pet_can_be_renamed},
    {"PetAbandon", &pet_abandon},
    {"PetDismiss", &pet_dismiss},
    {"PetRename", &pet_rename},
};

}  // namespace pet_detail

Step install(lua_State* L) {
    using namespace pet_detail;
    for (const PetGlobal& global : kPetGlobals) {
        const Step set = protect(L, [&global](lua_State* state) {
            // Only pet_order is given an upvalue. Registered as a plain function it would read 0
            // as its code, and the six orders could not be told apart.
            if (global.fn == &pet_order) {
                lua_pushnumber(state, lua_Number(global.order));
                lua_pushcclosure(state, global.fn, 1);
            } else {
                lua_pushcfunction(state, global.fn);
            }
            lua_setglobal(state, global.name);
        });
        // Globals set before the failure stay set; nothing is rolled back.
        if (!set) return set;
    }
    return {};
}

}  // namespace quarnel_ui::script::pet
