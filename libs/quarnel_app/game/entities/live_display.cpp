/*
 * Three passes keep attached units in step with their fields, and they work alike: a query gathers
 * the units that need something into a list, then a loop records commands in a local queue that is
 * applied before the pass returns. The refresh compares the fields with what was last applied and
 * starts rebuilds, eases and height changes; the ease pass then moves the transform towards the
 * scale the refresh set. The heal picks units marked as lacking a rig. Refresh and heal share
 * queue_rebuild, which takes VisualAttached off, so a unit under rebuild matches neither query
 * until it is attached again.
 */
#include "quarnel_app/game/entities/live_display.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/anim/player.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/collision_height.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/entities/messages.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/game/entities/wmo_props.hpp"
#include "quarnel_app/game/net/motion/remote_units.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_world/rig_anim/global_seq.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::entities::live_display {

namespace {

using net::EntityKind;
using collision_height::CollisionHeight;
const engine::log::Target kLog{"quarnel_app::entities::live_display"};

std::string debug_of(std::optional<uint32_t> v) { return v ? fmt::format("Some({})", *v) : std::string("None"); }
std::string debug_of(std::optional<float> v) {
    return v ? fmt::format("Some({})", quarnel_bytes::debug_float(*v)) : std::string("None");
}

// The display id the fields ask for; none where the kind has no display step or the field is not
// usable.
std::optional<uint32_t> wanted_display(EntityKind kind, const net::ObjectFields& f) {
    // The signed test refuses zero and also ids with the top bit set, which turn negative as
    // int32. A corpse's id is passed on without that test. A result of none makes the refresh keep
    // the visuals the unit has.
    switch (kind) {
        case EntityKind::Player:
        case EntityKind::Unit:
            if (auto d = f.unit_displayid(); d && int32_t(*d) > 0) return d;
            return std::nullopt;
        case EntityKind::GameObject:
            if (auto d = f.gameobject_displayid(); d && int32_t(*d) > 0) return d;
            return std::nullopt;
        case EntityKind::Corpse: return f.corpse_display_id();
        default: return std::nullopt;
    }
}

// The display id the current visuals were built from. A corpse shown as its race's bones was not
// built from any display id; it counts as built from the one it carried, so that it is rebuilt
// once when that changes rather than every frame.
std::optional<uint32_t> applied_id(const attach::AppliedDisplay& applied, const net::NetEntity& ne) {
    return applied.bones ? ne.display : applied.display;
}

}  // namespace

// The 0.5 inside t is one over kEaseSeconds written out, and tick_scale_ease repeats it for its
// end test, so a new duration has to be set in all three places. Half a second gives t = 0.25 and
// a weight of about 0.146; one second gives 0.5.
float ease_weight(float elapsed) {
    const float t = std::min(elapsed * 0.5f, 1.0f);
    return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * t);
}

// Nothing happens to the unit until the caller applies its queue. ScaleEase, CollisionHeight and
// NetEntity are not among the removed components, so an ease in progress carries on through the
// rebuild.
void queue_rebuild(engine::Commands& commands, engine::Entity unit, bool starved) {
    // The closure runs at apply time, when the unit may already be gone, hence the alive check.
    // The loop walks a copy of the child list, so despawning a child cannot disturb it.
    commands.queue([unit](engine::World& w) {
        if (!w.alive(unit)) return;
        if (const auto* children = w.get<engine::Children>(unit))
            for (engine::Entity child : children->to_vector()) engine::despawn_recursive(w, child);
    });
    auto ec = commands.entity(unit);
    ec.remove<attach::VisualAttached>()
        .remove<attach::AppliedDisplay>()
        .remove<dressing::AppliedEquipment>()
        .remove<creature_anim::MountChild>()
        .remove<mount::AppliedMount>()
        .remove<engine::AnimationPlayer>()
        .remove<engine::AnimationTransitions>()
        .remove<engine::AnimationGraphHandle>()
        .remove<quarnel_assets::model::anims::ModelAnimations>()
        .remove<creature_anim::AnimDriver>()
        .remove<quarnel_world::rig_anim::RigPose>()
        .remove<net::motion::remote::BodyTwist>()
        .remove<quarnel_world::rig_anim::GlobalSeqDrive>()
        .remove<quarnel_world::rig_palette::RigSkin>()
        .remove<equipment::BoneAttach>()
        .remove<dressing::HeldAttached>()
        // The props of the old display are gone with the children; the new display's are looked up
        // again and the old ones still pending never spawn.
        .remove<wmo_props::WmoPropsResolved>()
        .remove<wmo_props::WmoProps>();
    // Only the heal clears the marker; a display swap passes false and leaves it on the unit.
    if (starved) ec.remove<quarnel_world::rig_palette::RigStarved>();
    ec.insert(attach::Reattached{});
}

