/*
 * Lets scripts rearrange the pet bar by picking an action up and putting it down again.
 * PickupPetAction calls pickup_pet_action, which either lifts a slot's action onto the cursor or
 * places the held one through write_slot; resolve_token_icon then settles the icon of what is
 * held. write_slot works on a copy of the bar's packed values and stores it back, with a batch in
 * pet_sets, only once nothing can refuse any more. Script slots count from 1, write_slot positions
 * from 0.
 */
#include "quarnel_ui/script/cursor/pet.hpp"

#include <lua.hpp>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quarnel_ui/script/cursor/args.hpp"
#include "quarnel_ui/script/cursor/core.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/pet/state.hpp"

namespace quarnel_ui::script::cursor::pet {

namespace pet_detail {

// The mask drops the two autocast bits above the type: 0xC1001234 shifts to 0xC1 and gives type 1.
uint32_t pet_type(uint32_t packed) { return (packed >> 24) & 0x3Fu; }
bool pet_fixed(uint32_t packed) { return pet_type(packed) == 6 || pet_type(packed) == 7; }
// Only the low 16 bits count, so a place that still carries type or autocast bits, such as
// 0x81000000, is empty.
bool pet_empty_place(uint32_t packed) { return (packed & 0xFFFFu) == 0; }

int pickup_pet_action_fn(lua_State* L) {
    const uint32_t slot = args::u32(L, 1);
    bool done = false;
    {
        // The borrow must end with this block, because resolve_token_icon borrows the model again.
        const model::ModelMut model = model::borrow_mut(L);
        done = pickup_pet_action(*model, slot);
    }
    resolve_token_icon(L);
    lua_pushboolean(L, done);
    return 1;
}

}  // namespace pet_detail

std::optional<SlotWrite> write_slot(model::Model& model, uint32_t position, uint32_t packed, bool passive) {
    script::pet::PetBarState& bar = model.pet_bar;
    std::vector<uint32_t> v;
    v.reserve(bar.actions.size());
    for (const StoredPetAction& record : bar.actions) v.push_back(record.view.action);
    const size_t n = v.size();
    // Writing the value that is already there counts as refused, so putting an action back on a
    // slot that still shows it queues nothing.
    if (!bar.actions_usable || n == 0 || position >= n || v[position] == packed) return std::nullopt;
    if (pet_detail::pet_type(packed) == 1 && passive) return std::nullopt;
    const uint32_t old = v[position];
    std::optional<size_t> swap_with;
    // An emptied type 1 value can stand in several places at once, so it must not be matched with
    // another empty place and swapped.
    const bool empty_spell = pet_detail::pet_type(packed) == 1 && pet_detail::pet_empty_place(packed);
    if (!empty_spell) {
        for (size_t p = 0; p < n; ++p) {
            // Autocast bits are left out of the comparison: 0x81001234 and 0xC1001234 are the same
            // action, and placing one swaps with the other.
            if (p != position && (v[p] & 0x3FFFFFFFu) == (packed & 0x3FFFFFFFu)) {
                swap_with = p;
                break;
            }
        }
    }
    // A fixed button is not pushed off the bar: it moves to the first empty place that is not
    // fixed, and the write is refused when there is none.
    if (!swap_with && pet_detail::pet_fixed(old)) {
        for (size_t p = 0; p < n; ++p) {
            if (!pet_detail::pet_fixed(v[p]) && pet_detail::pet_empty_place(v[p])) {
                swap_with = p;
                break;
            }
        }
        if (!swap_with) return std::nullopt;
    }
    SlotWrite answer;
    answer.old = old;
    std::vector<std::pair<uint32_t, uint32_t>> batch;
    if (swap_with) {
        v[*swap_with] = old;
        v[position] = packed;
        answer.swapped = true;
        answer.other = uint32_t(*swap_with);
        // A swap queues two writes in one batch, the other position first and then the target.
        batch.emplace_back(uint32_t(*swap_with), v[*swap_with]);
    } else {
        v[position] = packed;
        answer.other = uint32_t(n);
        const uint32_t old_type = pet_detail::pet_type(old);
        // Only a write without a swap can displace, since a swap gives the old value a new place.
        answer.displaced = old_type >= 1 && old_type <= 7;
    }
    batch.emplace_back(position, packed);
    model.pet_sets.push_back(std::move(batch));
    // Only the packed values are stored back; the records' texture and passive flag are not
    // touched here.
    for (size_t i = 0; i < n; ++i) bar.actions[i].view.action = v[i];
    return answer;
}

bool pickup_pet_action(model::Model& model, uint32_t slot) {
    const script::pet::PetBarState& bar = model.pet_bar;
    if (!bar.can_rearrange) return false;
    std::optional<CursorPayload>& held = model.cursor->payload;
    const bool on_bar = slot >= 1 && slot <= 10 && bar.has_action_bar && slot <= bar.actions.size();
    if (held && std::holds_alternative<payload::PetAction>(*held)) {
        const payload::PetAction placing = std::get<payload::PetAction>(*held);
        // Emptied before any check, so a placement off the bar or refused by write_slot still ends
        // with nothing on the cursor. That is why the payload was copied first.
        held.reset();
        if (!on_bar) {
            queue_cursor_update(model);
            return false;
        }
        const StoredPetAction target = bar.actions[slot - 1];
        const std::optional<SlotWrite> wrote = write_slot(model, slot - 1, placing.packed, placing.passive);
        if (!wrote) {
            queue_cursor_update(model);
            return false;
        }
        if (wrote->displaced) held = payload::PetAction{target.view.texture, slot, wrote->old, target.view.passive};
        queue_cursor_update(model);
        return true;
    }
    if (held) return false;
    if (!on_bar) return false;
    const StoredPetAction record = bar.actions[slot - 1];
    const uint32_t type = pet_detail::pet_type(record.view.action);
    if (type == 0 || type > 7) return false;
    held = payload::PetAction{record.view.texture, slot, record.view.action, record.view.passive};
    // A type 1 action leaves its place at once: the mask clears the low 16 bits, so 0xC1001234
    // becomes 0xC1000000. Types 2 to 7 stay on the bar while held, and placing one elsewhere finds
    // that entry and swaps.
    if (type == 1) (void)write_slot(model, slot - 1, record.view.action & 0xC1FF0000u, false);
    queue_cursor_update(model);
    return true;
}

void resolve_token_icon(lua_State* L) {
    std::optional<std::string> name;
    {
        const model::ModelRef model = model::borrow(L);
        if (!model->cursor->payload) return;
        const auto* held = std::get_if<payload::PetAction>(&*model->cursor->payload);
        if (!held || !pet_detail::pet_fixed(held->packed) || !held->icon) return;
        name = held->icon;
    }
    // A global whose read raises (a guarding metatable, say) names no texture.
    std::optional<std::string> icon;
    // Reading a global can run a metamethod, so it happens with no borrow open and under protect.
    const Step read = protect(L, [&](lua_State* state) {
        lua_getfield(state, LUA_GLOBALSINDEX, name->c_str());
        if (lua_type(state, -1) == LUA_TSTRING || lua_type(state, -1) == LUA_TNUMBER) {
            size_t length = 0;
            // For a number this converts the stack's copy, not the global, and the text is copied
            // before the pop.
            const char* text = lua_tolstring(state, -1, &length);
            icon = std::string(text, length);
        }
        lua_pop(state, 1);
    });
    if (!read) icon.reset();
    const model::ModelMut model = model::borrow_mut(L);
    // The payload is looked up afresh, since the script code run by the read may have changed the
    // cursor.
    if (!model->cursor->payload) return;
    if (auto* held = std::get_if<payload::PetAction>(&*model->cursor->payload)) held->icon = std::move(icon);
}

Step install(lua_State* L) {
    return protect(L, [](lua_State* state) { lua_register(state, "PickupPetAction", &pet_detail::pickup_pet_action_fn); });
}

}  // namespace quarnel_ui::script::cursor::pet
