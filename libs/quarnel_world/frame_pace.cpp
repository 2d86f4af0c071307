/*
 * Replaces the engine's virtual time step with a smoothed one, or pins the clock to a fixed step
 * for captures. Each frame pace_virtual_time runs after the time update, feeds the real delta to
 * FramePacer::step and overwrites what the engine just wrote. arm_fixed_dt runs before the time
 * update, so the strategy it sets already applies to the frame that arms it. From then on the
 * strategy is manual and pace only bypasses the pacer.
 */
#include "quarnel_world/frame_pace.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/log.hpp"
#include "quarnel_world/switches.hpp"

namespace quarnel_world::frame_pace {

namespace {

constexpr engine::log::Target kTarget{"quarnel_world::frame_pace"};

std::string_view trim(std::string_view s) {
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && ws(s.back())) s.remove_suffix(1);
    return s;
}

// A float in the forms the usual float parsers take ("inf" and "nan" included).
std::optional<double> parse_f64(std::string_view s) {
    if (s.empty()) return std::nullopt;
    // std::from_chars accepts no leading plus sign, so one is removed first.
    if (s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed: "16ms" fails, as does a number outside the range of double.
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

FramePacer::FramePacer() : disabled(quarnel_world::switches::no_frame_pace.equals("1")) { window.reserve(WINDOW); }

// With a steady 16 ms interval, a frame of 18 ms returns 16 and leaves a debt of 2; a following 14
// ms frame brings the sum back to 16 and the debt to 0.
double FramePacer::step(double g) {
    if (window.size() == WINDOW) window.erase(window.begin());
    window.push_back(g);
    // Every fallback clears the debt, so a difference gathered at a steady pace is not paid back
    // during an irregular stretch.
    auto real = [&] {
        debt = 0;
        return g;
    };
    if (window.size() < WINDOW) return real();
    std::vector<double> sorted = window;
    // strong_order also orders NaN, where a plain less-than would break the ordering std::sort
    // requires.
    std::sort(sorted.begin(), sorted.end(), [](double a, double b) { return std::strong_order(a, b) < 0; });
    const double d = sorted[sorted.size() / 2];
    if (!(d > 0)) return real();
    std::size_t agree = 0;
    for (double x : window)
        if (std::fabs(x - d) < TOLERANCE * d) ++agree;
    // 12 of the 20 samples must lie within 15 % of the median.
    if (double(agree) < AGREEMENT * double(WINDOW)) return real();
    const double f = debt + g;
    // The debt can be negative: at 16 ms, a sum of 10 still steps 16 and leaves -6, so a next
    // frame of 4 ms ends here.
    if (f < 0) return real();
    // The first branch matters below one interval, where floor would give 0 and stop the clock for
    // a frame. At 16 ms, a sum of 34 gives two intervals, 32.
    const double a = f < RESET_BOUND * d ? d : d * std::min(std::floor(f / d), MAX_INTERVALS);
    // Reached only through the cap of four intervals: at 16 ms, a sum of 80 steps 64 and carries
    // 16, but 90 is 26 over, past the bound of 24, and passes through as real time.
    if (std::fabs(f - a) > RESET_BOUND * d) return real();
    debt = f - a;
    return a;
}

std::optional<FixedDtSpec> parse_fixed_dt(std::string_view text) {
    FixedDtSpec spec;
    const auto comma = text.find(',');
    auto ms = parse_f64(trim(text.substr(0, comma)));
    if (!ms || !(*ms > 0) || !std::isfinite(*ms)) return std::nullopt;
    spec.step_ms = *ms;
    if (comma != std::string_view::npos) {
        auto delay = parse_f64(trim(text.substr(comma + 1)));
        // A comma with nothing after it rejects the whole text, while a negative or NaN delay
        // becomes 0.
        if (!delay) return std::nullopt;
        if (std::isinf(*delay)) return std::nullopt;
        spec.delay_secs = std::isnan(*delay) || *delay < 0 ? 0 : *delay;
    }
    return spec;
}

void pace(const engine::TimeUpdateStrategy& strategy, FramePacer& pacer, const engine::RealTime& real,
          engine::VirtualTime& virt, engine::FrameTime& frame) {
    if (strategy.manual() || pacer.disabled || virt.is_paused() || virt.relative_speed() != 1.0) {
        pacer.bypass();
        return;
    }
    const double paced = pacer.step(real.delta_secs_f64());
    const engine::Duration s = std::min(engine::duration_from_secs(paced), virt.max_delta());
    // The engine has already moved the virtual clock this frame, so paced time continues from the
    // pacer's own last value; bypass clears it, and the next paced frame starts from the clock
    // again.
    const engine::Duration base = pacer.elapsed.value_or(virt.elapsed());
    const engine::Duration next = base + s;
    pacer.elapsed = next;
    virt.advance_to(next, s);
    frame.follow(virt);
}

bool arm(FixedDt& fixed, engine::Instant now, engine::TimeUpdateStrategy& strategy) {
    // Arming happens once; later calls leave the strategy alone.
    if (fixed.armed || now < fixed.arm_at) return false;
    fixed.armed = true;
    strategy = engine::TimeUpdateStrategy::manual_duration(fixed.step);
    engine::log::info(kTarget, "frame_pace: QUARNEL_FIXED_DT armed \u2014 animation clock pinned to {:.4f} ms/frame",
                      std::chrono::duration<double, std::milli>(fixed.step).count());
    return true;
}

namespace {

void arm_fixed_dt(engine::ResMut<FixedDt> fixed, engine::ResMut<engine::TimeUpdateStrategy> strategy) {
    if (fixed.get().armed) return;
    engine::TimeUpdateStrategy next = strategy.get();
    if (arm(fixed.edit(), engine::SteadyClock::now(), next)) strategy.edit() = next;
}

void pace_virtual_time(engine::Res<engine::TimeUpdateStrategy> strategy, engine::ResMut<FramePacer> pacer,
                       engine::Res<engine::RealTime> real, engine::ResMut<engine::VirtualTime> virt,
                       engine::ResMut<engine::FrameTime> frame) {
    pace(*strategy, pacer.edit(), *real, virt.edit(), frame.edit());
}

}  // namespace

void plugin(engine::App& app) {
    if (auto text = quarnel_world::switches::fixed_dt.var()) {
        // Text that does not parse registers nothing, and normal pacing stays in force.
        if (auto spec = parse_fixed_dt(*text)) {
            const auto* real = app.world().res<engine::RealTime>();
            const engine::Instant start = real ? real->startup() : engine::SteadyClock::now();
            FixedDt fixed;
            fixed.step = engine::duration_from_secs(spec->step_ms / 1000.0);
            fixed.arm_at = start + engine::duration_from_secs(spec->delay_secs);
            app.insert_resource(fixed);
            app.add_systems(engine::First,
                            engine::system<&arm_fixed_dt>().before(engine::labels::TimeUpdate));
        }
    }
    app.world().init_resource<FramePacer>();
    app.add_systems(engine::First,
                    engine::system<&pace_virtual_time>().after(engine::labels::TimeUpdate));
}

}  // namespace quarnel_world::frame_pace
