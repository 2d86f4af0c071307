// Still and animated forms of M2 cameras for interface model panes and portraits, and the model
// and building lights read as still values.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "quarnel_m2/camera.hpp"

namespace quarnel_m2::models::records {

// A camera at one moment.
struct M2CameraPose {
    float fov = 0, far_clip = 0, near_clip = 0;
    Vec3 position{};
    Vec3 target{};
    float roll = 0;
    bool operator==(const M2CameraPose&) const = default;
};

struct M2CameraTracks {
    M2Track<M2SplineKey<Vec3>> positions;
    Vec3 position_base{};
    M2Track<M2SplineKey<Vec3>> targets;
    Vec3 target_base{};
    M2Track<M2SplineKey<float>> roll;
    bool operator==(const M2CameraTracks&) const = default;
};

struct M2PaneCamera {
    float fov = 0, far_clip = 0, near_clip = 0;
    Vec3 position{};
    Vec3 target{};
    float roll = 0;
    std::optional<M2CameraTracks> tracks;  // only for a camera that moves
    uint32_t kind = 0;

    // The pose at time t (ms); the still pose without tracks.
    [[nodiscard]] M2CameraPose at(uint32_t t) const;
};

// The still pose: the bases plus the first keys, roll of the first roll key or 0.
M2CameraPose still_pose(const M2Camera& camera);
std::optional<M2CameraPose> parse_m2_camera(Bytes bytes, size_t index);
std::optional<M2CameraPose> parse_m2_portrait_camera(Bytes bytes);
std::vector<M2PaneCamera> parse_m2_pane_cameras(Bytes bytes);

struct M2Light {
    Vec3 position{};
    Vec3 ambient_color{1, 1, 1};
    float ambient_intensity = 0;
    Vec3 diffuse_color{1, 1, 1};
    float diffuse_intensity = 1;
    float attenuation_start = 0;
    float attenuation_end = 0;
    Vec3 direction{0, 0, 1};
    uint16_t kind = 0;
    int16_t bone = -1;
    bool hidden = false;
    bool operator==(const M2Light&) const = default;
};

struct WmoLight {
    Vec3 color{};
    Vec3 position{};
    float intensity = 0, attenuation_start = 0, attenuation_end = 0;
    uint8_t kind = 0;
    bool use_attenuation = false;
    bool operator==(const WmoLight&) const = default;
};

std::vector<M2Light> parse_m2_lights(Bytes bytes);
std::vector<WmoLight> parse_wmo_lights(Bytes bytes);

}  // namespace quarnel_m2::models::records
