#include "quarnel_m2/track.hpp"

namespace quarnel_m2 {

std::optional<Vec3> rd_vec3(Bytes b, uint64_t o) {
    if (!fits(b, o, 12)) return std::nullopt;
    return rd_vec3_unchecked(b, o);
}

// track_read decodes only records that lie wholly inside the file, so the checked readers below
// are always present there.

M2Track<Vec3> track_vec3_timed(Bytes b, uint64_t at, quarnel_bytes::Budget* budget) {
    return track_read<Vec3>(b, at, 12, [](Bytes f, uint64_t o) { return rd_vec3(f, o).value_or(Vec3{}); }, budget);
}

M2Track<Vec4> track_quat(Bytes b, uint64_t at, quarnel_bytes::Budget* budget) {
    return track_read<Vec4>(b, at, 16, [](Bytes f, uint64_t o) { return rd_vec4_unchecked(f, o); }, budget);
}

M2Track<float> track_fix16(Bytes b, uint64_t at, quarnel_bytes::Budget* budget) {
    // Not clamped: -32768 reads as a value just below -1, as the game's own decoding does.
    return track_read<float>(b, at, 2, [](Bytes f, uint64_t o) { return float(rd_i16(f, o)) / 32767.0f; }, budget);
}

M2Track<M2SplineKey<float>> track_spline_f32(Bytes b, uint64_t at, quarnel_bytes::Budget* budget) {
    return track_read<M2SplineKey<float>>(b, at, 12, [](Bytes f, uint64_t o) {
        return rd_spline(f, o, 4, f32_at).value_or(M2SplineKey<float>{});
    }, budget);
}

M2Track<M2SplineKey<Vec3>> track_spline_vec3(Bytes b, uint64_t at, quarnel_bytes::Budget* budget) {
    return track_read<M2SplineKey<Vec3>>(b, at, 36, [](Bytes f, uint64_t o) {
        return rd_spline(f, o, 12, rd_vec3).value_or(M2SplineKey<Vec3>{});
    }, budget);
}

}  // namespace quarnel_m2
