/*
 * Ramps one shade value per root toward the ground's answer and stamps it as a byte into the mesh
 * tags below that root. Reclaim detection climbs from changed tags to their roots, which the
 * update then stamps again even if their byte did not move. Billboard cards are served in a second
 * pass that climbs from their host and looks up the bytes the first pass stored in ShadeMemory, so
 * the two passes must keep their order.
 */
#include "quarnel_world/lighting/entity_shade/shade.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/world_unit.hpp"
#include "engine/ecs/entity_format.hpp"

namespace quarnel_world::lighting::entity_shade {

namespace {

namespace tag = quarnel_world::mesh_tag;

bool interior_log_on() { return quarnel_world::switches::interior_log.present(); }
const engine::env::Once<bool> kInteriorLog(&interior_log_on);

// A part the shade may stamp: not a doodad's, not carrying a probe payload, not under the bake law.
bool stampable(const engine::World& w, engine::Entity e) {
    if (!w.has<engine::MeshTag>(e) || w.has<DoodadDefLit>(e) || w.has<tag::InteriorProbePayload>(e)) return false;
    const auto* lit = w.get<interior::InteriorLit>(e);
    // A part without InteriorLit counts as stampable.
    return !lit || lit->law != interior::kLawBake;
}

// The part must have a MeshTag, since it is dereferenced unchecked; both callers ask stampable
// first.
void stamp(engine::World& w, engine::Entity e, uint8_t byte) {
    const uint32_t old = w.get<engine::MeshTag>(e)->v;
    // Leaving before get_mut keeps an unchanged tag from being written, so it does not come back
    // through the Changed filter of detect_shade_reclaims and mark its root dirty again.
    if (((old & tag::kShadeMask) >> tag::kShadeShift) == byte) return;
    w.get_mut<engine::MeshTag>(e)->v = shade_tag(old, byte);
}

// Moves v by at most step and stops at the target. With a step of 0.1, 0.75 goes to 0.85, 0.95 and
// then 1.0. fmin and fmax ignore a single NaN operand, so a NaN v lands on the target.
float toward(float v, float target, float step) {
    const float moved = v < target ? std::fmin(v + step, target) : std::fmax(v - step, target);
    return std::isnan(moved) ? (v < target ? v + step : v - step) : moved;
}

std::string entity_text(engine::Entity e) { return fmt::format("{}", e); }

}  // namespace

// An alpha of 0 is replaced by the full mask before the byte goes in: word 0 with byte 191 becomes
// 191 * 64 + 63 = 12287.
uint32_t shade_tag(uint32_t word, uint8_t byte) {
    uint32_t alpha = word & tag::kAlphaMask;
    if (alpha == 0) alpha = tag::kAlphaMask;
    return tag::with_shade((word & ~tag::kAlphaMask) | alpha, byte);
}

// 0.75 gives 191 (from 191.25) and 1.0 gives 255. Both ends are handled before the cast, because
// converting an out-of-range float to uint8_t is undefined; NaN fails the first test and becomes
// 0.
uint8_t shade_byte(float shade) {
    const float b = std::round(shade * 255.0f);
    if (!(b > 0)) return 0;
    return b >= 255 ? 255 : uint8_t(b);
}

void detect_shade_reclaims(
    engine::Query<engine::Entity, engine::Changed<engine::MeshTag>, engine::Without<billboard::BillboardCard>> changed,
    engine::Query<const engine::ChildOf&> parents, engine::Query<engine::Entity, engine::With<GroundShade>> roots,
    engine::ResMut<ShadeDirtyRoots> dirty) {
    auto& out = dirty.edit().roots;
    // The set describes one run, so the roots of the previous run are dropped first.
    out.clear();
    const size_t limit = parents.count() + 1;  // a longer chain is a cycle
    for (auto [e] : changed) {
        engine::Entity at = e;
        for (size_t steps = 0; steps < limit; ++steps) {
            // The climb starts at the changed entity itself and stops at the nearest shade root;
            // roots further up are not marked.
            if (roots.contains(at)) {
                out.insert(at);
                break;
            }
            auto up = parents.get(at);
            if (!up) break;
            at = std::get<0>(*up).parent;
        }
    }
}

// Without a ground answer nothing is ramped or stamped. Without a clock dt is 0, so values hold
// still while sampling and stamping go on.
void update_ground_shade(engine::World& w, ShadeMemory& memory) {
    const auto* ground = w.res<GroundShadowQuery>();
    if (!ground || !ground->at) return;
    const auto* clock = w.res<engine::FrameTime>();
    const float dt = clock ? clock->delta_secs() : 0.0f;
    const double now = clock ? clock->elapsed_secs_f64() : 0.0;
    const auto* dirty = w.res<ShadeDirtyRoots>();

    // Roots that were despawned leave the map, so it does not grow with every unit ever seen.
    std::erase_if(memory.bytes, [&](const auto& kv) { return !w.alive(kv.second.first); });

    std::vector<engine::Entity> roots;
    for (auto [e, s] : w.query<engine::Entity, const GroundShade&>()) roots.push_back(e);
    for (auto root : roots) {
        const auto* gt = w.get<engine::GlobalTransform>(root);
        const glm::vec3 at = gt ? gt->translation() : glm::vec3(0.0f);
        auto& s = *w.get_mut<GroundShade>(root);
        if (w.has<world_unit::ViewerUnit>(root) && now - memory.last_self_log > 3.0 && kInteriorLog.get()) {
            std::fprintf(stderr, "[self-node] at served (%.1f, %.1f, %.1f)  t %.2f -> %.2f (I %.2f)  indoor %s on_wmo %s\n",
                         -at.z, -at.x, at.y, s.shade, s.effective_target(), 2.5f - 2.0f * s.shade,
                         s.indoor ? "true" : "false", s.on_wmo ? "true" : "false");
            memory.last_self_log = now;
        }
        const glm::vec3 moved = at - s.sample_position;
        // The ground is asked again after a move of half a unit (0.25 squared). The sample
        // position advances on a known answer alone, so an Unknown is retried on the next run
        // while the root stays that far from its last good sample.
        if (!s.sampled || glm::dot(moved, moved) >= 0.25f) {
            const GroundLight g = ground->at(at);
            if (g != GroundLight::Unknown) {
                s.ground_target = g == GroundLight::Shadowed ? 1.0f : LIT_T;
                s.sample_position = at;
                // The first known answer is taken at once: a root that appears on shadowed ground
                // outdoors starts at 1.0 instead of fading there from 0.75.
                if (!s.sampled) {
                    s.shade = s.effective_target();
                    s.sampled = true;
                }
            }
        }
        const float target = s.effective_target();
        if (std::fabs(target - s.logged_target) > 1.1920929e-7f && kInteriorLog.get()) {
            std::fprintf(stderr, "[node] root %s at (%.1f, %.1f, %.1f) -> target t %.2f (I %.2f, indoor %s) from t %.2f\n",
                         entity_text(root).c_str(), at.x, at.y, at.z, target, 2.5f - 2.0f * target,
                         s.indoor ? "true" : "false", s.shade);
            s.logged_target = target;
        }
        // The 0.25 between lit and shadowed takes about 0.15 s at this rate.
        s.shade = toward(s.shade, target, 1.66665f * dt);
        // A colour channel takes half a second to cross from 0 to 1. The interior classification
        // sets target_colour and folds the moving colour into its probes.
        for (int c = 0; c < 3; ++c) s.colour[c] = toward(s.colour[c], s.target_colour[c], 2.0f * dt);
        const uint8_t b = shade_byte(s.shade);
        // Stored ahead of the hidden and unchanged exits below, so that cards can still find the
        // byte of a root whose own walk is skipped.
        memory.bytes[root.bits()] = {root, b};

        const auto* vis = w.get<engine::Visibility>(root);
        // A hidden root keeps ramping but its parts are not stamped. Clearing applied forces a
        // full stamp once it is shown again, even if the byte is the same as before.
        if (vis && *vis == engine::Visibility::Hidden) {
            s.applied.reset();
            continue;
        }
        const bool is_dirty = dirty && dirty->roots.contains(root);
        // Skips the hierarchy walk when the byte is unchanged and no tag below the root was
        // touched.
        if (s.applied == b && !is_dirty) continue;
        s.applied = b;
        std::deque<engine::Entity> open;
        auto push_children = [&](engine::Entity e) {
            if (const auto* kids = w.get<engine::Children>(e))
                for (auto it = kids->begin(); it != kids->end(); ++it) open.push_back(*it);
        };
        push_children(root);
        // Bounded by the world's entity count: a corrupt hierarchy cannot loop the walk forever.
        for (size_t visited = 0, limit = w.entity_count(); !open.empty() && visited < limit; ++visited) {
            const auto e = open.front();
            open.pop_front();
            // A card is passed over here but its children are still walked.
            if (!w.has<billboard::BillboardCard>(e) && stampable(w, e)) stamp(w, e, b);
            push_children(e);
        }
    }

    std::vector<engine::Entity> cards;
    for (auto [e, card] : w.query<engine::Entity, const billboard::BillboardCard&>()) cards.push_back(e);
    // Cards take their shade from the host's chain, not from their own place in the hierarchy. The
    // climb includes the host and ends at the first entity with a stored byte; a card with no host
    // or no such ancestor keeps its tag.
    for (auto e : cards) {
        if (!stampable(w, e)) continue;
        const auto& host = w.get<billboard::BillboardCard>(e)->host;
        if (!host) continue;
        engine::Entity up = *host;
        std::optional<uint8_t> found;
        for (size_t steps = 0, limit = w.entity_count() + 1; steps < limit; ++steps) {
            if (auto it = memory.bytes.find(up.bits()); it != memory.bytes.end()) {
                found = it->second.second;
                break;
            }
            const auto* parent = w.get<engine::ChildOf>(up);
            if (!parent) break;
            up = parent->parent;
        }
        if (found) stamp(w, e, *found);
    }
}

}  // namespace quarnel_world::lighting::entity_shade
