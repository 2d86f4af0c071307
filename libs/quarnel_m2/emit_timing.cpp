/*
 * Bakes an emitter's animated tracks into one optional curve per sequence slot and samples them at
 * playback time. Both bake functions prepare a track once, then bake it for each slot through the
 * same emitter helper, drawing on a budget if given. An absent curve stands for the default: rate
 * 0, emitter on, lifespan 1 and 0 for the other parameters. Sampling goes through two shared
 * helpers, one picking the slot's curve and one picking the clock it runs on.
 */
#include "quarnel_m2/emit_timing.hpp"

#include <cmath>

namespace quarnel_m2::emit_timing {

namespace {

// A bound on first_burst's 60 Hz steps (ten minutes): the last key time comes from the file and
// may be huge or hostile.
constexpr uint64_t max_burst_steps = 60 * 60 * 10;

KeyAnim<float> one_key(float v) { return KeyAnim<float>{{{0.0f, v}}, 0.0f, true, true, false}; }

// The curve of a resolved slot, or none when the default applies.
const KeyAnim<float>* resolve(const std::vector<Curve>& curves, std::optional<size_t> slot, size_t slot_count) {
    // A missing or out-of-range slot falls back to slot 0: with 3 slots, slot 5 reads curve 0. The
    // curve list is checked separately because it can be empty while slots exist, as after a spent
    // budget.
    const size_t index = slot && *slot < slot_count ? *slot : 0;
    if (index >= curves.size() || !curves[index]) return nullptr;
    return &*curves[index];
}

float sample_at(const KeyAnim<float>& c, float t, double global_time, float fallback) {
    // A global curve ignores the slot's own time and wraps the global clock by its loop length: at
    // 7.5 with a length of 2 it samples 1.5. A length of 0 would make fmod return NaN, so such a
    // curve uses t. The remainder is taken in double, which keeps precision when the clock has run
    // long.
    const float time = c.global && c.loop_len > 0 ? float(std::fmod(global_time, double(c.loop_len))) : t;
    return c.sample_or(time, fallback);
}

std::optional<Keys> keys_of(const Curve& c) {
    if (!c) return std::nullopt;
    return c->keys;
}

}  // namespace

Curve bake_emitter_prepared(const models::key_anim::PreparedTrack<float>& track, std::span<const uint32_t> gs,
                            std::optional<SeqSlot> slot) {
    const auto never = [](float) { return false; };
    return models::key_anim::bake_prepared(track, gs, slot, never, never);
}

Curve bake_emitter_track(const M2Track<float>& track, std::span<const uint32_t> gs, std::optional<SeqSlot> slot) {
    if (track.keys.empty()) return std::nullopt;
    return bake_emitter_prepared(models::key_anim::prepare_track<float>(track, [](float v) { return v; }), gs, slot);
}

EmitTiming EmitTiming::bake(const M2Track<float>& rate, const M2Track<float>& enabled, std::span<const SeqSlot> slots,
                            std::span<const uint32_t> gs, models::key_anim::KeyBudget* budget) {
    EmitTiming t;
    const auto per_slot = [&](const M2Track<float>& track) {
        // A track without keys bakes nothing in any slot; its list of absent curves (the default)
        // costs a unit per slot too, since many emitters may share one long sequence table. Once
        // the budget is spent the list is empty, which samples as the default in every slot.
        if (track.keys.empty()) {
            if (budget && !budget->take(slots.size())) return std::vector<Curve>();
            return std::vector<Curve>(slots.size());
        }
        const auto prepared = models::key_anim::prepare_track<float>(track, [](float v) { return v; });
        return models::key_anim::bake_slots<float>(slots, budget, models::key_anim::scan_cost(track),
                                                   [&](const SeqSlot& s) { return bake_emitter_prepared(prepared, gs, s); });
    };
    // Rate is baked first, so when the budget runs short it is served before the enabled track.
    t.rate_curves = per_slot(rate);
    t.enabled_curves = per_slot(enabled);
    // Filled for every slot whatever the budget did, because the samplers take the slot count from
    // this list.
    t.looping.reserve(slots.size());
    for (const SeqSlot& s : slots) t.looping.push_back(s.looping);
    return t;
}

// One looping slot with a single rate key at time 0; the absent enabled curve means always on.
EmitTiming EmitTiming::constant(float rate) { return EmitTiming{{one_key(rate)}, {std::nullopt}, {true}}; }

float EmitTiming::rate(std::optional<size_t> slot, float t, double global_time) const {
    const auto* c = resolve(rate_curves, slot, looping.size());
    if (!c) return 0.0f;
    const float r = sample_at(*c, t, global_time, 0.0f);
    // Written so that a NaN sample, like a negative one, gives 0.
    return r > 0 ? r : 0.0f;
}

bool EmitTiming::emitting(std::optional<size_t> slot, float t, double global_time) const {
    const auto* c = resolve(enabled_curves, slot, looping.size());
    if (!c) return true;
    return sample_at(*c, t, global_time, 1.0f) > 0.5f;
}

float EmitTiming::peak_rate() const {
    float peak = 0.0f;
    for (const auto& c : rate_curves)
        if (c)
            for (const auto& k : c->keys)
                if (!std::isnan(k.second)) peak = std::max(peak, k.second);
    return peak;
}

std::optional<float> EmitTiming::constant_rate() const {
    // Needs exactly one key in each slot, with equal time and value throughout. Rates of 10 keyed
    // at 0 and at 0.5 in two slots give none. The first curve is also compared with itself, so a
    // NaN rate gives none too. Unlike rate(), a negative value is returned as it is.
    if (rate_curves.empty()) return std::nullopt;
    for (const auto& c : rate_curves)
        if (!c || c->keys.size() != 1) return std::nullopt;
    const auto& first = rate_curves.front()->keys.front();
    for (const auto& c : rate_curves)
        if (!(c->keys[0].first == first.first) || !(c->keys[0].second == first.second)) return std::nullopt;
    return first.second;
}

std::optional<std::pair<float, float>> EmitTiming::first_burst(std::optional<size_t> slot) const {
    const size_t index = slot && *slot < looping.size() ? *slot : 0;
    if (index >= rate_curves.size() || index >= enabled_curves.size()) return std::nullopt;
    const Curve& rate_c = rate_curves[index];
    const Curve& enabled_c = enabled_curves[index];
    const auto last_time = [](const Curve& c) { return c && !c->keys.empty() ? c->keys.back().first : 0.0f; };
    const float rate_end = last_time(rate_c), enabled_end = last_time(enabled_c);
    float end = std::max(rate_end, enabled_end);
    if (std::isnan(end)) end = rate_end;
    // One extra step lets the search reach a last key lying between two steps. With that key at
    // 0.02 the end becomes about 0.037, so the step at 0.033 is still sampled; without it the
    // search would stop at 0.017, before the key.
    end += 1.0f / 60.0f;
    if (end < 0) return std::nullopt;
    // Global curves are sampled at global time 0.
    const auto sample = [](const KeyAnim<float>& c, float t, float fallback) {
        return c.sample_or(c.global && c.loop_len > 0 ? 0.0f : t, fallback);
    };
    for (uint64_t k = 0; k <= max_burst_steps; ++k) {
        // Computed from the step number, not summed, so rounding errors don't build up over
        // thousands of steps.
        const float t = float(k) * (1.0f / 60.0f);
        if (!(t <= end)) break;
        float r = rate_c ? sample(*rate_c, t, 0.0f) : 0.0f;
        if (!(r > 0)) r = 0.0f;
        // The count is the rate cut to a whole number: 7.9 gives 7. An absent enabled curve counts
        // as on, as in emitting().
        if (r > 0 && (!enabled_c || sample(*enabled_c, t, 1.0f) > 0.5f)) return std::pair{t, std::trunc(r)};
    }
    return std::nullopt;
}

std::vector<SlotView> EmitTiming::slot_views() const {
    std::vector<SlotView> out;
    // Runs over the slot count, so a curve list left empty by the budget shows as none in each
    // slot.
    for (size_t i = 0; i < looping.size(); ++i)
        out.push_back({looping[i], i < rate_curves.size() ? keys_of(rate_curves[i]) : std::nullopt,
                       i < enabled_curves.size() ? keys_of(enabled_curves[i]) : std::nullopt});
    return out;
}

EmitParams EmitParams::bake(const std::array<M2Track<float>, 9>& tracks, std::span<const SeqSlot> slots,
                            std::span<const uint32_t> gs, models::key_anim::KeyBudget* budget) {
    EmitParams p;
    for (size_t c = 0; c < 9; ++c) {
        const auto& track = tracks[c];
        if (track.keys.empty()) {
            // Once the budget is spent the channel stays empty, which sample() reads as the
            // default for any slot.
            if (!budget || budget->take(slots.size())) p.channels[c].resize(slots.size());
            continue;
        }
        const auto prepared = models::key_anim::prepare_track<float>(track, [](float v) { return v; });
        p.channels[c] = models::key_anim::bake_slots<float>(
            slots, budget, models::key_anim::scan_cost(track),
            [&](const SeqSlot& s) { return bake_emitter_prepared(prepared, gs, s); });
    }
    return p;
}

EmitParams EmitParams::constant(const EmitSample& s) {
    // The order must match channel_names and the fields of EmitSample, since bake() and sample()
    // pair them by index alone; lifespan has to sit at index 5.
    const float v[9] = {s.speed,     s.speed_var,   s.latitude,   s.longitude, s.gravity,
                        s.lifespan,  s.area_length, s.area_width, s.z_source};
    EmitParams p;
    for (size_t c = 0; c < 9; ++c) p.channels[c] = {one_key(v[c])};
    return p;
}

EmitSample EmitParams::sample(std::optional<size_t> slot, float t, double global_time) const {
    float v[9];
    for (size_t c = 0; c < 9; ++c) {
        const float fallback = c == lifespan_channel ? 1.0f : 0.0f;
        // There is no separate slot count here, so each channel's own length serves as the limit.
        const auto* curve = resolve(channels[c], slot, channels[c].size());
        v[c] = curve ? sample_at(*curve, t, global_time, fallback) : fallback;
    }
    return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
}

float EmitParams::peak_lifespan() const {
    std::optional<float> peak;
    for (const auto& c : channels[lifespan_channel]) {
        if (!c || c->keys.empty()) continue;
        // The first curve with keys seeds the peak, with a negative or NaN first key taken as 0.
        // Keys of -2 and 0.5 give 0.5, and a lone -1 gives 0. The default of 1 is returned only
        // when no slot has a key.
        if (!peak) {
            const float first = c->keys.front().second;
            peak = (std::isnan(first) || first < 0) ? 0.0f : first;
        }
        for (const auto& k : c->keys)
            if (!std::isnan(k.second)) peak = std::max(*peak, k.second);
    }
    return peak.value_or(1.0f);
}

std::vector<std::pair<std::string_view, std::vector<std::optional<Keys>>>> EmitParams::channel_views() const {
    std::vector<std::pair<std::string_view, std::vector<std::optional<Keys>>>> out;
    for (size_t c = 0; c < 9; ++c) {
        std::vector<std::optional<Keys>> per_slot;
        for (const auto& curve : channels[c]) per_slot.push_back(keys_of(curve));
        out.emplace_back(channel_names[c], std::move(per_slot));
    }
    return out;
}

}  // namespace quarnel_m2::emit_timing
