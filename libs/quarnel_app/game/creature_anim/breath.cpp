/*
 * Marks replicated units as cold or not and turns breathing markers into vapour effects.
 * Classification writes BreathEnv on the unit; the marker step looks it up on the topmost living
 * ancestor of the model that raised the marker, while the puff gap is kept per model in LastPuff.
 * A unit without a BreathEnv shows no puff. The registration has to come first, because the marker
 * step takes LastPuff as a required resource.
 */
#include "quarnel_app/game/creature_anim/breath.hpp"

#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ecs/entity_format.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/terrain/world_point.hpp"

namespace quarnel_app::creature_anim::breath {

namespace {

const engine::log::Target kLog{"quarnel_app::creature_anim::breath"};
constexpr std::array<uint8_t, 4> kBreathTag{'$', 'B', 'T', 'H'};
// Hierarchies are shallow (a mount model, a seat, a rider); the bound only guards the walk.
constexpr int kMaxAncestors = 64;

}  // namespace

void register_breath(engine::App& app) { app.world().init_resource<LastPuff>(); }

void classify_breath(engine::World& w) {
    const auto* areas = w.res<area::AreaTableRes>();
    const auto* time = w.res<engine::FrameTime>();
    if (!areas || !time) return;
    const float now = time->elapsed_secs();
    const quarnel_world::terrain::WorldPoint point(w);
    const auto* player_area = w.res<quarnel_world::terrain::CurrentArea>();
    // Results are collected here and inserted after the loop, since adding a component while the
    // query is being walked could move the rows under it.
    std::vector<std::pair<engine::Entity, BreathEnv>> due;
    for (auto [e, g, env, self] : w.query<engine::Entity, const engine::GlobalTransform&, engine::Opt<const BreathEnv>,
                                          engine::Opt<const net::SelfPlayer>, engine::With<net::NetEntity>>()) {
        // A unit without a mark is classified at once; one classified at 12 s is skipped until 22
        // s.
        if (env && now < env->next_check) continue;
        const std::optional<uint32_t> area =
            self ? (player_area ? player_area->id : std::nullopt) : point.area_id_under(g.translation());
        // An unknown area counts as not cold, so no puff shows until a later check finds one.
        const bool cold = area && (*areas)->is_cold(*area);
        due.emplace_back(e, BreathEnv{now + kReclassifySeconds, !cold});
    }
    for (auto& [e, env] : due) w.insert(e, env);
}

void fire_breath(engine::MessageReader<AnimSoundEvent> events, engine::MessageWriter<SpellKitFx> fx,
                 engine::Option<engine::Res<engine::FrameTime>> time, engine::ResMut<LastPuff> last_puff,
                 engine::Option<engine::Res<spell_visual::SpellVisuals>> visuals,
                 engine::Option<engine::Res<entities::Creatures>> creatures,
                 engine::Query<const net::NetEntity&> net_entities, engine::Query<const engine::ChildOf&> parents,
                 engine::Query<engine::Opt<const net::ObjectStore>, engine::Opt<const BreathEnv>> units,
                 engine::Query<engine::Entity> alive) {
    const auto list = events.read();
    if (!list.empty() && visuals && creatures && time) {
        const float now = (*time)->elapsed_secs();
        if (const auto effect = (*visuals)->catalog.hardcoded_effect(kBreathEffect)) {
            for (const AnimSoundEvent* ev : list) {
                if (ev->tag != kBreathTag) continue;
                // The display test applies only to models with a net entity and a display id;
                // others go on to the checks on their ancestor.
                if (const auto net = net_entities.get(ev->entity)) {
                    const auto display = std::get<0>(*net).display;
                    if (display && !(*creatures)->breathes(*display)) continue;
                }
                engine::Entity unit = ev->entity;
                // Climbs to the topmost living ancestor and stops below a parent that is gone. The
                // cold mark and the drunk byte are read there, but the puff is shown on the model
                // that raised the marker.
                for (int depth = 0; depth < kMaxAncestors; ++depth) {
                    const auto up = parents.get(unit);
                    if (!up || !alive.contains(std::get<0>(*up).parent)) break;
                    unit = std::get<0>(*up).parent;
                }
                const auto row = units.get(unit);
                if (!row) continue;
                const auto [store, env] = *row;
                if (!env || env->not_cold) continue;
                // A byte of 49 still puffs and 50 does not; a missing store or byte counts as 0.
                if (store && store->fields.player_drunk_byte().value_or(0) > kDrunkLimit) continue;
                const auto seen = last_puff.get().at.find(ev->entity);
                // After a puff at 10.0 s a marker at 11.4 s is skipped and one at 11.5 s passes.
                // Skipped markers do not restart the gap, because the time is stored only below.
                if (seen != last_puff.get().at.end() && now - seen->second < kPuffGapSeconds) continue;
                last_puff->at[ev->entity] = now;
                engine::log::debug(kLog, "anim: $BTH in a cold area — the breath puffs ({})", ev->entity);
                SpellKitFx::Play out;
                out.unit = ev->entity;
                out.slots.push_back({effect->path, effect->id, kBreathPoint});
                fx.write(SpellKitFx{std::move(out)});
            }
        }
    }
    // Only entities that are gone lose their record: a mount model has no replicated object of its
    // own, and dropping it for that would let it puff on every marker.
    if (!last_puff.get().at.empty()) {
        // A read-only pass comes first, so the record is opened for writing only when there is
        // something to erase.
        bool stale = false;
        for (const auto& [e, t] : last_puff.get().at) stale = stale || !alive.contains(e);
        if (stale) std::erase_if(last_puff->at, [&](const auto& kv) { return !alive.contains(kv.first); });
    }
}

}  // namespace quarnel_app::creature_anim::breath
