// The world side of the assets: making an asset type known (its store, its messages, its entry with
// the server) and the frame's two steps, applying finished loads (PreUpdate) and the store upkeep
// that turns handle drops and changes into asset messages (PostUpdate).
#pragma once

#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

// Inserts Assets<A> and registers AssetEvent<A> (each only if absent) and tells the server, when
// the world has one, how to store finished A loads.
template <class A>
Assets<A>& init_asset(World& world) {
    auto& store = world.init_resource<Assets<A>>();
    world.add_message<AssetEvent<A>>();
    if (auto* server = world.res_mut_untracked<AssetServer>(); server && !server->knows_type(type_index<A>())) {
        detail::AssetTypeInfo info;
        info.name = std::string(type_name<A>());
        info.provider = store.provider();
        info.insert = [](World& w, UntypedAssetId id, detail::ErasedAsset& a) {
            auto* s = w.res_mut_untracked<Assets<A>>();
            return s && s->insert(AssetId<A>::from_untyped(id), std::move(static_cast<detail::TypedAsset<A>&>(a).value));
        };
        info.loaded_with_dependencies = [](World& w, UntypedAssetId id) {
            if (auto* s = w.res_mut_untracked<Assets<A>>())
                s->queue_event({AssetEvent<A>::LoadedWithDependencies, AssetId<A>::from_untyped(id)});
        };
        server->register_type(type_index<A>(), std::move(info));
    }
    return store;
}

// PreUpdate: finished loads into their stores.
void apply_asset_loads(World& world);

// PostUpdate, per asset type: removes the assets nobody holds and writes the queued messages.
template <class A>
void asset_upkeep(World& world) {
    auto* store = world.res_mut_untracked<Assets<A>>();
    if (!store) return;
    store->handle_drops();
    auto events = store->take_events();
    if (events.empty()) return;
    auto& messages = world.add_message<AssetEvent<A>>();
    for (auto& e : events) messages.write(e);
}

}  // namespace engine
