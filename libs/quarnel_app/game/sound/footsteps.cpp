/*
 * Plays the sounds of a body's footfalls: the rustle of its clothing or hide, and the step itself
 * on the ground or in shallow water. load_footsteps puts the catalog into a resource at start-up,
 * and footstep_sounds answers the footfall events of the animations each frame. For an event it
 * finds the root walker, rejects silent movement, plays the foley, then measures the water and
 * asks footstep_kit for the step. The small functions before it hold the rules for depth, kit
 * choice and parent links.
 */
#include "quarnel_app/game/sound/footsteps.hpp"

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/collision_height.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/combat.hpp"
#include "quarnel_app/game/sound/creature.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/creature_tables.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/world_point.hpp"

namespace quarnel_app::sound {

void load_footsteps(engine::World& w) {
    // A catalog that is already present is kept. If loading fails the resource stays absent, and
    // footstep_sounds then plays neither steps nor foley.
    if (w.has_resource<Footsteps>()) return;
    const auto* assets = w.res<quarnel_assets::WorldAssets>();
    if (!assets || !assets->chain) return;
    auto catalog = quarnel_formats::footsteps::load_footstep_catalog(*assets->chain);
    if (!catalog) {
        engine::log::warn("sound: footstep catalog failed to load: {}", catalog.error());
        return;
    }
    engine::log::info("sound: {} footstep lookup rows", catalog->lookups.size());
    w.insert_resource(Footsteps{std::move(*catalog)});
}

}  // namespace quarnel_app::sound