void refresh_live_display(engine::World& w) {
    const auto* creatures = w.res<Creatures>();
    const auto* catalog = creatures ? &creatures->catalog : nullptr;
    struct Change {
        engine::Entity e;
        uint64_t guid;
        net::NetEntity ne;
        std::optional<uint32_t> swap_from;
        bool swap = false;
        std::optional<ScaleEase> ease;
        std::optional<float> old_height;
        std::optional<float> height;
        std::optional<uint32_t> height_display;
    };
    // Changes are gathered first because the second loop writes NetEntity, a component this query
    // is reading.
    std::vector<Change> changes;
    for (auto [e, guid, ne, store, applied, height, transform] :
         w.query<engine::Entity, const net::Guid&, const net::NetEntity&, const net::ObjectStore&,
                 const attach::AppliedDisplay&, engine::Opt<const CollisionHeight>, const engine::Transform&,
                 engine::With<attach::VisualAttached>, engine::Without<net::DespawnFade>>()) {
        // The entry starts from a copy of NetEntity, and the wanted display and scale go into that
        // copy. The live component keeps the old values, which the log lines need, until the
        // second loop stores the copy.
        Change c{e, guid.value, ne, {}, false, {}, {}, {}, {}};
        const auto& f = store.fields;
        if (auto d = wanted_display(ne.kind, f); d && applied_id(applied, ne) != d) {
            c.swap = true;
            c.swap_from = applied.display;
            c.ne.display = d;
        }
        if (ne.kind == EntityKind::Player || ne.kind == EntityKind::Unit || ne.kind == EntityKind::GameObject ||
            ne.kind == EntityKind::Corpse) {
            // Only a scale the object-scale rule would take: finite, positive and within its bound.
            if (auto s = f.object_scale_x(); s && *s > 0.0f && *s <= net::kMaxServerScale && *s != ne.scale) {
                // The ease starts from the rendered scale, not the last target, so a change in
                // mid-ease does not jump: at 1.5 on the way from 1 to 2, a new target of 3 eases
                // from 1.5 to 3. Recording the target in the copy at once keeps the next frame
                // from starting the same ease again.
                c.ease = ScaleEase{transform.scale.x, *s, 0.0f};
                c.ne.scale = *s;
            }
        }
        // The height is worked out after the swap and scale steps, so it uses the new display and
        // the target scale at once instead of following the ease.
        c.height_display = collision_height::prism_display_id(&f, c.ne.display);
        const float h = collision_height::collision_height_for(catalog, c.height_display, c.ne.scale);
        // The comparison is exact, so an unchanged height costs no insert; a unit without the
        // component counts as changed.
        if (!height || height->yards != h) {
            c.old_height = height ? std::optional(height->yards) : std::nullopt;
            c.height = h;
        }
        if (c.swap || c.ease || c.height) changes.push_back(c);
    }
    if (changes.empty()) return;
    engine::CommandQueue queue;
    engine::Commands cmds(w, queue);
    for (const Change& c : changes) {
        const net::NetEntity before = *w.get<net::NetEntity>(c.e);
        if (c.swap) {
            engine::log::info(kLog, "display swap: guid {:016x} {} {} -> {} (instant rebuild)", c.guid,
                              quarnel_protocol::events::to_string(before.kind), debug_of(c.swap_from), *c.ne.display);
            w.write(DisplaySwapped{c.e});
            queue_rebuild(cmds, c.e, false);
        }
        if (c.ease) {
            engine::log::info(kLog, "scale change: guid {:016x} {} -> {} (2 s cosine ease)", c.guid,
                              quarnel_bytes::display_float(before.scale), quarnel_bytes::display_float(c.ease->to));
            cmds.entity(c.e).insert(*c.ease);
        }
        if (c.height) {
            engine::log::debug(kLog,
                               "collision height restamp: guid {:016x} {} -> {:.3f} (native display {}, rendered {}, scale {:.3f})",
                               c.guid, debug_of(c.old_height), *c.height, debug_of(c.height_display),
                               debug_of(c.ne.display), c.ne.scale);
            cmds.entity(c.e).insert(CollisionHeight{*c.height});
        }
        // This goes straight into the world, not through the queue. For a corpse shown as bones it
        // is what ends the swap: applied_id answers with ne.display, which now equals the wanted
        // id. A change of height alone altered nothing in the copy and skips the write.
        if (c.swap || c.ease) *w.get_mut<net::NetEntity>(c.e) = c.ne;
    }
    queue.apply(w);
}

