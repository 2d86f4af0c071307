/*
 * Boils a parsed model down to a few sizes. Radius and height come from the box stored in one
 * sequence record, found through the animation lookup; the header box stands in when that record
 * does not fit the file. Lookup values are checked against the sequence count before
 * sequence_bounds turns them into offsets, and the unchecked vector reads depend on the fit test
 * made there.
 */
#include "quarnel_m2/models/bounds.hpp"

#include <cmath>

#include "quarnel_m2/header.hpp"
#include "quarnel_m2/model.hpp"

namespace quarnel_m2::models::bounds {

namespace {

// The offset of sequence `index` when its record through the bounds (+60) lies in the file.
std::optional<uint64_t> sequence_bounds(Bytes b, ArrayRef seqs, uint64_t index) {
    const uint64_t r = seqs.offset + header::sequence_size * index;
    // The last vector read from a record starts at +48 and takes 12 bytes, hence 60.
    if (!fits(b, r, 60)) return std::nullopt;
    return r;
}

}  // namespace

engine::Result<M2Bounds> parse_m2_bounds(Bytes b) {
    auto parsed = parse_m2(b);
    if (!parsed) return std::unexpected(engine::Error(parsed.error().to_string()).with_context("parsing M2"));
    const M2Model& m = *parsed;
    M2Bounds out;
    for (const M2Vertex& v : m.vertices) {
        const auto& p = v.position;
        const float d = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // A NaN distance is skipped, so the maximum of the other vertices survives.
        if (!std::isnan(d)) out.vertex_radius = std::fmax(out.vertex_radius, d);
    }

    const ArrayRef seqs = array_ref(b, header::animations);
    const ArrayRef lookup = array_ref(b, header::animation_lookup);
    const auto entry = [&](uint64_t k) -> std::optional<uint16_t> {
        if (lookup.count <= k) return std::nullopt;
        const auto v = u16_at(b, lookup.offset + 2 * k);
        if (!v || *v == 0xFFFF || *v >= seqs.count) return std::nullopt;
        return v;
    };
    std::optional<uint64_t> stand;
    // A lookup entry 0 that is absent, 0xFFFF or past the list falls back to sequence 0.
    if (seqs.count != 0) stand = sequence_bounds(b, seqs, entry(0).value_or(0));

    Vec3 lo = m.bbox_min, hi = m.bbox_max;
    if (stand) {
        lo = rd_vec3_unchecked(b, *stand + 36);
        hi = rd_vec3_unchecked(b, *stand + 48);
    }
    const float ex = hi[0] - lo[0], ey = hi[1] - lo[1], ez = hi[2] - lo[2];
    // This is the root of half the diagonal: a 3 by 4 footprint has diagonal 5 and gives
    // sqrt(2.5), about 1.58.
    out.xy_radius = (ex == 0 && ey == 0) ? 1.2f : std::sqrt(std::sqrt(ex * ex + ey * ey) * 0.5f);
    out.stand_height = (std::isnan(ez) || ez < 0) ? 0.0f : ez;

    if (stand && lookup.count >= 43)
        if (const auto swim_index = entry(42))
            if (const auto swim = sequence_bounds(b, seqs, *swim_index)) {
                // +56 is the z of the box's upper corner (48 + 8). Stand 2.0 and swim 1.5 give
                // 0.5; a higher swim box gives 0.
                const float drop = rd_f32(b, *stand + 56) - rd_f32(b, *swim + 56);
                out.swim_drop = std::isnan(drop) ? 0.0f : std::fmax(drop, 0.0f);
            }

    out.bbox_min = m.bbox_min;
    out.bbox_max = m.bbox_max;
    out.bounding_radius = m.bounding_radius;
    out.attachment17_z = m.attachment17_z;
    return out;
}

}  // namespace quarnel_m2::models::bounds
