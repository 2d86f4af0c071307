/*
 * Turns a text setting into an aim, works out window points for it, and keeps one process-wide
 * point for other readers. `read_aim` passes the setting's text to `parse_aim`, and `aim` and
 * `armed` read the stored result through `setting`. `mode_point` computes a point but stores
 * nothing; `now` returns what `publish` was last given. `LockedAim` and `ProbeReport` keep their
 * state in the caller's object, outside the shared mutex.
 */
#include "quarnel_app/game/target/hover_probe.hpp"

#include <charconv>
#include <mutex>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_app/session/vec_text.hpp"

namespace quarnel_app::target::hover_probe {

namespace detail {

constexpr engine::log::Target kProbe{"quarnel_app::target::hover_probe"};

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n\f\v");
    return s.substr(first, last - first + 1);
}

std::optional<int32_t> whole(std::string_view s) {
    s = trim(s);
    if (s.empty()) return std::nullopt;
    // from_chars takes no leading plus; a decimal integer may carry one.
    if (s.front() == '+') s.remove_prefix(1);
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must fill the text: "12px" stops at the p and 3000000000 overflows int32_t, so
    // both give none.
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

Aim read_aim() {
    const auto raw = quarnel_app::switches::hover_probe.raw();
    if (!raw) return {};
    const auto text = quarnel_app::switches::hover_probe.var();
    if (text)
        if (auto a = parse_aim(*text)) return *a;
    // An unset variable has already returned without a warning, so `raw` holds a value here and
    // can stand in when `var` gives no text.
    engine::log::warn(kProbe, "hover probe: QUARNEL_HOVER_PROBE={} is not `centre`, `sweep`, `lock` or `x,y`",
                      hover_probe::quoted(text ? *text : *raw));
    return {};
}

const engine::env::Once<Aim> setting(&read_aim);

struct Shared {
    std::mutex lock;
    std::optional<glm::vec2> point;
};
Shared& shared() {
    // Built on the first call, so a caller running during static initialisation still gets a
    // constructed mutex.
    static Shared s;
    return s;
}

}  // namespace detail

std::optional<Aim> parse_aim(std::string_view text) {
    const auto t = detail::trim(text);
    if (t == "centre" || t == "center") return Aim{AimMode::Centre, {}};
    if (t == "sweep") return Aim{AimMode::Sweep, {}};
    if (t == "lock") return Aim{AimMode::Lock, {}};
    const auto comma = t.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto x = detail::whole(t.substr(0, comma));
    // The split is at the first comma, so "1,2,3" leaves "2,3" for y, which `whole` refuses.
    const auto y = detail::whole(t.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return Aim{AimMode::Point, {*x, *y}};
}

Aim aim() { return detail::setting.get(); }
bool armed() { return aim().mode != AimMode::Off; }

std::optional<glm::vec2> now() {
    auto& s = detail::shared();
    std::lock_guard g(s.lock);
    return s.point;
}

void publish(std::optional<glm::vec2> point) {
    auto& s = detail::shared();
    std::lock_guard g(s.lock);
    s.point = point;
}

glm::vec2 sweep_point(uint64_t n, glm::vec2 size) {
    // Columns move fastest and the sweep restarts after 35: n = 10 or 45 gives column 3, row 1,
    // which is (400, 225) in an 800 by 600 window.
    const uint64_t k = n % 35;
    const float column = float(k % 7), row = float(k / 7);
    return {size.x * (0.25f + 0.5f * column / 6.0f), size.y * (0.25f + 0.125f * row)};
}

std::optional<glm::vec2> mode_point(const Aim& a, uint64_t n, glm::vec2 size) {
    switch (a.mode) {
        case AimMode::Off: return std::nullopt;
        case AimMode::Centre: return size * 0.5f;
        case AimMode::Point: return glm::vec2(a.point);
        case AimMode::Sweep:
        case AimMode::Lock: return sweep_point(n, size);
    }
    return std::nullopt;
}

void LockedAim::hold(engine::Entity e, const glm::mat4& world, glm::vec3 point) {
    if (held) return;
    // Kept in the entity's own space so the point stays on the object when it moves; `world` must
    // be invertible.
    const glm::vec3 local = glm::vec3(glm::inverse(world) * glm::vec4(point, 1.0f));
    held = std::pair{e, local};
    engine::log::info(detail::kProbe, "hover probe: LOCKED on {}v{} at its own {} \u2014 the aim holds here now", e.index,
                      e.gen, vec_debug(local));
}

void ProbeReport::say(std::string text) {
    // Compared with the latest report alone, so A, B, A logs three lines.
    if (last == text) return;
    engine::log::info(detail::kProbe, "hover probe: {}", text);
    last = std::move(text);
}

std::string quoted(std::string_view text) { return engine::log::quoted(text); }

}  // namespace quarnel_app::target::hover_probe
