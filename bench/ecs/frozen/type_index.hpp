// Dense run-time indices and readable names for the types the world stores (components, resources,
// messages, events). Indices are small integers handed out on first use, so tables can be vectors.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine::frozen {

using TypeIndex = uint32_t;

namespace detail {
TypeIndex next_type_index();

template <class T>
constexpr std::string_view type_name_of() {
    std::string_view p = __PRETTY_FUNCTION__;
    auto start = p.find("T = ");
    if (start == std::string_view::npos) return p;
    start += 4;
    auto end = p.find_first_of(";]", start);
    return p.substr(start, end - start);
}
}  // namespace detail

template <class T>
TypeIndex type_index() {
    static const TypeIndex id = detail::next_type_index();
    return id;
}

// "engine::Transform" for engine::Transform; used in messages about missing parameters.
template <class T>
constexpr std::string_view type_name() {
    return detail::type_name_of<T>();
}

}  // namespace engine::frozen
