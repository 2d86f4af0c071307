/*
 * Turns footfall animation events into fading ground decals. load_ink prepares the lane entity and
 * the textures that the other two systems depend on. Each frame spawn_footprints reads the new
 * events, lets plan_print accept or refuse each one, projects the accepted ones onto the ground
 * and stores them in the Footprints resource. push_footprints drops expired prints from that
 * resource and sends the rest to the effect lane as one batch per print.
 */
#include "quarnel_app/game/footprints/footprints.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/footprints/prints.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/footsteps.hpp"
#include "quarnel_app/game/world_touch/view.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/ground_sounds.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lane/decal.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/terrain/world_point.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::footprints {

namespace detail {

namespace lane = quarnel_world::lane;

// Climbs ChildOf links to the topmost living ancestor; an entity with no parent, or with a dead
// one, is its own root.
engine::Entity root_of(const engine::World& w, engine::Entity e) {
    // Bounded: a malformed parent chain cannot loop forever.
    for (int depth = 0; depth < 256; ++depth) {
        const auto* parent = w.get<engine::ChildOf>(e);
        if (!parent || !w.alive(parent->parent)) return e;
        e = parent->parent;
    }
    // Reached only after 256 climbs, with the ancestor found so far.
    return e;
}

// Flying, stealthed and ghostly units leave no prints.
bool leaves_no_trace(const engine::World& w, engine::Entity root) {
    if (const auto* motion = w.get<creature_anim::MovementState>(root); motion && (motion->flags & 0x40000000u) != 0)
        return true;
    if (const auto* store = w.get<net::ObjectStore>(root))
        return store->fields.unit_is_stealthed() || store->fields.player_is_ghost();
    return false;
}

// The receivers, gathered once per frame and only when a print is projected.
struct Receivers {
    std::optional<lane::decal::WorldDecal> world;
    // The first call builds the decal world and later calls return the same one, so a frame
    // without accepted prints never runs the receiver query. The empty collision world is static
    // so that it outlives the decal world built on it.
    const lane::decal::WorldDecal& get(engine::World& w) {
        if (!world) {
            namespace coll = quarnel_world::collision;
            std::set<engine::Entity> receivers;
            for (auto [r] : w.query<engine::Entity, engine::With<coll::GroundDecalSurface, coll::Collider>>()) receivers.insert(r);
            static const coll::CollisionWorld empty_world;
            const auto* cw = w.res<coll::CollisionWorld>();
            world.emplace(cw ? *cw : empty_world, std::move(receivers));
        }
        return *world;
    }
};

}  // namespace detail

void load_ink(engine::World& w) {
    const engine::Entity lane = w.spawn(engine::Name{"footprint-lane"});
    // Inserted before the early returns below, so the lane exists even when no textures can be
    // loaded. Without FootprintInk, spawn_footprints makes no prints.
    w.insert_resource(FootprintLane{lane});
    const auto* assets = w.res<quarnel_assets::WorldAssets>();
    if (!assets || !assets->chain) return;
    auto table = quarnel_formats::footsteps::load_footprint_textures(*assets->chain);
    if (!table) {
        engine::log::warn("footprints: FootprintTextures.dbc failed to load: {}", table.error());
        return;
    }
    auto* server = w.res_mut<engine::AssetServer>();
    if (!server) return;
    FootprintInk ink;
    for (const auto& [id, path] : *table) {
        // Table paths use backslashes and have no extension: A\B is requested as A/B.blp under the
        // mpq scheme.
        std::string asset = path;
        std::replace(asset.begin(), asset.end(), '\\', '/');
        ink.textures.emplace(id, server->load<engine::Image>("mpq://" + asset + ".blp"));
    }
    w.insert_resource(std::move(ink));
}

// Returns nothing as soon as one condition fails. The terrain question comes after the range test,
// so distant footfalls cost no ground lookup.
std::optional<PrintPlan> plan_print(const engine::World& w, const creature_anim::AnimSoundEvent& event,
                                    const entities::Creatures& creatures, const FootprintInk& ink, glm::vec3 eye,
                                    const TakesPrints& takes_prints) {
    using namespace detail;
    const auto right = footstep_side(event.tag);
    if (!right) return std::nullopt;
    // The event may outlive its entity, so life is checked before any component is read.
    const auto* body = w.alive(event.entity) ? w.get<net::NetEntity>(event.entity) : nullptr;
    const auto* at = w.alive(event.entity) ? w.get<engine::GlobalTransform>(event.entity) : nullptr;
    if (!body || !body->display || !at) return std::nullopt;
    const auto settings = creatures.footprint(*body->display);
    // A negative id means no print, and it must be refused before the cast: -1 would become
    // 4294967295.
    if (!settings || settings->texture_id < 0) return std::nullopt;
    const auto texture = ink.textures.find(uint32_t(settings->texture_id));
    if (texture == ink.textures.end()) return std::nullopt;
    const engine::Entity root = root_of(w, event.entity);
    if (leaves_no_trace(w, root)) return std::nullopt;
    const glm::vec3 centre = event.at.value_or(at->translation());
    const glm::vec3 off = centre - eye;
    // Written as a negated comparison so that a NaN distance is refused too; a print exactly at
    // the limit is kept.
    if (!(glm::dot(off, off) <= kRangeSq)) return std::nullopt;
    if (!takes_prints(event.entity, at->translation())) return std::nullopt;
    const auto* root_body = w.get<net::NetEntity>(root);
    // The root's scale wins over the body's when the root is a replicated entity. A negative or
    // NaN scale becomes 0, which the size check below then refuses.
    float scale = (root_body ? root_body : body)->scale;
    if (!(scale >= 0.0f)) scale = 0.0f;
    PrintPlan plan;
    plan.centre = centre;
    plan.yaw = yaw_of(at->compute_transform().rotation);
    plan.half_length = kSizeFactor * scale * settings->length;
    plan.half_width = kSizeFactor * scale * settings->width;
    if (!(plan.half_length > 0.0f) || !(plan.half_width > 0.0f)) return std::nullopt;
    plan.right = *right;
    // Decides which queue the print joins: the one for the player's own prints or the shared one.
    plan.own = w.has<net::Embodied>(root);
    plan.texture_id = uint32_t(settings->texture_id);
    plan.ink = texture->second.id();
    return plan;
}

