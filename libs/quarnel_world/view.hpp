// The one world view: its clip distances, its multisample count (and the counts the GPU offers),
// the camera's pose made current right after input, and the viewer state the world reacts to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/app/plugin.hpp"
#include "engine/ecs/label.hpp"

namespace engine {
struct Camera;
struct Image;
template <class A>
class Assets;
}  // namespace engine
namespace engine::gpu {
struct Caps;
enum class Format : uint8_t;
}  // namespace engine::gpu

namespace quarnel_world::view {

// Marks the camera that renders the world (the billboards face it, the lighting samples at it).
struct WorldCamera {};

struct ViewDistance {
    ViewDistance();  // far clip from QUARNEL_FARCLIP (177..777, else 350)
    float far_clip = 350;
    float near_clip = 0.1f;
    // Clamped into 0.01..0.33; NaN leaves it.
    void set_nearclip(float value);
    bool operator==(const ViewDistance&) const = default;
};
float far_clip_from_env();

// The size in physical pixels of what a camera draws: its viewport, else its target image's size,
// else (drawing to the window) the primary window's physical size; none while that is not known.
std::optional<glm::uvec2> camera_viewport_size(const engine::Camera& camera, const engine::Assets<engine::Image>* images,
                                               std::optional<glm::uvec2> window_size);

struct MsaaSetting {
    MsaaSetting();  // from QUARNEL_MSAA
    uint32_t samples = 1;
    bool operator==(const MsaaSetting&) const = default;
};
// QUARNEL_MSAA as the view's setting: 1 unless it holds a count (0 → 1, above 16 → 16).
uint32_t msaa_setting_from_env();

struct MsaaFormats {
    std::vector<uint32_t> counts;  // ascending
    // The largest offered count not above `requested` (1 when all are above); unchanged when
    // nothing is known yet.
    uint32_t clamp(uint32_t requested) const;
};
uint32_t clamp_to_supported(uint32_t requested, const std::vector<uint32_t>& counts);
// Powers of two in 1..16 that all three formats offer (1 always).
std::vector<uint32_t> supported_sample_counts(const engine::gpu::Caps& caps, engine::gpu::Format color,
                                              engine::gpu::Format depth, engine::gpu::Format srgb);
// The camera's initial count: 4 unless "0"/"1"/"off" (1) or "2"; "8" warns and stays 4.
uint32_t msaa_from_env();

struct Viewer {
    std::optional<glm::vec3> position;
    uint32_t movement_flags = 0;
    float horizontal_speed = 0;
    float control_value = 0;
    // The camera control's fade of the player's own model, its camera factor (the player module
    // publishes 1 without a camera control): what the player's own effects and shadow fade with.
    float self_fade = 0;
    float intoxication = 0;
    bool ghost = false;
    bool loading = false;
};

inline const engine::SetLabel CameraPoseSet = engine::declare_set("quarnel_world::view::CameraPoseSet");

struct ViewPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::view::ViewPlugin"; }
    void build(engine::App& app) override;
};

// Fills MsaaFormats once the renderer exists and lowers MsaaSetting to an offered count.
struct MsaaSupportPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::view::MsaaSupportPlugin"; }
    void build(engine::App&) override {}
    void finish(engine::App& app) override;
};
// The finish step's check on its own: the list is stored, the setting lowered with a warning.
void apply_sample_counts(std::vector<uint32_t> counts, MsaaFormats& formats, MsaaSetting* setting);

}  // namespace quarnel_world::view
