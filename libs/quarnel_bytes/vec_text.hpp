// A 3-vector as log lines write it: its plain form "[x, y, z]", each component in the display form
// ("[1, 0.5, 0]"), and its debug form "Vec3(x, y, z)", each component in the debug form, a whole
// number keeping its ".0" ("Vec3(1.0, 0.5, 0.0)"), or with a given number of decimals as a line
// with a precision writes it ("{:.1?}": "Vec3(1.0, 0.5, 0.0)"); a list of floats in its debug form
// "[1.0, 0.5]". Any vector type with float members x, y and z will do.
#pragma once

#include <concepts>
#include <span>
#include <string>

#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_bytes/debug_form.hpp"

namespace quarnel_bytes {

template <class V>
concept Vec3Like = requires(const V& v) {
    { v.x } -> std::convertible_to<float>;
    { v.y } -> std::convertible_to<float>;
    { v.z } -> std::convertible_to<float>;
};

template <Vec3Like V>
std::string vec_plain(const V& v) {
    return "[" + display_float(float(v.x)) + ", " + display_float(float(v.y)) + ", " + display_float(float(v.z)) + "]";
}
template <Vec3Like V>
std::string vec_debug(const V& v) {
    return "Vec3(" + debug_float(float(v.x)) + ", " + debug_float(float(v.y)) + ", " + debug_float(float(v.z)) + ")";
}
template <Vec3Like V>
std::string vec_debug(const V& v, int decimals) {
    return "Vec3(" + fixed_float(float(v.x), decimals) + ", " + fixed_float(float(v.y), decimals) + ", " +
           fixed_float(float(v.z), decimals) + ")";
}

inline std::string floats_debug(std::span<const float> v) {
    std::string out;
    debug_form::list(out, v, [](std::string& o, float f) { o += debug_float(f); });
    return out;
}

}  // namespace quarnel_bytes
