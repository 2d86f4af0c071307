// The world the dressing tests attach units in: the asset stores, caches and palettes the attach
// step reads, with fake display models built from one triangle per part.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/dressing/attach.hpp"
#include "quarnel_app/game/dressing/merged.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/corpse.hpp"
#include "quarnel_app/game/entities/skin_composite.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::dressing::test_world {

// The constructor puts every store and cache in place before a helper can run, so mesh(),
// material() and part() dereference their resource without a check. A test spawns its units in
// `w`, calls attach() to run the step over all of them, and reads the outcome from the world, for
// instance through children().
struct DressWorld {
    engine::World w;

    DressWorld() {
        namespace ent = quarnel_app::entities;
        w.insert_resource(engine::Assets<engine::Mesh>{});
        w.insert_resource(engine::Assets<engine::StandardMaterial>{});
        w.insert_resource(engine::Assets<engine::Image>{});
        w.insert_resource(quarnel_world::model_mat::MaterialStore{});
        // Both stores were inserted just above, which is why the pointers are dereferenced
        // unchecked. They supply the handles for the cube assets, so this has to stay after those
        // inserts.
        auto& meshes = *w.res_mut<engine::Assets<engine::Mesh>>();
        auto& std_mats = *w.res_mut<engine::Assets<engine::StandardMaterial>>();
        w.insert_resource(ent::CubeAssets{meshes.add(engine::Mesh{}), meshes.add(engine::Mesh{}),
                                          std_mats.add(engine::StandardMaterial{}),
                                          std_mats.add(engine::StandardMaterial{})});
        // The catalogs from here on are default-constructed; a test puts in the displays it wants
        // resolved before it calls attach().
        w.insert_resource(ent::Creatures{});
        w.insert_resource(ent::GameObjects{});
        w.insert_resource(ent::ItemDisplays{});
        w.insert_resource(ent::corpse::BonesModels{});
        w.insert_resource(ent::skin_composite::SkinComposites{});
        w.insert_resource(MergedFormsCache{});
        w.insert_resource(quarnel_world::rig_palette::RigPalettes{});
    }

    quarnel_world::model_mat::MaterialHandle material() {
        return w.res_mut<quarnel_world::model_mat::MaterialStore>()->add(quarnel_world::model_mat::ModelMaterial{});
    }
    engine::Handle<engine::Mesh> mesh() { return w.res_mut<engine::Assets<engine::Mesh>>()->add(engine::Mesh{}); }

    // A model handle that knows its path, from a provider no asset server owns.
    static engine::Handle<entities::display::M2Model> model_handle(std::string path) {
        using entities::display::M2Model;
        // The static provider is shared by every call and every DressWorld in the process, so all
        // ids are reserved from one place and a handle does not depend on the life of a single
        // world.
        static auto provider = std::make_shared<engine::detail::HandleProvider>(engine::type_index<M2Model>());
        const auto id = provider->reserve();
        // The same reserved id goes into the strong half and the typed asset id, so both halves of
        // the handle name one asset.
        return engine::Handle<M2Model>(provider->strong(id, std::move(path)), engine::AssetId<M2Model>::from_untyped(id));
    }

    // One triangle with a unit box a yard up.
    entities::display::EntityPart part(std::optional<quarnel_world::model_mat::MaterialHandle> m = std::nullopt) {
        entities::display::EntityPart p;
        p.mesh = mesh();
        // Without an argument each part gets a newly added material. Pass a handle when two parts
        // must share one.
        p.material = m ? *m : material();
        quarnel_m2::models::types::RenderSubmesh s;
        s.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        s.uvs = {{0, 0}, {1, 0}, {0, 1}};
        s.indices = {0, 1, 2};
        // The submesh is moved into shared, constant storage, so `s` must not be read after this
        // line.
        p.batch.submesh = std::make_shared<const quarnel_m2::models::types::RenderSubmesh>(std::move(s));
        p.bounds = entities::forms::PartBounds{glm::vec3(0, 1, 0), glm::vec3(1)};
        return p;
    }

    // Returns a copy, so a caller may attach or despawn while walking it. An entity without a
    // Children component gives an empty list.
    std::vector<engine::Entity> children(engine::Entity e) {
        std::vector<engine::Entity> out;
        if (const auto* c = w.get<engine::Children>(e))
            for (engine::Entity x : *c) out.push_back(x);
        return out;
    }
    void attach() { attach_entity_visuals(w); }
};

}  // namespace quarnel_app::dressing::test_world
