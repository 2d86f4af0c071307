// M2 camera records and the camera lookup, read straight from the file bytes. Neither reader
// fails: a short file or a count past the end shortens the list.
#pragma once

#include <cstdint>
#include <vector>

#include "quarnel_m2/track.hpp"

namespace quarnel_m2 {

struct M2Camera {
    uint32_t kind = 0;
    float fov = 0, far_clip = 0, near_clip = 0;  // as stored; no unit conversion
    M2Track<M2SplineKey<Vec3>> positions;
    Vec3 position_base{};
    M2Track<M2SplineKey<Vec3>> targets;
    Vec3 target_base{};
    M2Track<M2SplineKey<float>> roll;
    bool operator==(const M2Camera&) const = default;
};

// Camera records (array reference at 0x124); empty for a file shorter than 300 bytes. Their
// tracks are charged to the budget (one for the file when none is given); the list ends once it
// is spent.
std::vector<M2Camera> parse_cameras(Bytes bytes);
std::vector<M2Camera> parse_cameras(Bytes bytes, quarnel_bytes::Budget& budget);
// Camera index per role (array reference at 0x12C; entry 0 names the portrait camera); empty for
// a file shorter than 308 bytes.
std::vector<uint16_t> parse_camera_lookup(Bytes bytes);

}  // namespace quarnel_m2
