/*
 * Recomposes the joint matrices of dirty, unparked rigs and copies them to the anchor entities'
 * local transforms. It runs after PosePost, so clip and global-sequence changes are both in, and
 * before propagation, so anchors reach their world place in the same frame.
 */
#include "quarnel_world/rig_anim/compose.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/rig_anim/global_seq.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace quarnel_world::rig_anim {

namespace compose {

namespace {
using namespace engine;

void compose_rig_models(Query<Mut<RigPose>, Without<AnimParked>> poses, Query<Mut<Transform>> locals) {
    for (auto [pose] : poses) {
        // Checked through get() so that a pose with nothing new is not marked changed by edit().
        if (!pose.get().dirty) continue;
        RigPose& p = pose.edit();
        p.compose();
        for (const auto& [joint, e] : p.anchors) {
            if (joint >= p.joint_count()) continue;
            auto l = locals.get(e);
            if (!l) continue;
            // The joint matrix is in model space, which suits an anchor because anchor_for parents
            // it to the host.
            std::get<0>(*l).set(decompose(p.joint_matrices[joint]));
        }
    }
}
}  // namespace

void plugin(engine::App& app) {
    using namespace engine;
    app.configure_sets(PostUpdate, sets({PosePost}).after(labels::Animation).before(labels::TransformPropagate));
    app.add_systems(PostUpdate,
                    system<&compose_rig_models>()
                        .after(PosePost)
                        .before(labels::TransformPropagate));
}

}  // namespace compose

void plugin(engine::App& app) {
    global_seq::plugin(app);
    pose::plugin(app);
    compose::plugin(app);
}

}  // namespace quarnel_world::rig_anim
