// Animation clips as data: keyframe curves on one field of a target's transform, grouped by the
// target they drive. A target is named by an id derived from names, so clips and the entities
// they drive only need to agree on the names. The player that evaluates them comes later.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct AnimationTargetId {
    uint64_t hi = 0, lo = 0;
    // A 128-bit hash of the names in order (a path of names from the animated root).
    static AnimationTargetId from_names(std::span<const std::string_view> names);
    static AnimationTargetId from_name(std::string_view name) { return from_names(std::span(&name, 1)); }
    auto operator<=>(const AnimationTargetId&) const = default;
};

enum class AnimatedField : uint8_t { Translation, Rotation, Scale };

// Keys at strictly increasing times (at least two); before the first time the first value, after
// the last the last one. Vectors blend linearly, rotations along the shorter arc.
template <class T>
struct KeyframeCurve {
    std::vector<float> times;
    std::vector<T> values;

    float start() const { return times.empty() ? 0.0f : times.front(); }
    float end() const { return times.empty() ? 0.0f : times.back(); }
    T sample(float t) const;
    bool operator==(const KeyframeCurve&) const = default;
};
using Vec3Curve = KeyframeCurve<glm::vec3>;
using QuatCurve = KeyframeCurve<glm::quat>;

// Spherical blend along the shorter arc; nearly equal rotations blend linearly, normalised.
glm::quat slerp_shortest(glm::quat a, glm::quat b, float f);

struct VariableCurve {
    AnimatedField field = AnimatedField::Translation;
    std::variant<Vec3Curve, QuatCurve> curve;
    float end() const;
    bool operator==(const VariableCurve&) const = default;
};

struct AnimationClip {
    std::map<AnimationTargetId, std::vector<VariableCurve>> curves;
    float duration = 0;  // seconds; raised by every curve added

    void add_curve_to_target(AnimationTargetId target, VariableCurve curve);
    size_t curve_count() const;
};

template <class T>
T KeyframeCurve<T>::sample(float t) const {
    if (values.empty()) return T{};
    if (times.size() < 2 || !(t > times.front())) return values.front();
    if (t >= times.back()) return values.back();
    size_t i = 1;
    while (i < times.size() && times[i] < t) ++i;
    const float f = (t - times[i - 1]) / (times[i] - times[i - 1]);
    if constexpr (std::is_same_v<T, glm::quat>)
        return slerp_shortest(values[i - 1], values[i], f);
    else
        return values[i - 1] + (values[i] - values[i - 1]) * f;
}

}  // namespace engine
