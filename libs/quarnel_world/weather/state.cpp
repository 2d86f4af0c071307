/*
 * Turns weather changes from the developer script or the server into smoothed intensity, density
 * and overcast values. Each frame weather_tick works on copies, tick picks the source and passes
 * its changes to apply_weather, which retargets two ramps, and advance samples both ramps at the
 * current time. While the override in the debug state is active it wins, and the server messages
 * of that frame are passed over. Ramps, script steps and dump lines all use the same real-clock
 * time, so they can be compared directly.
 */
#include "quarnel_world/weather/state.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_world/dev_state.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/weather/precip_systems.hpp"

namespace quarnel_world::weather {

namespace {

std::string_view trim(std::string_view s) { return quarnel_formats::chain::trim_white_space(s); }

template <class T>
std::optional<T> parse_number(std::string_view s, bool allow_plus) {
    // std::from_chars does not accept a leading plus, so one is removed first: "+5" gives 5, while
    // "++5" is refused by the next check.
    if (allow_plus && !s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    T v{};
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed, so "2x" fails, as does a number too large for the type.
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    // std::from_chars reads "inf" and "nan" as valid floating-point numbers, so they are refused
    // separately.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<EnvStep> parse_step(std::string_view piece) {
    EnvStep step;
    std::string_view head = piece;
    if (const auto at = piece.rfind('@'); at != std::string_view::npos) {
        auto when = parse_number<double>(trim(piece.substr(at + 1)), true);
        if (!when) return std::nullopt;
        step.at = *when;
        head = piece.substr(0, at);
    }
    std::vector<std::string_view> fields;
    for (size_t from = 0;;) {
        const auto comma = head.find(',', from);
        fields.push_back(trim(head.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from)));
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    if (fields.size() < 2) return std::nullopt;
    auto kind = parse_number<uint32_t>(fields[0], true);
    auto intensity = parse_number<float>(fields[1], true);
    if (!kind || !intensity) return std::nullopt;
    step.kind = *kind;
    step.intensity = *intensity;
    // Only the exact word "smooth" asks for a ramp; other third fields and any further ones are
    // ignored.
    step.instant = !(fields.size() > 2 && fields[2] == "smooth");
    return step;
}

}  // namespace

float WeatherRamp::value(double now) const {
    // A change from 0 to 0.8 at pace 1 takes 10 x 0.801 = 8.01 s. The added 0.001 gives a ramp
    // with equal ends a duration of 0.01 s, which avoids dividing by zero.
    const double duration = 10.0 * std::fabs(double(pace) * (double(to) - double(from)) + 0.001);
    double p = std::max(0.0, (now - start) / duration);
    if (p > 1.0) p = 1.0;
    return from + (to - from) * float(p);
}

float WeatherState::density_gain() const {
    constexpr float gains[4] = {0.1f, 0.33f, 0.66f, 1.0f};
    return gains[std::min<uint8_t>(density_level, 3)];
}

// Overcast targets are capped at 0.25, so the factor 4 spreads them over the full range: 0.1 gives
// 0.4 and 0.25 gives 1.
float WeatherState::overcast_weight() const { return std::min(4.0f * overcast, 1.0f); }

std::vector<EnvStep> parse_env_script(std::string_view text) {
    std::vector<EnvStep> steps;
    for (size_t from = 0;;) {
        const auto semi = text.find(';', from);
        const auto piece = text.substr(from, semi == std::string_view::npos ? std::string_view::npos : semi - from);
        if (auto step = parse_step(piece)) steps.push_back(*step);
        if (semi == std::string_view::npos) break;
        from = semi + 1;
    }
    return steps;
}

bool apply_weather(WeatherState& s, double now, uint32_t kind, float intensity, bool instant) {
    // A NaN grade would survive the clamp below and poison both ramps for good.
    if (!std::isfinite(intensity)) return false;
    const bool known = kind >= Rain && kind <= Overcast;
    const uint8_t next = known ? uint8_t(kind) : uint8_t(None);
    const float target = known ? std::clamp(intensity, 0.0f, 1.0f) : 0.0f;
    // Counts changes of kind only, so a new grade for the same kind does not make simulate_precip
    // cut its pools.
    if (next != s.kind) ++s.kind_changes;
    s.kind = next;
    const float overcast = std::min(target, 0.25f);
    if (instant) {
        // With both ends equal the ramp yields the target at any time, so start needs no update.
        s.intensity_ramp.from = s.intensity_ramp.to = target;
        s.overcast_ramp.from = s.overcast_ramp.to = overcast;
    } else {
        // The assignment replaces the whole ramp, so pace is carried over; otherwise the overcast
        // ramp would fall back from 4 to the default of 1.
        s.intensity_ramp = {now, s.intensity_ramp.to, target, s.intensity_ramp.pace};
        s.overcast_ramp = {now, s.overcast_ramp.to, overcast, s.overcast_ramp.pace};
    }
    return true;
}

void advance(WeatherState& s, double now) {
    s.intensity = s.intensity_ramp.value(now);
    // Precipitation begins above an intensity of 0.25 and reaches 1 at full intensity: 0.55 gives
    // 0.3 x 1.3333 = 0.4. At 0.25 and below there is only overcast.
    s.density = std::max(0.0f, (s.intensity - 0.25f) * 1.3333334f);
    s.overcast = s.overcast_ramp.value(now);
}

std::string dump_line(double now, const WeatherState& s) {
    return fmt::format("[weather] t={:7.2f}s  A={:.3f}  density={:.3f}  B={:.3f}  bcc={:.3f}", now, s.intensity,
                       s.density, s.overcast, s.overcast_weight());
}

void tick(double now, const std::vector<const WeatherMessage*>& messages, WeatherState& state,
          dev_state::DebugState& debug, TickLocals& locals) {
    if (!locals.script) {
        const auto text = quarnel_world::switches::weather.var();
        locals.script = text ? parse_env_script(*text) : std::vector<EnvStep>{};
    }
    auto& script = *locals.script;
    auto& over = debug.weather;
    // Only the front step is tested, so steps fire in text order. In "1,1@10;2,1@5" the second
    // waits until 10 s, then both fire in one tick and only the second is applied.
    while (!script.empty() && now >= script.front().at) {
        const EnvStep step = script.front();
        script.erase(script.begin());
        over.active = over.pending = true;
        over.kind = step.kind;
        over.intensity = step.intensity;
        over.instant = step.instant;
    }
    if (over.active) {
        // pending lets an override through once; applying it every frame would restart its ramp
        // each time. active stays set, which keeps the server messages out afterwards.
        if (over.pending) {
            over.pending = false;
            apply_weather(state, now, over.kind, over.intensity, over.instant);
        }
    } else {
        for (const WeatherMessage* m : messages)
            if (!apply_weather(state, now, m->kind, m->intensity, m->instant))
                engine::log::warn(engine::log::Target{"quarnel_world::weather"},
                                  "ignoring a weather change to kind {} with a non-finite grade", m->kind);
    }
    advance(state, now);

    if (!locals.dump) locals.dump = quarnel_world::switches::weather_dump.set();
    const bool moving = std::fabs(state.intensity - state.intensity_ramp.to) > 0.0001f ||
                        std::fabs(state.overcast - state.overcast_ramp.to) > 0.0001f || state.density > 0;
    // Prints at most one line per second, and only while a ramp is still moving or precipitation
    // is falling.
    if (*locals.dump && now >= locals.next_dump && moving) {
        locals.next_dump = now + 1;
        std::fputs((dump_line(now, state) + "\n").c_str(), stdout);
    }
}

namespace {

void weather_tick(engine::Res<engine::RealTime> real, engine::MessageReader<WeatherMessage> messages,
                  engine::ResMut<WeatherState> state, engine::ResMut<dev_state::DebugState> debug,
                  engine::Local<TickLocals> locals) {
    // Work on copies so that the resources are marked changed only when something did change.
    WeatherState next = state.get();
    dev_state::DebugState next_debug = debug.get();
    tick(real->elapsed_secs_f64(), messages.read(), next, next_debug, *locals);
    if (!(next == state.get())) state.edit() = next;
    // Only the weather part is written back, as it is the only part of the debug state that tick
    // modifies.
    if (!(next_debug.weather == debug.get().weather)) debug.edit().weather = next_debug.weather;
}

}  // namespace

void WeatherPlugin::build(engine::App& app) {
    app.world().init_resource<WeatherState>();
    app.world().init_resource<dev_state::DebugState>();
    app.add_message<WeatherMessage>();
    app.add_systems(engine::Update, engine::system<&weather_tick>().in_set(WeatherTick));
    precip::register_precip(app);
}

}  // namespace quarnel_world::weather
