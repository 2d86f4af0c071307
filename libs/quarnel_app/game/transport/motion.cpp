/*
 * Loads the route catalogs, arms anchored transports with a route, and poses the armed ones every
 * frame. The catalogs and the routes built from them live in Timetables, where transports with the
 * same lift entry or taxi path share one copy. Arming inserts a Transport, which tick_transports
 * needs before it can pose an entity. A transport whose catalog or template is not there yet stays
 * in the arming query and is tried again on the next run.
 */
#include "quarnel_app/game/transport/motion.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/game/transport/clock.hpp"
#include "quarnel_app/game/transport/deck_pose.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_app::transport {

namespace {

// A lift's keyframes, copied from the catalog the first time its entry is armed.
Keyframes lift_keyframes(Timetables& tables, uint32_t entry, const std::vector<ElevatorKeyframe>& frames) {
    // The lookup creates an empty pointer for a new entry, which the next line fills; later lifts
    // of that entry share the same frames.
    auto& shared = tables.lifts[entry];
    if (!shared) shared = std::make_shared<const std::vector<ElevatorKeyframe>>(frames);
    return shared;
}

// Arms a lift from its seed, or lets it go as a still object when its entry has no keyframes.
void arm_lift(engine::Commands& commands, Timetables& tables, engine::Entity e, uint64_t guid, const ElevatorSeed& seed) {
    // Dereferences the elevator catalog, so the caller must have checked that it is loaded.
    const auto* frames = tables.elevators->entry(seed.entry);
    auto entity = commands.entity(e);
    if (!frames) {
        engine::log::warn("transport: no TransportAnimation path for entry {} (guid {:#x})", seed.entry, guid);
        // Dropping both the seed and the anchor takes the entity out of the arming query, so the
        // warning is not repeated every frame.
        entity.remove<ElevatorSeed>().remove<TransportAnchor>().insert(engine::Visibility::Inherited);
        quarnel_world::wmo_portal::vis_chain_only(entity);
        return;
    }
    ElevatorRoute lift;
    lift.keyframes = lift_keyframes(tables, seed.entry, *frames);
    lift.period_ms = quarnel_formats::elevators::elevator_period_ms(*lift.keyframes);
    // Without a rotation in the seed, one is made from the facing as a turn about the game's z
    // axis, in x, y, z, w order: a facing of π gives about (0, 0, 1, 0).
    lift.rotation = seed.rotation.value_or(
        std::array<float, 4>{0.0f, 0.0f, std::sin(seed.facing / 2), std::cos(seed.facing / 2)});
    lift.origin = seed.position;
    lift.facing = seed.facing;
    engine::log::debug("transport: lift entry {} armed — period {} ms (guid {:#x})", seed.entry, lift.period_ms, guid);
    // The seed has to go, because the arming query also matches entities that have a Transport and
    // a seed. A seed that comes later therefore arms the lift afresh and replaces its route.
    entity.remove<ElevatorSeed>().insert(Transport{std::move(lift), false});
}

// The shared timetable of a taxi path, built on its first use; none (for good) when it cannot be.
std::shared_ptr<const TransportTimetable> path_timetable(Timetables& tables, const go_templates::MoTransport& data,
                                                         uint64_t guid) {
    // A stored null counts as found too, so a path that failed once is neither rebuilt nor warned
    // about again.
    if (const auto it = tables.paths.find(data.taxi_path); it != tables.paths.end()) return it->second;
    std::shared_ptr<const TransportTimetable> built;
    if (const auto* nodes = tables.taxi_nodes->path(data.taxi_path))
        if (auto t = TransportTimetable::build(*nodes, data.speed, data.acceleration))
            built = std::make_shared<const TransportTimetable>(std::move(*t));
    if (built)
        engine::log::info("transport: path {} timetable built — period {} ms", data.taxi_path, built->period_ms);
    else
        engine::log::warn("transport: path {} timetable build FAILED (guid {:#x})", data.taxi_path, guid);
    // Stored under the path alone, failures included: the first template to use a path settles the
    // speed and acceleration of its shared timetable.
    tables.paths.emplace(data.taxi_path, built);
    return built;
}

}  // namespace

void setup_taxi_nodes(engine::ResMut<Timetables> tables, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    // Without the asset chain both catalogs stay unset, and arm_transports passes over everything
    // that needs them.
    if (!assets || !(*assets)->chain) return;
    const auto& chain = *(*assets)->chain;
    if (auto nodes = quarnel_formats::taxi::load_taxi_path_nodes(chain)) {
        engine::log::info("taxi path nodes: {} paths", nodes->paths.size());
        tables->taxi_nodes = std::move(*nodes);
    } else {
        engine::log::warn("taxi path nodes unavailable, transports stay put: {}", nodes.error());
    }
    if (auto lifts = quarnel_formats::elevators::load_elevator_paths(chain)) {
        engine::log::info("transport animations: {} lift paths", lifts->paths.size());
        tables->elevators = std::move(*lifts);
    } else {
        engine::log::warn("TransportAnimation unavailable, lifts stay put: {}", lifts.error());
    }
}

void arm_transports(engine::Commands commands, engine::ResMut<Timetables> tables,
                    engine::Option<engine::Res<go_templates::GameObjectTemplates>> templates,
                    engine::Query<engine::Entity, const net::Guid&, engine::Opt<const ElevatorSeed>,
                                  engine::With<TransportAnchor>, engine::Or<engine::Without<Transport>, engine::With<ElevatorSeed>>>
                        anchored) {
    for (auto [e, guid, seed] : anchored) {
        if (seed) {
            // Checked through get() and edited only when there is a lift to arm, so waiting for
            // the catalog does not mark Timetables as changed.
            if (tables.get().elevators) arm_lift(commands, tables.edit(), e, guid.value, *seed);
            continue;
        }
        const auto* tpl = templates ? (*templates)->get(guid.value) : nullptr;
        // The template may arrive after the object does; until then the entity keeps matching the
        // query and is looked at again.
        if (!tpl || !tpl->mo_transport || !tables.get().taxi_nodes) continue;
        if (auto timetable = path_timetable(tables.edit(), *tpl->mo_transport, guid.value))
            commands.entity(e).insert(Transport{PathRoute{std::move(timetable)}, false});
    }
}

void tick_transports(engine::Option<engine::Res<quarnel_world::terrain::CurrentMap>> map,
                     engine::Option<engine::Res<TransportNow>> pinned, PosedTransports transports) {
    if (!map) return;
    const uint32_t current = (*map)->id;
    // Read once before the loop, so that all transports are posed for the same instant.
    const Clock::time_point now = clock_now(pinned);
    for (auto [guid, transport, anchor, transform, visibility, global, parent] : transports) {
        const uint32_t period = transport->period_ms();
        const uint32_t phase = phase_ms(anchor, now, period);
        const DeckSample s = sample_at(*transport, phase, current);
        // Compared before editing, so Transport counts as changed only on a departure or a
        // docking.
        if (s.departed != transport->departed) {
            transport.edit().departed = s.departed;
            engine::log::debug("transport {:#x}: {} at cycle {} ms (period {}, map {})", guid.value,
                               s.departed ? "departed" : "docked", phase, period, s.map);
        }
        // Off the map only the visibility is written and the transform keeps its last pose;
        // pose_deck shows the deck again once its path returns. Lifts never come here, since their
        // sample carries the current map.
        if (s.map != current) {
            visibility.set_if_neq(engine::Visibility::Hidden);
            continue;
        }
        pose_deck(s, {transform, visibility, global, parent == nullptr});
    }
}

}  // namespace quarnel_app::transport
