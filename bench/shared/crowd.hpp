// What the crowd benchmarks share: the animation set they give every unit (one-second clips of
// stand, walk, run, combat and death, each passing the same model events at even steps), the
// driver's messages and the spawning of one animated unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/player.hpp"
#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/driver.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace bench_shared {

// The clips `ids` with the events `tags` (four bytes each) at `step`, 2·step, … seconds. The
// stand, walk, run, combat-ready and swim-idle clips loop; walk and run move at 2.5 and 7 yd/s.
inline quarnel_assets::model::anims::ModelAnimations unit_clips(std::initializer_list<const char*> tags, float step,
                                                               std::initializer_list<std::uint16_t> ids) {
    using quarnel_assets::model::anims::AnimClip;
    using quarnel_assets::model::anims::ClipEvent;
    quarnel_assets::model::anims::ModelAnimations a;
    std::vector<ClipEvent> events;
    for (const char* tag : tags) {
        ClipEvent e;
        e.time = step * float(events.size() + 1);
        e.identifier = {std::uint8_t(tag[0]), std::uint8_t(tag[1]), std::uint8_t(tag[2]), std::uint8_t(tag[3])};
        events.push_back(e);
    }
    const auto shared = std::make_shared<const std::vector<ClipEvent>>(std::move(events));
    std::uint32_t node = 1;
    for (const std::uint16_t id : ids) {
        AnimClip c;
        c.animation_id = id;
        c.duration = 1.0f;
        c.replay = {1, 1};
        c.flag = (id == 0 || id == 4 || id == 5 || id == 25 || id == 26 || id == 38) ? 1 : 0;
        c.move_speed = id == 5 ? 7.0f : id == 4 ? 2.5f : 0.0f;
        c.node = node++;
        c.upper_node = node++;
        c.events = shared;
        a.clips.push_back(c);
    }
    return a;
}

// The messages the animation driver and its event firing read and write.
inline void add_driver_messages(engine::App& app) {
    namespace ca = quarnel_app::creature_anim;
    app.add_message<ca::SwingMessage>();
    app.add_message<ca::SwingImpact>();
    app.add_message<ca::DefenseAnim>();
    app.add_message<ca::SwingSlowdown>();
    app.add_message<ca::EmoteAnim>();
    app.add_message<ca::WoundAnim>();
    app.add_message<ca::SheathRequest>();
    app.add_message<ca::BaseAnimRecompute>();
    app.add_message<ca::AnimSoundEvent>();
}

// One animated unit at `t` with a rest pose of `joints` joints; `running` units move forward at 7 yd/s.
inline engine::Entity spawn_unit(engine::World& w, const quarnel_assets::model::anims::ModelAnimations& clips,
                                 const engine::Transform& t, bool running, std::size_t joints) {
    namespace ca = quarnel_app::creature_anim;
    quarnel_world::rig_anim::RigPose pose;
    pose.locals.resize(joints);
    pose.joint_matrices.resize(joints, glm::mat4(1.0f));
    pose.parents.resize(joints, -1);
    ca::MovementState m;
    if (running) m = {7.0f, 0.0f, 0x1, 0, false, false};
    return w.spawn(clips, engine::AnimationPlayer{}, engine::AnimationTransitions{}, ca::AnimDriver{}, m, t,
                   engine::GlobalTransform::from(t), std::move(pose));
}

}  // namespace bench_shared
