// Cinematics: numbered sequences of camera shots (CinematicSequences.dbc, CinematicCamera.dbc),
// each a camera model placed in the world, and the camera path of one shot sampled over time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_m2/camera.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::cinematics {

using Vec3 = std::array<float, 3>;

struct CinematicSequence {
    std::vector<uint32_t> cameras;  // at most 8, in shot order
    uint32_t sound_id = 0;
};

struct CinematicCameraRow {
    std::string model;
    uint32_t id = 0;
    uint32_t sound_id = 0;
    Vec3 origin{};
    float facing = 0;  // radians about the vertical axis
};

class CinematicCatalog {
public:
    [[nodiscard]] const CinematicSequence* sequence(uint32_t id) const;
    [[nodiscard]] const CinematicCameraRow* camera(uint32_t id) const;
    // The sequence's camera rows in order; ids without a row are skipped.
    [[nodiscard]] std::vector<const CinematicCameraRow*> shots(uint32_t sequence_id) const;

    std::unordered_map<uint32_t, CinematicSequence> sequences;
    std::unordered_map<uint32_t, CinematicCameraRow> cameras;
};

engine::Result<CinematicCatalog> load_cinematics(const chain::Chain& chain);

// The table's model name with an .m2, .mdx or .mdl ending (any case) replaced by ".m2"; any other
// name gets ".m2" appended.
std::string camera_model_path(std::string_view model);

struct CinematicPose {
    Vec3 position{};
    Vec3 target{};
    float roll = 0;
};

struct CinematicPath {
    quarnel_m2::M2Camera camera;
    float facing_sin = 0, facing_cos = 1;
    uint32_t id = 0, sound_id = 0;
    float fov = 0, near_clip = 0, far_clip = 0;
    uint32_t duration_ms = 0;
    uint32_t start_ms = 0;
    Vec3 origin{};

    static engine::Result<CinematicPath> load(const chain::Chain& chain, const CinematicCameraRow& row);
    static engine::Result<CinematicPath> from_m2_bytes(std::span<const uint8_t> bytes, const CinematicCameraRow& row);
    // Never fails: missing tracks read as zero.
    [[nodiscard]] CinematicPose sample(uint32_t time_ms) const;
};

}  // namespace quarnel_formats::cinematics
