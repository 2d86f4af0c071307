/*
 * Turns melee impacts into requests for a blood effect on the victim. A start-up step reads the
 * tables and publishes them as a resource; the impact step then passes each swing impact through a
 * chain of gates, from the hit itself to the victim's display and its blood level. What survives
 * is matched to an effect by side and size of the hit, and leaves as one spell-kit message. The
 * two steps meet only in the BloodTables resource, so without it impacts are read and dropped.
 */
#include "quarnel_app/game/creature_anim/blood.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_formats/chain.hpp"

namespace quarnel_app::creature_anim::blood {

namespace {

const engine::log::Target kLog{"quarnel_app::creature_anim::blood"};
using quarnel_formats::unit_blood::HitSize;

// Hands back a copy of the transform, or nothing for an entity the query does not match; the
// caller then skips the side test.
std::optional<engine::GlobalTransform> world_of(engine::Query<const engine::GlobalTransform&>& transforms,
                                                engine::Entity e) {
    const auto t = transforms.get(e);
    if (!t) return std::nullopt;
    return std::get<0>(*t);
}

}  // namespace

void load_blood_tables(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::unit_blood::load_blood_catalog(*(*assets)->chain);
    if (!catalog) {
        engine::log::warn(kLog, "anim: blood tables failed to load (no melee spurts): {}", catalog.error());
        return;
    }
    engine::log::info(kLog, "anim: {} UnitBloodLevels / {} UnitBlood rows", catalog->levels.size(),
                      catalog->rows.size());
    // The row counts are logged before this line because the move gives the catalog's contents
    // away.
    commands.insert_resource(BloodTables{std::move(*catalog)});
}

bool attacker_in_front(glm::vec3 victim, const glm::quat& victim_rotation, glm::vec3 attacker) {
    // A unit looks along engine -Z turned by its yaw (the model's +X forward), that is along
    // (-sin yaw, 0, -cos yaw); the attacker is in front when its offset does not point away from that.
    const float yaw = net::motion::yaw_of(victim_rotation);
    // Height plays no part. With yaw 0 the victim faces -Z: an attacker at offset (0, 0, -3) gives
    // 3, in front; at (0, 0, 3) it gives -3, behind. Two units on the same spot give 0 and count
    // as in front.
    const glm::vec3 d = attacker - victim;
    return -(d.x * std::sin(yaw) + d.z * std::cos(yaw)) >= 0.0f;
}

void blood_spurts(engine::MessageReader<SwingImpact> impacts, engine::MessageWriter<SpellKitFx> fx,
                  engine::Query<const engine::GlobalTransform&> transforms,
                  engine::Query<const net::NetEntity&> victims,
                  engine::Option<engine::Res<entities::Creatures>> creatures,
                  engine::Option<engine::Res<BloodTables>> tables,
                  engine::Option<engine::Res<spell_visual::SpellVisuals>> visuals) {
    // Reading comes before the resource check, so impacts that arrive while a resource is absent
    // are used up instead of spraying later in one burst.
    const auto list = impacts.read();
    if (!creatures || !tables || !visuals) return;
    const auto& blood = (*tables)->catalog;
    for (const SwingImpact* i : list) {
        if (i->flushed || i->damage == 0) continue;
        // Both conditions must hold: hit_info 0x2002 with victim state 1 passes and counts as
        // large, while the same hit with state 2 is dropped.
        if ((i->hit_info & kHitWounds) == 0 ||
            (i->victim_state != kVictimWound && i->victim_state != kVictimInterrupt)) {
            engine::log::info(kLog, "blood: gate dropped a damaging swing (hit_info {:#x}, victim_state {}, damage {})",
                              i->hit_info, i->victim_state, i->damage);
            continue;
        }
        const auto victim = i->victim ? victims.get(*i->victim) : std::nullopt;
        if (!victim) {
            engine::log::info(kLog, "blood: dropped — victim entity unresolved");
            continue;
        }
        const auto display = std::get<0>(*victim).display;
        if (!display) {
            engine::log::info(kLog, "blood: dropped — victim carries no net display id");
            continue;
        }
        const auto candidates = (*creatures)->blood_candidates(*display);
        if (!candidates) {
            engine::log::info(kLog, "blood: dropped — display {} unknown to the creature catalog", *display);
            continue;
        }
        // Level ids past i32 are no level the table can hold; they read as absent (-1).
        const auto as_key = [](uint32_t v) { return v > uint32_t(INT32_MAX) ? -1 : int32_t(v); };
        const auto level = blood.level_key(as_key(candidates->first), as_key(candidates->second));
        if (!level) {
            engine::log::info(kLog, "blood: dropped — UnitBloodLevels is empty");
            continue;
        }
        // Stays true when either unit has no world transform, so the spurt still plays, from the
        // front point.
        bool front = true;
        const auto v = world_of(transforms, *i->victim);
        const auto a = world_of(transforms, i->attacker);
        if (v && a) front = attacker_in_front(v->translation(), v->compute_transform().rotation, a->translation());
        const bool large = (i->hit_info & kHitLarge) != 0;
        // The same front value picks the blood row here and the attachment point below, which
        // keeps model and position in agreement.
        const auto effect =
            blood.effect_id(as_key(*level), kViolenceLevel, front, large ? HitSize::Large : HitSize::Small);
        // Null covers both a blood row without an effect and an effect id without a model path.
        const std::string* path = effect ? (*visuals)->catalog.effect_path(*effect) : nullptr;
        if (!path) {
            engine::log::info(kLog, "blood: dropped — no effect for blood {} (front {}, large {})", *level, front,
                              large);
            continue;
        }
        engine::log::debug(kLog, "blood: spurt {} (blood {}, front {}, large {})", *path, *level, front, large);
        SpellKitFx::Play out;
        out.unit = *i->victim;
        out.slots.push_back({*path, *effect, front ? kFrontBloodPoint : kBackBloodPoint});
        fx.write(SpellKitFx{std::move(out)});
    }
}

}  // namespace quarnel_app::creature_anim::blood