void spawn_footprints(engine::World& w) {
    using namespace detail;
    auto* prints = w.res_mut<Footprints>();
    const auto* messages = w.res<engine::Messages<creature_anim::AnimSoundEvent>>();
    const auto* footsteps = w.res<sound::Footsteps>();
    const auto* creatures = w.res<entities::Creatures>();
    const auto* ink = w.res<FootprintInk>();
    // This return and the camera one below come before the read, so the events they pass over are
    // not marked as read.
    if (!prints || !messages || !footsteps || !creatures || !ink || messages->unread(prints->events) == 0) return;
    const auto camera = world_touch::single_world_camera(w);
    const auto* camera_at = camera ? w.get<engine::GlobalTransform>(*camera) : nullptr;
    if (!camera_at) return;
    const glm::vec3 eye = camera_at->translation();
    const auto* time = w.res<engine::FrameTime>();
    const float now = time ? time->elapsed_secs() : 0.0f;
    std::vector<creature_anim::AnimSoundEvent> events;
    // Copied out of the message store first, so that the loop below can use the world without
    // holding pointers into that store.
    for (const creature_anim::AnimSoundEvent* e : messages->read(prints->events)) events.push_back(*e);

    const quarnel_world::terrain::WorldPoint point(w);
    const auto terrain_of = [&](uint32_t ground) { return footsteps->catalog.terrain_of(ground); };
    Receivers receivers;
    const TakesPrints takes_prints = [&](engine::Entity e, glm::vec3 p) {
        // Ground whose type can't be determined takes no print.
        const auto ground = point.terrain_type(terrain_of, quarnel_world::terrain::RoomSubject::of(e), p);
        return ground && footsteps->catalog.terrain_leaves_footprints(*ground);
    };
    for (const creature_anim::AnimSoundEvent& event : events) {
        const auto plan = plan_print(w, event, *creatures, *ink, eye, takes_prints);
        if (!plan) continue;
        Print print;
        // When projection fails the print is dropped here and never reaches a queue.
        if (!project_print(print.vertices, receivers.get(w), plan->centre, plan->yaw, plan->half_length, plan->half_width,
                           plan->right))
            continue;
        print.ink = plan->ink;
        print.born = now;
        print.centre = plan->centre;
        // Counted before the move, which leaves print.vertices unspecified.
        const size_t verts = print.vertices.size();
        prints->add(plan->own, std::move(print));
        engine::log::debug("footprint: {} ink {} at ({:.2f}, {:.2f}, {:.2f}), {} verts ({} own + {} shared live)",
                           std::string(event.tag.begin(), event.tag.end()), plan->texture_id, plan->centre.x, plan->centre.y,
                           plan->centre.z, verts, prints->own.size(), prints->shared.size());
    }
}

void push_footprints(engine::World& w) {
    using namespace detail;
    auto* prints = w.res_mut<Footprints>();
    if (!prints) return;
    const auto* time = w.res<engine::FrameTime>();
    const float now = time ? time->elapsed_secs() : 0.0f;
    // Runs before the camera and lane checks, so prints still expire while nothing can be drawn.
    prints->expire(now);
    const auto camera = world_touch::single_world_camera(w);
    const auto* owner = w.res<FootprintLane>();
    auto* quads = w.res_mut<lane::EffectQuads>();
    if (!camera || !owner || !quads) return;
    for (const auto* queue : {&prints->own, &prints->shared})
        for (const Print& print : *queue) {
            const float fade = print_fade(now, print.born);
            lane::EffectDrawSpec spec;
            spec.view = *camera;
            spec.owner = owner->entity;
            spec.texture = print.ink;
            spec.anchor = print.centre;
            spec.sort_bias = lane::sort_bias::footprint;
            spec.depth_bias = lane::kDecalDepthBias;
            spec.blend = lane::EffectBlend::Alpha;
            auto batch = quads->batch(std::move(spec));
            // The fade goes into a copy because it is worked out anew from the print's age each
            // frame. Applied to the stored vertices it would compound: a fade of 0.5 in two frames
            // running would leave 0.25.
            std::vector<lane::EffectVertex> faded = print.vertices;
            for (auto& v : faded) v.color.a *= fade;
            batch.vertices(faded);
            // Ends the batch, so the vertices must already have been added.
            std::move(batch).tris();
        }
}

}  // namespace quarnel_app::footprints
