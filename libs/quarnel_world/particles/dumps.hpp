// Two silent-by-default diagnostics of the particle emitters: the depth dump (QUARNEL_PARTICLE_DEPTHDUMP:
// for a window of frames, each selected emitter's lane quads and a sample of its particles projected
// to pixels and depth) and the emitter dump (QUARNEL_EMIT_DUMP: at an interval, one line per emitter of
// the objects whose name matches a filter).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "quarnel_m2/emit_timing.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/particles/quads.hpp"

namespace quarnel_world::particles::dumps {

struct DepthWindow {
    float start = 0;
    uint32_t count = 8;
    bool operator==(const DepthWindow&) const = default;
};
struct EmitFilter {
    std::string filter;  // lower case
    float interval = 2.0f;
    bool operator==(const EmitFilter&) const = default;
};

// The readings of the three variables' values (none: unset).
std::optional<DepthWindow> parse_depth_window(std::string_view text);
std::vector<uint32_t> parse_bones(std::string_view text);
EmitFilter parse_emit_filter(std::string_view text);

// The settings, read from the environment once (again only after the environment seam changes).
std::optional<DepthWindow> depth_window();
std::vector<uint32_t> depth_bones();
std::optional<EmitFilter> emit_filter();

struct FrameArm {
    bool armed = false;
    uint32_t frame = 0;
};
// Armed while the window is set, `now` has reached its start and fewer than its count frames were armed.
FrameArm frame(const std::optional<DepthWindow>& window, float now, uint32_t& counter);
bool bone_selected(const std::vector<uint32_t>& bones, uint32_t bone);

struct EmitSnapshot {
    std::optional<uint64_t> sequence;
    const ParticleEmitterDef* definition = nullptr;
    const quarnel_m2::emit_timing::EmitSample* params = nullptr;
    uint64_t live = 0;
    float time = 0;
    float rate = 0;
    glm::vec3 point{0.0f};
    bool emitting = false;
};

// The emitter dump's interval clock.
struct EmitDumpClock {
    float last = 0;
    bool due(const std::optional<EmitFilter>& filter, float now);
};

// The dump line of one emitter (no line break) when the lower-cased name contains the filter.
std::optional<std::string> emit_line(const EmitFilter& filter, std::string_view name, const EmitSnapshot& snap);

struct DepthCamera {
    std::optional<glm::uvec2> viewport;  // physical pixels: the viewport, else the target's size
    glm::mat4 world{1.0f};               // the camera's world matrix
    glm::mat4 clip_from_view{1.0f};
};

struct DepthEmitter {
    uint32_t frame = 0;
    const ParticleEmitterDef* def = nullptr;
    const std::vector<Particle>* particles = nullptr;
    quads::Placement placement;
    engine::Transform transform;
    glm::vec3 birth{0.0f};
    quads::Basis basis;
    bool texture_resident = false;
    const quads::Vertex* vertices = nullptr;
    size_t vertex_count = 0;
};

// The depth dump's lines for one emitter (none without a viewport size).
std::vector<std::string> depth_lines(const DepthEmitter& e, const DepthCamera& camera);

}  // namespace quarnel_world::particles::dumps
