/*
 * Splits the reticle into a step that computes and a step that draws. update_reticle turns the
 * picked ground point and the cursor's verdict into vertices kept in ReticleState, and
 * push_reticle hands those to the selection ring's push_decal. setup_reticle has to run first,
 * since both other steps return early without the resources it inserts. The stored vertices are
 * reused until an input changes.
 */
#include "quarnel_app/game/target/reticle.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "engine/assets/server.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/game/target/ring.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lane/decal.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::target::reticle {

bool project_reticle(std::vector<quarnel_world::lane::EffectVertex>& out,
                     const quarnel_world::lane::decal::WorldDecal& receivers, glm::vec3 centre, float radius) {
    namespace decal = quarnel_world::lane::decal;
    decal::DecalFrame frame;
    frame.origin = centre;
    frame.x_min = frame.z_min = -radius;
    frame.x_max = frame.z_max = radius;
    frame.y_min = -2.0f;
    frame.y_max = 2.0f;
    // Maps the square to 0..1 on both axes: with radius 4 and centre.x 10, a vertex at x 8 gets u
    // = (8 - 10 + 4) / 8 = 0.25. The division needs a radius above zero, which update_reticle
    // ensures through its fallback.
    const auto uv = [=](glm::vec3 p) {
        return glm::vec2((p.x - centre.x + radius) / (2.0f * radius), (p.z - centre.z + radius) / (2.0f * radius));
    };
    // Alpha is 1 only at the point's own height and falls linearly: 1.5 above or below gives (2 -
    // 1.5) * 0.5 = 0.25, and 2 gives 0, where the frame's box ends.
    const auto colour = [=](glm::vec3 p) {
        return glm::vec4(1.0f, 1.0f, 1.0f, std::clamp((2.0f - std::fabs(p.y - centre.y)) * 0.5f, 0.0f, 1.0f));
    };
    return decal::project_decal(out, receivers, frame, uv, colour);
}

void setup_reticle(engine::World& w) {
    ReticleAssets assets;
    if (auto* server = w.res_mut<engine::AssetServer>()) {
        assets.acceptable = server->load<engine::Image>(kAcceptableTexture);
        assets.unacceptable = server->load<engine::Image>(kUnacceptableTexture);
    }
    w.insert_resource(std::move(assets));
    w.init_resource<ReticleState>();
}

void update_reticle(engine::World& w) {
    auto* state = w.res_mut<ReticleState>();
    if (!state) return;
    const auto* waiting = w.res<spell::targeting::SpellTargeting>();
    const auto* occlusion = w.res<PickOcclusion>();
    if (!waiting || !waiting->waiting() || (waiting->mask & 0x0060) == 0 || !occlusion || !occlusion->blocked) {
        // Dropping the visible flag also makes the next valid point project afresh, whatever
        // centre and radius are still stored.
        if (state->visible || !state->vertices.empty()) {
            state->visible = false;
            state->vertices.clear();
        }
        return;
    }
    const glm::vec3 point = *occlusion->blocked;
    const auto* cursor = w.res<WorldCursor>();
    const bool acceptable = !(cursor && cursor->unable);
    float radius = 0.0f;
    if (acceptable) {
        uint32_t level = 1;
        for (auto [store] : w.query<const net::ObjectStore&, engine::With<net::SelfPlayer>>()) {
            level = store.fields.unit_level().value_or(1);
            break;
        }
        static const spell::mods::SpellModifiers kNoModifiers;
        const auto* modifiers = w.res<spell::mods::SpellModifiers>();
        const auto* spells = w.res<ui_action::Spells>();
        radius = spell::targeting::cursor::ground_cast_radius(spells, spells ? &spells->radii : nullptr, waiting->spell_id,
                                                              level, modifiers ? *modifiers : kNoModifiers);
    }
    // Zero here also stands for a refused cursor, for which no radius was looked up; the negated
    // test sends NaN to the fallback too.
    if (!(radius > 0.0f)) radius = kFallbackRadius;

    namespace coll = quarnel_world::collision;
    std::set<engine::Entity> receivers;
    for (auto [r] : w.query<engine::Entity, engine::With<coll::GroundDecalSurface, coll::Collider>>()) receivers.insert(r);
    // The acceptable flag is compared although it does not shape the triangles: push_reticle picks
    // the texture from the stored copy, which is refreshed only past this return. A projection
    // that gave no vertices leaves visible false, so it is tried again on the next call.
    if (state->visible && state->radius == radius && state->centre == point && state->receivers == receivers.size() &&
        state->acceptable == acceptable)
        return;
    static const coll::CollisionWorld empty_world;
    const auto* cw = w.res<coll::CollisionWorld>();
    // Taken before the set is moved into world, as its size cannot be relied on afterwards.
    const size_t count = receivers.size();
    const quarnel_world::lane::decal::WorldDecal world(cw ? *cw : empty_world, std::move(receivers));
    state->vertices.clear();
    state->visible = project_reticle(state->vertices, world, point, radius);
    state->receivers = count;
    state->centre = point;
    state->radius = radius;
    state->acceptable = acceptable;
}

void push_reticle(engine::World& w) {
    const auto* assets = w.res<ReticleAssets>();
    const auto* state = w.res<ReticleState>();
    if (!assets || !state || !state->visible) return;
    ring::push_decal(w, state->vertices, glm::vec3(1.0f), (state->acceptable ? assets->acceptable : assets->unacceptable).id(),
                     state->centre, quarnel_world::lane::sort_bias::reticle);
}

}  // namespace quarnel_app::target::reticle
