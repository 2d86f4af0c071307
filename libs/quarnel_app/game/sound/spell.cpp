/*
 * Turns queued spell kit messages into calls on the kit player. The system route_spell_kit_sounds
 * gathers the resources into a SpellSoundContext and passes the unread messages to
 * handle_spell_kit_sounds, which sends each variant to its own helper. The helpers share
 * SpellLoops, kept between frames in the system's Local, and a list of plays that lives for a
 * single call. Order matters: a stop acts on the loop entry that earlier messages left behind.
 */
#include "quarnel_app/game/sound/spell.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"
#include "engine/ecs/entity_format.hpp"

namespace quarnel_app::sound::spell {

namespace {

using creature_anim::spell_visual::SpellKitSound;

std::string spell_entity_text(engine::Entity e) { return fmt::format("{}", e); }

void play_on(SpellSoundContext& ctx, SpellLoops& loops, std::vector<std::pair<engine::Entity, std::uint32_t>>& played,
             const SpellKitSound::Play& m, UnitPosition where, const void* where_context) {
    // Unit and kit together form the key: kits 10 and 20 on one unit both play, a second 10 does
    // not. The pair is stored before the attempt, so a failed play is not retried within the call.
    const std::pair key{m.unit, m.sound};
    if (std::find(played.begin(), played.end(), key) != played.end()) return;
    played.push_back(key);
    // A unit without a transform hears its kit without a position.
    const std::optional<glm::vec3> at = where(where_context, m.unit);
    // An unknown kit counts as not looping; the player then refuses it by name.
    const bool looping = kit::kit_looping(ctx.kits, m.sound);
    engine::log::debug("spell kit sound {} on {} (looping {})", m.sound, spell_entity_text(m.unit), looping);
    kit::KitPlayOptions options;
    // Only a loop is owned by the unit: it follows the unit and can be stopped there. A one-shot
    // stays where it started.
    if (looping) options.source = m.unit;
    auto result = kit::play_kit_ext(ctx.kits, ctx.assets, ctx.output, ctx.config, ctx.listener, kit::KitRef::id(m.sound),
                                    at, kit::SoundCategory::Sfx, options);
    // A refused kit returns before by_unit is written, so the entry still names the loop that was
    // started before it.
    if (!result) {
        engine::log::warn("spell kit sound {}: {}", m.sound, result.error());
        return;
    }
    // The loop an earlier entry named keeps playing; only a stop naming its kit ends it.
    if (looping) loops.by_unit[m.unit] = m.sound;
}

// The entry goes together with its sound, so a second StopAll on the unit finds nothing to do.
void stop_loop(SpellSoundContext& ctx, SpellLoops& loops, const SpellKitSound::StopAll& m) {
    const auto it = loops.by_unit.find(m.unit);
    if (it == loops.by_unit.end()) return;
    // Copied out first, because the erase invalidates the iterator.
    const std::uint32_t kit_id = it->second;
    loops.by_unit.erase(it);
    kit::stop_source_kit(ctx.output, m.unit, kit_id);
}

// A point in the world has no unit: no source is set, no loop entry is written and the duplicate
// check does not apply, so two equal requests sound twice.
void play_at(SpellSoundContext& ctx, const SpellKitSound::PlayAt& m) {
    engine::log::debug("spell kit sound {} at ({:.2f}, {:.2f}, {:.2f})", m.sound, m.pos.x, m.pos.y, m.pos.z);
    auto result = kit::play_kit_ext(ctx.kits, ctx.assets, ctx.output, ctx.config, ctx.listener, kit::KitRef::id(m.sound),
                                    m.pos, kit::SoundCategory::Sfx, {});
    if (!result) engine::log::warn("spell kit sound {}: {}", m.sound, result.error());
}

// The entry goes only when it names this kit, but the stop is sent either way. If kits 10 and then
// 20 loop on a unit, by_unit holds 20: Stop 10 keeps that entry, and a later StopAll still finds
// 20.
void stop_kit(SpellSoundContext& ctx, SpellLoops& loops, const SpellKitSound::Stop& m) {
    if (const auto it = loops.by_unit.find(m.unit); it != loops.by_unit.end() && it->second == m.sound)
        loops.by_unit.erase(it);
    kit::stop_source_kit(ctx.output, m.unit, m.sound);
}

using SpellUnitTransforms = engine::Query<const engine::Transform&, engine::Without<engine::Camera3d>>;

// The context must point to a SpellUnitTransforms, since the static_cast is unchecked. An entity
// with a Camera3d lies outside the query.
std::optional<glm::vec3> spell_unit_translation(const void* context, engine::Entity unit) {
    const auto item = static_cast<const SpellUnitTransforms*>(context)->get(unit);
    if (!item) return std::nullopt;
    return std::get<0>(*item).translation;
}

// Removed units are read before the early return, so their entries go even in frames without
// messages or game data.
void route_spell_kit_sounds(engine::MessageReader<SpellKitSound> messages, SpellUnitTransforms transforms,
                            engine::Option<engine::ResMut<kit::SoundKits>> kits,
                            engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                            engine::NonSendMut<SoundOutput> output, engine::Res<SoundConfig> config,
                            engine::Res<AudioListener> listener, engine::Local<SpellLoops> loops,
                            engine::RemovedComponents<net::NetEntity> removed) {
    // The channels of a removed unit are stopped by the despawn clean-up; only the entry goes here.
    for (const engine::Entity e : removed.read()) loops->by_unit.erase(e);
    // Without game data the requests stay unread.
    if (messages.is_empty() || !kits || !assets) return;
    const auto requests = messages.read();
    // Holds references into the resources borrowed by this run, so it must not be kept beyond the
    // call.
    SpellSoundContext ctx{(*kits).edit(), **assets, output.edit(), *config, listener->position};
    handle_spell_kit_sounds(ctx, *loops, requests, &spell_unit_translation, &transforms);
}

}  // namespace

void handle_spell_kit_sounds(SpellSoundContext& ctx, SpellLoops& loops, const std::vector<const SpellKitSound*>& requests,
                             UnitPosition where, const void* where_context) {
    // The plays of this frame: a visual that pushes one kit twice on a unit sounds once.
    std::vector<std::pair<engine::Entity, std::uint32_t>> played;
    for (const SpellKitSound* request : requests) {
        std::visit(
            [&](const auto& m) {
                using M = std::decay_t<decltype(m)>;
                // The last branch has no type test and takes the remaining alternative, Stop. A
                // further alternative needs its own branch here.
                if constexpr (std::is_same_v<M, SpellKitSound::Play>) play_on(ctx, loops, played, m, where, where_context);
                else if constexpr (std::is_same_v<M, SpellKitSound::StopAll>) stop_loop(ctx, loops, m);
                else if constexpr (std::is_same_v<M, SpellKitSound::PlayAt>) play_at(ctx, m);
                else stop_kit(ctx, loops, m);
            },
            request->v);
    }
}

void plugin(engine::App& app) {
    // Registered only when absent, so the plugin also works after another one has added the
    // message type.
    if (!app.world().has_resource<engine::Messages<SpellKitSound>>()) app.add_message<SpellKitSound>();
    app.add_systems(engine::Update, engine::system<&route_spell_kit_sounds>("sound::spell::route_spell_kit_sounds")
                                        .in_set(quarnel_world::schedule::WorldStage::Present));
}

}  // namespace quarnel_app::sound::spell
