/*
 * Copies one embedded skin view out of the model bytes: the view record refers to four arrays, two
 * of plain 16-bit values and two of fixed-size records, and each is read in full. A view index out
 * of range or an array that runs past the end fails the whole call as truncated, so a Skin is
 * never returned in part.
 */
#include "quarnel_m2/skin.hpp"

#include "quarnel_m2/header.hpp"
#include "quarnel_m2/model.hpp"

namespace quarnel_m2 {

namespace {

// The count is checked whole before anything is reserved.
bool read_u16_array(Bytes b, ArrayRef ref, std::vector<uint16_t>& out) {
    if (!fits(b, ref.offset, 2 * uint64_t(ref.count))) return false;
    out.resize(ref.count);
    for (uint64_t i = 0; i < ref.count; ++i) out[i] = rd_u16(b, ref.offset + 2 * i);
    return true;
}

template <class T, class Decode>
bool read_records(Bytes b, ArrayRef ref, uint64_t size, std::vector<T>& out, Decode&& decode) {
    // The reservation is capped by the bytes left, so a huge count can't reserve ahead of the
    // per-record check below.
    out.reserve(quarnel_bytes::capped(ref.count, size, bytes_left(b, ref.offset)));
    for (uint64_t i = 0; i < ref.count; ++i) {
        const uint64_t o = ref.offset + size * i;
        if (!fits(b, o, size)) return false;
        out.push_back(decode(o));
    }
    return true;
}

}  // namespace

std::expected<Skin, Error> M2Model::parse_embedded_skin(Bytes b, uint32_t index) const {
    const auto truncated = std::unexpected(Error::truncated());
    if (index >= views.count) return truncated;
    const uint64_t v = views.offset + header::view_size * uint64_t(index);
    // The last reference read starts at 32 and takes 8 bytes, hence 40.
    if (!fits(b, v, 40)) return truncated;
    Skin s;
    if (!read_u16_array(b, array_ref(b, v), s.vertex_lookup)) return truncated;
    if (!read_u16_array(b, array_ref(b, v + 8), s.triangles)) return truncated;
    // The record size depends on the version, but the three fields are read at the same offsets
    // either way.
    if (!read_records(b, array_ref(b, v + 24), skin_section_size(version), s.sections, [&](uint64_t o) {
            return SkinSection{rd_u16(b, o), rd_u16(b, o + 8), rd_u16(b, o + 10)};
        }))
        return truncated;
    if (!read_records(b, array_ref(b, v + 32), 24, s.batches, [&](uint64_t o) {
            return SkinBatch{rd_u16(b, o),      rd_u16(b, o + 2),  rd_u16(b, o + 4),  rd_u16(b, o + 8),
                             rd_u16(b, o + 10), rd_u16(b, o + 14), rd_u16(b, o + 16), rd_u16(b, o + 18),
                             rd_u16(b, o + 20), rd_u16(b, o + 22)};
        }))
        return truncated;
    return s;
}

}  // namespace quarnel_m2
