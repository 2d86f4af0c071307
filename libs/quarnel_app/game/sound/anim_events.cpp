/*
 * Takes the sound markers that model animations send as messages and plays or stops the matching
 * sound. Each run copies the unread messages, maps every tag to a `Route` through one table, and
 * then acts on it: a kit played once, an emote voice, or a change in the ambient emitter pool.
 * `Playing` bundles the resources that one run needs, while the message cursor and the set of kits
 * already warned about live in `RouteMemory` and last between runs. Events that no route takes end
 * in a trace line.
 */
#include "quarnel_app/game/sound/anim_events.hpp"

#include <string_view>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/entities/world_units.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/emitter_pool.hpp"
#include "quarnel_app/game/sound/emote.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::sound::anim_events {

namespace {

using creature_anim::AnimSoundEvent;

const engine::log::Target kAnimEventLog{"quarnel_app::sound::anim_events"};

struct TagRoute {
    std::string_view tag;
    Route route;
    // For these tags `data` is the kit to play, so 0 leaves nothing to play and `route_of` answers
    // `None`. The other tags find their sound elsewhere or only end one.
    bool needs_data;
};
constexpr TagRoute kTagRoutes[] = {
    {"$CSD", Route::EmoteVoice, true}, {"$DSO", Route::OneShot, true}, {"$SND", Route::OneShot, true},
    {"$DSL", Route::Loop, true},       {"$DSE", Route::EndLoop, false}, {"$ESD", Route::EmoteState, false},
    {"$TRD", Route::Strike, false},
};

// The translation of an entity's global transform; cameras are not looked at.
std::optional<glm::vec3> anim_entity_position(const engine::World& world, engine::Entity e) {
    if (world.has<engine::Camera3d>(e)) return std::nullopt;
    // Callers treat a missing position differently: an emote voice falls back to the origin, a
    // one-shot plays 2D and a loop is skipped.
    const auto* global = world.get<engine::GlobalTransform>(e);
    if (!global) return std::nullopt;
    return global->translation();
}

// What one run plays with; present only when the kit player can play.
struct Playing {
    // These references are meant for a single run; do not keep a `Playing` beyond it.
    kit::SoundKits& kits;
    const quarnel_assets::WorldAssets& assets;
    SoundOutput& output;
    const SoundConfig& config;
    glm::vec3 listener;
    // Refers to the set in `RouteMemory`, so a kit stays quiet in later frames too.
    std::unordered_set<uint32_t>& warned;

    // `insert` reports true just the first time an id goes in. One-shots and emote voices share
    // the set, so a failure in one also silences later warnings for that kit in the other.
    void warn_once(uint32_t kit_id, const engine::Error& error) {
        if (warned.insert(kit_id).second)
            engine::log::warn("anim event kit {}: {} (further reports for this kit suppressed)", kit_id, error);
    }
    // The kit once at `at`, or 2D without a position.
    void one_shot(uint32_t kit_id, std::optional<glm::vec3> at) {
        auto played = kit::play_kit_ext(kits, assets, output, config, listener, kit::KitRef::id(kit_id), at,
                                        kit::SoundCategory::Sfx, {});
        if (!played) warn_once(kit_id, played.error());
    }
};

}  // namespace

Route route_of(const std::array<uint8_t, 4>& tag, uint32_t data) {
    // The tag has no terminating zero, so the view is given its length of four.
    const std::string_view text(reinterpret_cast<const char*>(tag.data()), tag.size());
    for (const TagRoute& r : kTagRoutes)
        if (r.tag == text) return r.needs_data && data == 0 ? Route::None : r.route;
    return Route::None;
}

std::string tag_text(const std::array<uint8_t, 4>& tag) {
    std::string out;
    // Bytes outside 0x20 to 0x7e are replaced: 0x24 0x43 0x53 0x00 becomes "$CS?".
    for (const uint8_t b : tag) out.push_back(b >= 0x20 && b < 0x7f ? char(b) : '?');
    return out;
}

