/*
 * Decides from a model's clips, global bones and sound events whether a placed prop gets an
 * animation host, and queues that entity through Commands. spawn_anim_host returns an
 * AnimHostSpawn that still holds the pose; the host receives it only when finish runs. Anchors
 * requested before then, with a null `placed`, are recorded in that held pose, so finish both
 * inserts and returns them. A capture run or a NotAnimated setting yields no host at all.
 */
#include "quarnel_world/doodad_anim/spawn.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/anim/player.hpp"
#include "quarnel_assets/anim_rng.hpp"
#include "quarnel_world/rig_anim/global_seq.hpp"

namespace quarnel_world::doodad_anim {

namespace {

// Null also for an index past the clip list. The result points into the model's own clips, so it
// must not outlive them.
const quarnel_assets::model::anims::AnimClip* fixed_clip(const quarnel_assets::m2::M2Model& m, const FixedClip& f) {
    const auto* i = std::get_if<size_t>(&f.v);
    if (!i || !m.animations || *i >= m.animations->clips.size()) return nullptr;
    return &m.animations->clips[*i];
}

bool has_global_bones(const quarnel_assets::m2::M2Model& m) {
    return m.animations && !m.animations->global_bones.empty();
}

// Sound events on any variation of the idle clip's animation id.
bool armed_for_sounds(const quarnel_assets::m2::M2Model& m) {
    if (!m.animations) return false;
    const auto* idle = m.animations->idle_clip();
    if (!idle) return false;
    static constexpr std::array<const char*, 4> kSounds{"$SND", "$DSE", "$DSL", "$DSO"};
    for (const auto& c : m.animations->clips) {
        // Matching by animation id rather than by clip lets an event on a rarer idle variation arm
        // the prop as well.
        if (c.animation_id != idle->animation_id || !c.events) continue;
        for (const auto& ev : *c.events)
            for (const char* s : kSounds)
                if (std::memcmp(ev.identifier.data(), s, 4) == 0) return true;
    }
    return false;
}

}  // namespace

// Sound events do not count here: a prop with nothing else gets a host from spawn_anim_host while
// this returns false.
bool wants_rig(const quarnel_assets::m2::M2Model& model, FixedClip fixed) {
    if (quarnel_assets::anim_rng::capture_run()) return false;
    if (std::holds_alternative<FixedClip::NotAnimated>(fixed.v) || model.joints.empty()) return false;
    if (fixed_clip(model, fixed)) return true;
    return has_global_bones(model);
}

std::optional<AttachmentAnchor> AnimHostSpawn::anchor(engine::Commands& cmds, rig_anim::RigPose* placed,
                                                      const engine::GlobalTransform& host_global, uint16_t id) {
    const auto it = std::find_if(attachments.begin(), attachments.end(), [id](const auto& a) { return a.id == id; });
    if (it == attachments.end()) return std::nullopt;
    rig_anim::RigPose& p = placed ? *placed : pose;
    const auto e = p.anchor_for(cmds, host, it->joint);
    // This return also guards the unchecked joint_matrices index below against a joint past the
    // skeleton.
    if (!e) return std::nullopt;
    const engine::Transform offset = engine::Transform::from_translation(it->offset);
    return AttachmentAnchor{*e, offset, engine::GlobalTransform{host_global.m * p.joint_matrices[it->joint] * offset.matrix()}};
}

std::vector<std::pair<uint16_t, engine::Entity>> AnimHostSpawn::finish(engine::Commands& cmds) {
    cmds.entity(host).insert(pose);
    return pose.anchors;
}

std::optional<AnimHostSpawn> spawn_anim_host(engine::Commands& cmds, const quarnel_assets::m2::M2Model& model,
                                             FixedClip fixed, const engine::Transform& at,
                                             engine::Visibility visibility) {
    if (quarnel_assets::anim_rng::capture_run() || std::holds_alternative<FixedClip::NotAnimated>(fixed.v))
        return std::nullopt;
    // Without joints a fixed clip is ignored, so only sound events can still give such a model a
    // host.
    const auto* clip = model.joints.empty() ? nullptr : fixed_clip(model, fixed);
    const bool global = !model.joints.empty() && !clip && has_global_bones(model);
    const bool sounds = armed_for_sounds(model);
    if (!clip && !global && !sounds) return std::nullopt;
    auto ec = cmds.spawn(at, visibility);
    ec.remove<engine::ViewVisibility>();  // the host is never drawn
    AnimHostSpawn out{std::nullopt, rig_anim::RigPose::make(ec.id(), model.joints), ec.id(), {}, {}, sounds, model.attachments};
    if (clip) {
        engine::AnimationPlayer player;
        player.play(clip->node).repeat_forever();
        ec.insert(std::move(player));
        ec.insert(engine::AnimationGraphHandle{model.animations->graph});
        ec.insert(*model.animations);
        out.clip = std::pair{clip->node, clip->duration};
        out.variation = clip->animation_id;
        out.player_sequence = clip->sequence;
    } else if (sounds) {
        // idle cannot be null here, because armed_for_sounds is true only after finding an idle
        // clip. The host records that clip's timing but gets no player, so player_sequence stays
        // empty.
        const auto* idle = model.animations->idle_clip();
        ec.insert(*model.animations);
        out.clip = std::pair{idle->node, idle->duration};
        out.variation = idle->animation_id;
    }
    // Tried for every kind of host, so one playing a fixed clip can carry a global-sequence drive
    // too.
    if (model.animations)
        if (auto drive = rig_anim::GlobalSeqDrive::make_rig(model.animations->global_bones, model.joints.size()))
            ec.insert(std::move(*drive));
    return out;
}

}  // namespace quarnel_world::doodad_anim
