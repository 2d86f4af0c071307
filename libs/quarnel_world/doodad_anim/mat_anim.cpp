/*
 * Samples the opacity tracks of model parts and wires the animation systems of doodads into the
 * app's schedule. A MatAnim starts with a value taken at time zero, then sample_mat_anim refreshes
 * it each frame, either from its own age or from the sequence its host is playing. That sampling
 * runs before the model visibility set, and the material lanes run after it. The small wrappers
 * fetch the virtual clock and pass plain seconds on, so the functions doing the work need no clock
 * resource.
 */
#include "quarnel_world/doodad_anim/mat_anim.hpp"

#include <compare>
#include <cstdlib>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/app/main_schedule.hpp"
#include "quarnel_assets/anim_rng.hpp"
#include "quarnel_world/doodad_anim/gate.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/doodad_anim/lazy.hpp"
#include "quarnel_world/model_mat/visibility.hpp"
#include "quarnel_world/switches.hpp"

namespace quarnel_world::doodad_anim {

// Picks the heaviest playing animation that maps to a known clip and returns its sequence with its
// seek time. If no playing node matches a clip, the idle sequence at 0 stands in; without an idle
// sequence the result is empty.
std::optional<std::pair<size_t, float>> playing_seq(const engine::AnimationPlayer& player,
                                                    const quarnel_assets::model::anims::ModelAnimations& anims) {
    std::optional<std::pair<size_t, float>> best;
    float best_w = 0;
    for (const auto& [node, a] : player.playing_animations()) {
        for (const auto& clip : anims.clips) {
            if (clip.node != node) continue;
            // On equal weights the later animation wins: with A at 0.5 followed by B at 0.5, B is
            // returned. The first match is accepted whatever its weight, so an animation faded to
            // 0 still beats the idle fallback.
            if (!best || std::strong_order(a.weight, best_w) >= 0) {
                best = {clip.sequence, a.seek_time};
                best_w = a.weight;
            }
            break;
        }
    }
    if (best) return best;
    if (auto idle = anims.idle_seq()) return std::pair{*idle, 0.0f};
    return std::nullopt;
}

namespace {
// A part without a track stays fully opaque; the sampler skips it.
float first_value(const AlphaAnim* t, std::optional<size_t> seq) { return t ? t->sample(seq, 0.0f, 0.0) : 1.0f; }
}  // namespace

MatAnim MatAnim::make(std::shared_ptr<const AlphaAnim> track, float born, bool fixed) {
    MatAnim m;
    // The value must be sampled before the track is moved into the member; afterwards the pointer
    // is empty and first_value would return 1. The other factories keep the same order.
    m.value = first_value(track.get(), std::nullopt);
    m.track = std::move(track);
    m.born = born;
    m.fixed = fixed;
    return m;
}
// Unlike the other factories this one knows its sequence from the start, so the first value
// already comes from that sequence's track.
MatAnim MatAnim::driving_tag(std::shared_ptr<const AlphaAnim> track, float born, std::optional<size_t> sequence) {
    MatAnim m;
    m.value = first_value(track.get(), sequence);
    m.track = std::move(track);
    m.born = born;
    m.sequence = sequence;
    m.drives_tag = true;
    return m;
}
MatAnim MatAnim::make_resting(std::shared_ptr<const AlphaAnim> track) {
    MatAnim m;
    m.value = first_value(track.get(), std::nullopt);
    m.track = std::move(track);
    m.resting = true;
    return m;
}
// The host is not consulted here: the value is sampled without a sequence and holds until
// sample_mat_anim first reads the host's player.
MatAnim MatAnim::following(std::shared_ptr<const AlphaAnim> track, engine::Entity host) {
    MatAnim m;
    m.value = first_value(track.get(), std::nullopt);
    m.track = std::move(track);
    m.host = host;
    return m;
}

void sample_mat_anim(engine::World& w, double elapsed) {
    for (auto [anim] : w.query<engine::Mut<MatAnim>>()) {
        const MatAnim& seen = anim.get();
        if (seen.fixed || !seen.track) continue;
        // If the host is gone, or has no player or no sequence to offer, the last known sequence
        // is kept and sampled at time 0.
        std::optional<size_t> seq = seen.sequence;
        float t = 0;
        if (seen.host) {
            const auto* player = w.alive(*seen.host) ? w.get<engine::AnimationPlayer>(*seen.host) : nullptr;
            const auto* anims = player ? w.get<quarnel_assets::model::anims::ModelAnimations>(*seen.host) : nullptr;
            if (anims) {
                if (auto cur = playing_seq(*player, *anims)) seq = cur->first, t = cur->second;
            }
        } else {
            t = float(elapsed) - seen.born;
        }
        // Global time counts from the first sample of this part: first seen at 12.5 s it passes 0,
        // and at 13 s it passes 0.5.
        const double origin = seen.global_origin.value_or(elapsed);
        const float v = seen.track->sample(seq, t, elapsed - origin);
        // The missing origin forces a write on the first sample, even when the value is unchanged,
        // because the origin has to be stored then.
        if (seen.sequence == seq && seen.global_origin && seen.value == v) continue;  // write only real changes
        MatAnim& m = anim.edit();
        m.sequence = seq;
        m.global_origin = origin;
        m.value = v;
    }
}

namespace {
using engine::Option;
using engine::Res;
using engine::VirtualTime;

// The frame's systems: the clock is optional (a world without one samples at time zero).
void sample_mat_anim_now(engine::World& w, Option<Res<VirtualTime>> clock) {
    sample_mat_anim(w, clock ? (*clock)->elapsed_secs_f64() : 0.0);
}
void reroll_doodad_variation_now(engine::World& w, Option<Res<VirtualTime>> clock) {
    reroll_doodad_variation(w, clock ? (*clock)->elapsed_secs() : 0.0f);
}
void gate_doodad_anim_now(engine::World& w, engine::Commands& cmds, Option<Res<VirtualTime>> clock) {
    gate_doodad_anim(w, cmds, clock ? (*clock)->elapsed_secs() : 0.0f);
}
void reap_parked_rigs_now(engine::World& w, engine::Commands& cmds, Option<Res<VirtualTime>> clock) {
    reap_parked_rigs(w, cmds, clock ? (*clock)->elapsed_secs_f64() : 0.0);
}
}  // namespace

void plugin(engine::App& app) {
    using namespace engine;
    app.add_systems(Update, system<&sample_mat_anim_now>("sample_mat_anim").before(model_mat::ModelVisSet));
    // Capture runs keep the generator's start state, so variation choices repeat from run to run.
    if (!app.world().has_resource<quarnel_assets::anim_rng::AnimRng>()) {
        quarnel_assets::anim_rng::AnimRng rng;
        rng.seed_for_session(quarnel_assets::anim_rng::capture_run());
        app.insert_resource(rng);
    }
    // Chained so that the gate sees the variation rolled in the same frame, and both finish before
    // the animation systems run.
    app.add_systems(PostUpdate,
                    group(system<&reroll_doodad_variation_now>("reroll_doodad_variation"),
                          system<&gate_doodad_anim_now>("gate_doodad_anim"))
                        .chain()
                        .before(labels::Animation));
    app.init_resource<UvAnimMaterials>();
    app.init_resource<TintAnimMaterials>();
    app.add_systems(Update, system<&tick_anim_materials>().after(model_mat::ModelVisSet));
    // A probe resource inserted before the plug-in is kept. Otherwise the switch is read once per
    // process, so every later app gets the same probe time but its own done flag.
    if (!app.world().has_resource<MatAnimProbe>()) {
        static const std::optional<double> at = [] {
            const auto v = quarnel_world::switches::matanim_probe.raw();
            return parse_probe_at(v ? v->c_str() : nullptr);
        }();
        app.insert_resource(MatAnimProbe{at});
    }
    // The probe follows the tick so that it reports the lane rows of the current frame.
    app.add_systems(Update, system<&matanim_probe>().after<&tick_anim_materials>());
    app.add_systems(Update, system<&reap_parked_rigs_now>("reap_parked_rigs"));
}

}  // namespace quarnel_world::doodad_anim
