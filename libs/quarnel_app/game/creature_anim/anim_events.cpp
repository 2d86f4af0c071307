/*
 * Writes one AnimSoundEvent for each marker that a unit's clips have passed since the last sample.
 * fire_anim_events picks a base clip and an overlay clip, gets the start of the span from
 * advance_track, and hands it with the present seek time to scan_events, which goes through
 * fire_span to fire_one. The two track maps carry the last node and seek time from run to run, so
 * a changed node starts a new track and fires nothing on its first sample.
 */
#include "quarnel_app/game/creature_anim/anim_events.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/ecs/entity_format.hpp"
#include "quarnel_assets/trace.hpp"

namespace quarnel_app::creature_anim::events {

namespace {

using quarnel_world::rig_anim::AnimParked;
using quarnel_world::rig_anim::RigPose;

// The position has three sources in falling order: the bone as posed now, the marker's stored
// position moved by the world transform when the pose is absent or yields no point, and that
// position unmoved when there is no transform.
void fire_one(const driver::play::Clip& clip, const quarnel_assets::model::anims::ClipEvent& ev, engine::Entity entity,
              const PoseContext& pose, engine::MessageWriter<AnimSoundEvent>& writer) {
    std::optional<glm::vec3> at;
    if (pose.pose && pose.world) at = pose.pose->posed_point(*pose.world, ev.bone, ev.offset);
    if (!at) at = pose.world ? glm::vec3(pose.world->m * glm::vec4(ev.position, 1.0f)) : ev.position;
    writer.write(AnimSoundEvent{at, entity, ev.identifier, ev.data, clip.animation_id});
    if (quarnel_assets::trace::enabled_for("aev")) {
        const glm::vec3 origin = pose.world ? pose.world->translation() : glm::vec3(0.0f);
        const std::string tag(ev.identifier.begin(), ev.identifier.end());
        quarnel_assets::trace::line(
            "aev", fmt::format("{} unit={} anim={} key={:.3f}s data={} clip={:.3f}s{} bone={} at=[{:.2f},{:.2f},{:.2f}] "
                               "off={:.2f}",
                               tag, entity, clip.animation_id, ev.time, ev.data, clip.duration,
                               clip.flag == 1 ? " loop" : "", ev.bone, at->x, at->y, at->z,
                               glm::length(*at - origin)));
    }
}

void fire_span(const driver::play::Clip& clip, engine::Entity entity, float from, float to, const PoseContext& pose,
               engine::MessageWriter<AnimSoundEvent>& writer) {
    for (const auto& ev : *clip.events)
        if (from < ev.time && ev.time <= to) fire_one(clip, ev, entity, pose, writer);
}

}  // namespace

// A record of another node does not count, and the track starts over. Example: a first sample at
// 0.03 returns none, the second at 0.06 returns -1, so that a marker at 0.0 still fires, and the
// third returns 0.06. After a first sample later than 0.25 s the markers before it stay silent.
std::optional<float> advance_track(TrackMap& map, engine::Entity entity, uint32_t node, float now) {
    const auto it = map.find(entity);
    const bool counted = it != map.end() && it->second.node == node;
    std::optional<float> start;
    if (counted) {
        const TrackSeek prev = it->second;
        // Markers at a clip's very start fire on its second frame.
        start = prev.fresh && prev.time <= 0.25f ? -1.0f : prev.time;
    }
    map[entity] = TrackSeek{node, now, !counted};
    return start;
}

void scan_events(const driver::play::Clip& clip, engine::Entity entity, float from, float to, const PoseContext& pose,
                 engine::MessageWriter<AnimSoundEvent>& writer) {
    if (from == to || !clip.events || clip.events->empty()) return;
    // A seek time that went backwards is a wrap. In a 2.0 s clip, 1.9 to 0.1 fires (1.9, 3.0] and
    // then (-1.0, 0.1]; the margins take in markers at the very end and at 0.0.
    if (to < from) {
        fire_span(clip, entity, from, clip.duration + 1.0f, pose, writer);
        fire_span(clip, entity, -1.0f, to, pose, writer);
        return;
    }
    fire_span(clip, entity, from, to, pose, writer);
}

void fire_anim_events(
    engine::Query<engine::Entity, const driver::play::Anims&, const engine::AnimationPlayer&, const AnimDriver&,
                  engine::Opt<const AnimParked>, engine::Opt<const quarnel_app::net::ObjectStore>, const engine::GlobalTransform&,
                  engine::Opt<const RigPose>>
        units,
    engine::Option<engine::Res<AnimData>> data_res, engine::Option<engine::Res<names::NameCache>> names,
    engine::MessageWriter<AnimSoundEvent> out, engine::Local<EventTracks> tracks) {
    const driver::play::Catalog* data = data_res ? &(*data_res)->catalog : nullptr;
    size_t tracked = 0;
    for (auto [e, anims, player, driver, parked, store, world, pose] : units) {
        if (parked) {
            // Without a store, name cache, entry or creature record, a parked unit counts as not
            // keeping its events.
            bool keeps = false;
            if (store && names)
                if (const auto entry = store->fields.object_entry())
                    if (const auto* rec = (*names)->creature_record(*entry)) keeps = (rec->type_flags & 0x20) != 0;
            if (!keeps) {
                // Resumed units sample once before they fire again.
                tracks->base.erase(e);
                tracks->overlay.erase(e);
                continue;
            }
        }
        const PoseContext ctx{&world, pose};
        if (const auto id = driver.resolved_anim(anims, data)) {
            // Several clips of one animation can be in the player at once. The one with the lowest
            // seek time speaks for the unit: of 1.40 and 0.10, the second.
            const driver::play::Clip* newest = nullptr;
            float seek = std::numeric_limits<float>::max();
            for (const auto& c : anims.clips) {
                if (c.animation_id != *id) continue;
                const auto* a = player.animation(c.node);
                if (a && a->seek_time < seek) {
                    seek = a->seek_time;
                    newest = &c;
                }
            }
            if (newest) {
                ++tracked;
                const auto from = advance_track(tracks->base, e, newest->node, seek);
                if (from && *from != seek && newest->events) scan_events(*newest, e, *from, seek, ctx, out);
            }
        }
        // The overlay needs a map of its own: it runs beside the base clip under another node, and
        // a shared record would start over at each sample.
        if (driver.overlay.state != Overlay::None) {
            const uint16_t id = resolved_id(anims, driver.overlay.anim, data);
            for (const auto& c : anims.clips) {
                if (c.animation_id != id || c.upper_node != driver.overlay.node) continue;
                if (const auto* a = player.animation(driver.overlay.node)) {
                    ++tracked;
                    const auto from = advance_track(tracks->overlay, e, driver.overlay.node, a->seek_time);
                    if (from && *from != a->seek_time && c.events) scan_events(c, e, *from, a->seek_time, ctx, out);
                }
                break;
            }
        }
    }
    // Records of units that are gone (or no longer animated) go with them, so that a reused entity
    // never continues another's span and the maps stay as small as the animated crowd.
    if (tracks->base.size() + tracks->overlay.size() > tracked) {
        // Membership in the query decides, so a unit that merely had no clip sampled this time
        // keeps its record.
        std::erase_if(tracks->base, [&](const auto& kv) { return !units.contains(kv.first); });
        std::erase_if(tracks->overlay, [&](const auto& kv) { return !units.contains(kv.first); });
    }
}

}  // namespace quarnel_app::creature_anim::events
