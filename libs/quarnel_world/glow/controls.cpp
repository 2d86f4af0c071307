// The glow's main-world controls and the combine values of one view.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/core/fatal.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/glow/log.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_world::ffx_glow {

namespace {

// wave_dump_line spells both periods out in its text, so a change here has to be repeated there.
constexpr uint64_t kPeriodA = 3174, kPeriodB = 2805;  // ms

engine::env::Once<bool> g_dither([] { return quarnel_world::switches::dither.present(); });
engine::env::Once<bool> g_no_ffx([] { return quarnel_world::switches::no_ffx.present(); });

// A missing WorldLive resource counts as not live.
bool live(const engine::World& w) {
    const auto* l = w.res<schedule::WorldLive>();
    return l && l->live;
}
// The eye's verdict as a byte (0 dry, else the liquid); none before the liquid plug-in is there.
std::optional<uint8_t> verdict(const engine::World& w) {
    const auto* s = w.res<liquid::Underwater>();
    return s ? std::optional<uint8_t>(uint8_t(s->value)) : std::nullopt;
}

}  // namespace

float gain_for(bool is_live, std::optional<float> lighting_glow, uint8_t glue) {
    if (is_live) return lighting_glow.value_or(0.5f);
    // Out of the world the glue booth's byte picks the weight; a byte past the table's end (any
    // writer may set it) takes the last entry rather than reading past the table.
    static constexpr float kGlue[3] = {0.3f, 0.4f, 0.15f};
    return kGlue[std::min<uint8_t>(glue, 2)];
}

// Drunkenness hazes the view on land too; under a liquid the haze is at least the liquid's.
float haze_for(float drunk, std::optional<uint8_t> v) {
    // No verdict yet counts as dry.
    const bool submerged = v && *v != 0;
    // A drunk value of 0.2 under water gives 84/255, about 0.33, and 0.5 stays 0.5. fmax ignores a
    // NaN operand, so a NaN input falls back to the liquid's floor.
    return std::fmax(drunk, submerged ? 84.0f / 255.0f : 0.0f);
}

FfxWave wave_for(double elapsed_secs, std::optional<uint8_t> v, bool is_live) {
    // Milliseconds as an unsigned count: negative gives 0, beyond the range the maximum, NaN 0.
    const double ms = elapsed_secs * 1000.0;
    uint64_t t = 0;
    // The bound is tested before the cast because converting a double outside the integer's range
    // is undefined.
    if (ms >= 18446744073709551615.0) t = std::numeric_limits<uint64_t>::max();
    else if (ms > 0) t = uint64_t(ms);
    FfxWave w;
    // The remainder is taken on whole milliseconds before narrowing to float, so the phases stay
    // fine-grained however long the clock has run. At 5 s, 5000 % 3174 = 1826 gives 0.575 and 5000
    // % 2805 = 2195 gives 0.783.
    w.phase_a = float(double(t % kPeriodA) / double(kPeriodA));
    w.phase_b = float(double(t % kPeriodB) / double(kPeriodB));
    // 255 stands for a missing verdict, which keeps it outside the active range just as 0 does for
    // a dry eye.
    const uint8_t byte = v.value_or(255);
    w.active = byte >= 1 && byte <= 254 && is_live;
    return w;
}

std::string wave_dump_line(const FfxWave& w, std::optional<uint8_t> v, bool is_live) {
    const uint8_t byte = v.value_or(255);
    // The order matters: out of the world the line says so whatever the verdict is.
    const char* state = !is_live     ? "off \u2014 not in world"
                        : byte == 0   ? "off \u2014 the eye is dry"
                        : byte == 255 ? "off \u2014 no submersion verdict resolved yet"
                                      : "WARPING";
    // The verdict as an optional liquid reads: None, or Some(Water); a byte no liquid has shows as it is.
    std::string verdict_text = "None";
    // The range test comes before the cast, so submersion_name is only given values up to Slime.
    if (v && *v <= uint8_t(quarnel_formats::light::Submersion::Slime))
        verdict_text = fmt::format("Some({})", liquid::submersion_name(quarnel_formats::light::Submersion(*v)));
    else if (v) verdict_text = fmt::format("Some({})", *v);
    return fmt::format("glow-wave: {} \u2014 verdict {} phase {:.3f}/{:.3f} (periods 3174 / 2805 ms)", state, verdict_text,
                       w.phase_a, w.phase_b);
}

Combine live_combine(const Controls& c, float intensity, uint8_t mode) {
    const FfxSwitches& s = c.switches;
    // Any death fade above 0 hands the world view from the glow switch to the death switch; the
    // master switch has to be on for either.
    const bool world_lane = s.master && (c.death > 0 ? s.death : s.glow);
    bool on = true;
    float gate = 0, haze = 0;
    switch (mode) {
        case World:
            on = world_lane;
            gate = c.death;
            haze = c.haze;
            break;
        case Glue:
            on = s.master && (c.glue == 2 ? s.death : s.glow);
            gate = c.glue == 2 ? 1.0f : 0.0f;
            break;
        // Plain ignores the switches and keeps `on` true, so its weight is simply intensity times
        // gain, with no gate or haze.
        default: break;
    }
    Combine out;
    if (on) out.lane = {intensity * c.gain, gate, haze, 0};
    // Written after the lane, so dithering stays available when the switches turn the glow off and
    // the other three values are 0.
    out.lane[3] = c.dither ? 1.0f : 0.0f;
    out.wave = {c.wave.phase_a, c.wave.phase_b, 0, 0};
    // The warp needs a death fade of exactly 0: at 0.5 with every switch on, the lane carries
    // weight, gate and haze but the warp is off.
    out.warp = mode == World && c.wave.active && c.death == 0 && world_lane;
    return out;
}

