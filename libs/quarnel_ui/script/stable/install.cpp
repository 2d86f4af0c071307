// The stable functions answer from the window the game side stored last. Clicks select a pet or
// drop a dragged one, which becomes a verb for the game side; a refused drop still empties the
// cursor. Nothing here fires an event; the game side announces the window's changes.
#include "quarnel_ui/script/stable/stable.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cursor/args.hpp"
#include "quarnel_ui/script/cursor/core.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/stable/state.hpp"

namespace quarnel_ui::script::stable {

// Passes data both ways through the model's stable record. The game side stores a window with
// set_stable, the Lua functions answer from it, and what scripts do is left as a selection, queued
// verbs and a close flag. The Lua functions never alter the stored window, so a queued verb shows
// no result until another window is stored. The take functions hand over the verbs and the flag
// and reset them. The selection is a pet number, turned back into a slot on each query.
int32_t selected_slot(const model::Model& model) {
    const int64_t s = model.stable->selection;
    if (s == kCurrentPet) return 0;
    if (s == 0 || !model.stable->state) return -1;
    // Starts at 1 because the current pet is selected through kCurrentPet; a selection equal to
    // the pet number in slot 0 gives -1.
    for (int32_t slot = 1; slot <= 2; ++slot) {
        const std::optional<StablePetSlot>& pet = model.stable->state->slots[size_t(slot)];
        if (pet && int64_t(pet->pet_number) == s) return slot;
    }
    return -1;  // the selected pet left the stable
}

namespace stable_detail {

// The slot an index names, none outside 0-2 or without a window.
const StablePetSlot* pet_at(const model::Model& model, int64_t index) {
    // The range is tested in 64 bits before the cast: -1 cast to size_t would index far past the
    // three slots.
    if (index < 0 || index > 2 || !model.stable->state) return nullptr;
    const std::optional<StablePetSlot>& pet = model.stable->state->slots[size_t(index)];
    // Points into the stored window, so it must not be kept once that window is replaced.
    return pet ? &*pet : nullptr;
}

// Pushes exactly one value either way, so the fixed result counts of the callers hold. The
// explicit length keeps zero bytes inside the text.
void push_text_or_nil(lua_State* L, const std::optional<std::string>& text) {
    if (text)
        lua_pushlstring(L, text->data(), text->size());
    else
        lua_pushnil(L);
}

int get_stable_pet_info(lua_State* L) {
    const int64_t index = cursor::args::i64(L, 1);
    std::optional<StablePetSlot> pet;
    // Copied out before the first push, so the pushes read local data and not the model's own
    // storage.
    if (const StablePetSlot* found = pet_at(*model::borrow(L), index)) pet = *found;
    // An empty slot still returns five values, with level 0 where the others are nil, so scripts
    // can compare the level without a nil test.
    if (!pet) {
        lua_pushnil(L);
        lua_pushnil(L);
        lua_pushinteger(L, 0);
        lua_pushnil(L);
        lua_pushnil(L);
        return 5;
    }
    push_text_or_nil(L, pet->icon);
    lua_pushlstring(L, pet->name.data(), pet->name.size());
    lua_pushnumber(L, double(pet->level));
    push_text_or_nil(L, pet->family);
    push_text_or_nil(L, pet->loyalty);
    return 5;
}

int get_stable_pet_food_types(lua_State* L) {
    const int64_t index = cursor::args::i64(L, 1);
    std::vector<std::string> foods;
    // No window, no pet and a pet without foods all leave the list empty, and the call then
    // returns no values at all, not a nil.
    if (const StablePetSlot* found = pet_at(*model::borrow(L), index)) foods = found->food_types;
    // One result per food: a list too long for the stack is an error, not an overrun.
    if (foods.size() > size_t(LUAI_MAXCSTACK) || !lua_checkstack(L, int(foods.size())))
        object::raise(L, fmt::format("GetStablePetFoodTypes: too many food types ({})", std::min<size_t>(foods.size(), 1u << 30)));
    for (const std::string& food : foods) lua_pushlstring(L, food.data(), food.size());
    return int(foods.size());
}

int get_num_stable_slots(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    // A double holds every uint32_t exactly; without a window the answer is 0.
    lua_pushnumber(L, model->stable->state ? double(model->stable->state->num_slots) : 0.0);
    return 1;
}

int get_num_stable_pets(lua_State* L) {
    // Slot 0 counts too: a current pet plus one stabled pet gives 2.
    size_t count = 0;
    {
        // The inner block ends the borrow before the result is pushed.
        const model::ModelRef model = model::borrow(L);
        if (model->stable->state)
            for (const std::optional<StablePetSlot>& pet : model->stable->state->slots) count += pet ? 1 : 0;
    }
    lua_pushinteger(L, lua_Integer(count));
    return 1;
}

int get_next_stable_slot_cost(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    lua_pushnumber(L, model->stable->state ? double(model->stable->state->next_slot_cost) : 0.0);
    return 1;
}

int get_selected_stable_pet(lua_State* L) {
    // Scripts get -1 both when nothing is selected and when the selected pet is in neither stable
    // slot.
    lua_pushinteger(L, selected_slot(*model::borrow(L)));
    return 1;
}

// The verb a pet dragged from slot `from` asks for when dropped on slot `onto`; none when the drop
// means nothing (a slot above 2 included).
std::optional<StableIntent> drop_intent(const model::Model& model, uint32_t from, int64_t onto) {
    // A pet dropped back on its own slot asks for nothing.
    if (!model.stable->state || int64_t(from) == onto) return std::nullopt;
    const StableState& state = *model.stable->state;
    if (from == 1 || from == 2) {
        const std::optional<StablePetSlot>& pet = state.slots[from];
        // A stabled pet can only go to slot 0; dragging from 1 to 2 yields no verb.
        if (onto != 0 || !pet) return std::nullopt;
        // With an active pet the two must trade places; without one the stabled pet simply comes
        // out.
        if (state.has_active_pet) return StableIntent{StableIntent::Swap{pet->pet_number}};
        return StableIntent{StableIntent::Unstable{pet->pet_number}};
    }
    if (from != 0) return std::nullopt;
    // Here `onto` is 1 or 2: 0 would equal `from` and has already returned, and click_stable_pet
    // passes nothing outside 0 to 2. A new caller must keep that range, as the index is not
    // checked again.
    const std::optional<StablePetSlot>& target = state.slots[size_t(onto)];
    // The swap names the pet in the target slot, not the dragged one.
    if (target) return StableIntent{StableIntent::Swap{target->pet_number}};
    // An empty slot accepts the pet only once bought: with num_slots 1, slot 1 gives Stable and
    // slot 2 gives nothing.
    if (uint64_t(onto) <= state.num_slots) return StableIntent{StableIntent::Stable{}};
    return std::nullopt;
}

// Returns nil when a dragged pet was dropped, even if the drop was refused, and 1 when the click
// went to the selection. A drop leaves the selection as it was.
int click_stable_pet(lua_State* L) {
    const int64_t index = cursor::args::i64(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    const cursor::payload::StabledPet* dragged = nullptr;
    if (model->cursor->payload) dragged = std::get_if<cursor::payload::StabledPet>(&*model->cursor->payload);
    if (dragged) {
        std::optional<StableIntent> intent;
        // Must run before clear_cursor, because `dragged` points into the payload that call
        // empties.
        if (index >= 0 && index <= 2) intent = drop_intent(*model, dragged->slot, index);
        cursor::clear_cursor(*model);
        if (intent) model->stable->intents.push_back(std::move(*intent));
        lua_pushnil(L);
        return 1;
    }
    // An index outside 0 to 2 deselects, as does a click on an empty stable slot below.
    if (index < 0 || index > 2) {
        model->stable->selection = 0;
    } else if (index == 0) {
        model->stable->selection = kCurrentPet;
    } else {
        const StablePetSlot* pet = pet_at(*model, index);
        model->stable->selection = pet ? int64_t(pet->pet_number) : 0;
    }
    lua_pushinteger(L, 1);
    return 1;
}

int pickup_stable_pet(lua_State* L) {
    const int64_t index = cursor::args::i64(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    const StablePetSlot* pet = pet_at(*model, index);
    // The cursor payload carries the icon, so a pet without one cannot be picked up and the cursor
    // keeps what it held.
    if (!pet || !pet->icon) return 0;
    // pet_at accepted the index, so it is 0 to 2 and fits the uint8_t.
    cursor::payload::StabledPet held{*pet->icon, uint8_t(index)};
    // A bag item the new payload drops must not stay locked in its slot.
    std::optional<std::pair<int64_t, uint32_t>> unlock;
    if (model->cursor->payload) {
        // Bag and slot are copied now because the assignment below destroys the old item that
        // `item` points to.
        if (const auto* item = std::get_if<cursor::payload::Item>(&*model->cursor->payload))
            unlock = std::pair{item->item.bag, item->item.slot};
    }
    model->cursor->payload = std::move(held);
    cursor::queue_cursor_update(*model);
    if (unlock) cursor::queue_lock_changed(*model, unlock->first, unlock->second);
    return 0;
}

int stable_pet(lua_State* L) {
    const model::ModelMut model = model::borrow_mut(L);
    // An open window is the only condition here, and the verb names neither slot nor pet.
    if (model->stable->state) model->stable->intents.push_back(StableIntent{StableIntent::Stable{}});
    return 0;
}

int unstable_pet(lua_State* L) {
    const int64_t index = cursor::args::i64(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    // Excludes 0, which pet_at would accept as the current pet.
    if (index != 1 && index != 2) return 0;
    const StablePetSlot* pet = pet_at(*model, index);
    // A non-null pet implies a stored window, so `state` can be dereferenced. With an active pet
    // nothing is queued; that exchange is asked for by dragging, as a Swap.
    if (pet && !model->stable->state->has_active_pet)
        model->stable->intents.push_back(StableIntent{StableIntent::Unstable{pet->pet_number}});
    return 0;
}

// The game side draws the selected pet's model itself.
int set_pet_stable_paperdoll(lua_State*) { return 0; }

int buy_stable_slot(lua_State* L) {
    const model::ModelMut model = model::borrow_mut(L);
    if (!model->stable->state) return 0;
    const StableState& state = *model->stable->state;
    // Two slots is the limit and a cost of 0 means none is for sale. At a cost of 500, money of
    // 499 queues nothing and 500 queues the purchase; the money itself is not changed here.
    if (state.num_slots != 2 && state.next_slot_cost != 0 && model->money >= state.next_slot_cost)
        model->stable->intents.push_back(StableIntent{StableIntent::BuySlot{}});
    return 0;
}

int close_pet_stables(lua_State* L) {
    // A flag rather than a queued verb, so repeated calls before the game side looks count as one
    // close. The stored window stays until set_stable replaces it.
    model::borrow_mut(L)->stable->close = true;
    return 0;
}

}  // namespace stable_detail

Step install(lua_State* L) {
    const GlobalFunction functions[] = {
        {"GetStablePetInfo", &stable_detail::get_stable_pet_info},
        {"GetStablePetFoodTypes", &stable_detail::get_stable_pet_food_types},
        {"GetNumStableSlots", &stable_detail::get_num_stable_slots},
        {"GetNumStablePets", &stable_detail::get_num_stable_pets},
        {"GetNextStableSlotCost", &stable_detail::get_next_stable_slot_cost},
        {"GetSelectedStablePet", &stable_detail::get_selected_stable_pet},
        {"ClickStablePet", &stable_detail::click_stable_pet},
        {"PickupStablePet", &stable_detail::pickup_stable_pet},
        {"StablePet", &stable_detail::stable_pet},
        {"UnstablePet", &stable_detail::unstable_pet},
        {"SetPetStablePaperdoll", &stable_detail::set_pet_stable_paperdoll},
        {"BuyStableSlot", &stable_detail::buy_stable_slot},
        {"ClosePetStables", &stable_detail::close_pet_stables},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::stable

namespace quarnel_ui::script {

// Every call drops the selection, even when the new window holds the same pets. Verbs and a close
// request not yet taken are kept.
void UiScript::set_stable(std::optional<stable::StableState> state) {
    const model::ModelMut model = model_mut();
    model->stable->selection = 0;
    model->stable->state = std::move(state);
}

int32_t UiScript::stable_selection() { return stable::selected_slot(*model_mut()); }

// Reads and resets in one step, so each close request is reported once.
bool UiScript::take_stable_close() { return std::exchange(model_mut()->stable->close, false); }

// Hands over the verbs in the order scripts queued them and leaves an empty list for the next
// call.
std::vector<stable::StableIntent> UiScript::take_stable_intents() {
    return std::exchange(model_mut()->stable->intents, {});
}

}  // namespace quarnel_ui::script
