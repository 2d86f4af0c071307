/*
 * Turns chain procedure messages into beam entities and redraws those beams frame by frame.
 * spawn_chain_beams first ends persistent beams whose spell has stopped, then builds a ChainBeam
 * for each accepted message, with timing, look and hop list copied into the component.
 * simulate_chain_beams works from that component and the units' current poses: it drops finished
 * beams, finds both ends of a bolt, and takes them through segments_for, fresh_strand,
 * settle_strand and ribbon_quads into one batch per beam. Strand points, scroll phase and
 * generator state live in the component, so the shape carries over between frames.
 */
#include "quarnel_app/game/entities/chain_beam.hpp"

#include <algorithm>
#include <cmath>

#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/xorshift.hpp"

namespace quarnel_app::entities::chain_beam {

namespace detail {

// The two weights add up to 1, so a point closes in on its new place without drifting; change them
// together. An interior point at 0 with a fresh value held at 4 goes to 1, then 1.75.
constexpr float kSmoothKeep = 0.75f, kSmoothTake = 0.25f;
constexpr float kSideGuard = 0.001f;
constexpr float kScrollStepMax = 0.1f;
constexpr float kFirstBoltRaise = 0.75f;
constexpr uint32_t kStaggerMaxMs = 65535;

// Gives a unit vector square to both the segment and the view. A segment that points nearly along
// the view has a cross product close to zero, which is returned undivided, so the ribbon thins
// there and nothing is divided by zero.
glm::vec3 side_of(glm::vec3 d, glm::vec3 forward) {
    const glm::vec3 c = glm::cross(d, forward);
    const float len = glm::length(c);
    return len > kSideGuard ? c / len : c;
}

// The point a bolt aims at on a hop: the beam's attachment, then the chest.
uint16_t beam_attachment(uint32_t spell, const ui_action::Spells& spells,
                         const creature_anim::spell_visual::SpellVisuals& visuals) {
    const auto* row = spells.get(spell);
    if (!row) return kFallbackAttachment;
    const auto* stages = visuals->stages(row->visual);
    if (!stages) return kFallbackAttachment;
    return creature_anim::spell_visual::destination_point(stages->missile_attachment).value_or(kFallbackAttachment);
}

std::string texture_url(std::string_view path) {
    std::string out = "mpq://";
    for (char c : path) out += c == '\\' ? '/' : (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return out;
}

// The chain's targets: its hop list, or for a channel with at most one hop the unit it channels at.
std::vector<engine::Entity> targets_of(const creature_anim::ChainProcPlay& play, const net::ObjectStore& store,
                                       const ChainHops* hops, const net::GuidIndex* guids) {
    std::vector<engine::Entity> out = hops ? hops->hops : std::vector<engine::Entity>{};
    // A list of two or more hops wins over the channel. With fewer, the channelled unit replaces
    // the list, but only if its guid resolves to an entity; otherwise the list stays as it was,
    // possibly empty.
    if (play.spell != 0 && out.size() <= 1 && store.fields.unit_channel_spell() == play.spell) {
        const auto guid = store.fields.unit_channel_object();
        if (guid && *guid != 0 && guids)
            if (auto e = guids->find(*guid)) out = {*e};
    }
    return out;
}

// Notes a beam spawned in this run, because the beam query doesn't show it yet when a later
// message of the same run has to end it.
struct Spawned {
    engine::Entity e, owner;
    uint32_t spell = 0;
    bool persistent = false;
};

// Despawns the persistent beams of one owner and spell, those already in the world and those
// spawned earlier this frame.
void end_persistent(engine::Commands& cmds, const Beams& beams, std::vector<Spawned>& fresh,
                    std::vector<engine::Entity>& ended, engine::Entity owner, uint32_t spell) {
    // Two messages in one frame can match the same beam; the list keeps it from being despawned
    // twice.
    const auto end = [&](engine::Entity e) {
        if (std::find(ended.begin(), ended.end(), e) != ended.end()) return;
        ended.push_back(e);
        cmds.entity(e).despawn();
    };
    for (auto [e, beam] : beams)
        if (beam.persistent && beam.owner == owner && beam.spell == spell) end(e);
    for (const Spawned& s : fresh)
        if (s.persistent && s.owner == owner && s.spell == spell) end(s.e);
}

// The first bolt leaves from the caster's "$CSL" point, else from above its feet.
std::optional<glm::vec3> first_bolt_start(engine::Entity caster, const missile::Placer& at, const Heights& heights) {
    static constexpr missile::PointKey kCsl[] = {missile::kTagCsl};
    if (auto p = at.posed(caster, kCsl)) return p;
    // Without a world transform there is no start point, and the caller hides the bolt for this
    // frame.
    const auto world = at.globals.get(caster);
    if (!world) return std::nullopt;
    const engine::GlobalTransform& g = std::get<0>(*world);
    float raise = 0;
    // The length of the matrix's second column is the caster's vertical scale. A height of 2 at
    // scale 1.5 raises the start by 0.75 × 2 × 1.5 = 2.25; without a height it stays at the feet.
    if (auto h = heights.get(caster)) raise = kFirstBoltRaise * std::get<0>(*h).value * glm::length(glm::vec3(g.m[1]));
    return g.translation() + glm::vec3(0.0f, raise, 0.0f);
}

}  // namespace detail

uint32_t segments_for(float length, float segment) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values,
    // as in the first test of v below.
    if (!(segment > 0.0f)) return 2;
    const float v = std::floor(length / segment + 2.0f);
    if (!(v >= 3.0f)) return 2;
    // The cap comes before the cast, since converting a float too large for uint32_t is undefined.
    // Length 10 with segment 3 gives floor(5.33) = 5; length 2 with segment 4 gives floor(2.5) =
    // 2.
    if (v > float(kMaxSegments)) return kMaxSegments;
    return uint32_t(v);
}

// n must be above 0, or t becomes 0 / 0; segments_for returns at least 2.
void fresh_strand(glm::vec3 a, glm::vec3 b, uint32_t n, float noise, uint32_t& rng, std::vector<glm::vec3>& out) {
    out.clear();
    const float length = glm::distance(a, b);
    const float scale = noise * length;
    for (uint32_t k = 0; k <= n; ++k) {
        const float t = float(k) / float(n);
        glm::vec3 p = a * (1.0f - t) + b * t;
        // The ends get no jitter, so the strand stays on its two attachment points, and they use
        // up no draws.
        if (k != 0 && k != n) {
            // Separate statements fix the order of the draws; as arguments of one call their order
            // would be unspecified and the shape could differ between builds.
            const float x = quarnel_world::rng::unit(rng);
            const float y = quarnel_world::rng::unit(rng);
            const float z = quarnel_world::rng::unit(rng);
            // A draw of 0.75 with noise 0.1 over a length of 20 pushes by (1.5 - 1) × 2 = 1. The
            // push grows with the length of the whole bolt, not of a segment.
            p += glm::vec3((2.0f * x - 1.0f) * scale, (2.0f * y - 1.0f) * scale, (2.0f * z - 1.0f) * scale);
        }
        out.push_back(p);
    }
}

void settle_strand(std::vector<glm::vec3>& strand, std::span<const glm::vec3> fresh) {
    // With a different point count, index k no longer marks the same share of the way, so blending
    // would mix unrelated points. A cleared strand also lands here and takes its shape at once.
    if (strand.size() != fresh.size() || fresh.size() < 2) {
        strand.assign(fresh.begin(), fresh.end());
        return;
    }
    // The ends skip the smoothing so that the bolt stays attached to units that move.
    strand.front() = fresh.front();
    strand.back() = fresh.back();
    for (size_t k = 1; k + 1 < fresh.size(); ++k)
        strand[k] = strand[k] * detail::kSmoothKeep + fresh[k] * detail::kSmoothTake;
}

// Appends to out without clearing it, so several strands can share one batch.
void ribbon_quads(std::span<const glm::vec3> q, glm::vec3 forward, float half_width, float u_offset,
                  std::vector<quarnel_world::lane::EffectVertex>& out) {
    const size_t m = q.size();
    if (m < 2) return;
    // Zero at both ends pulls the ribbon to a point. Elsewhere the sides of the two neighbouring
    // segments are averaged, so adjoining quads share an edge and leave no gap at a bend.
    const auto side = [&](size_t k) {
        if (k == 0 || k + 1 == m) return glm::vec3(0.0f);
        const glm::vec3 na = detail::side_of(q[k] - q[k - 1], forward);
        const glm::vec3 nb = detail::side_of(q[k + 1] - q[k], forward);
        return 0.5f * (na + nb) * half_width;
    };
    const auto tip = [&](size_t k) { return k == 0 || k + 1 == m; };
    const glm::vec4 white(1.0f);
    glm::vec3 s0 = side(0);
    for (size_t k = 0; k + 1 < m; ++k) {
        const glm::vec3 s1 = side(k + 1);
        // u runs once along the strand whatever its length: with 5 points, the quad at k = 1 spans
        // 0.25 to 0.5 before the offset.
        const float u0 = float(k) / float(m - 1) + u_offset, u1 = float(k + 1) / float(m - 1) + u_offset;
        // At a tip both vertices of the edge coincide, so they take the texture's middle line.
        const float v0m = tip(k) ? 0.5f : 1.0f, v0p = tip(k) ? 0.5f : 0.0f;
        const float v1m = tip(k + 1) ? 0.5f : 1.0f, v1p = tip(k + 1) ? 0.5f : 0.0f;
        out.push_back({q[k] - s0, {u0, v0m}, white});
        out.push_back({q[k + 1] - s1, {u1, v1m}, white});
        out.push_back({q[k + 1] + s1, {u1, v1p}, white});
        out.push_back({q[k] + s0, {u0, v0p}, white});
        s0 = s1;
    }
}

void spawn_chain_beams(engine::Commands cmds, engine::Option<engine::Res<engine::FrameTime>> time,
                       engine::MessageReader<creature_anim::ChainProcPlay> plays,
                       engine::MessageReader<creature_anim::SpellKitFx> kits,
                       engine::Option<engine::Res<creature_anim::spell_visual::SpellVisuals>> visuals,
                       engine::Option<engine::Res<ui_action::Spells>> spells,
                       engine::Option<engine::ResMut<engine::AssetServer>> server,
                       engine::Option<engine::Res<quarnel_app::net::GuidIndex>> guids, Stores stores, Beams beams) {
    if (!time) return;
    const float now = time->elapsed_secs();
    std::vector<detail::Spawned> fresh;
    std::vector<engine::Entity> ended;
    // 1. A channel's beam ends with its channel (and a cast's with its cast).
    for (const creature_anim::SpellKitFx* k : kits.read())
        if (const auto* stop = std::get_if<creature_anim::SpellKitFx::Stop>(&k->v); stop && stop->stage == 0)
            detail::end_persistent(cmds, beams, fresh, ended, stop->unit, stop->spell);

    // 2. The frame's procedures.
    for (const creature_anim::ChainProcPlay* p : plays.read()) {
        const auto unit = stores.get(p->unit);
        if (!unit) continue;
        const auto& [e, store, hops] = *unit;
        // The list goes even if the checks below refuse this procedure; a leftover one would feed
        // the unit's next chain. The removal is a queued command, which is why hops can still be
        // read on the next line.
        cmds.entity(e).remove<ChainHops>();
        const auto targets = detail::targets_of(*p, store, hops, guids ? &**guids : nullptr);
        if (p->spell == 0 || p->chain.mode == 0 || !spells || !visuals || targets.empty()) continue;
        const auto* effect = (*visuals)->catalog.chain_effect(p->chain.count);
        if (!effect) continue;
        const uint16_t attachment = detail::beam_attachment(p->spell, **spells, **visuals);
        // Runs after the checks, so a refused procedure leaves the running beam alone, while an
        // accepted one replaces it rather than stacking a second on top.
        if (p->chain.flag) detail::end_persistent(cmds, beams, fresh, ended, e, p->spell);
        const float stagger = effect->bolt_stagger > detail::kStaggerMaxMs ? 65.535f : float(effect->bolt_stagger) / 1000.0f;
        const float life = float(effect->bolt_life) / 1000.0f;
        ChainBeam beam;
        // The caster comes first, which makes hops one longer than bolts: bolt i joins hops[i] to
        // hops[i + 1].
        beam.hops.push_back(e);
        beam.hops.insert(beam.hops.end(), targets.begin(), targets.end());
        for (size_t i = 0; i < targets.size(); ++i) {
            Bolt b;
            // With a stagger of 0.8 s, a life of 0.5 s and three targets, the bolts start at 0,
            // 0.8 and 1.6 s; the beam ends at 3 × 0.5 = 1.5 s, before the third shows.
            b.start = now + float(i) * stagger;
            b.end = b.start + life;
            b.strands.resize(p->chain.mode);
            beam.bolts.push_back(std::move(b));
        }
        beam.texture_path = effect->texture;
        beam.segment_length = effect->avg_seg_len;
        beam.half_width = effect->half_width;
        beam.noise_scale = effect->noise_scale;
        beam.scroll_period = effect->scroll_period;
        beam.bolt_life_ms = effect->bolt_life;
        beam.bolt_stagger_ms = effect->bolt_stagger;
        if (server) beam.texture = (*server).bypass_change_detection().load<engine::Image>(detail::texture_url(effect->texture));
        beam.owner = e;
        beam.spell = p->spell;
        // The bolt count times the bolt life, not the last bolt's end: a wide stagger cuts the
        // later bolts off.
        beam.end_time = now + float(beam.bolts.size()) * life;
        // The seed depends on the spell alone, so two beams of one spell begin with the same
        // sequence of draws.
        beam.rng = chain_seed(p->spell);
        beam.attachment = attachment;
        beam.persistent = p->chain.flag;
        const auto spawned = cmds.spawn(engine::Transform{}, engine::GlobalTransform{}, std::move(beam));
        fresh.push_back({spawned.id(), e, p->spell, p->chain.flag});
    }
}

void simulate_chain_beams(engine::Option<engine::Res<engine::FrameTime>> time, engine::Commands cmds,
                          engine::Option<engine::ResMut<quarnel_world::lane::EffectQuads>> lane,
                          engine::Option<engine::Res<engine::Assets<engine::Image>>> images, Cameras cameras,
                          missile::Rigs rigs, missile::Globals worlds, Heights heights, LiveBeams beams,
                          engine::Local<StrandScratch> scratch) {
    if (!time || !lane) return;
    const auto camera = cameras.single();
    if (!camera) return;
    const auto& [view, camera_world] = *camera;
    const glm::vec3 forward = -glm::normalize(glm::vec3(camera_world.m[2]));
    const float now = time->elapsed_secs(), dt = time->delta_secs();
    const missile::Placer at{rigs, worlds};
    auto& points = scratch->points;
    auto& vertices = scratch->vertices;
    for (auto [e, beam_mut] : beams) {
        const ChainBeam& seen = beam_mut.get();
        // A persistent beam ignores end_time; it lasts until a stop message, a replacement or the
        // loss of its owner's world transform.
        if ((!seen.persistent && now >= seen.end_time) || !worlds.contains(seen.owner)) {
            cmds.entity(e).despawn();
            continue;
        }
        ChainBeam& beam = beam_mut.edit();
        float u_offset = 0;
        if (beam.scroll_period != 0.0f) {
            // The step is capped so a long frame doesn't make the texture jump, and fmod wraps the
            // phase. Phase 1.95 with period 2 and a 0.1 s step wraps to 0.05, an offset of -0.025.
            beam.scroll_phase = std::fmod(beam.scroll_phase + std::min(dt, detail::kScrollStepMax), beam.scroll_period);
            u_offset = -beam.scroll_phase / beam.scroll_period;
        } else {
            beam.scroll_phase = 0;
        }
        // Until the image is there the strands and the generator stay untouched, though the scroll
        // has already moved on.
        if (!images || !(*images)->get(beam.texture.id())) continue;
        vertices.clear();
        glm::vec3 mid_sum(0.0f);
        uint32_t counted = 0;
        for (size_t i = 0; i < beam.bolts.size(); ++i) {
            Bolt& bolt = beam.bolts[i];
            // Dropping the points matters when the bolt shows again: settle_strand then starts
            // from the new shape instead of easing from a stale one.
            const auto clear = [&] {
                for (auto& s : bolt.strands) s.clear();
            };
            if (!beam.persistent && !(bolt.start <= now && now < bolt.end)) {
                clear();
                continue;
            }
            // Later bolts start where the previous bolt ends, found by the same lookup, so the
            // chain has no breaks.
            const auto from = i == 0 ? detail::first_bolt_start(beam.hops[0], at, heights)
                                     : at.attach_world_pos(beam.hops[i], beam.attachment, kFallbackAttachment);
            const auto to = i + 1 < beam.hops.size()
                                ? at.attach_world_pos(beam.hops[i + 1], beam.attachment, kFallbackAttachment)
                                : std::nullopt;
            // A hop without a position hides the bolts on both of its sides; the others can still
            // be drawn.
            if (!from || !to) {
                clear();
                continue;
            }
            mid_sum += (*from + *to) * 0.5f;
            ++counted;
            // A moving unit can change n from one frame to the next, which makes settle_strand
            // take the new points outright.
            const uint32_t n = segments_for(glm::distance(*from, *to), beam.segment_length);
            for (auto& strand : bolt.strands) {
                fresh_strand(*from, *to, n, beam.noise_scale, beam.rng, points);
                settle_strand(strand, points);
                ribbon_quads(strand, forward, beam.half_width, u_offset, vertices);
            }
        }
        // Also keeps the anchor below from dividing by zero.
        if (counted == 0) continue;
        quarnel_world::lane::EffectDrawSpec spec;
        spec.view = view;
        spec.owner = e;
        spec.texture = beam.texture.id();
        spec.anchor = mid_sum / float(counted);
        spec.blend = quarnel_world::lane::EffectBlend::Add;
        spec.fog = quarnel_world::lane::EffectFog::Off;
        auto batch = lane->batch(std::move(spec));
        batch.vertices(vertices);
        std::move(batch).quads();
    }
}

}  // namespace quarnel_app::entities::chain_beam
