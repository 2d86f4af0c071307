/*
 * Turns environment switches and stored settings into window choices, with each function working
 * out its answer when called. Text passes through strict parsers that return nothing on bad input,
 * and the callers then fall back to a default or pass the absence on. Environment switches are
 * consulted before stored settings where both could decide the mode. The two size readers share
 * `parse_u32` but differ in the separators, blanks and zeros they accept.
 */
#include "quarnel_app/session/video.hpp"

#include <limits>

#include "engine/core/env.hpp"
#include "quarnel_app/session/cvars/file.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_assets/switches.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_world/bgwin.hpp"
#include "quarnel_world/switches.hpp"

namespace quarnel_app::video {

namespace {

// An optional "+", then digits, nothing else, no overflow.
std::optional<uint32_t> parse_u32(std::string_view s) {
    // Only one sign is dropped: "+" alone is then empty and refused, and "++5" fails at its second
    // plus.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + uint64_t(c - '0');
        // Checking after each digit keeps `v` within 32 bits before the next multiplication, so
        // the 64-bit sum cannot wrap: 4294967295 passes and 4294967296 is refused at its last
        // digit.
        if (v > UINT32_MAX) return std::nullopt;
    }
    return uint32_t(v);
}

// A window switch as stored: any single-precision number, the words inf, infinity and nan (any
// case, optional sign) included, so that a stored "nan" counts as a switch that is set.
std::optional<float> stored_switch_number(std::string_view name) {
    auto v = cvars::boot_cvar(name);
    if (!v) return std::nullopt;
    // The words below are tried only once the number parser has refused the text.
    if (auto n = cvars::parse_number(*v)) return n;
    std::string_view word = cvars::trim(*v);
    // The sign is noted before it is stripped, because infinity needs it afterwards; for "nan" it
    // makes no difference.
    const bool negative = !word.empty() && word.front() == '-';
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) word.remove_prefix(1);
    using quarnel_bytes::ascii_iequals;
    if (ascii_iequals(word, "nan")) return std::numeric_limits<float>::quiet_NaN();
    if (ascii_iequals(word, "inf") || ascii_iequals(word, "infinity"))
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return std::nullopt;
}

}  // namespace

bool windowed_env() {
    return quarnel_world::switches::win.present() || quarnel_assets::switches::capture.present() ||
           quarnel_app::switches::capture_ui.present() || quarnel_world::bgwin::background_run();
}

bool novsync_env() { return quarnel_world::switches::novsync.equals("1"); }

std::optional<float> requested_dpi() {
    auto v = quarnel_app::switches::dpi.var();
    if (!v) return std::nullopt;
    auto n = cvars::parse_number(*v);
    // Written as a negated comparison so that NaN is refused as well; `*n <= 0` would let it
    // through.
    if (!n || !(*n > 0)) return std::nullopt;
    return n;
}

engine::platform::Window at_requested_dpi(engine::platform::Window window) {
    // Without a request the window keeps whatever override it came with.
    if (auto dpi = requested_dpi()) window.scale_override = dpi;
    return window;
}

engine::platform::WindowMode boot_window_mode() {
    using engine::platform::WindowMode;
    if (windowed_env()) return WindowMode::Windowed;
    // NaN compares unequal to zero, so a stored "nan" sets either switch.
    const auto window = stored_switch_number("gxWindow");
    const bool windowed = window && *window != 0.0f;
    // This is tested before `windowed` is used, so with both switches at 1 the window opens
    // borderless.
    if (auto maximize = stored_switch_number("gxMaximize"); maximize && *maximize != 0.0f) return WindowMode::BorderlessPrimary;
    return windowed ? WindowMode::Windowed : WindowMode::BorderlessPrimary;
}

std::optional<Size> parse_resolution(std::string_view text) {
    // Only the first separator splits: "1920x1080x60" leaves "1080x60" as the height, which
    // `parse_u32` refuses.
    const size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    using quarnel_formats::chain::trim_white_space;
    auto w = parse_u32(trim_white_space(text.substr(0, x)));
    // With the separator last, `substr` gives an empty height rather than throwing, and that is
    // refused too.
    auto h = parse_u32(trim_white_space(text.substr(x + 1)));
    if (!w || !h || *w == 0 || *h == 0) return std::nullopt;
    return Size{*w, *h};
}

Size boot_windowed_size() {
    // A stored text that does not parse falls through to the default, just like a missing one.
    if (auto v = cvars::boot_cvar("gxResolution"))
        if (auto s = parse_resolution(*v)) return *s;
    return {1600, 900};
}

std::optional<Size> requested_window_size() {
    auto v = quarnel_world::switches::win.var();
    if (!v) return std::nullopt;
    const size_t x = v->find('x');
    if (x == std::string::npos) return std::nullopt;
    auto w = parse_u32(std::string_view(*v).substr(0, x));
    auto h = parse_u32(std::string_view(*v).substr(x + 1));
    if (!w || !h) return std::nullopt;
    return Size{*w, *h};
}

}  // namespace quarnel_app::video
