/*
 * Reads the camera records and the lookup list out of raw model bytes, finding each array through
 * a count and offset in the header. Both loops stop at the first entry that runs past the file's
 * end.
 */
#include "quarnel_m2/camera.hpp"

#include "quarnel_m2/header.hpp"

namespace quarnel_m2 {

std::vector<M2Camera> parse_cameras(Bytes b) {
    auto budget = quarnel_bytes::Budget::for_input(b.size());
    return parse_cameras(b, budget);
}

std::vector<M2Camera> parse_cameras(Bytes b, quarnel_bytes::Budget& budget) {
    std::vector<M2Camera> out;
    // The 8-byte reference at 0x124 ends at byte 300, so a shorter file can't hold it.
    if (b.size() < 300) return out;
    const ArrayRef ref = array_ref(b, header::cameras);
    out.reserve(quarnel_bytes::capped(ref.count, header::camera_size, bytes_left(b, ref.offset)));
    for (uint64_t i = 0; i < ref.count; ++i) {
        const uint64_t r = ref.offset + header::camera_size * i;
        // The budget is tested before a record is read, so a camera whose tracks use it up is
        // still added and the list ends at the next. The unchecked base reads below rely on this
        // fit test.
        if (!fits(b, r, header::camera_size) || budget.exhausted()) break;
        M2Camera c;
        c.kind = rd_u32(b, r);
        c.fov = rd_f32(b, r + 4);
        c.far_clip = rd_f32(b, r + 8);
        c.near_clip = rd_f32(b, r + 12);
        c.positions = track_spline_vec3(b, r + 16, &budget);
        c.position_base = rd_vec3_unchecked(b, r + 44);
        c.targets = track_spline_vec3(b, r + 56, &budget);
        c.target_base = rd_vec3_unchecked(b, r + 84);
        c.roll = track_spline_f32(b, r + 96, &budget);
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<uint16_t> parse_camera_lookup(Bytes b) {
    std::vector<uint16_t> out;
    if (b.size() < 308) return out;
    const ArrayRef ref = array_ref(b, header::camera_lookup);
    out.reserve(quarnel_bytes::capped(ref.count, 2, bytes_left(b, ref.offset)));
    for (uint64_t i = 0; i < ref.count; ++i) {
        const uint64_t o = ref.offset + 2 * i;
        if (!fits(b, o, 2)) break;
        out.push_back(rd_u16(b, o));
    }
    return out;
}

}  // namespace quarnel_m2
