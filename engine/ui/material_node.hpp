// The plug-in of an interface material M of the node interface: its asset store and upkeep, and its
// nodes (ComputedNode + MaterialNode<M>) drawn over the node's rectangle in the interface's stack
// order (UiRenderPlugin draws them; add it too). M provides:
//   static std::string fragment();        the GLSL 4.50 path of its fragment stage; the vertex stage
//                                         is the engine's (render/shaders/ui_material.glsl), which
//                                         hands it uv at location 0 (0…1 across the node), the size
//                                         (1), border widths (2) and corner radii (3)
// and optionally
//   std::vector<uint8_t> uniform() const; its uniform block (GL uniform binding 2)
//   std::vector<std::pair<uint32_t, Handle<Image>>> textures() const;
//                                         textures by GL unit (the node waits until all are on the GPU)
//   static void specialize(gpu::PipelineDesc&);
//                                         edits of blend state and definitions
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/ecs/query.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/render.hpp"

namespace engine {

template <class M>
struct UiMaterialPlugin final : Plugin {
    std::string name() const override { return std::string("engine::UiMaterialPlugin<") + std::string(type_name<M>()) + ">"; }
    void build(App& app) override {
        init_asset<M>(app.world());
        app.add_systems(PostUpdate, system<&asset_upkeep<M>>(name() + "::upkeep").in_set(labels::AssetEvents));
        SubApp* r = app.render_app();
        if (!r) return;
        ui_draw::MaterialKind kind;
        kind.name = std::string(type_name<M>());
        kind.fragment.path = M::fragment();
        if constexpr (requires(gpu::PipelineDesc& d) { M::specialize(d); })
            kind.specialize = [](gpu::PipelineDesc& d) { M::specialize(d); };
        kind.extract = [](World& main, World& rw, uint32_t kind_id) {
            const Assets<M>* store = main.res<Assets<M>>();
            if (!store) return;
            for (auto [node, mat, radius, vis, transform] :
                 main.query<const ComputedNode&, const MaterialNode<M>&, Opt<const BorderRadius>, Opt<const InheritedVisibility>,
                            Opt<const UiGlobalTransform>>()) {
                if (vis && !vis->v) continue;
                const M* m = store->get(mat.h.id());
                if (!m) continue;
                ui_draw::MaterialSnapshot s;
                if constexpr (requires { m->uniform(); }) s.uniform = m->uniform();
                if constexpr (requires { m->textures(); })
                    for (auto& [unit, h] : m->textures()) s.textures.emplace_back(unit, h.id());
                ui_draw::add_material_item(rw, kind_id, node, radius, std::move(s), transform);
            }
        };
        ui_draw::register_material(r->world(), std::move(kind));
    }
};

}  // namespace engine
