// Parked materials: a new model material gets its handle (and id) at once, so it can be cached,
// compared and put on entities, but its value stays here, outside the engine's store, until a part
// that uses it is in view or a subsystem that edits or renders it asks for it. A material nothing
// draws is never prepared. One process-wide store behind one lock.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "quarnel_world/model_mat/material.hpp"

namespace engine {
class World;
}

namespace quarnel_world::model_mat::parked {

// Parked values by store and id. The store is part of the key because ids are per store: two
// worlds (a test, a portrait scene) hand out the same index and generation. It is held by owner,
// not by address, so a store made where a dropped one lived never finds that one's values.
struct StoreKey {
    std::weak_ptr<const void> store;
    MaterialId id;
};
struct StoreKeyLess {
    bool operator()(const StoreKey& a, const StoreKey& b) const {
        if (a.store.owner_before(b.store)) return true;
        if (b.store.owner_before(a.store)) return false;
        return a.id < b.id;
    }
};
struct Parked {
    std::map<StoreKey, ModelMaterial, StoreKeyLess> values;

    // The live material (through the store's mutable access, so the engine re-prepares it), else the
    // parked value, else none.
    ModelMaterial* value_mut(MaterialStore& store, MaterialId id);
};

// Reserves a handle without storing a value and parks the material under its id.
MaterialHandle defer(MaterialStore& store, ModelMaterial material);
// True when live; otherwise moves the parked value into the store (true when that succeeds); false
// when the id is neither live nor parked.
bool realize(MaterialStore& store, MaterialId id);
// Live or parked.
bool holds(const MaterialStore& store, MaterialId id);
size_t pending_len();
void realize_all(MaterialStore& store);
// Runs `edit` under the lock with the parked map; the edit must not call back into this module.
void with_pending(const std::function<void(Parked&)>& edit);
// Applies `change` to the material (parked or live); false when it is neither.
bool with_material_mut(MaterialStore& store, MaterialId id, const std::function<void(ModelMaterial&)>& change);
std::optional<quarnel_assets::materials::GameModelExt> with_material(MaterialStore& store, MaterialId id);
// A copy of the material, live or parked.
std::optional<ModelMaterial> value_of(const MaterialStore& store, MaterialId id);

// Once a frame, under the lock: parked values whose last handle went are dropped unprepared; then
// every entity whose material is parked and that is not known to be out of view (last frame's view
// visibility) gets it live.
void realize_bound(engine::World& w);

// Tests only: forgets every parked value.
void reset_for_tests();

}  // namespace quarnel_world::model_mat::parked
