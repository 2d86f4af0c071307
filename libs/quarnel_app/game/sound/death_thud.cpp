/*
 * Plays the thud of a body hitting the ground when a death animation raises its "$DTH" event. For
 * each event the system gathers the body's size class, the terrain type under it and the water
 * depth, and `thud_kit` turns these into a kit or into silence. It relies on the thud catalog
 * loaded at start-up and on the footstep catalog for the ground, and does nothing while either is
 * absent.
 */
#include "quarnel_app/game/sound/death_thud.hpp"

#include <array>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/footsteps.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/world_point.hpp"

namespace quarnel_app::sound::death_thud {

// Works on plain values without touching the world. A missing depth, zero or a negative one (body
// above the surface) all count as dry; a positive depth selects the water variant until it exceeds
// the limit, where there is no thud at all. Terrain without a sound class is silent too.
std::optional<ThudChoice> thud_kit(const quarnel_formats::death_thud::DeathThudCatalog& thuds,
                                   const quarnel_formats::footsteps::FootstepCatalog& ground, std::uint32_t size_class,
                                   std::uint32_t terrain_type, std::optional<float> depth) {
    const bool in_water = depth && *depth > 0.0f;
    if (in_water && *depth > THUD_DEPTH_LIMIT) return std::nullopt;
    const auto sound_class = ground.sound_class_of(terrain_type);
    if (!sound_class) return std::nullopt;
    const auto kit = thuds.kit(size_class, *sound_class, in_water);
    if (!kit) return std::nullopt;
    return ThudChoice{*kit, in_water};
}

void load_death_thuds(engine::World& w) {
    // Keeps a catalog that is already present instead of loading it over again.
    if (w.has_resource<DeathThuds>()) return;
    const auto* assets = w.res<quarnel_assets::WorldAssets>();
    if (!assets || !assets->chain) return;
    auto catalog = quarnel_formats::death_thud::load_death_thud_catalog(*assets->chain);
    if (!catalog) {
        engine::log::warn("sound: death thud catalog failed to load: {}", catalog.error());
        return;
    }
    engine::log::info("sound: {} death-thud lookup rows", catalog->lookups.size());
    w.insert_resource(DeathThuds{std::move(*catalog)});
}

void death_thud_sounds(engine::World& w, engine::Local<ThudMemory> memory) {
    const auto* messages = w.res<engine::Messages<creature_anim::AnimSoundEvent>>();
    // Leaves before the other resources are fetched when nothing is waiting, which is the case on
    // most runs.
    if (!messages || messages->unread(memory->events) == 0) return;
    const auto* thuds = w.res<DeathThuds>();
    const auto* steps = w.res<Footsteps>();
    const auto* creatures = w.res<entities::Creatures>();
    auto* kits = w.res_mut<kit::SoundKits>();
    const auto* assets = w.res<quarnel_assets::WorldAssets>();
    auto* output = w.non_send_mut<SoundOutput>();
    const auto* config = w.res<SoundConfig>();
    const auto* listener = w.res<AudioListener>();
    // Unlike the creature voices, the listener is required here, as its position is dereferenced
    // below without a fallback.
    if (!thuds || !steps || !creatures || !kits || !assets || !output || !config || !listener) return;
    std::vector<creature_anim::AnimSoundEvent> events;
    // Copies the events out first, so the loop does not hold pointers into the message storage
    // while it queries the world and plays sounds.
    for (const auto* e : messages->read(memory->events)) events.push_back(*e);

    const quarnel_world::terrain::WorldPoint point(w);
    const auto terrain_of = [&](std::uint32_t ground) { return steps->catalog.terrain_of(ground); };
    for (const auto& event : events) {
        // The entity can be despawned between the event and this run, so it is checked before its
        // components are read.
        if (event.tag != std::array<std::uint8_t, 4>{'$', 'D', 'T', 'H'} || !w.alive(event.entity)) continue;
        const auto* body = w.get<net::NetEntity>(event.entity);
        const auto* global = w.get<engine::GlobalTransform>(event.entity);
        if (!body || !body->display || !global) continue;
        const auto size = creatures->size_class(*body->display);
        if (!size) continue;
        const glm::vec3 p = global->translation();
        const auto subject = quarnel_world::terrain::RoomSubject::of(event.entity);
        std::optional<float> depth;
        // The water query takes height as its third component, whereas `p` has it in y. For p =
        // (10, 5, -20) it is asked about (20, -10, 5); a surface at 6.5 gives a depth of 1.5. With
        // no water there, `depth` stays empty and the thud is dry.
        if (const auto surface = point.water_surface_at(subject, glm::vec3(-p.z, -p.x, p.y))) depth = *surface - p.y;
        // Takes `p` as it is, without the axis swap of the water query.
        const auto terrain = point.terrain_type(terrain_of, subject, p);
        if (!terrain) continue;
        const auto choice = thud_kit(thuds->catalog, steps->catalog, *size, *terrain, depth);
        if (!choice) continue;
        // Used by the debug line only; it has no part in choosing the kit.
        const auto group = point.room_group(subject);
        engine::log::debug("death thud: {} terrain {} size {}{} kit {}",
                           group ? fmt::format("wmo g{}", *group) : std::string("adt"), *terrain, *size,
                           choice->in_water ? " in water" : "", choice->kit);
        auto played = kit::play_kit_ext(*kits, *assets, *output, *config, listener->position,
                                        kit::KitRef::id(choice->kit), p, kit::SoundCategory::Sfx, {});
        if (!played) engine::log::warn("death thud (kit {}): {}", choice->kit, played.error());
    }
}

void plugin(engine::App& app) {
    // The creature voices register this message under the same test, so the two plugins can be
    // added in either order.
    if (!app.world().has_resource<engine::Messages<creature_anim::AnimSoundEvent>>())
        app.add_message<creature_anim::AnimSoundEvent>();
    app.add_systems(engine::Startup, engine::system<&load_death_thuds>("sound::death_thud::load_death_thuds")
                                         .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, engine::system<&death_thud_sounds>("sound::death_thud::death_thud_sounds")
                                        .in_set(quarnel_world::schedule::WorldStage::Present));
}

}  // namespace quarnel_app::sound::death_thud
