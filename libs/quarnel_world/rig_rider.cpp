/*
 * Places carried models on a joint of their carrying rig by writing their palette rows. Host
 * transform, joint matrix and offset combine into one matrix relative to the host's rebased
 * origin. A rider with its own pose and loaded bind poses gets that matrix multiplied into its
 * joints; the others get it as it stands.
 */
#include "quarnel_world/rig_rider.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_world::rig_rider {

void write_rig_riders(engine::World& w, std::vector<glm::mat4>& scratch) {
    using rig_palette::RigPalettes;
    auto* pal = w.res_mut_untracked<RigPalettes>();
    if (!pal) return;
    const auto* ibps = w.res<engine::Assets<engine::SkinnedMeshInverseBindposes>>();
    bool touched = false;
    for (auto [e, rider] : w.query<engine::Entity, const RigRider&>()) {
        const auto* carrier = w.get<rig_anim::RigPose>(rider.rig);
        if (!carrier) continue;
        const auto* g = w.get<engine::GlobalTransform>(carrier->host);
        if (!g || rider.joint >= carrier->joint_matrices.size()) continue;
        const glm::vec3 origin = rig_palette::rebase_origin(g->translation());
        glm::mat4 A = g->m * carrier->joint_matrices[rider.joint] * glm::translate(glm::mat4(1.0f), rider.offset);
        // The zero leaves w alone, so the matrix stays affine; the same origin is handed over with
        // the rows, which are relative to it.
        A[3] -= glm::vec4(origin, 0.0f);
        touched = true;
        const auto* own = w.get<rig_anim::RigPose>(e);
        const auto* skin = w.get<rig_palette::RigSkin>(e);
        // Null while the bind poses are missing, so a posed rider follows the joint rigidly until
        // they arrive.
        const auto* ibp = skin && ibps ? ibps->get(skin->inverse_bindposes) : nullptr;
        if (own && !own->joint_matrices.empty() && ibp) {
            scratch.clear();
            for (const auto& j : own->joint_matrices) scratch.push_back(A * j);
            pal->write_rig_worlds(*skin, scratch, ibp->matrices, origin);
        } else {
            pal->write_rider(rider.slot, A, origin);
        }
    }
    if (touched) w.res_mut<RigPalettes>();  // marks the palettes changed
}

}  // namespace quarnel_world::rig_rider
