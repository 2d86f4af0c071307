/*
 * Plays the sound of a weapon being drawn or put away. load_sheathe_sounds builds the catalog at
 * start-up; sheathe_sounds then takes the swap messages that arrived since its last read, looks up
 * each entity's wielded item through sheathe_kit and plays the kit found at the entity's position.
 * The reading position lives in the system's local memory, so it carries over between frames.
 */
#include "quarnel_app/game/sound/sheathe.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::sound::sheathe {

std::optional<std::uint32_t> sheathe_kit(const quarnel_formats::sheathe::SheatheSoundCatalog& catalog,
                                         const creature_anim::Wielded& wielded, std::uint8_t hand, bool drawn) {
    // Hand 0 is the main hand, 1 the off hand, and every other value means ranged. The material
    // below is chosen by the same rule and has to stay in step, or an item would be looked up with
    // another hand's material.
    const auto& item = hand == 0 ? wielded.main : hand == 1 ? wielded.off : wielded.ranged;
    const std::uint8_t material = hand == 0   ? wielded.material_main
                                  : hand == 1 ? wielded.material_off
                                              : wielded.material_ranged;
    if (!item) return std::nullopt;
    const auto pair = catalog.get(item->first, item->second, material);
    if (!pair) return std::nullopt;
    return drawn ? pair->unsheathe : pair->sheathe;
}

void load_sheathe_sounds(engine::World& w) {
    // A catalog that is already in the world is kept and the table is not read again.
    if (w.has_resource<SheatheSounds>()) return;
    const auto* assets = w.res<quarnel_assets::WorldAssets>();
    if (!assets || !assets->chain) return;
    auto catalog = quarnel_formats::sheathe::load_sheathe_sound_catalog(*assets->chain);
    if (!catalog) {
        engine::log::warn("sound: sheathe sounds failed to load: {}", catalog.error());
        return;
    }
    engine::log::info("sound: {} sheathe sound rows", catalog->size());
    w.insert_resource(SheatheSounds{std::move(*catalog)});
}

void sheathe_sounds(engine::World& w, engine::Local<SheatheMemory> memory) {
    const auto* messages = w.res<engine::Messages<creature_anim::SheathSwapMessage>>();
    if (!messages || messages->unread(memory->swaps) == 0) return;
    const auto* sounds = w.res<SheatheSounds>();
    auto* kits = w.res_mut<kit::SoundKits>();
    const auto* assets = w.res<quarnel_assets::WorldAssets>();
    auto* output = w.non_send_mut<SoundOutput>();
    const auto* config = w.res<SoundConfig>();
    const auto* listener = w.res<AudioListener>();
    // This return comes before read(), so swaps waiting while a resource is absent are not taken
    // by this run.
    if (!sounds || !kits || !assets || !output || !config || !listener) return;
    // The loop below works on its own copies instead of pointers into the message resource.
    std::vector<creature_anim::SheathSwapMessage> swaps;
    for (const auto* m : messages->read(memory->swaps)) swaps.push_back(*m);
    for (const auto& swap : swaps) {
        // The entity may be gone by the time its message is read, so it is checked before its
        // components are fetched.
        if (!w.alive(swap.entity) || !w.has<net::NetEntity>(swap.entity)) continue;
        const auto* transform = w.get<engine::Transform>(swap.entity);
        const auto* wielded = w.get<creature_anim::Wielded>(swap.entity);
        if (!transform || !wielded) continue;
        // The message's stage fills the `drawn` parameter: when it converts to true the unsheathe
        // kit is chosen, otherwise the sheathe kit.
        const auto kit = sheathe_kit(sounds->catalog, *wielded, swap.slot, swap.stage);
        if (!kit) continue;
        auto played = kit::play_kit_ext(*kits, *assets, *output, *config, listener->position, kit::KitRef::id(*kit),
                                        transform->translation, kit::SoundCategory::Sfx, {});
        // A kit that fails to play costs only its own sound; the remaining swaps are still
        // handled.
        if (!played) engine::log::warn("sheathe (kit {}): {}", *kit, played.error());
    }
}

void plugin(engine::App& app) {
    // Skipped when the message resource already exists, so one registered earlier is left as it
    // is.
    if (!app.world().has_resource<engine::Messages<creature_anim::SheathSwapMessage>>())
        app.add_message<creature_anim::SheathSwapMessage>();
    app.add_systems(engine::Startup, engine::system<&load_sheathe_sounds>("sound::sheathe::load_sheathe_sounds")
                                         .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, engine::system<&sheathe_sounds>("sound::sheathe::sheathe_sounds")
                                        .in_set(quarnel_world::schedule::WorldStage::Present));
}

}  // namespace quarnel_app::sound::sheathe
