#include "quarnel_app/game/doodad_events/events.hpp"

#include <cmath>

namespace quarnel_app::doodad_events {

namespace detail {

// The previous frame's time when the entry held the same node; the entry becomes (node, t). Unlike
// the creatures' tracks there is no start-of-clip allowance: a doodad's clip time runs from the
// clock, so a doodad that wakes finds its clip anywhere and a first time near 0 does not mean the
// clip just started; its first frame only records.
std::optional<float> previous_time(creature_anim::events::TrackMap& map, engine::Entity e, uint32_t node, float t) {
    const auto it = map.find(e);
    std::optional<float> previous;
    if (it != map.end() && it->second.node == node) previous = it->second.time;
    map[e] = creature_anim::events::TrackSeek{node, t, false};
    return previous;
}

}  // namespace detail

float clip_time(float now, float start, float duration) {
    if (!(duration > 0.0f)) return 0.0f;
    float t = std::fmod(now - start, duration);
    if (t < 0.0f) t += duration;
    return t;
}

void fire_doodad_anim_events(
    engine::Option<engine::Res<engine::FrameTime>> time,
    engine::Query<engine::Entity, const quarnel_world::doodad_anim::DoodadAnimHost&, const creature_anim::driver::play::Anims&,
                  const engine::GlobalTransform&, engine::Opt<const quarnel_world::rig_anim::RigPose>>
        doodads,
    engine::Query<const engine::GlobalTransform&> worlds, engine::MessageWriter<creature_anim::AnimSoundEvent> out,
    engine::Local<creature_anim::events::TrackMap> tracks) {
    namespace ev = creature_anim::events;
    const float now = time ? (*time)->elapsed_secs() : 0.0f;
    for (auto [e, host, anims, world, pose] : doodads) {
        if (!host.awake) {
            tracks->erase(e);  // a doodad that wakes again starts over
            continue;
        }
        if (!host.clip) continue;
        const auto [node, duration] = *host.clip;
        const float t = clip_time(now, host.started, duration);
        const creature_anim::driver::play::Clip* clip = nullptr;
        for (const auto& c : anims.clips)
            if (c.node == node) {
                clip = &c;
                break;
            }
        if (!clip) continue;
        const auto from = detail::previous_time(*tracks, e, uint32_t(node), t);
        if (!from || !clip->events || clip->events->empty()) continue;
        if (*from == t) continue;
        // The pose places markers only while the entity it names is still there.
        ev::PoseContext ctx{&world, nullptr};
        if (pose)
            if (const auto placed = worlds.get(pose->host)) ctx = ev::PoseContext{&std::get<0>(*placed), pose};
        ev::scan_events(*clip, e, *from, t, ctx, out);
    }
    std::erase_if(*tracks, [&](const auto& kv) { return !doodads.contains(kv.first); });
}

}  // namespace quarnel_app::doodad_events
