// The plug-in of one extended material type: the asset, its upkeep, and its items in the standard
// mesh path (MeshRenderPlugin must be added first).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"

namespace engine {

template <class E>
struct ExtendedMaterialPlugin final : Plugin {
    using M = ExtendedMaterial<E>;
    std::string name() const override { return std::string("engine::ExtendedMaterialPlugin<") + std::string(type_name<E>()) + ">"; }
    bool unique() const override { return true; }
    void build(App& app) override {
        init_asset<M>(app.world());
        app.add_systems(PostUpdate, system<&asset_upkeep<M>>(name() + "::upkeep").in_set(labels::AssetEvents));
        SubApp* r = app.render_app();
        if (!r) return;
        // Keys become small integers for the pipeline cache; the table turns them back.
        struct Keys {
            std::map<typename E::Key, uint64_t> ids;
            std::vector<typename E::Key> keys;
            uint64_t id(const typename E::Key& k) {
                auto it = ids.find(k);
                if (it != ids.end()) return it->second;
                keys.push_back(k);
                return ids.emplace(k, keys.size() - 1).first->second;
            }
        };
        auto keys = std::make_shared<Keys>();
        render::detail::ExtensionKind kind;
        kind.fragment = E::fragment();
        kind.specialize = [keys](gpu::PipelineDesc& d, const gpu::VertexLayout& l, uint64_t k) {
            if (k < keys->keys.size()) E::specialize(d, l, keys->keys[k]);
        };
        kind.extract = [keys](World& main, World& rw, uint32_t kind_id) {
            const Assets<M>* store = main.res<Assets<M>>();
            if (!store) return;
            for (auto [e, mesh, mat, gt, vis, layers, tag] :
                 main.query<Entity, const Mesh3d&, const MeshMaterial3d<M>&, const GlobalTransform&, Opt<const ViewVisibility>,
                            Opt<const RenderLayers>, Opt<const MeshTag>>()) {
                if (vis && !vis->v) continue;
                const M* m = store->get(mat.h.id());
                if (!m) continue;
                uint64_t identity = (uint64_t(mat.h.id().gen) << 32) | mat.h.id().index;
                render::detail::add_extended_item(rw, kind_id, e, mesh.h.id(), identity, gt.m, layers ? layers->mask : 1,
                                                  tag ? tag->v : 0, [&] {
                                                      render::detail::ExtensionSnapshot s;
                                                      s.base = m->base;
                                                      s.uniform = m->ext.uniform();
                                                      for (auto& [unit, h] : m->ext.textures()) s.textures.emplace_back(unit, h.id());
                                                      s.key = keys->id(m->ext.key());
                                                      return s;
                                                  });
            }
        };
        render::detail::register_extension(r->world(), std::move(kind));
    }
};

}  // namespace engine