void route_anim_events(engine::World& world, engine::Local<RouteMemory> memory) {
    const auto* messages = world.res<engine::Messages<AnimSoundEvent>>();
    const auto* assets = world.res<quarnel_assets::WorldAssets>();
    // This return and the one below come before the reading loop, so a run that lacks a needed
    // resource does not take messages it could not play.
    if (!messages || messages->unread(memory->cursor) == 0 || !assets || !world.has_resource<kit::SoundKits>()) return;
    auto* output = world.non_send_mut<SoundOutput>();
    const auto* config = world.res<SoundConfig>();
    if (!output || !config) return;
    // The events are copied out first, so the routing below, which fetches mutable resources from
    // the world, does not depend on the message storage.
    std::vector<AnimSoundEvent> events;
    while (const auto* m = messages->next(memory->cursor)) events.push_back(*m);

    // Before a listener pose exists, the origin stands in for it.
    const auto* listener_res = world.res<AudioListener>();
    Playing play{*world.res_mut<kit::SoundKits>(), *assets, *output, *config,
                 listener_res ? listener_res->position : glm::vec3(0.0f), memory->warned};
    // These three may be absent without stopping the run; just the routes that need them skip
    // their events.
    const auto* emotes = world.res<emote::EmoteSounds>();
    const auto* spells = world.res<ui_action::Spells>();
    const auto* visuals = world.res<creature_anim::spell_visual::SpellVisuals>();
    const entities::world_units::AttachPoints points{world};
    for (const AnimSoundEvent& e : events) {
        const Route route = route_of(e.tag, e.data);
        // Matters for loops alone: it picks how a loop is registered and whether an end marker
        // releases it.
        const bool game_object = world.has<world_touch::GoAnim>(e.entity);
        switch (route) {
            case Route::EmoteVoice: {
                const glm::vec3 base = anim_entity_position(world, e.entity).value_or(glm::vec3(0.0f));
                const glm::vec3 at = points.point(e.entity, emote::EMOTE_VOICE_ATTACHMENT, base);
                auto played = emote::play_emote_voice(play.kits, play.assets, play.output, play.config, play.listener,
                                                      e.data, e.entity, at);
                if (!played) play.warn_once(e.data, played.error());
                continue;
            }
            // The marker's own position wins, then the entity's; with neither, the kit plays 2D.
            case Route::OneShot: play.one_shot(e.data, e.at ? e.at : anim_entity_position(world, e.entity)); continue;
            case Route::Loop: {
                const auto at = e.at ? e.at : anim_entity_position(world, e.entity);
                auto* pool = world.res_mut<emitter_pool::AmbientEmitterPool>();
                // Unlike a one-shot, a loop without a position is dropped, since the pool entry
                // needs a place.
                if (!at || !pool) continue;
                if (game_object) emitter_pool::register_keeping_first(*pool, e.entity, e.data, *at, play.listener);
                else emitter_pool::register_prop(*pool, e.entity, e.data, *at, play.listener);
                continue;
            }
            case Route::EndLoop:
                // `break` leaves the switch and reaches the trace below, while `continue` goes on
                // to the next event. An end marker on a game object therefore releases nothing and
                // is logged as unrouted.
                if (game_object) break;
                if (auto* pool = world.res_mut<emitter_pool::AmbientEmitterPool>()) emitter_pool::release(*pool, e.entity);
                continue;
            case Route::EmoteState: {
                if (!emotes) continue;
                const auto* store = world.get<net::ObjectStore>(e.entity);
                const uint32_t state = store ? store->fields.unit_emote_state() : 0;
                // A unit without an object store and one with no emote state both read as 0 and
                // stay silent.
                if (state == 0) continue;
                if (const auto kit_id = emotes->state_event_sound(state); kit_id && *kit_id != 0)
                    play.one_shot(*kit_id, e.at ? e.at : anim_entity_position(world, e.entity));
                continue;
            }
            case Route::Strike: {
                if (!spells || !visuals) continue;
                const auto* hold = world.get<creature_anim::CastHold>(e.entity);
                if (!hold) continue;
                // The marker carries no kit here; it is looked up from the spell the entity is
                // holding, and an entity without `CastHold` was skipped above.
                const auto kit_id = creature_anim::spell_visual::held_strike_sound(spells->catalog, visuals->catalog, hold->spell);
                if (!kit_id || *kit_id == 0) continue;
                const auto above = anim_entity_position(world, e.entity);
                // Played one unit above the entity, so (10, 2, 5) becomes (10, 3, 5). The marker's
                // own position is not used.
                play.one_shot(*kit_id, above ? std::optional(*above + glm::vec3(0.0f, 1.0f, 0.0f)) : std::nullopt);
                continue;
            }
            case Route::None: break;
        }
        // The level is tested first so that the tag text is not built when tracing is off.
        if (engine::log::enabled(engine::log::Level::Trace, kAnimEventLog.name))
            engine::log::trace(kAnimEventLog, "anim event {} (data {}) — no route yet", tag_text(e.tag), e.data);
    }
}

void plugin(engine::App& app) {
    // Registers the message type just when it is not there yet, so this plug-in can come after
    // another that has added it.
    if (!app.world().has_resource<engine::Messages<creature_anim::AnimSoundEvent>>())
        app.add_message<creature_anim::AnimSoundEvent>();
    app.add_systems(engine::Update, engine::system<&route_anim_events>("sound::anim_events::route_anim_events")
                                        .in_set(quarnel_world::schedule::WorldStage::Present));
}

}  // namespace quarnel_app::sound::anim_events
