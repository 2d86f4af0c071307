/*
 * Decides for each root with lit parts or emitters whether it is lit by the exterior, day/night or
 * bake law, and passes law, probe slot and fog flag on to its parts. A root that has not moved
 * since its anchor was made takes a cheap refresh; the others get a new verdict from the WMO
 * groups and the terrain. Parts queued for rewriting then follow their root's anchor. Component
 * inserts and removals are collected during the pass and applied after it, because the pass holds
 * pointers into component storage.
 */
#include "quarnel_world/lighting/interior/classify.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/column_grid.hpp"
#include "quarnel_assets/wmo/helpers.hpp"
#include "quarnel_world/lighting/entity_shade/shade.hpp"
#include "quarnel_world/lighting/prop_probes.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/placements/prop_light.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/wmo_portal/state.hpp"
#include "engine/ecs/entity_format.hpp"

namespace quarnel_world::lighting::interior {

namespace {

namespace wi = wmo_portal::interior;
using entity_shade::GroundShade;
using Clock = std::chrono::steady_clock;

glm::vec3 vec(const std::array<float, 3>& c) { return {c[0], c[1], c[2]}; }

std::string entity_text(engine::Entity e) { return fmt::format("{}", e); }

// Gives 0 for no placement, for a placement without a portal instance and for a group past its fog
// list.
uint8_t fog_flag(const engine::World& w, std::optional<engine::Entity> wmo, uint16_t group) {
    if (!wmo) return 0;
    const auto* inst = w.get<wmo_portal::WmoPortalInstance>(*wmo);
    if (!inst || group >= inst->interior_fog.size()) return 0;
    return inst->interior_fog[group] ? 1 : 0;
}

bool interior_cost_on() { return quarnel_world::switches::interior_cost.present(); }
const engine::env::Once<bool> kCostOn(&interior_cost_on);

// Flat form of the indoor verdict. wmo and group have meaning for Unlit and Lit, floor and lights
// for Lit alone.
struct Verdict {
    enum Kind { None, OnWmo, Unlit, Lit } kind = None;
    engine::Entity wmo;
    uint16_t group = 0;
    std::array<uint8_t, 3> floor{};
    std::vector<PropLobeLight> lights;
};

Verdict verdict_of(const wi::IndoorVerdict& v) {
    // A verdict that matches none of the three alternatives stays None, which resolve treats as
    // outdoors.
    Verdict out;
    if (std::holds_alternative<wi::OutdoorGroup>(v)) out.kind = Verdict::OnWmo;
    if (const auto* u = std::get_if<wi::IndoorUnlit>(&v)) out = {Verdict::Unlit, u->key, uint16_t(u->group), {}, {}};
    if (const auto* l = std::get_if<wi::IndoorLit>(&v)) out = {Verdict::Lit, l->key, uint16_t(l->group), l->colour, l->lights};
    return out;
}

// The result may point into buf, so buf must outlive it and stay unchanged while it is in use.
const char* law_text(uint16_t law, uint16_t slot, std::string& buf) {
    if (law == kLawExterior) return "exterior";
    if (law == kLawDayNight) return "INTERIOR matte";
    buf = fmt::format("INTERIOR bake slot {}", slot);
    return buf.c_str();
}

// Inputs and results of one classification call, shared by steady and resolve.
struct Run {
    explicit Run(engine::World& world) : w(world) {}
    engine::World& w;
    ClassifyCounts counts;
    uint32_t generation = 0;
    glm::vec3 ambient{0.0f};
    const engine::Assets<wmo_portal::WmoModel>* models = nullptr;
    // Each candidate points at a live WmoPortalInstance, so no component may be inserted or
    // removed before the last verdict is taken.
    std::vector<wi::Candidate> candidates;
    wi::TerrainHeight terrain;
    // Operations run in the order they were pushed. They capture values, not component pointers,
    // since those may no longer hold by then.
    std::vector<std::function<void(engine::World&)>> deferred;

