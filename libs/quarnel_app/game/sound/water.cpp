/*
 * Plays one splash kit at an object when it crosses the deep-water limit. Each frame
 * water_splashes forgets despawned entities, copies out the objects that changed, finds the water
 * surface for each and asks note_depth whether the stored answer flipped; only a flip leads to a
 * sound. The memory is updated before the check for a splash still playing, so a crossing made
 * during that splash is recorded but not made up for later.
 */
#include "quarnel_app/game/sound/water.hpp"

#include <tuple>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/collision_height.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/world_point.hpp"

namespace quarnel_app::sound::water {

using entities::collision_height::CollisionHeight;

// A collision height of 2.0 gives a limit of 0.8.
float deep_threshold(std::optional<float> collision_height) {
    return collision_height ? DEEP_SHARE_OF_HEIGHT * *collision_height : DEEP_WITHOUT_HEIGHT;
}

// No surface counts as not deep, so leaving the water altogether also flips the state back. With
// the surface at 10.0 and a limit of 0.8, feet at 9.0 are deep and feet at 9.5 are not.
bool in_deep_water(std::optional<float> surface, float height, float threshold) {
    return surface && *surface - height > threshold;
}

bool note_depth(SplashMemory& memory, engine::Entity object, bool deep) {
    // try_emplace leaves an existing entry as it is, so one lookup both records a first sighting
    // and yields the old state to compare with.
    const auto [it, first] = memory.deep.try_emplace(object, deep);
    if (first || it->second == deep) return false;
    it->second = deep;
    return true;
}

namespace {

struct MovedObject {
    engine::Entity entity;
    glm::vec3 position;
    std::optional<float> height;
};

// Copies the results out, so the query is finished before the caller fetches mutable resources
// from the same world. A changed collision height is enough by itself, because it moves the limit
// even for an object standing still.
std::vector<MovedObject> moved_objects(engine::World& world) {
    std::vector<MovedObject> out;
    for (auto [e, t, h] : world.query<engine::Entity, const engine::Transform&, engine::Opt<const CollisionHeight>,
                                      engine::With<net::NetEntity>,
                                      engine::Or<engine::Changed<engine::Transform>, engine::Changed<CollisionHeight>>>())
        out.push_back({e, t.translation, h ? std::optional(h->yards) : std::nullopt});
    return out;
}

}  // namespace

void water_splashes(engine::World& world, engine::Local<SplashMemory> memory) {
    const auto* assets = world.res<quarnel_assets::WorldAssets>();
    const auto* config = world.res<SoundConfig>();
    const auto* listener = world.res<AudioListener>();
    if (!world.res<kit::SoundKits>() || !assets || !world.res<SoundOutput>() || !config || !listener) return;
    // A departed object's entry can never match again (ids are not reused as they were); drop it.
    std::erase_if(memory->deep, [&](const auto& entry) { return !world.alive(entry.first); });
    const quarnel_world::terrain::WorldPoint point(world);
    for (const MovedObject& o : moved_objects(world)) {
        const glm::vec3 p = o.position;
        // The object itself claims the WMO room it is tracked in.
        const auto surface = point.water_surface_at(quarnel_world::terrain::RoomSubject::of(o.entity), {-p.z, -p.x, p.y});
        const bool deep = in_deep_water(surface, p.y, deep_threshold(o.height));
        if (!note_depth(*memory, o.entity, deep)) continue;
        // One splash at a time per object.
        if (kit::source_kit_playing(*world.res<SoundOutput>(), o.entity, SPLASH_KIT)) continue;
        kit::KitPlayOptions options;
        // Must be the same entity that source_kit_playing asks about above, or a splash in
        // progress would not be found.
        options.source = o.entity;
        auto played = kit::play_kit_ext(*world.res_mut<kit::SoundKits>(), *assets, *world.non_send_mut<SoundOutput>(), *config,
                                        listener->position, kit::KitRef::id(SPLASH_KIT), p, kit::SoundCategory::Sfx, options);
        if (!played) engine::log::warn("water splash: {}", played.error());
    }
}

void plugin(engine::App& app) {
    app.add_systems(engine::Update, engine::system<&water_splashes>("sound::water::water_splashes")
                                        .in_set(quarnel_world::schedule::WorldStage::Present));
}

}  // namespace quarnel_app::sound::water
