// The read-only bag functions and the snapshot store behind them.
#include <lua.hpp>

#include <optional>
#include <string>
#include <utility>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/records.hpp"
#include "quarnel_ui/script/container/container.hpp"
#include "quarnel_ui/script/container/functions.hpp"
#include "quarnel_ui/script/cursor/core.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/session/session.hpp"

namespace quarnel_ui::script::container {

// An unknown container and an empty slot both give null. The pointer leads into the model's own
// map, so use it only while the model is held and before the container is stored again.
const ContainerSlot* slot_at(const model::Model& model, int64_t container, uint32_t slot) {
    const auto bag = model.containers->find(container);
    if (bag == model.containers.end()) return nullptr;
    const auto found = bag->second.slots.find(slot);
    return found == bag->second.slots.end() ? nullptr : &found->second;
}

bool holds_item(const model::Model& model, int64_t container, uint32_t slot) {
    const ContainerSlot* entry = slot_at(model, container, slot);
    // An entry can exist with item id 0, which counts as holding nothing, so a non-null slot_at is
    // not enough.
    return entry && entry->item_id != 0;
}

// A slot shows as locked for one of three reasons: its own flag, its item being held on the
// cursor, or its being the gift-wrap slot. The entry passed in must be the one stored at this
// container and slot.
bool shown_locked(const model::Model& model, int64_t container, uint32_t slot, const ContainerSlot& entry) {
    if (entry.locked) return true;
    if (const cursor::CursorItem* held = cursor::held_item(model); held && held->bag == container && held->slot == slot)
        return true;
    return model.gift_wrap == std::pair{container, slot};
}

CooldownSeconds cooldown_at(const model::Model& model, int64_t container, uint32_t slot, double now) {
    const auto found = model.container_cooldowns->find({container, slot});
    if (found == model.container_cooldowns.end()) return CooldownSeconds{0, 0, true};
    const CooldownSeconds& stored = found->second;
    // With start 100 and duration 30, a time of 120 returns the stored numbers, and so does 90,
    // before the start. At exactly 130 the cooldown is over.
    if (now < stored.start + stored.duration) return stored;
    // A cooldown that has run out reads as none; one that has not begun keeps its numbers.
    if (stored.enabled) return CooldownSeconds{0, 0, true};
    // Only a disabled cooldown gets here, and it keeps its numbers however much time has passed.
    return stored;
}

// Replaces a container's whole snapshot, or removes it when no state is given. Cooldowns live in a
// second map keyed by container and slot, which has to be kept in step with the first.
void store_container(model::Model& model, int64_t container, std::optional<ContainerState> state) {
    auto& cooldowns = *model.container_cooldowns;
    // The range covers every possible slot of this container, the highest included. It is cleared
    // before the branch so that neither a removed container nor a slot that lost its cooldown
    // leaves an old entry behind.
    cooldowns.erase(cooldowns.lower_bound({container, 0}), cooldowns.upper_bound({container, UINT32_MAX}));
    if (!state) {
        model.containers->erase(container);
        return;
    }
    // Stored times are divided down to seconds, so 1500 becomes 1.5. This must precede the move
    // below, which empties the state being read.
    for (const auto& [slot, entry] : state->slots)
        if (entry.cooldown)
            cooldowns[{container, slot}] = CooldownSeconds{double(entry.cooldown->start) / 1000.0,
                                                           double(entry.cooldown->duration) / 1000.0, entry.cooldown->enabled};
    model.containers[container] = std::move(*state);
}

int32_t container_inventory_id(int32_t container) {
    // Container 1 becomes 20 and 4 becomes 23, then 5 jumps to 64 and 10 becomes 69. The sum is
    // unsigned so that a negative id wraps without signed overflow: -1 gives 18.
    const uint32_t offset = container <= 4 ? 19u : 59u;
    return int32_t(uint32_t(container) + offset);
}

namespace functions {

namespace {

// The callers read their arguments before borrowing the model, so a bad one raises while no borrow
// is held.
int64_t container_arg(lua_State* L, int index) {
    return object::value_or_raise(L, binding_abi::whole_integer_arg<int64_t>(L, index));
}

uint32_t slot_arg(lua_State* L, int index) {
    return object::value_or_raise(L, binding_abi::whole_integer_arg<uint32_t>(L, index));
}

// Only an absent text becomes nil; an empty one is still pushed as a string.
void push_optional_text(lua_State* L, const std::optional<std::string>& text) {
    if (text)
        lua_pushlstring(L, text->data(), text->size());
    else
        lua_pushnil(L);
}

}  // namespace

int get_container_num_slots(lua_State* L) {
    const int64_t container = container_arg(L, 1);
    // An unknown container keeps this zero, so the script gets a number and not nil.
    uint32_t size = 0;
    {
        const model::ModelRef model = model::borrow(L);
        if (const auto bag = model->containers->find(container); bag != model->containers->end()) size = bag->second.size;
    }
    lua_pushnumber(L, double(size));
    return 1;
}

int get_bag_name(lua_State* L) {
    const int64_t container = container_arg(L, 1);
    // The name is copied so that the borrow can end before the string is pushed, a step that
    // allocates in Lua and may raise.
    std::optional<std::string> name;
    {
        const model::ModelRef model = model::borrow(L);
        if (const auto bag = model->containers->find(container); bag != model->containers->end()) name = bag->second.name;
    }
    push_optional_text(L, name);
    return 1;
}

int get_container_item_info(lua_State* L) {
    const int64_t container = container_arg(L, 1);
    const uint32_t slot = slot_arg(L, 2);
    std::optional<std::string> texture;
    uint32_t count = 0;
    bool locked = false;
    std::optional<uint32_t> quality;
    bool readable = false;
    {
        const model::ModelRef model = model::borrow(L);
        const ContainerSlot* entry = slot_at(*model, container, slot);
        // An empty slot returns no values at all, whereas an occupied one gives all five, with nil
        // standing in for an absent texture or quality.
        if (!entry) return 0;
        texture = entry->texture;
        count = entry->count;
        locked = shown_locked(*model, container, slot, *entry);
        quality = entry->quality;
        readable = entry->readable;
    }
    push_optional_text(L, texture);
    lua_pushnumber(L, double(count));
    lua_pushboolean(L, locked);
    if (quality)
        lua_pushnumber(L, double(*quality));
    else
        lua_pushnil(L);
    lua_pushboolean(L, readable);
    return 5;
}

int get_container_item_link(lua_State* L) {
    const int64_t container = container_arg(L, 1);
    const uint32_t slot = slot_arg(L, 2);
    std::optional<std::string> link;
    {
        const model::ModelRef model = model::borrow(L);
        // Unlike the item info, an empty slot still produces one result here, nil.
        if (const ContainerSlot* entry = slot_at(*model, container, slot)) link = entry->link;
    }
    push_optional_text(L, link);
    return 1;
}

int get_container_item_cooldown(lua_State* L) {
    const int64_t container = container_arg(L, 1);
    const uint32_t slot = slot_arg(L, 2);
    // The clock is read before the model is borrowed, so that call runs with no borrow held. The
    // cooldown comes back as a copy, and the temporary borrow ends with its statement.
    const double now = clock::now(L);
    const CooldownSeconds cooldown = cooldown_at(*model::borrow(L), container, slot, now);
    lua_pushnumber(L, cooldown.start);
    lua_pushnumber(L, cooldown.duration);
    lua_pushnumber(L, cooldown.enabled ? 1 : 0);
    return 3;
}

int has_key(lua_State* L) {
    const bool owned = model::borrow(L)->has_key;
    // The negative answer is nil because 0 counts as true in Lua.
    if (owned)
        lua_pushnumber(L, 1);
    else
        lua_pushnil(L);
    return 1;
}

int container_id_to_inventory_id(lua_State* L) {
    const int32_t container =
        object::value_or_raise(L, binding_abi::number_arg(L, 1, "Usage: ContainerIDToInventoryID(containerID)"));
    lua_pushnumber(L, double(container_inventory_id(container)));
    return 1;
}

int set_bag_portait_texture(lua_State* L) {
    const int64_t container = container_arg(L, 2);
    // Ids above 10 raise an error, while those below 1 return quietly, both before the region
    // argument is examined. What remains is 1 to 10, which fits the narrowing cast below.
    if (container > 10) object::raise(L, "Invalid slot in SetBagPortaitTexture");
    if (container < 1) return 0;
    const uint32_t inventory_slot = uint32_t(container_inventory_id(int32_t(container)));
    // If the inventory slot has no view, this stays empty and the region's texture is cleared.
    std::optional<std::string> icon;
    {
        const model::ModelRef model = model::borrow(L);
        if (const auto view = model->inv_slot("player", inventory_slot)) icon = view->texture;
    }
    const region::RegionHandle region = object::value_or_raise(L, region::region_handle_of(L, 1));
    // The flag carries the result out of the block so that the error is raised only after the
    // mutable borrow has ended.
    bool live = false;
    {
        const model::ModelMut model = model::borrow_mut(L);
        live = model->arena.is_live(region);
        if (live) {
            types::RegionData& data = model->region_data[region];
            data.texture = std::move(icon);
            // Solid colour and portrait unit are dropped so that the icon is the only content left
            // on the region.
            data.solid_color.reset();
            data.portrait_unit.reset();
            // The portrait mark: the bag's icon is drawn round, as a unit portrait is.
            data.circular = true;
            model->touch_layout_fill(region);
        }
    }
    if (!live) object::raise(L, "stale or invalid region handle");
    return 0;
}

}  // namespace functions

}  // namespace quarnel_ui::script::container
