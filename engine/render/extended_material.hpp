// The plug-in of one extended material type: the asset, its upkeep, and its items in the standard
// mesh path (MeshRenderPlugin must be added first).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/render/material.hpp"
#include "engine/render/material_items.hpp"

namespace engine {

// Joins one extension type E to the mesh renderer. The asset and its upkeep are set up even
// without a render app; the rest hands the renderer an ExtensionKind whose callbacks extract each
// material into a snapshot and later specialise the pipeline from the snapshot's key.
template <class E>
struct ExtendedMaterialPlugin final : Plugin {
    using M = ExtendedMaterial<E>;
    // The type name keeps the plug-ins, and the upkeep systems named after them, distinct for
    // different E.
    std::string name() const override { return std::string("engine::ExtendedMaterialPlugin<") + std::string(type_name<E>()) + ">"; }
    bool unique() const override { return true; }
    void build(App& app) override {
        init_asset<M>(app.world());
        app.add_systems(PostUpdate, system<&asset_upkeep<M>>(name() + "::upkeep").in_set(labels::AssetEvents));
        SubApp* r = app.render_app();
        if (!r) return;
        // Keys become small integers for the pipeline cache; the table turns them back.
        struct Keys {
            // An id is the key's index in keys: the first key gets 0, the second 1, and a repeated
            // key gets its old id. Entries are never removed, so an id stays valid as long as the
            // table. The key type needs an ordering for the map.
            std::map<typename E::Key, uint64_t> ids;
            std::vector<typename E::Key> keys;
            uint64_t id(const typename E::Key& k) {
                auto it = ids.find(k);
                if (it != ids.end()) return it->second;
                keys.push_back(k);
                return ids.emplace(k, keys.size() - 1).first->second;
            }
        };
        // Both callbacks hold this pointer, so the table outlives build and an id given out in
        // extract can be resolved in specialize.
        auto keys = std::make_shared<Keys>();
        render::detail::ExtensionKind kind;
        kind.fragment = E::fragment();
        kind.specialize = [keys](gpu::PipelineDesc& d, const gpu::VertexLayout& l, uint64_t k) {
            // An id not in the table leaves the pipeline description as it was.
            if (k < keys->keys.size()) E::specialize(d, l, keys->keys[k]);
        };
        kind.extract = [keys](World& main, World& rw, uint32_t kind_id) {
            render::detail::extract_material_items<M, Mesh3d, MeshMaterial3d<M>>(main, rw, kind_id, false, [&](const M& m) {
                render::detail::ExtensionSnapshot s;
                s.base = m.base;
                s.uniform = m.ext.uniform();
                for (auto& [unit, h] : m.ext.textures()) s.textures.emplace_back(unit, h.id());
                s.key = keys->id(m.ext.key());
                // storage() is optional: an extension without it still compiles, and its snapshot
                // keeps the default.
                if constexpr (requires(const E& e) { e.storage(); }) s.storage = m.ext.storage();
                return s;
            });
        };
        render::detail::register_extension(r->world(), std::move(kind));
    }
};

}  // namespace engine