void tick_scale_ease(engine::World& w) {
    const auto* time = w.res<engine::FrameTime>();
    // Without a clock the step is zero, and eases hold their place.
    const float dt = time ? time->delta_secs() : 0.0f;
    std::vector<engine::Entity> easing;
    for (auto [e] : w.query<engine::Entity, engine::With<ScaleEase, engine::Transform>>()) easing.push_back(e);
    if (easing.empty()) return;
    engine::CommandQueue queue;
    engine::Commands cmds(w, queue);
    for (engine::Entity e : easing) {
        auto* ease = w.get_mut<ScaleEase>(e);
        ease->elapsed += dt;
        // Going from 1 to 3, half a second in gives 1 + 2 * 0.146, about 1.29.
        const float v = ease->from + (ease->to - ease->from) * ease_weight(ease->elapsed);
        auto* t = w.get_mut<engine::Transform>(e);
        // At the end the scale is set to the target itself, so no rounding from the blend remains,
        // and the component is removed so that the unit leaves the query.
        if (std::min(ease->elapsed * 0.5f, 1.0f) >= 1.0f) {
            t->scale = glm::vec3(ease->to);
            cmds.entity(e).remove<ScaleEase>();
        } else {
            t->scale = glm::vec3(v);
        }
    }
    queue.apply(w);
}

void heal_rig_starved(engine::World& w) {
    std::vector<std::pair<engine::Entity, uint64_t>> starved;
    for (auto [e, guid] : w.query<engine::Entity, const net::Guid&, engine::With<quarnel_world::rig_palette::RigStarved, attach::VisualAttached>,
                                  engine::Without<net::DespawnFade>>()) {
        starved.emplace_back(e, guid.value);
        // The cap counts units found, before the room check below; the others keep their marker
        // for a later frame.
        if (starved.size() == kHealsPerFrame) break;
    }
    if (starved.empty()) return;
    if (const auto* pal = w.res<quarnel_world::rig_palette::RigPalettes>()) {
        // With 1920 live slots, 128 of 2048 are free and the heal runs; with 1921 it waits for
        // another frame. Without the palette resource there is no gate.
        const uint64_t live = pal->live_slots();
        if (live >= kHealGateLow && live <= kHealGateHigh) return;
    }
    engine::CommandQueue queue;
    engine::Commands cmds(w, queue);
    for (auto [e, guid] : starved) {
        engine::log::info(kLog, "rig heal: guid {:016x} was denied a palette rig at attach \u2014 rebuilding", guid);
        // With RigStarved and VisualAttached both removed, the unit is not picked again while it
        // waits to be attached. ShownRebuild is queued after the removals and is not one of them,
        // so it is there for the attach step.
        queue_rebuild(cmds, e, true);
        cmds.entity(e).insert(ShownRebuild{});
    }
    queue.apply(w);
}

}  // namespace quarnel_app::entities::live_display
