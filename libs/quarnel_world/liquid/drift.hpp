// Underwater drift motes: a cloud of 4000 specks kept in a 30-yard box around the camera, fixed in
// the world as the camera moves, drifting in slow random gusts under water and sinking in magma;
// drawn as camera-facing quads from a sprite sheet. Slime has none.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/handle.hpp"
#include "engine/render/image.hpp"
#include "quarnel_formats/light.hpp"
#include "quarnel_world/particles/quads.hpp"

namespace engine {
class App;
}

namespace quarnel_world::liquid::drift {

using quarnel_formats::light::Submersion;

inline constexpr size_t kMotes = 4000;
inline constexpr size_t kQuadCap = 666;
inline constexpr float kCell = 0.19921875f;

enum class DriftMode : uint8_t { Water = 0, Magma = 1 };

struct DriftCloud {
    DriftCloud();  // reads QUARNEL_NO_PARTICLES and QUARNEL_DRIFT_DUMP

    std::vector<glm::vec4> motes = std::vector<glm::vec4>(kMotes, glm::vec4(0.0f));  // offset from the camera, size
    double last_dump = 0;
    uint64_t drawn = 0;
    uint64_t wrapped = 0;
    glm::vec3 anchor{0.0f};
    glm::vec3 gust_dir{1.0f, 0.0f, 0.0f};
    float gust_rate = 0.0125f;
    float gust_time = 0;
    float gust_strength = 0.005f;
    uint32_t rng = 0x9E3779B9u;
    bool no_particles = false;
    bool dump = false;
    std::optional<DriftMode> mode;
    Submersion last_verdict = Submersion::Dry;

    void scatter(DriftMode mode);
    // One simulation step at camera position c with the eye's verdict.
    void simulate(Submersion verdict, glm::vec3 c, float dt);
};

struct DriftView {
    glm::vec3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, -1};
    float tx = 1, ty = 1;  // the cull window, never narrower than 45 degrees to each side
};
// Perspective bounds: max(tan(fov / 2), 1) and max(aspect x tan(fov / 2), 1).
DriftView drift_view(glm::vec3 right, glm::vec3 up, glm::vec3 forward, std::optional<std::pair<float, float>> fov_aspect);

// Appends the visible motes' quads (camera-relative, at most 666); returns the quads written.
size_t push_motes(const DriftCloud& cloud, const DriftView& view, std::vector<particles::quads::Vertex>& out);

// The status word of a frame's draw.
std::string status(Submersion verdict, const DriftCloud& cloud, bool have_texture, bool one_camera, size_t drawn);
std::string dump_line(const std::string& status, const DriftCloud& cloud);

// The mote sprite sheet, requested once a world camera exists.
struct DriftAssets {
    engine::Handle<engine::Image> texture;
};
inline constexpr const char* kSheetPath = "mpq://textures/waterpoop02.blp";

// The cloud resource and its systems: set-up, the step after the eye's verdict and the camera's
// pose, and the draw into the effect lane; called by the liquid plug-in.
void register_drift(engine::App& app);

}  // namespace quarnel_world::liquid::drift
