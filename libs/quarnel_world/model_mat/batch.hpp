// The materials one batch needs over a part's life, built in one call: lighting variants (lit,
// matte, interior), the alpha-blended fade twins of opaque batches and the depth pre-fill twin.
// Every operation takes the texture over; without the shared light buffer they return nothing
// (the texture is released) except off_world, which is given a light buffer of its own scene.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "engine/ecs/entity.hpp"
#include "quarnel_assets/model/submesh.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/model_mat/material.hpp"

namespace engine {
class World;
}

namespace quarnel_world::model_mat {

struct EntityBatchVariants {
    MaterialHandle base, matte, interior, interior_blend, blend;
    std::optional<MaterialHandle> prefill;
};

// The lane id of a material (the material-animation lanes name materials by a 64-bit number).
inline doodad_anim::MaterialId lane_id(MaterialId id) { return uint64_t(id.gen) << 32 | id.index; }
inline MaterialId from_lane_id(doodad_anim::MaterialId m) { return {uint32_t(m), uint32_t(m >> 32)}; }

// What entity_variants passes through to the UV lanes.
struct UvRegistrar {
    doodad_anim::UvAnimMaterials& uv;
    mat_anim_table::MatAnimTable& table;
    doodad_anim::LaneMaterials& materials;
    std::optional<engine::Entity> host;
};

// The lanes' view of the model materials: existence and anim_slots through the parking store.
class ParkedLaneMaterials final : public doodad_anim::LaneMaterials {
public:
    explicit ParkedLaneMaterials(MaterialStore& store) : store_(&store) {}
    bool exists(doodad_anim::MaterialId m) const override;
    std::optional<glm::vec3> set_anim_slot(doodad_anim::MaterialId m, int component, uint16_t slot) override;
    std::optional<Shown> shown(doodad_anim::MaterialId m) const override;

private:
    MaterialStore* store_;
};

class M2BatchMaterials {
public:
    M2BatchMaterials(ModelMaterials& cache, MaterialStore& store, std::optional<LightBinding> light)
        : cache_(&cache), store_(&store), light_(light) {}
    // The world's cache, store and light binding, both of the first marked changed (every
    // operation may build materials); none without the cache or the store.
    static std::optional<M2BatchMaterials> of(engine::World& w);

    std::optional<EntityBatchVariants> entity_variants(const quarnel_assets::model::ModelSubmesh& batch,
                                                       std::optional<engine::Handle<engine::Image>> texture, uint16_t order,
                                                       UvRegistrar* lanes);
    std::optional<EntityBatchVariants> char_variants(std::optional<engine::Handle<engine::Image>> texture, BlendClass blend,
                                                     bool two_sided);
    std::optional<MaterialHandle> steady(const quarnel_assets::model::ModelSubmesh& batch,
                                         std::optional<engine::Handle<engine::Image>> texture, uint16_t order);
    MaterialHandle off_world(const quarnel_assets::model::ModelSubmesh& batch, std::optional<engine::Handle<engine::Image>> texture,
                             uint16_t order, LightBinding scene_light, bool rig);
    std::optional<std::pair<MaterialHandle, MaterialHandle>> skybox(const quarnel_assets::model::ModelSubmesh& batch,
                                                                    std::optional<engine::Handle<engine::Image>> texture,
                                                                    uint16_t order);
    struct Pieces {
        ModelMaterials& cache;
        MaterialStore& store;
        LightBinding light;
    };
    std::optional<Pieces> pieces();

    // The batch's facts as model_material takes them (shade Lit, both tracks, no owner).
    static MatFacts facts_of(const quarnel_assets::model::ModelSubmesh& batch, uint16_t order);

private:
    ModelMaterials* cache_;
    MaterialStore* store_;
    std::optional<LightBinding> light_;
};

// The skybox numbers its batches from 1; an index past 65534 gets 0.
uint16_t skybox_order(size_t batch_index);

}  // namespace quarnel_world::model_mat
