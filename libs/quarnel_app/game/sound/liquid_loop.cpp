/*
 * Turns the liquid surfaces nearest the player into looping kit sounds whose levels and emitter
 * positions are updated frame by frame. The driver first reads the eye state, the player position
 * and the wanted kits, and asks for mutable resources only when a loop exists or something must
 * start or change. LiquidLoopState carries the slots between frames; a playing loop is found again
 * by its emitter and kit id, so no channel handle is kept. Without the WaterSounds that start-up
 * inserts, the driver does nothing.
 */
#include "quarnel_app/game/sound/liquid_loop.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/world_point.hpp"

namespace quarnel_app::sound::liquid_loop {

using quarnel_world::terrain::NearestLiquid;

// Undoes the axis change made for the search in drive_liquid_loops: (10, 20, 3) becomes (-20, 3,
// -10), and (-z, -x, y) of that gives the point back.
glm::vec3 liquid_point_in_world(const NearestLiquid& point) { return {-point.y, point.z, -point.x}; }

std::array<std::optional<std::uint32_t>, 4> wanted_kits(const quarnel_formats::sound_water::WaterSoundCatalog& catalog,
                                                        const std::array<std::optional<NearestLiquid>, 4>& nearest) {
    std::array<std::optional<std::uint32_t>, 4> wanted;
    std::size_t budget = MAX_LOOPS;
    for (std::size_t c = 0; c < nearest.size(); ++c) {
        // The class index decides, not the distance: if classes 0, 1 and 3 all have kits, 3 stays
        // empty even when its surface is the closest.
        if (!nearest[c] || budget == 0) continue;
        if (const auto kit = catalog.kit_for_nibble(nearest[c]->sound_class)) {
            wanted[c] = kit;
            --budget;
        }
    }
    return wanted;
}

glm::vec3 emitter_target(glm::vec3 player, glm::vec3 liquid) {
    const float d = glm::length(liquid - player);
    // Up to here a near point is pushed outward: 2 units away, the offset is scaled by about 2.95
    // and ends at the minimum distance.
    if (d >= MIN_EMITTER_DISTANCE) return liquid;
    // A NaN distance (a broken surface) falls to the fixed offset rather than a NaN emitter.
    if (d > DEGENERATE_DISTANCE) return player + (liquid - player) * (MIN_EMITTER_DISTANCE / d);
    return player + glm::vec3(MIN_EMITTER_DISTANCE, 0.0f, 0.0f);
}

glm::vec3 glide_toward(glm::vec3 from, glm::vec3 target) {
    const glm::vec3 rest = target - from;
    const float d = glm::length(rest);
    // The negated test also catches a zero or NaN distance, so the division below never sees one.
    // A gap of 1 unit takes five full moves and then lands exactly on the target, which lets
    // keep_loop's equality check stop the writes.
    if (!(d > GLIDE_PER_FRAME)) return target;
    return from + rest * (GLIDE_PER_FRAME / d);
}

void load_water_sounds(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::sound_water::load_water_sound_catalog(*(*assets)->chain);
    if (!catalog) {
        engine::log::warn("sound: SoundWaterType failed to load: {}", catalog.error());
        return;
    }
    engine::log::info("sound: {} SoundWaterType rows", catalog->water_kits.size());
    commands.insert_resource(WaterSounds{std::move(*catalog)});
}

namespace {

// What one frame's loops need of the kit player.
struct LoopPlayer {
    kit::SoundKits& kits;
    const quarnel_assets::WorldAssets& assets;
    SoundOutput& output;
    const SoundConfig& config;
    glm::vec3 listener;
};

// Three outcomes are possible: an error is logged, a silent refusal returns false without a log
// line, and a start gets its level. The caller keeps its slot in each case, and keep_loop tries
// again on a later frame.
void start_loop(LoopPlayer& p, std::uint32_t kit_id, glm::vec3 at, engine::Entity emitter, float gain) {
    kit::KitPlayOptions options;
    // The emitter as source is what later stop, gain and playing queries match on.
    options.source = emitter;
    options.force_loop = true;
    // Ambience: the ambience volume and switch apply.
    auto played = kit::play_kit_ext(p.kits, p.assets, p.output, p.config, p.listener, kit::KitRef::id(kit_id), at,
                                    kit::SoundCategory::Ambience, options);
    if (!played) {
        engine::log::warn("liquid loop kit {}: {}", kit_id, played.error());
        return;
    }
    kit::set_source_kit_gain(p.output, emitter, kit_id, gain);
}

// Ends a slot's loop and its fading predecessor and removes the emitter.
void end_slot(engine::World& world, LoopPlayer& p, std::optional<ClassLoop>& slot) {
    // Copied because the reset destroys the slot's contents, while the emitter and kit ids are
    // still needed for the stops and the despawn.
    const ClassLoop loop = *slot;
    slot.reset();
    kit::stop_source_kit(p.output, loop.emitter, loop.kit);
    if (loop.previous) kit::stop_source_kit(p.output, loop.emitter, loop.previous->first);
    world.despawn(loop.emitter);
}

std::optional<glm::vec3> emitter_position(const engine::World& world, engine::Entity emitter) {
    if (!world.alive(emitter)) return std::nullopt;
    const auto* t = world.get<engine::Transform>(emitter);
    if (!t) return std::nullopt;
    return t->translation;
}

void keep_loop(engine::World& world, LoopPlayer& p, ClassLoop& loop, std::uint32_t wanted, glm::vec3 target,
               glm::vec3 player, float step, bool snap_now) {
    if (wanted != loop.kit) {
        // A second change while the first old loop still fades cuts that one off.
        if (loop.previous) kit::stop_source_kit(p.output, loop.emitter, loop.previous->first);
        // The old loop fades from the level it had reached: at 0.6 it is silent after 3 seconds,
        // while the new one needs 5 seconds to rise from 0 to 1.
        loop.previous = std::pair{loop.kit, loop.level};
        loop.kit = wanted;
        loop.level = 0.0f;
    }
    // An emitter already at its target is left unmarked.
    if (const auto at = emitter_position(world, loop.emitter); at && *at != target)
        world.get_mut<engine::Transform>(loop.emitter)->translation = glide_toward(*at, target);
    // The level advances even while the kit is not playing, so a loop that starts late comes in at
    // the level reached by then.
    loop.level = snap_now ? 1.0f : std::min(loop.level + step, 1.0f);
    if (!kit::source_kit_playing(p.output, loop.emitter, loop.kit)) {
        // Never started, refused or ended: try again from where the emitter stands.
        start_loop(p, loop.kit, emitter_position(world, loop.emitter).value_or(player), loop.emitter, loop.level);
    }
    kit::set_source_kit_gain(p.output, loop.emitter, loop.kit, loop.level);
}

void fade_previous(LoopPlayer& p, ClassLoop& loop, float step) {
    if (!loop.previous) return;
    // These are references into the optional, so the subtraction is stored, and the stop must use
    // kit_id before the reset ends its life.
    auto& [kit_id, level] = *loop.previous;
    level -= step;
    if (level <= 0.0f) {
        kit::stop_source_kit(p.output, loop.emitter, kit_id);
        loop.previous.reset();
        return;
    }
    kit::set_source_kit_gain(p.output, loop.emitter, kit_id, std::min(level, 1.0f));
}

// A missing Underwater resource counts as not submerged, as does a code other than 1 or 2.
bool eye_submerged(const engine::World& world) {
    const auto* underwater = world.res<quarnel_world::liquid::Underwater>();
    if (!underwater) return false;
    const auto code = static_cast<std::uint8_t>(underwater->value);
    return code == 1 || code == 2;
}

// None unless exactly one embodied entity has a transform; with several there is no telling which
// one to follow.
std::optional<glm::vec3> embodied_position(engine::World& world) {
    std::optional<glm::vec3> found;
    std::size_t count = 0;
    for (auto [t] : world.query<const engine::Transform&, engine::With<net::Embodied>>()) {
        found = t.translation;
        ++count;
    }
    if (count != 1) return std::nullopt;
    return found;
}

}  // namespace

void drive_liquid_loops(engine::World& world) {
    // Read first: a frame with nothing to fade or start marks no resource changed.
    const auto* idle = world.res<LiquidLoopState>();
    const auto* sounds = world.res<WaterSounds>();
    const auto* output_now = world.res<SoundOutput>();
    if (!idle || !sounds || !world.res<kit::SoundKits>() || !world.res<quarnel_assets::WorldAssets>() || !output_now ||
        !output_now->mixer || !world.res<SoundConfig>() || !world.res<AudioListener>())
        return;
    const bool any_loop = std::ranges::any_of(idle->slots, [](const auto& s) { return s.has_value(); });

    const bool submerged = eye_submerged(world);
    std::optional<glm::vec3> player;
    std::array<std::optional<NearestLiquid>, 4> nearest;
    std::array<std::optional<std::uint32_t>, 4> wanted;
    // Under water the search is skipped and the wanted kits stay empty.
    if (!submerged) {
        player = embodied_position(world);
        if (player)
            nearest = quarnel_world::terrain::WorldPoint(world).nearest_liquid_per_class(
                glm::vec3(-player->z, -player->x, player->y), SEARCH_RADIUS);
        wanted = wanted_kits(sounds->catalog, nearest);
    }
    const bool any_wanted = std::ranges::any_of(wanted, [](const auto& k) { return k.has_value(); });
    // With no loops left, a submerged frame has work only until snap is set, and a dry one only if
    // snap must be cleared or a known player has a kit to start.
    if (!any_loop && (submerged ? idle->snap : !idle->snap && (!player || !any_wanted))) return;

    auto& state = *world.res_mut<LiquidLoopState>();
    LoopPlayer p{*world.res_mut<kit::SoundKits>(), *world.res<quarnel_assets::WorldAssets>(),
                 *world.non_send_mut<SoundOutput>(), *world.res<SoundConfig>(), world.res<AudioListener>()->position};

    if (submerged) {
        for (auto& slot : state.slots)
            if (slot) end_slot(world, p, slot);
        state.snap = true;
        return;
    }
    // Snap lasts for one dry frame, whether or not liquid is near, so a shore reached later fades
    // in normally.
    const bool snap_now = std::exchange(state.snap, false);
    // Without a player position the existing loops stay as they are, neither moved nor faded.
    if (!player) return;
    const glm::vec3 P = *player;
    const auto* time = world.res<engine::FrameTime>();
    // The share of a full fade this frame covers: at 60 frames per second about 0.0033, so 300
    // frames from silence to full. Without FrameTime it is 0 and levels hold.
    const float step = (time ? time->delta_secs() : 0.0f) / FADE_SECONDS;
    const float start_level = snap_now ? 1.0f : 0.0f;

    for (std::size_t c = 0; c < state.slots.size(); ++c) {
        auto& slot = state.slots[c];
        if (wanted[c]) {
            const glm::vec3 target = emitter_target(P, liquid_point_in_world(*nearest[c]));
            if (!slot) {
                const engine::Entity emitter = world.spawn(engine::Transform::from_translation(target));
                start_loop(p, *wanted[c], target, emitter, start_level);
                // The slot is filled even if the start was refused, so the next frame goes through
                // keep_loop and retries on the same emitter.
                slot = ClassLoop{emitter, *wanted[c], start_level, std::nullopt};
                continue;
            }
            keep_loop(world, p, *slot, *wanted[c], target, P, step, snap_now);
        } else if (slot) {
            // The emitter stands still during this fade. If the class is wanted again before it
            // ends, keep_loop raises the level from where it stands.
            slot->level -= step;
            if (slot->level <= 0.0f) {
                end_slot(world, p, slot);
                continue;
            }
            kit::set_source_kit_gain(p.output, slot->emitter, slot->kit, slot->level);
        }
        // A predecessor goes on fading whether its slot is being kept or is itself fading out.
        if (slot) fade_previous(p, *slot, step);
    }
}

void plugin(engine::App& app) {
    app.world().init_resource<LiquidLoopState>();
    app.add_systems(engine::Startup, engine::system<&load_water_sounds>("sound::liquid_loop::load_water_sounds")
                                         .after(quarnel_assets::AssetSet));
    // Running before the pump lets this frame's emitter moves and gains reach the channels in the
    // same frame.
    app.add_systems(engine::Update, engine::system<&drive_liquid_loops>("sound::liquid_loop::drive_liquid_loops")
                                        .in_set(quarnel_world::schedule::WorldStage::Present)
                                        .before(kit::PUMP_CHANNELS));
}

}  // namespace quarnel_app::sound::liquid_loop