Combine live_combine(engine::World& rw, float intensity, uint8_t mode) {
    const auto* switches = rw.res<FfxSwitches>();
    const auto* wave = rw.res<FfxWave>();
    const auto* death = rw.res<FfxDeathFade>();
    const auto* haze = rw.res<FfxHazeMix>();
    const auto* gain = rw.res<FfxGlowGain>();
    const auto* glue = rw.res<GlueFfx>();
    if (!switches || !wave || !death || !haze || !gain || !glue)
        engine::fatal("ffx_glow: the glow controls were not copied into the render world");
    // Dither is the one control not read from a render-world resource; it comes from the
    // process-wide switch.
    return live_combine(Controls{*switches, *wave, death->v, haze->v, gain->v, glue->v, dither_armed()}, intensity, mode);
}

bool dither_armed() { return g_dither.get(); }
bool no_ffx() { return g_no_ffx.get(); }

std::vector<uint8_t> wave_table() {
    std::vector<uint8_t> t(size_t(kWaveSize) * kWaveSize * 2);
    // One full sine period over 128 entries: entry 0 is 127 (127.5 truncated), entry 32 is 255 and
    // entry 96 is 0.
    auto byte = [](uint32_t i) {
        const double v = 255.0 * (0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * double(i) / double(kWaveSize)));
        return uint8_t(std::clamp(v, 0.0, 255.0));  // truncated, not rounded
    };
    for (uint32_t r = 0; r < kWaveSize; ++r)
        for (uint32_t c = 0; c < kWaveSize; ++c) {
            // The first byte varies along a row and the second from row to row, so one texel holds
            // two independent sine lookups.
            t[(size_t(r) * kWaveSize + c) * 2] = byte(c);
            t[(size_t(r) * kWaveSize + c) * 2 + 1] = byte(r);
        }
    return t;
}

// 1920 gives 480, while 20 would give 5 and is raised to 8; the minimum also keeps a zero extent
// from producing an empty texture.
uint32_t quarter_extent(uint32_t full) { return std::max(full >> 2, 8u); }

void sync_gain(engine::World& w) {
    const auto* lit = w.res<lighting::GameLighting>();
    const auto* glue = w.res<GlueFfx>();
    // Without GameLighting a live world gets gain_for's 0.5; without GlueFfx the byte is 0, the
    // table's first entry.
    const float g = gain_for(live(w), lit ? std::optional<float>(lit->light_glow) : std::nullopt, glue ? glue->v : 0);
    if (const auto* cur = w.res<FfxGlowGain>(); cur && cur->v == g) return;
    w.insert_resource(FfxGlowGain{g});
}

void sync_haze(engine::World& w) {
    const auto* viewer = w.res<view::Viewer>();
    const float h = haze_for(viewer ? viewer->intoxication : 0.0f, verdict(w));
    // The resource is inserted again only when its value differs, here and in sync_gain.
    if (const auto* cur = w.res<FfxHazeMix>(); cur && cur->v == h) return;
    w.insert_resource(FfxHazeMix{h});
}

void sync_wave(engine::World& w, std::optional<uint32_t>& last_dumped) {
    const auto* clock = w.res<engine::FrameTime>();
    const double elapsed = clock ? clock->elapsed_secs_f64() : 0.0;
    const auto v = verdict(w);
    const bool is_live = live(w);
    const FfxWave wave = wave_for(elapsed, v, is_live);
    // Stored before the dump switch is looked at, so that switch affects logging only.
    w.insert_resource(wave);
    if (!quarnel_world::switches::wave_dump.present()) return;
    const float secs = float(elapsed);
    const uint32_t s = secs >= 4294967295.0f ? std::numeric_limits<uint32_t>::max() : secs > 0 ? uint32_t(secs) : 0u;
    // last_dumped keeps the whole second last logged, which limits the output to one line while
    // the clock stays within it.
    if (last_dumped && *last_dumped == s) return;
    last_dumped = s;
    engine::log::info(kTarget, "{}", wave_dump_line(wave, v, is_live));
}

void ensure_ffx_glow(engine::World& w) {
    const bool off = no_ffx();
    const FfxGlow want = off ? FfxGlow{0, Plain} : FfxGlow{1, World};
    // Cameras are collected first and given the component after the loop, since inserting FfxGlow
    // changes what this query matches.
    std::vector<engine::Entity> missing;
    for (auto [e] : w.query<engine::Entity, engine::With<view::WorldCamera>, engine::Without<FfxGlow>>()) missing.push_back(e);
    // With the pass disabled, every existing FfxGlow is forced to zero intensity and Plain, on any
    // entity. Otherwise existing settings are left as they are and only world cameras without one
    // are filled in.
    if (off)
        for (auto [g] : w.query<engine::Mut<FfxGlow>>())
            if (g.get() != want) g.set(want);
    for (engine::Entity e : missing) w.insert(e, want);
}

}  // namespace quarnel_world::ffx_glow