    void steady(engine::Entity root, InteriorAnchor& anchor);
    void resolve(engine::Entity root, const engine::GlobalTransform& at);
};

// For a root in place. It refolds the probe while shade or colour is still ramping and picks up a
// changed fog flag. It works on the caller's copy of the anchor, and the caller writes the fog
// flag back.
void Run::steady(engine::Entity root, InteriorAnchor& anchor) {
    const auto* shade = w.get<GroundShade>(root);
    const auto* bake = w.get<BakeState>(root);
    if (anchor.law == kLawBake && shade && bake) {
        const float target = shade->effective_target();
        const glm::vec3 dc = glm::abs(shade->colour - shade->target_colour);
        // Once both are within 0.0015625 of their targets the fold is skipped, so a settled root
        // costs a few comparisons. The negated form keeps a NaN shade on the refolding side.
        if (!(std::fabs(shade->shade - target) < 0.0015625f && std::max({dc.r, dc.g, dc.b}) < 0.0015625f)) {
            // A shade of 0.75 gives intensity 1.0 and a shade of 1.0 gives 0.5. BakeState holds
            // the floor unscaled, so the factor does not build up from one run to the next.
            const float intensity = 2.5f - 2.0f * shade->shade;
            const glm::vec3 floor = bake->floor * intensity;
            const auto probe = placements::fold_interior_probe(shade->colour, floor, bake->bake_position, bake->lights);
            // The probe is rewritten in the slot the root already has, so the parts need no new
            // slot number.
            if (auto* t = w.res_mut<prop_probes::PropProbes>()) t->update_owned(anchor.probe_slot, probe);
            if (const auto* pl = w.get<ParticleLight>(root)) {
                const glm::vec3 c = placements::interior_light_up(shade->colour, floor, bake->bake_position, bake->lights);
                // Compared before get_mut, so an equal colour is not written.
                if (c != pl->colour) w.get_mut<ParticleLight>(root)->colour = c;
            }
            if (const auto* na = w.get<NodeAmbient>(root); na && na->colour != shade->colour)
                w.get_mut<NodeAmbient>(root)->colour = shade->colour;
        }
    }
    // The flag is read again because a placement's fog list can change while the root stands
    // still; the parts are rewritten only if it did.
    const uint8_t fog = fog_flag(w, anchor.wmo, anchor.group);
    if (fog != anchor.interior_fog) {
        anchor.interior_fog = fog;
        const InteriorAnchor a = anchor;
        counts.parts_written += write_anchor_parts(w, a.law, a.probe_slot, fog, w.get<LitParts>(root));
    }
}

// Takes a new verdict, chooses the law, updates the anchor and writes the parts if anything they
// carry has changed.
void Run::resolve(engine::Entity root, const engine::GlobalTransform& at) {
    const auto* parts = w.get<LitParts>(root);
    const bool has_emitters = w.has<LitEmitters>(root);
    std::optional<glm::vec3> bake_point;
    bool matched = false;
    // The first matching part supplies the bake point for the whole root. It may match and still
    // have none, which later rules out the bake law.
    if (parts)
        for (auto p : parts->list)
            if (part_matches(w, p)) {
                bake_point = w.get<InteriorLit>(p)->bake_point;
                matched = true;
                break;
            }
    const auto* centre = w.get<BodyBakeCenter>(root);
    if (!matched) {
        // With no matching part and no emitters there is nothing to light. The old anchor, if
        // there is one, stays as it was, so it does not claim the new position as resolved.
        if (!has_emitters) {
            ++counts.fade_blocked;
            return;
        }
        // A root with emitters alone bakes at its body centre, or at its own origin without one.
        // The point is local and goes through the root's transform below.
        bake_point = centre ? centre->local : glm::vec3(0.0f);
    }
    const auto* held = w.get<prop_probes::PropProbeSlot>(root);
    const std::optional<uint16_t> held_slot = held ? std::optional(held->slot) : std::nullopt;
    ++counts.resolved;
    const auto started = Clock::now();

    const bool containment = w.has<ContainmentAttach>(root);
    const glm::vec3 position = at.translation();
    // Containment roots are tested at the body centre if they have one, the others at their
    // origin.
    const glm::vec3 query = containment && centre ? at.transform_point(centre->local) : position;
    // Without the WMO model assets the verdict is None, and the root ends up under the exterior
    // law.
    const Verdict v =
        models ? verdict_of(wi::indoor_verdict_at(*models, candidates, terrain, query, containment)) : Verdict{};
    // on_wmo holds the effective shade target at 0.75 whatever the terrain's shadow says. It is
    // written on a change only.
    if (auto* shade = w.get<GroundShade>(root); shade && shade->on_wmo != (v.kind == Verdict::OnWmo))
        w.get_mut<GroundShade>(root)->on_wmo = v.kind == Verdict::OnWmo;

    uint16_t law = kLawExterior;
    uint16_t slot = held_slot.value_or(0);
    // None and OnWmo keep the exterior law. Unlit groups, and lit ones without a bake point, take
    // day/night; a lit group with a bake point goes on to the bake law below.
    if (v.kind == Verdict::Unlit || (v.kind == Verdict::Lit && !bake_point)) law = kLawDayNight;
    if (v.kind == Verdict::Lit && bake_point) {
        const glm::vec3 bake_position = at.transform_point(*bake_point);
        const uint32_t packed = quarnel_assets::wmo::pack_colour(v.floor[0], v.floor[1], v.floor[2]);
        const glm::vec3 floor = vec(quarnel_assets::wmo::floor168(packed));
        const glm::vec3 cap = vec(quarnel_assets::wmo::cap96(packed));
        // A root without GroundShade gets the cap colour and full intensity at once, and steady
        // will not refold it.
        glm::vec3 amb = cap;
        float intensity = 1.0f;
        if (const auto* shade = w.get<GroundShade>(root)) {
            auto* s = w.get_mut<GroundShade>(root);
            // A root that already holds a slot continues from its present colour, so moving
            // between rooms blends. One that has just come in starts at the scene ambient, and
            // update_ground_shade then ramps it toward the cap.
            if (held_slot) {
                amb = shade->colour;
            } else {
                amb = ambient;
                s->colour = ambient;
            }
            s->target_colour = cap;
            intensity = 2.5f - 2.0f * s->shade;
        }
        const auto probe = placements::fold_interior_probe(amb, floor * intensity, bake_position, v.lights);
        const glm::vec3 particle = placements::interior_light_up(amb, floor * intensity, bake_position, v.lights);
        auto* table = w.res_mut<prop_probes::PropProbes>();
        std::optional<uint16_t> got;
        // A held slot is reused; allocation happens only for a root without one, and it can come
        // back empty.
        if (table && held_slot) {
            table->update_owned(*held_slot, probe);
            got = held_slot;
        } else if (table) {
            got = table->alloc_owned(probe);
        }
        // Reached when the table is full and also when there is none. The warning is printed once
        // per process, while the fallback applies each time.
        if (!got) {
            static bool warned = false;  // resolve_anchor_law
            if (!warned) {
                warned = true;
                engine::log::warn(engine::log::Target{"quarnel_world::interior"},
                                  "interior-prop probe table full (live {}, peak {}); indoor entities fall back to "
                                  "the day/night law",
                                  table ? table->live() : 0u, table ? table->peak : 0u);
            }
            law = kLawDayNight;
        } else {
            law = kLawBake;
            slot = *got;
            // BakeState gets the unscaled floor, as steady applies the intensity itself.
            deferred.push_back([root, state = BakeState{v.lights, floor, bake_position}, particle, amb](engine::World& world) {
                if (!world.alive(root)) return;
                world.insert(root, state);
                world.insert(root, ParticleLight{particle});
                world.insert(root, NodeAmbient{amb});
            });
        }
    }
    // Day/night and bake both count as indoor, which holds the shade target at 0.75 and so lets
    // the intensity settle at 1.0.
    if (auto* shade = w.get<GroundShade>(root); shade && shade->indoor != (law != kLawExterior))
        w.get_mut<GroundShade>(root)->indoor = law != kLawExterior;
    // A root that leaves the bake law drops its slot component along with the state derived from
    // it. Otherwise the next resolve would find a held slot and blend from an outdated colour.
    if (held_slot && law != kLawBake) {
        deferred.push_back([root](engine::World& world) {
            if (!world.alive(root)) return;
            world.remove<prop_probes::PropProbeSlot>(root);
            world.remove<BakeState>(root);
            world.remove<ParticleLight>(root);
            world.remove<NodeAmbient>(root);
        });
    }
    // Seating is queued just for a newly allocated slot; a reused one is already on the root.
    if (!held_slot && law == kLawBake)
        deferred.push_back([root, slot](engine::World& world) { seat_probe_slot(world, root, slot); });
    const bool outside = v.kind == Verdict::None || v.kind == Verdict::OnWmo;
    const std::optional<engine::Entity> wmo = outside ? std::nullopt : std::optional(v.wmo);
    counts.resolve_us += std::chrono::duration<float, std::micro>(Clock::now() - started).count();

    const uint8_t fog = fog_flag(w, wmo, v.group);
    // Position and generation are what the next call compares to choose between steady and
    // resolve. The slot has meaning under the bake law alone; under the others it may be 0 or a
    // former number.
    const InteriorAnchor fresh{wmo, outside ? uint16_t(0) : v.group, position, generation, law, slot, fog,
                               bake_point.has_value()};
    const auto* anchor = w.get<InteriorAnchor>(root);
    const bool was_new = anchor == nullptr;
    if (was_new) {
        deferred.push_back([root, fresh](engine::World& world) {
            if (world.alive(root)) world.insert(root, fresh);
        });
    } else {
        // Both comparisons must come before the assignment below, because anchor points at the
        // component that it overwrites.
        const bool same = anchor->law == law && (law != kLawBake || anchor->probe_slot == slot);
        const bool same_fog = anchor->interior_fog == fog;
        *w.get_mut<InteriorAnchor>(root) = fresh;
        // The parts already carry this law, slot and fog flag, so neither the log line nor the
        // writes are needed.
        if (same && same_fog) return;
    }

    // A first verdict of exterior is not logged unless the switch is set to "all".
    if (auto log = quarnel_world::switches::interior_log.var();
        log && !(was_new && law == kLawExterior && *log != "all")) {
        const auto* clock = w.res<engine::FrameTime>();
        // Declared here so that the text law_text may place in it lives through the print.
        std::string buf;
        std::string room;
        if (wmo)
            room = fmt::format(" room g{} of {} · fog {}", v.group, entity_text(*wmo),
                               fog ? "INTERIOR" : "scene (off-chain)");
        std::fprintf(stderr, "[interior] t %.2f anchor %s (%zu parts, %zu emitters) at (%.1f, %.1f, %.1f) %s probe (%.1f, %.1f, %.1f) -> %s%s\n",
                     clock ? clock->elapsed_secs() : 0.0f, entity_text(root).c_str(), parts ? parts->list.size() : 0,
                     has_emitters ? w.get<LitEmitters>(root)->list.size() : 0, position.x, position.y, position.z,
                     containment ? "containment" : "down-ray", query.x, query.y, query.z, law_text(law, slot, buf),
                     room.c_str());
    }
    // Parts are written now even for a new root whose anchor is still waiting in the deferred
    // list.
    counts.parts_written += write_anchor_parts(w, law, slot, fog, w.get<LitParts>(root));
}

}  // namespace

// Gathers the inputs, visits the roots, serves the queued parts and then applies the deferred
// operations. The order matters: queued parts read the anchors that the root loop has just
// refreshed.
ClassifyCounts classify_entity_interior(engine::World& w) {
    const auto started = Clock::now();
    Run run{w};
    if (const auto* r = w.res<WmoResidency>()) run.generation = r->generation;
    if (const auto* l = w.res<GameLighting>()) run.ambient = l->ambient;
    run.models = w.res<engine::Assets<wmo_portal::WmoModel>>();
    for (auto [e, inst] : w.query<engine::Entity, const wmo_portal::WmoPortalInstance&>())
        run.candidates.push_back({e, &inst});
    // Without the terrain streamer's height source the verdicts see no terrain.
    if (const auto* t = w.res<wi::TerrainHeightSource>()) run.terrain = t->height;

    // Roots: entities listing parts or emitters (walked from those lists, not from every transform).
    std::vector<engine::Entity> roots;
    for (auto [e, parts] : w.query<engine::Entity, const LitParts&>())
        if (w.has<engine::GlobalTransform>(e)) roots.push_back(e);
    // Roots with both lists were taken by the first loop, so skipping them here keeps each root
    // from being handled twice.
    for (auto [e, emitters] : w.query<engine::Entity, const LitEmitters&>())
        if (!w.has<LitParts>(e) && w.has<engine::GlobalTransform>(e)) roots.push_back(e);
    for (auto root : roots) {
        ++run.counts.anchors;
        const engine::GlobalTransform at = *w.get<engine::GlobalTransform>(root);
        const auto* anchor = w.get<InteriorAnchor>(root);
        // A new residency generation forces a fresh verdict even for a root that did not move.
        if (anchor && anchor->residency == run.generation) {
            const glm::vec3 d = at.translation() - anchor->position;
            // The limit is 0.01 units, squared. The anchor's position changes in resolve alone, so
            // slow drift adds up against it and is caught in the end.
            if (glm::dot(d, d) < 0.0001f) {
                // In place: the steady step reads and writes only this root's own components.
                InteriorAnchor copy = *anchor;
                run.steady(root, copy);
                // Only the fog flag can differ in the copy, and the component is left unwritten if
                // it does not.
                if (copy.interior_fog != anchor->interior_fog) w.get_mut<InteriorAnchor>(root)->interior_fog = copy.interior_fog;
                continue;
            }
        }
        run.resolve(root, at);
    }

    std::vector<engine::Entity> queued;
    // The list is moved out, so parts queued from here on wait for a later call. The clear that
    // follows is needed because a moved-from vector has unspecified contents.
    if (auto* q = w.res<InteriorReauthor>(); q && !q->list.empty()) queued = std::move(w.res_mut<InteriorReauthor>()->list);
    if (auto* q = w.res_mut<InteriorReauthor>(); q && !queued.empty()) q->list.clear();
    for (auto part : queued) {
        if (!w.alive(part)) continue;
        const auto* by = w.get<ClassifiedBy>(part);
        if (!by || !w.alive(by->root)) continue;
        // A root first resolved in this call has no anchor component yet, so its queued parts are
        // passed over; resolve has already written those it lists.
        const auto* anchor = w.get<InteriorAnchor>(by->root);
        if (!anchor || !part_matches(w, part)) continue;
        if (!w.has<LitParts>(by->root) && !w.has<LitEmitters>(by->root)) continue;
        // The part has a bake point but its root was resolved without one. Removing the anchor
        // makes the next call resolve the root again, now able to choose the bake law; until then
        // the part is written under the present one.
        if (w.get<InteriorLit>(part)->bake_point && !anchor->has_bake_point) {
            const auto root = by->root;
            run.deferred.push_back([root](engine::World& world) {
                if (world.alive(root)) world.remove<InteriorAnchor>(root);
            });
        }
        const InteriorAnchor a = *anchor;
        if (auto wrote = write_one_part(w, part, a.law, a.probe_slot, a.interior_fog, true); wrote && *wrote)
            ++run.counts.parts_written;
    }

    // Runs after the last use of the candidate, anchor and transform pointers, which inserts and
    // removals could invalidate.
    for (auto& op : run.deferred) op(w);

    if (kCostOn.get()) {
        // The total includes the deferred operations. resolve_ms covers the verdict and probe work
        // of resolve, not its part writes.
        const float total_ms = std::chrono::duration<float, std::milli>(Clock::now() - started).count();
        std::string suffix;
        namespace cg = quarnel_assets::column_grid;
        if (cg::column_cost_enabled()) {
            // exchange(0) reads and resets each counter, so a line reports the queries since the
            // previous one. With 25 spanning out of 200 tested it shows 12.5, and with none tested
            // 0.0.
            const uint64_t queries = cg::COLUMN_QUERIES.exchange(0), binned = cg::COLUMN_BINNED.exchange(0),
                           coarse = cg::COLUMN_COARSE.exchange(0), spanning = cg::COLUMN_SPANNING.exchange(0);
            const uint64_t tested = binned + coarse + spanning;
            suffix = fmt::format(" col_queries={} col_tested={} col_binned={} col_coarse={} col_spanning={} spanning_pct={:.1f}",
                                 queries, tested, binned, coarse, spanning,
                                 tested ? double(spanning) * 100.0 / double(tested) : 0.0);
        }
        std::fprintf(stderr, "[interior-cost] anchors=%llu resolved=%llu fade_blocked=%llu parts_written=%llu resolve_ms=%.2f total_ms=%.2f%s\n",
                     (unsigned long long)run.counts.anchors, (unsigned long long)run.counts.resolved,
                     (unsigned long long)run.counts.fade_blocked, (unsigned long long)run.counts.parts_written,
                     run.counts.resolve_us / 1000.0f, total_ms, suffix.c_str());
    }
    return run.counts;
}

}  // namespace quarnel_world::lighting::interior
