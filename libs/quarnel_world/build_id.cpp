/*
 * Turns the build record into the single line that the banner logs. The version part gains a
 * commit count when the description parses and its tag matches the version; in other cases it
 * falls back to the plain version, so an odd description still yields a usable line.
 */
#include "quarnel_world/build_id.hpp"

#include <charconv>

#include <fmt/format.h>

#include "engine/core/log.hpp"

namespace quarnel_world::build_id {

namespace {

// std::from_chars accepts no leading plus, so one is stripped first. A lone sign, trailing
// characters or a value past 32 bits give nullopt.
std::optional<uint32_t> parse_u32(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    uint32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

std::string BuildId::release() const {
    // "v<version>-<commits since the tag>-g<short commit>", split from the end so that a version
    // with hyphens of its own stays whole.
    const std::string_view d = describe;
    const auto last = d.rfind('-');
    if (last == std::string_view::npos) return version;
    const auto mid = d.substr(0, last).rfind('-');
    if (mid == std::string_view::npos) return version;
    // With version "1.2.0", "v1.2.0-5-gabc1234" splits into "v1.2.0", "5" and "gabc1234" and gives
    // "1.2.0+5"; a count of 0 or another version's tag gives "1.2.0".
    const std::string_view tag = d.substr(0, mid), count = d.substr(mid + 1, last - mid - 1), hash = d.substr(last + 1);
    if (hash.empty() || hash.front() != 'g') return version;
    const auto n = parse_u32(count);
    if (!n || *n == 0 || tag != "v" + version) return version;
    return fmt::format("{}+{}", version, *n);
}

std::string BuildId::summary() const {
    std::string s = short_commit.empty()
                        ? fmt::format("{} \u00b7 unknown commit (built without a git checkout) \u00b7 {}", release(), profile)
                        : fmt::format("{} \u00b7 {} \u00b7 {} \u00b7 {}", release(), short_commit, build_date, profile);
    if (extended) s += " \u00b7 extended";
    return s;
}

void banner(const BuildId& id) {
    engine::log::info(engine::log::Target{"quarnel_world::build_id"}, "quarnel build {}", id.summary());
}

}  // namespace quarnel_world::build_id
