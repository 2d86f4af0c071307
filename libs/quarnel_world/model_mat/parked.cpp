/*
 * Holds material values in one mutex-guarded map until they are moved into the engine's store, and
 * answers lookups across both places, the live one first. A value enters through defer and leaves
 * when one of the realize functions inserts it into the store and erases its entry, or when
 * realize_bound finds it no longer used. The functions declared for other modules take the lock
 * themselves and std::mutex is not recursive, so a callback that runs under the lock must not call
 * them.
 */
#include "quarnel_world/model_mat/parked.hpp"

#include <mutex>

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/visibility.hpp"

namespace quarnel_world::model_mat::parked {

namespace {

struct Store {
    std::mutex mutex;
    std::optional<Parked> parked;
};

// A function-local static is built on first use, and C++ makes that first construction
// thread-safe.
Store& store_() {
    static Store s;
    return s;
}

// A holder that failed while holding the lock leaves no poisoned state in C++: the lock is simply
// released by unwinding, and whatever the map holds is used as is.
struct Locked {
    // The lock lasts as long as the Locked object, so references obtained from map() must not
    // outlive it.
    std::lock_guard<std::mutex> lock{store_().mutex};
    Parked& map() {
        auto& p = store_().parked;
        if (!p) p.emplace();
        return *p;
    }
};

// The cast to void keeps the provider's ownership identity, which is what the map orders by. The
// key holds it weakly, so a parked value does not keep a dropped store's provider alive.
StoreKey key_of(const MaterialStore& store, MaterialId id) {
    return {std::static_pointer_cast<const void>(store.provider()), id};
}
// Two weak pointers share an owner when neither orders before the other. This also works for an
// expired key, where comparing locked pointers would not tell owners apart.
bool same_store(const StoreKey& k, const MaterialStore& store) {
    const std::weak_ptr<const void> mine = std::static_pointer_cast<const void>(store.provider());
    return !k.store.owner_before(mine) && !mine.owner_before(k.store);
}

}  // namespace

// Takes no lock, so the caller must hold it, as with_material_mut does through with_pending. A
// pointer to a parked value is good only until that entry is erased.
ModelMaterial* Parked::value_mut(MaterialStore& store, MaterialId id) {
    if (store.contains(id)) return store.get_mut(id);
    auto it = values.find(key_of(store, id));
    return it == values.end() ? nullptr : &it->second;
}

MaterialHandle defer(MaterialStore& store, ModelMaterial material) {
    MaterialHandle h = store.reserve_handle();
    Locked l;
    l.map().values.insert_or_assign(key_of(store, h.id()), std::move(material));
    return h;
}

bool realize(MaterialStore& store, MaterialId id) {
    Locked l;
    if (store.contains(id)) return true;
    auto& values = l.map().values;
    auto it = values.find(key_of(store, id));
    if (it == values.end()) return false;
    ModelMaterial m = std::move(it->second);
    values.erase(it);
    return store.insert(id, std::move(m));
}

bool holds(const MaterialStore& store, MaterialId id) {
    if (store.contains(id)) return true;
    Locked l;
    // Asks the store again under the lock: another thread may have realized the id after the first
    // check, and then it is no longer in the map.
    return store.contains(id) || l.map().values.contains(key_of(store, id));
}

size_t pending_len() {
    std::lock_guard lock(store_().mutex);
    return store_().parked ? store_().parked->values.size() : 0;
}

void realize_all(MaterialStore& store) {
    Locked l;
    auto& values = l.map().values;
    for (auto it = values.begin(); it != values.end();) {
        if (!same_store(it->first, store)) {
            ++it;
            continue;
        }
        store.insert(it->first.id, std::move(it->second));
        it = values.erase(it);
    }
}

void with_pending(const std::function<void(Parked&)>& edit) {
    Locked l;
    edit(l.map());
}

bool with_material_mut(MaterialStore& store, MaterialId id, const std::function<void(ModelMaterial&)>& change) {
    bool found = false;
    // The change runs while the lock is held, whether the material is live or parked.
    with_pending([&](Parked& p) {
        if (auto* m = p.value_mut(store, id)) {
            change(*m);
            found = true;
        }
    });
    return found;
}

std::optional<quarnel_assets::materials::GameModelExt> with_material(MaterialStore& store, MaterialId id) {
    std::optional<quarnel_assets::materials::GameModelExt> out;
    with_pending([&](Parked& p) {
        if (const auto* m = store.get(id)) out = m->ext;
        else if (auto it = p.values.find(key_of(store, id)); it != p.values.end()) out = it->second.ext;
    });
    return out;
}

std::optional<ModelMaterial> value_of(const MaterialStore& store, MaterialId id) {
    if (const auto* m = store.get(id)) return *m;
    Locked l;
    if (const auto* m = store.get(id)) return *m;
    auto& values = l.map().values;
    auto it = values.find(key_of(store, id));
    if (it == values.end()) return std::nullopt;
    return it->second;
}

void realize_bound(engine::World& w) {
    auto* store = w.res_mut_untracked<MaterialStore>();
    if (!store) return;
    Locked l;
    auto& values = l.map().values;
    const auto& provider = store->provider();
    // This engine's store reports no event for an id that was reserved but never filled, so the
    // "no longer used" test asks the handle provider directly: a parked id nobody holds any more
    // is dropped here, unprepared (and so is whatever a store that is gone left behind).
    for (auto it = values.begin(); it != values.end();) {
        // Entries of another store that still exists are kept, since this store's provider cannot
        // tell whether their handles are in use.
        const bool gone = it->first.store.expired() ||
                          (same_store(it->first, *store) && !provider->has_strong(it->first.id.untyped()));
        if (gone) it = values.erase(it);
        else ++it;
    }
    // With nothing parked, the walk over the entities is skipped.
    if (values.empty()) return;
    std::vector<MaterialId> wanted;
    for (auto [mat, view] : w.query<const engine::MeshMaterial3d<ModelMaterial>&, engine::Opt<const engine::ViewVisibility>>()) {
        // An entity without view visibility counts as wanted; only a known false skips it.
        if (view && !view->v) continue;
        if (!store->contains(mat.h.id())) wanted.push_back(mat.h.id());
    }
    bool moved = false;
    for (MaterialId id : wanted) {
        auto it = values.find(key_of(*store, id));
        // Entities sharing a material put its id in the list more than once. The first turn moves
        // the value and erases the entry, and later turns end here.
        if (it == values.end()) continue;
        store->insert(id, std::move(it->second));
        values.erase(it);
        moved = true;
    }
    // The store was fetched untracked, so tracked access is requested only on frames that moved a
    // value.
    if (moved) w.res_mut<MaterialStore>();
}

void reset_for_tests() {
    Locked l;
    l.map().values.clear();
}

}  // namespace quarnel_world::model_mat::parked
