// The model's slot in the Lua state. The slot is a full userdata kept in the registry under a
// private light-userdata key, so the state owns the model and closing the state drops it; scripts
// cannot reach the registry, so they cannot reach the slot either. The slot counts its borrows the
// way a run-time checked cell does: shared borrows may stack, an exclusive one stands alone.
#include <lua.hpp>

#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/fatal.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script::model {

namespace borrow_detail {

struct ModelSlot {
    std::unique_ptr<Model> model;
    uint32_t shared = 0;
    bool exclusive = false;
};

// Its address is the registry key of the slot.
const char model_slot_key = 0;

// The last slot this thread borrowed from, by the address of its state's registry table, which
// every coroutine of a state shares and no other live state has. An entry is good only while no
// slot anywhere was collected since it was made: closing a state collects its slot, so an entry
// can never outlive its state, whichever thread closed it, and a later state whose registry
// happens to take the same address is looked up afresh.
struct SlotCache {
    const void* registry = nullptr;
    ModelSlot* slot = nullptr;
    uint64_t generation = 0;
};
thread_local SlotCache slot_cache;
std::atomic<uint64_t> slot_generation{1};

int collect_model_slot(lua_State* L) {
    if (auto* slot = static_cast<ModelSlot*>(lua_touserdata(L, 1))) {
        slot_generation.fetch_add(1, std::memory_order_relaxed);
        slot->~ModelSlot();
    }
    return 0;
}

ModelSlot* find_model_slot(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&model_slot_key));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* slot = static_cast<ModelSlot*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return slot;
}

ModelSlot& model_slot_or_stop(lua_State* L, std::string_view slot_name) {
    if (!L) engine::fatal(slot_name);
    const void* registry = lua_topointer(L, LUA_REGISTRYINDEX);
    const uint64_t generation = slot_generation.load(std::memory_order_relaxed);
    if (slot_cache.registry == registry && slot_cache.generation == generation) return *slot_cache.slot;
    ModelSlot* slot = find_model_slot(L);
    if (!slot || !slot->model) engine::fatal(slot_name);
    slot_cache = SlotCache{registry, slot, generation};
    return *slot;
}

[[noreturn]] void stop_conflict(std::string_view held, std::string_view slot_name) {
    engine::fatal(std::string(held) + std::string(slot_name));
}

// Stops when the slot is borrowed in a way that `exclusive` (or, for a shared borrow, only an
// exclusive one held) conflicts with.
void stop_on_conflict(const ModelSlot& slot, bool exclusive, std::string_view slot_name) {
    if (slot.exclusive) stop_conflict("already mutably borrowed: ", slot_name);
    if (exclusive && slot.shared > 0) stop_conflict("already borrowed: ", slot_name);
}

}  // namespace borrow_detail

using borrow_detail::ModelSlot;

void install_model(lua_State* L, std::unique_ptr<Model> model) {
    // A cached slot is taken to hold a model: a new (or no) model is looked up afresh.
    borrow_detail::slot_generation.fetch_add(1, std::memory_order_relaxed);
    if (ModelSlot* slot = borrow_detail::find_model_slot(L)) {
        borrow_detail::stop_on_conflict(*slot, true, kHostSlotName);
        slot->model = std::move(model);
        return;
    }
    lua_pushlightuserdata(L, const_cast<char*>(&borrow_detail::model_slot_key));
    void* memory = lua_newuserdata(L, sizeof(ModelSlot));
    auto* slot = new (memory) ModelSlot{};
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, borrow_detail::collect_model_slot);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    // Only now, with the slot anchored and its collector set, can nothing leak on a Lua error.
    slot->model = std::move(model);
}

bool has_model(lua_State* L) {
    const ModelSlot* slot = borrow_detail::find_model_slot(L);
    return slot && slot->model;
}

ModelMut borrow_mut(lua_State* L) {
    ModelSlot& slot = borrow_detail::model_slot_or_stop(L, kLuaSlotName);
    borrow_detail::stop_on_conflict(slot, true, kLuaSlotName);
    slot.exclusive = true;
    return ModelMut(slot.model.get(), &slot);
}

ModelRef borrow(lua_State* L) {
    ModelSlot& slot = borrow_detail::model_slot_or_stop(L, kLuaSlotName);
    borrow_detail::stop_on_conflict(slot, false, kLuaSlotName);
    ++slot.shared;
    return ModelRef(slot.model.get(), &slot);
}

// Checked under the borrower's name first, so the plain borrow that follows cannot stop.
ModelMut borrow_mut(lua_State* L, std::string_view slot_name) {
    borrow_detail::stop_on_conflict(borrow_detail::model_slot_or_stop(L, slot_name), true, slot_name);
    return borrow_mut(L);
}

ModelRef borrow(lua_State* L, std::string_view slot_name) {
    borrow_detail::stop_on_conflict(borrow_detail::model_slot_or_stop(L, slot_name), false, slot_name);
    return borrow(L);
}

ModelMut::ModelMut(ModelMut&& other) noexcept
    : model_(std::exchange(other.model_, nullptr)), slot_(std::exchange(other.slot_, nullptr)) {}

ModelMut::~ModelMut() {
    if (slot_) static_cast<ModelSlot*>(slot_)->exclusive = false;
}

ModelRef::ModelRef(ModelRef&& other) noexcept
    : model_(std::exchange(other.model_, nullptr)), slot_(std::exchange(other.slot_, nullptr)) {}

ModelRef::~ModelRef() {
    if (slot_) --static_cast<ModelSlot*>(slot_)->shared;
}

}  // namespace quarnel_ui::script::model