namespace quarnel_app::sound::footsteps {

namespace {

// Parent chains are short (a mount under its rider); a longer one is a broken link, not a walker.
constexpr int kMaxParentHops = 64;

bool is_footfall(const std::array<std::uint8_t, 4>& tag) {
    return tag == std::array<std::uint8_t, 4>{'$', 'F', 'S', 'D'};
}

}  // namespace

// A body 2.0 yards high wades down to a depth of 1.5; one without a known height uses the fixed
// limit.
float wading_depth(std::optional<float> collision_height) {
    return collision_height ? 0.75f * *collision_height : UNSIZED_WADING_DEPTH;
}

// The comparison is strict: at a height of 2.0, a depth of exactly 1.5 still wades and 1.6 swims.
// No water, or a surface below the body, never counts as swimming.
bool swims(std::optional<float> depth, std::optional<float> collision_height) {
    return depth && *depth > 0.0f && *depth > wading_depth(collision_height);
}

std::optional<std::uint32_t> footstep_kit(const quarnel_formats::footsteps::FootstepCatalog& catalog,
                                          std::uint32_t footstep_class, std::uint32_t terrain_type, bool wet) {
    const auto pair = catalog.resolve_terrain(footstep_class, terrain_type);
    if (!pair) return std::nullopt;
    // The pair holds the dry kit first and the wet kit second, with 0 for none. For (812, 0) a wet
    // step falls back to 812; for (0, 900) a dry step has no kit, while a wet one plays 900.
    const std::uint32_t kit = wet && pair->second != 0 ? pair->second : pair->first;
    if (kit == 0) return std::nullopt;
    return kit;
}

// Climbs the ChildOf links to the entity without a parent, so a footfall of a mount leads to its
// rider. An entity without a link is its own walker.
std::optional<engine::Entity> walker_of(const engine::World& w, engine::Entity e) {
    for (int hop = 0; hop <= kMaxParentHops; ++hop) {
        // Liveness is tested at every hop, since a link may name a parent that has been despawned.
        if (!w.alive(e)) return std::nullopt;
        const auto* link = w.get<engine::ChildOf>(e);
        if (!link) return e;
        e = link->parent;
    }
    // Reached when the root lies more than 64 links up, which also ends a loop of parents.
    return std::nullopt;
}

void footstep_sounds(engine::World& w, engine::Local<FootstepMemory> memory) {
    const auto* messages = w.res<engine::Messages<creature_anim::AnimSoundEvent>>();
    if (!messages || messages->unread(memory->events) == 0) return;
    const auto* steps = w.res<Footsteps>();
    const auto* voices = w.res<creature::CreatureVoices>();
    const auto* assets = w.res<quarnel_assets::WorldAssets>();
    auto* kits = w.res_mut<kit::SoundKits>();
    auto* output = w.non_send_mut<SoundOutput>();
    const auto* config = w.res<SoundConfig>();
    const auto* listener = w.res<AudioListener>();
    // The events are read only below this check, so they stay unread while one of these resources
    // is absent.
    if (!steps || !voices || !assets || !kits || !output || !config || !listener) return;
    std::vector<creature_anim::AnimSoundEvent> events;
    for (const auto* e : messages->read(memory->events)) events.push_back(*e);

    const auto* materials = w.res<Materials>();
    const auto* items = w.res<items::Items>();
    const auto* creatures = w.res<entities::Creatures>();
    const auto* index = w.res<net::GuidIndex>();
    const quarnel_world::terrain::WorldPoint point(w);
    const auto terrain_of = [&](std::uint32_t ground) { return steps->catalog.terrain_of(ground); };

    const auto play = [&](std::string_view what, std::uint32_t kit, glm::vec3 at, kit::Bus bus) {
        kit::KitPlayOptions options;
        options.bus = bus;
        auto played = kit::play_kit_ext(*kits, *assets, *output, *config, listener->position, kit::KitRef::id(kit), at,
                                        kit::SoundCategory::Sfx, options);
        if (!played) engine::log::warn("{} (kit {}): {}", what, kit, played.error());
    };

    for (const auto& event : events) {
        if (!is_footfall(event.tag)) continue;
        if (!w.alive(event.entity)) continue;
        const auto* body = w.get<net::NetEntity>(event.entity);
        const auto* global = w.get<engine::GlobalTransform>(event.entity);
        if (!body || !global) continue;
        // Two entities matter from here on: movement flags and unit fields come from the walker,
        // while display, position and collision height come from the body that raised the event.
        const auto walker = walker_of(w, event.entity);
        if (!walker) continue;
        if (const auto* moving = w.get<creature_anim::MovementState>(*walker); moving && (moving->flags & MOVE_HOVER))
            continue;
        const auto* store = w.get<net::ObjectStore>(*walker);
        // A walker without an ObjectStore is not silenced; it just cannot be recognised as
        // stealthed or a ghost.
        if (store && (store->fields.unit_is_stealthed() || store->fields.player_is_ghost())) continue;
        const glm::vec3 position = global->translation();

        // The foley of clothing or body, by material.
        if (materials && items) {
            // The foley comes before the footstep's own tests, so a body that swims or has no
            // footstep class still makes it. Creatures take the material from their display,
            // players from the chest item they wear.
            std::optional<std::uint32_t> material;
            if (body->kind != net::EntityKind::Player) {
                if (creatures && body->display) material = creatures->foley_material(*body->display);
            } else if (store && index) {
                const net::Objects objects(*index, w.query<const net::ObjectStore&>(),
                                           w.query<engine::Entity, engine::With<net::SelfPlayer>>());
                material = worn_chest_material(store->fields, objects, *items, w.res_mut<net::NetCommands>());
            }
            // Without a material the lookup is skipped. The sound is raised along y, the up axis
            // in engine coordinates.
            if (const auto foley = material ? materials->catalog.foley_kit(*material) : std::nullopt)
                play("foley", *foley, position + glm::vec3(0.0f, FOLEY_RAISE, 0.0f), 0);
        }

        // The footstep, by footstep class and ground.
        const auto* set = body->display ? voices->catalog.for_display(*body->display) : nullptr;
        if (!set || set->footstep() == 0) continue;
        const auto subject = quarnel_world::terrain::RoomSubject::of(event.entity);
        std::optional<float> depth;
        // The water query takes its point as (-z, -x, y): the engine position (10, 3, 20) becomes
        // (-20, -10, 3). Height is unchanged by this, so a surface at 4.2 gives a depth of 1.2.
        if (const auto surface = point.water_surface_at(subject, glm::vec3(-position.z, -position.x, position.y)))
            depth = *surface - position.y;
        const auto* height = w.get<entities::collision_height::CollisionHeight>(event.entity);
        if (swims(depth, height ? std::optional(height->yards) : std::nullopt)) continue;
        // Unlike the water query, this one is given the position in engine coordinates.
        const auto terrain = point.terrain_type(terrain_of, subject, position);
        if (!terrain) continue;
        // A step is wet with any water above the body's position; a surface at or below it gives
        // the dry kit.
        const auto kit = footstep_kit(steps->catalog, set->footstep(), *terrain, depth && *depth > 0.0f);
        if (!kit) continue;
        const auto group = point.room_group(subject);
        engine::log::debug("footstep: {} terrain {} class {} kit {}", group ? fmt::format("wmo g{}", *group) : std::string("adt"),
                           *terrain, set->footstep(), *kit);
        // The event's own point is preferred, and the body's position stands in when it has none.
        play("footstep", *kit, event.at.value_or(position), 9);
    }
}

void plugin(engine::App& app) {
    if (!app.world().has_resource<engine::Messages<creature_anim::AnimSoundEvent>>())
        app.add_message<creature_anim::AnimSoundEvent>();
    // The loader runs once and returns without WorldAssets, hence the order after the asset set.
    app.add_systems(engine::Startup, engine::system<&load_footsteps>("sound::footsteps::load_footsteps")
                                         .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, engine::system<&footstep_sounds>("sound::footsteps::footstep_sounds")
                                        .in_set(quarnel_world::schedule::WorldStage::Present));
}

}  // namespace quarnel_app::sound::footsteps
