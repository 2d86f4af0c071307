// What a booth builds a unit's model from: the skeleton of the unit's display as the scene builder
// takes it, and the collected look's parts, hung items and cards with their materials lit by one
// booth light.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/portrait/booth/scene.hpp"
#include "quarnel_app/game/portrait/light/light.hpp"
#include "quarnel_app/game/portrait/look.hpp"

namespace quarnel_app::portrait::booth {

// A display without a skeleton gives a static model.
[[nodiscard]] inline BoothModel model_of(const entities::Creatures::Rig& rig) {
    BoothModel model;
    if (!rig.skeleton) return model;
    model.joints = rig.skeleton->joints;
    if (rig.skeleton->inverse_bindposes) model.skin = *rig.skeleton->inverse_bindposes;
    model.animations = rig.skeleton->animations;
    return model;
}

struct LookRecords {
    std::vector<BoothPart> parts;
    std::vector<BoothRider> riders;
    std::vector<BoothBillboardSpec> billboards;
};

// Every material through `lit` (parts, then items, then cards); a variant that cannot be made yet
// sets the rig's missed flag, which the caller reads.
[[nodiscard]] inline LookRecords look_records(const CollectedLook& look, light::BoothRig& lit,
                                              quarnel_world::model_mat::MaterialStore& store) {
    LookRecords out;
    out.parts.reserve(look.parts.size());
    for (const PortraitPart* p : look.parts)
        out.parts.push_back({p->mesh, lit.variant(p->material, store), p->skinned_mesh, {}, nullptr, false});
    out.riders.reserve(look.riders.size());
    for (const PortraitRider* r : look.riders)
        out.riders.push_back({r->mesh, lit.variant(r->material, store), {}, r->offset, r->joint});
    out.billboards.reserve(look.billboards.size());
    for (const PortraitBillboard* c : look.billboards)
        out.billboards.push_back(
            {c->mesh, lit.variant(c->material, store), {}, c->offset.value_or(glm::vec3(0.0f)), c->joint, c->kind});
    return out;
}

}  // namespace quarnel_app::portrait::booth
