// Dense run-time indices and readable names for the types the world stores (components, resources,
// messages, events). Indices are small integers handed out on first use, so tables can be vectors.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

using TypeIndex = uint32_t;

namespace detail {
TypeIndex next_type_index();

// The template argument `key` ("T = ", "F = ") names in a signature as the compiler prints it; a
// function's address loses its '&'.
constexpr std::string_view pretty_argument(std::string_view p, std::string_view key) {
    auto start = p.find(key);
    if (start == std::string_view::npos) return p;
    start += key.size();
    if (start < p.size() && p[start] == '&') ++start;
    auto end = p.find_first_of(";]", start);
    return p.substr(start, end - start);
}

template <class T>
constexpr std::string_view type_name_of() {
    return pretty_argument(__PRETTY_FUNCTION__, "T = ");
}
// Held in constants: called outside a constant expression, the compiler is free to scan the
// signature text on every call, and the names are asked for on paths that run every frame.
template <class T>
inline constexpr std::string_view type_name_v = type_name_of<T>();
}  // namespace detail

template <class T>
TypeIndex type_index() {
    static const TypeIndex id = detail::next_type_index();
    return id;
}

namespace detail {
template <auto F>
constexpr std::string_view value_name_of() {
    return pretty_argument(__PRETTY_FUNCTION__, "F = ");
}
template <auto F>
inline constexpr std::string_view value_name_v = value_name_of<F>();
// The last component of a qualified name, outside template arguments: "a::b::f" -> "f".
constexpr std::string_view last_component(std::string_view q) {
    int depth = 0;
    for (size_t i = q.size(); i-- > 0;) {
        if (q[i] == '>') ++depth;
        else if (q[i] == '<') --depth;
        else if (depth == 0 && q[i] == ':' && i > 0 && q[i - 1] == ':') return q.substr(i + 1);
    }
    return q;
}
template <auto F>
inline constexpr char value_tag = 0;
}  // namespace detail

// "quarnel_world::sky::follow_camera" for &quarnel_world::sky::follow_camera.
template <auto F>
constexpr std::string_view qualified_value_name() {
    return detail::value_name_v<F>;
}
// "follow_camera" for &quarnel_world::sky::follow_camera: the name a system made from the function
// carries unless its registration names it.
template <auto F>
constexpr std::string_view value_name() {
    constexpr std::string_view name = detail::last_component(detail::value_name_v<F>);
    return name;
}
// One address per function (or other constant): how an ordering edge finds the system made from it.
template <auto F>
constexpr const void* value_key() {
    return &detail::value_tag<F>;
}

// "engine::Transform" for engine::Transform; used in messages about missing parameters.
template <class T>
constexpr std::string_view type_name() {
    return detail::type_name_v<T>;
}

}  // namespace engine
