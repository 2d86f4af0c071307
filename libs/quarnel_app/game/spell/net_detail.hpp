// What the spell-message handlers share inside this module: the log target, the debug forms of
// optional values, the cast-trace line and the attribute bits they test.
#pragma once

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/clock.hpp"
#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_protocol/wire.hpp"

namespace quarnel_app::spell::net::detail {

inline const engine::log::Target kLog{"quarnel_app::spell::net"};

// First attribute word.
inline constexpr uint32_t kAttrRanged = 0x2;
inline constexpr uint32_t kAttrHeldWhileActive = 0x02000000;
// Third attribute word.
inline constexpr uint32_t kAttrEx2AutoRepeat = 0x20;
inline constexpr uint32_t kAttrEx2StartsAutoAttack = 0x00100000;
inline constexpr uint32_t kAttrEx2NoRangedTime = 0x20000;

// The served game's cast-result codes the handlers single out.
inline constexpr uint8_t kDontReport = 0x17;
inline constexpr uint8_t kNotReady = 0x3c;

// The grace added to the server's times for the player's own cast and channel.
inline constexpr std::chrono::milliseconds kGrace{2000};

// "Some(7)" or "None".
template <class T>
std::string opt(const std::optional<T>& v) {
    if (!v) return "None";
    if constexpr (std::is_floating_point_v<T>) return fmt::format("Some({})", quarnel_bytes::debug_float(*v));
    else return fmt::format("Some({})", *v);
}
inline std::string opt_guid(const std::optional<uint64_t>& v) {
    return v ? fmt::format("Some({:#x})", *v) : std::string("None");
}
inline std::string opt_dest(const std::optional<quarnel_protocol::wire::Vector3d>& v) {
    using quarnel_bytes::debug_float;
    return v ? fmt::format("Some(({}, {}, {}))", debug_float(v->x), debug_float(v->y), debug_float(v->z))
             : std::string("None");
}
inline std::string opt_code(const std::optional<uint8_t>& v) {
    return v ? fmt::format("Some({})", unsigned(*v)) : std::string("None");
}

template <class... A>
void trace(fmt::format_string<A...> f, A&&... args) {
    if (quarnel_app::net::cast_trace()) engine::log::info(kLog, f, std::forward<A>(args)...);
}

}  // namespace quarnel_app::spell::net::detail
