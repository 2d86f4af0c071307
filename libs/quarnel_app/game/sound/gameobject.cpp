/*
 * Turns tagged animation events of game objects into sounds. At start-up a table from display id
 * to sound slots is read from the archive chain into a resource. Each frame an event's tag gives
 * the slot, the object's display gives the row, and the two together give a kit id. One-shot kits
 * go straight to the kit player, while looping kits go to the shared emitter pool, where a later
 * state change of the object ends them.
 */
#include "quarnel_app/game/sound/gameobject.hpp"

#include <utility>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/go_anim/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/emitter_pool.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::sound::gameobject {

// The result is 0 to 9 or nothing, and go_display_sounds indexes the slot row with it unchecked.
// "$GC2" has digit 2 and gives 2 + 6 = 8; "$GO6" gives nothing. A last byte below '0' is refused
// first, since the difference is stored unsigned and would wrap.
std::optional<std::size_t> slot_of(const std::array<uint8_t, 4>& tag) {
    if (tag[0] != '$' || tag[1] != 'G' || tag[3] < '0') return std::nullopt;
    const std::size_t digit = tag[3] - '0';
    if (tag[2] == 'O' && digit <= 5) return digit;
    if (tag[2] == 'C' && digit <= 3) return digit + 6;
    return std::nullopt;
}

void load_go_sounds(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    // This runs once, at start-up. If it returns early no GoSounds exists, and go_display_sounds
    // then plays nothing.
    if (!assets || !(*assets)->chain) return;
    auto table = quarnel_formats::gameobjects::load_gameobject_sounds(*(*assets)->chain);
    if (!table) {
        engine::log::warn("sound: GameObject sound slots failed to load: {}", table.error());
        return;
    }
    engine::log::info("sound: {} GameObject displays with sound slots", table->sounds.size());
    commands.insert_resource(GoSounds{std::move(*table)});
}

void go_display_sounds(engine::MessageReader<go_anim::GoStateDispatch> states,
                       engine::MessageReader<creature_anim::events::AnimSoundEvent> events, GoEntities objects,
                       engine::Option<engine::Res<GoSounds>> sounds, engine::Option<engine::ResMut<kit::SoundKits>> kits_param,
                       engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                       engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Option<engine::Res<SoundConfig>> config,
                       engine::Option<engine::Res<AudioListener>> listener_param,
                       engine::Option<engine::ResMut<emitter_pool::AmbientEmitterPool>> pool,
                       engine::Local<std::unordered_set<uint32_t>> reported) {
    // A new state starts from silence: its own events bring in its own loop.
    for (const auto* s : states.read())
        if (pool && (*pool).get().by_entity.contains(s->entity)) emitter_pool::release((*pool).edit(), s->entity);
    // The releases above come first and need none of these resources, so an old loop ends even
    // when no event can be played. The order also matters within a frame: a loop registered below
    // by the new state would otherwise be released again at once.
    if (events.is_empty() || !sounds || !kits_param || !assets || !output || !config) return;
    kit::SoundKits& kits = (*kits_param).edit();
    const glm::vec3 listener = listener_param ? (*listener_param)->position : glm::vec3(0.0f);
    for (const auto* e : events.read()) {
        const auto slot = slot_of(e->tag);
        if (!slot) continue;
        const auto object = objects.get(e->entity);
        if (!object) continue;
        const auto& [net_entity, global] = *object;
        // The message type is shared with creature animation, so entities of other kinds are
        // dropped here.
        if (net_entity.kind != net::EntityKind::GameObject || !net_entity.display) continue;
        const auto* slots = (*sounds)->table.slots(*net_entity.display);
        if (!slots) continue;
        const uint32_t kit_id = (*slots)[*slot];
        // Zero marks an empty slot in a row that has other kits.
        if (kit_id == 0) continue;
        const glm::vec3 at = e->at ? *e->at : global.translation();
        // A looping kit never reaches the one-shot path below, even without a pool: it is then
        // left silent.
        if (kit::kit_looping(kits, kit_id)) {
            if (pool) emitter_pool::register_prop((*pool).edit(), e->entity, kit_id, at, listener);
            continue;
        }
        auto played = kit::play_kit_ext(kits, **assets, (*output).edit(), **config, listener, kit::KitRef::id(kit_id), at,
                                        kit::SoundCategory::Sfx, {});
        // The set lives across frames and is touched only on failure, so each kit id warns once
        // per run, whichever object or slot asked for it.
        if (!played && reported->insert(kit_id).second)
            engine::log::warn("GO display sound (slot {}, kit {}): {} (further reports for this kit suppressed)", *slot,
                              kit_id, played.error());
    }
}

void plugin(engine::App& app) {
    // Another plug-in may have registered the message already, so it is added only when its
    // resource is absent.
    if (!app.world().has_resource<engine::Messages<creature_anim::AnimSoundEvent>>())
        app.add_message<creature_anim::AnimSoundEvent>();
    if (!app.world().has_resource<engine::Messages<go_anim::GoStateDispatch>>()) app.add_message<go_anim::GoStateDispatch>();
    app.add_systems(engine::Startup,
                    engine::system<&load_go_sounds>("sound::gameobject::load_go_sounds").after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, engine::system<&go_display_sounds>("sound::gameobject::go_display_sounds")
                                        .in_set(quarnel_world::schedule::WorldStage::Present));
}

}  // namespace quarnel_app::sound::gameobject
