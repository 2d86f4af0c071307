// The plug-in of a 2-D mesh material with a shader of its own: the asset, its upkeep, and its items
// (Mesh2d + MeshMaterial2d<M>) in the mesh path's 2-D phases, drawn blended in the transparent
// 2-D phase (MeshRenderPlugin must be added first). M provides:
//   static std::string shader();          one GLSL 4.50 source for both stages; it reads the view at
//                                         GL uniform binding 0, the per-draw entries (mesh tag
//                                         included) at GL storage binding 1
//   std::vector<uint8_t> uniform() const; its uniform block (GL uniform binding 5)
//   std::vector<std::pair<uint32_t, Handle<Image>>> textures() const;
//                                         textures by GL unit (the item waits until all are on the GPU)
//   static void specialize(gpu::PipelineDesc&, const gpu::VertexLayout&);
//                                         edits of definitions, blend state and bindings
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/render/material.hpp"
#include "engine/render/material_items.hpp"

namespace engine {

template <class M>
struct Material2dPlugin final : Plugin {
    std::string name() const override { return std::string("engine::Material2dPlugin<") + std::string(type_name<M>()) + ">"; }
    bool unique() const override { return true; }
    void build(App& app) override {
        init_asset<M>(app.world());
        app.add_systems(PostUpdate, system<&asset_upkeep<M>>(name() + "::upkeep").in_set(labels::AssetEvents));
        SubApp* r = app.render_app();
        if (!r) return;
        render::detail::ExtensionKind kind;
        kind.fragment = kind.vertex = M::shader();
        kind.specialize = [](gpu::PipelineDesc& d, const gpu::VertexLayout& l, uint64_t) { M::specialize(d, l); };
        kind.extract = [](World& main, World& rw, uint32_t kind_id) {
            render::detail::extract_material_items<M, Mesh2d, MeshMaterial2d<M>>(main, rw, kind_id, true, [](const M& m) {
                render::detail::ExtensionSnapshot s;
                s.base.alpha = AlphaMode::Blend;  // the transparent 2-D phase, sorted by z
                s.base.double_sided = true;
                s.base.unlit = true;
                s.uniform = m.uniform();
                for (auto& [unit, h] : m.textures()) s.textures.emplace_back(unit, h.id());
                return s;
            });
        };
        render::detail::register_extension(r->world(), std::move(kind));
    }
};

}  // namespace engine
