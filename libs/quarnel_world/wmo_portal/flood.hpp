// The inner loop of the portal flood: from seed items (a group and the screen rectangle it is seen
// through) mark groups visible and follow their portals, narrowing the rectangle at each portal.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::wmo_portal {

// Normalized-device rectangle: min x, min y, max x, max y.
using Rect = std::array<float, 4>;
inline constexpr Rect FULL_SCREEN{-1, -1, 1, 1};

// Bounds of one flood: total pops over all its walks, and the depth past which groups are marked
// but not expanded (the deepest group lies ten portals from its seed).
inline constexpr uint32_t MAX_FLOOD_STEPS = 65'536;
inline constexpr uint32_t MAX_EXPAND_DEPTH = 9;

// Group flags the flood reads.
inline constexpr uint32_t GROUP_EXTERIOR = 0x8;
inline constexpr uint32_t GROUP_BREAKS_INTERIOR = 0x48;

inline constexpr uint32_t NO_PARENT = std::numeric_limits<uint32_t>::max();
inline constexpr uint16_t NO_GROUP = 0xFFFF;

struct FloodItem {
    Rect rect = FULL_SCREEN;
    uint32_t group = 0;
    uint32_t parent = NO_PARENT;
    uint32_t depth = 0;
    bool carry = false;  // descends from the camera's own interior through interior groups only
};

// Receives what the flood decides: the walk at each portal, the seeds, the window passes. The
// default does nothing, so the flood always makes the same calls whether or not a dump is written.
struct FloodTrace {
    virtual ~FloodTrace() = default;
    virtual void entered(uint32_t, uint32_t, uint32_t, const Rect&, bool) {}
    virtual void side_fail(uint32_t, uint32_t, uint32_t, float) {}
    virtual void rect_collapse(uint32_t, uint32_t, uint32_t) {}
    virtual void rect_none(uint32_t, uint32_t, uint32_t) {}
    virtual void seed(const std::optional<uint32_t>&, const std::optional<uint32_t>&) {}
    virtual void worklist_over_cap(size_t) {}
    virtual void pass2(uint32_t, uint32_t, size_t, bool) {}
    virtual void pass3(uint32_t, uint32_t, bool) {}
};

struct Flood {
    std::vector<bool> visible;
    std::vector<bool> interior_fog;
    std::vector<Rect> windows;
    std::vector<bool> window_seen;  // per portal
    const WmoModel* model = nullptr;
    glm::mat4 clip_from_world{1.0f};
    Affine transform;
    glm::vec3 eye{0.0f};  // camera in the model's file space
    uint32_t steps = 0;

    Flood(const WmoModel& m, const glm::mat4& clip, const Affine& placement, glm::vec3 eye_file);

    void walk(std::vector<FloodItem>& stack, bool record_windows, FloodTrace& trace);
};

// Even-odd test of (a, b) against a 2-D polygon.
bool point_in_poly_2d(std::span<const glm::vec2> points, float a, float b);
// The two coordinates kept when projecting along the dominant axis of `n`.
glm::vec2 dominant_project(glm::vec3 n, glm::vec3 p);
// Sutherland-Hodgman against x + w >= 0, w - x >= 0, y + w >= 0, w - y >= 0; empty when fewer than
// three vertices survive any plane.
std::vector<glm::vec4> clip_side_planes(std::vector<glm::vec4> poly);

}  // namespace quarnel_world::wmo_portal
