/*
 * Checks the magic, version and length of an M2 file, then decodes its arrays into an owned
 * M2Model. Arrays follow one of several policies when they run past the end of the file: the
 * strict and whole readers make the parse fail as truncated, while the capped ones keep the
 * records that fit. Bones are decoded before attachments and events, because both are filtered by
 * the bone count. Textures, tracks and cameras draw in turn on one budget, so their order decides
 * which of them is cut short when it runs out.
 */
#include "quarnel_m2/model.hpp"

#include <cmath>

#include "quarnel_m2/header.hpp"

namespace quarnel_m2 {

namespace {

using quarnel_bytes::capped;

// strict: every element must lie wholly inside the file, the first that does not is an error.
template <class T, class Decode>
bool read_strict(Bytes b, ArrayRef ref, uint64_t size, std::vector<T>& out, Decode&& decode) {
    // The count comes from the file, so the reservation is limited to the records its remaining
    // bytes can hold; a count of four billion in a small file allocates little.
    out.reserve(capped(ref.count, size, bytes_left(b, ref.offset)));
    for (uint64_t i = 0; i < ref.count; ++i) {
        const uint64_t o = ref.offset + size * i;
        // out keeps the records decoded so far; parse_m2 then returns an error and drops the whole
        // model.
        if (!fits(b, o, size)) return false;
        out.push_back(decode(o));
    }
    return true;
}

// capped: only the records that fit are read; the rest is silently left out.
template <class Each>
void read_capped(Bytes b, ArrayRef ref, uint64_t size, Each&& each) {
    // Working out the number of records first means the callback can read inside its record
    // without checking bounds again.
    const uint64_t n = capped(ref.count, size, bytes_left(b, ref.offset));
    for (uint64_t i = 0; i < n; ++i) each(ref.offset + size * i);
}

bool read_u16s(Bytes b, ArrayRef ref, std::vector<uint16_t>& out) {
    return read_strict(b, ref, 2, out, [&](uint64_t o) { return rd_u16(b, o); });
}

// whole: the array must fit as one piece; its bytes are copied unchanged.
bool read_whole(Bytes b, ArrayRef ref, uint64_t size, std::vector<uint8_t>& out) {
    if (!fits(b, ref.offset, size * ref.count)) return false;
    const auto* p = b.data() + ref.offset;
    out.assign(p, p + size * ref.count);
    return true;
}

// Types without a slot here, 1 for example, become Other; the caller keeps the number itself in
// raw_type.
TextureKind kind_of(uint32_t type) {
    switch (type) {
        case 0: return TextureKind::File;
        case 11: return TextureKind::Monster1;
        case 12: return TextureKind::Monster2;
        case 13: return TextureKind::Monster3;
        default: return TextureKind::Other;
    }
}

// Follows lookup entry 17 to an attachment record and reads the third float of its position. It
// uses the file's own record numbers, not the remapped ones parse_m2 builds later, and a miss at
// any step gives nullopt instead of failing the parse.
std::optional<float> attachment17_z(Bytes b) {
    const ArrayRef att = array_ref(b, header::attachments);
    const ArrayRef lookup = array_ref(b, header::attachment_lookup);
    // Entry 17 exists from a count of 18 up and starts at byte 17 * 2 = 34.
    if (lookup.count < 18 || !fits(b, uint64_t(lookup.offset) + 34, 2)) return std::nullopt;
    const uint16_t v = rd_u16(b, uint64_t(lookup.offset) + 34);
    if (v >= att.count) return std::nullopt;
    const uint64_t rec = uint64_t(att.offset) + uint64_t(v) * header::attachment_size;
    // The position starts at byte 8 of the record, so its z is at 8 + 2 * 4 = 16 and 20 bytes are
    // enough.
    if (!fits(b, rec, 20)) return std::nullopt;
    return rd_f32(b, rec + 16);
}

}  // namespace

std::expected<M2Model, Error> parse_m2(Bytes b) {
    if (b.size() < 8 || !has_md20(b)) return std::unexpected(Error::not_md20());
    // The version test clears the low three bits: 256 to 263 all give 256, while 264 stays 264 and
    // is refused.
    const uint32_t version = rd_u32(b, header::version);
    // The version test comes before any length test so that a short file still reports it.
    if ((version & ~7u) != 256) return std::unexpected(Error::unsupported_version(version));
    if (b.size() < header::min_size) return std::unexpected(Error::truncated());

    M2Model m;
    m.version = version;
    m.attachment17_z = attachment17_z(b);
    const auto truncated = [] { return std::unexpected(Error::truncated()); };
    const auto ref = [&](uint64_t at) { return array_ref(b, at); };

    // read_strict has checked the 48 bytes of the record before this runs, which is what permits
    // the unchecked reads. The fields used end at byte 40.
    if (!read_strict(b, ref(header::vertices), header::vertex_size, m.vertices, [&](uint64_t o) {
            M2Vertex v;
            v.position = rd_vec3_unchecked(b, o);
            for (int i = 0; i < 4; ++i) {
                v.bone_weights[i] = b[o + 12 + i];
                v.bone_indices[i] = b[o + 16 + i];
            }
            v.normal = rd_vec3_unchecked(b, o + 20);
            v.uv = {rd_f32(b, o + 32), rd_f32(b, o + 36)};
            return v;
        }))
        return truncated();

    // Records that hold references of their own (texture names, tracks, cameras) are charged to
    // one budget for the file: many records of a hostile file may name the same bytes, and only the
    // sum bounds what they make. Past it the texture and camera lists end and tracks read without
    // keys; real files stay far below it. The flat lists need no charge: each is capped by the
    // bytes it covers.
    auto budget = quarnel_bytes::Budget::for_input(b.size());

    const ArrayRef textures = ref(header::textures);
    // Tests the whole array before the reserve and the loop, so the reads of record fields below
    // need no check; the name bytes lie elsewhere and get theirs per texture.
    if (capped(textures.count, header::texture_size, bytes_left(b, textures.offset)) < textures.count) return truncated();
    m.textures.reserve(textures.count);
    for (uint64_t i = 0; i < textures.count; ++i) {
        const uint64_t o = textures.offset + header::texture_size * i;
        const ArrayRef name = array_ref(b, o + 8);
        const bool named = fits(b, name.offset, name.count);
        // Charged before the name is copied: three records that share one 1000-byte name cost 3 *
        // 1001 = 3003 units. A name outside the file costs nothing extra and leaves file_name
        // empty, but the texture stays in the list so that later indices don't shift.
        if (!budget.take(1 + (named ? name.count : 0))) break;
        M2Texture t;
        t.raw_type = rd_u32(b, o);
        t.kind = kind_of(t.raw_type);
        const uint32_t flags = rd_u32(b, o + 4);
        t.wrap_x = flags & 1;
        t.wrap_y = flags & 2;
        if (named) {
            const auto* p = b.data() + name.offset;
            const auto* end = p + name.count;
            // The name stops at its first NUL, or takes all name.count bytes if there is none.
            t.file_name.assign(p, std::find(p, end, uint8_t(0)));
        }
        m.textures.push_back(std::move(t));
    }

    if (!read_strict(b, ref(header::materials), header::material_size, m.materials,
                     [&](uint64_t o) { return M2Material{rd_u16(b, o), rd_u16(b, o + 2)}; }))
        return truncated();

    if (!read_strict(b, ref(header::bones), header::bone_size, m.bones, [&](uint64_t o) {
            M2Bone bone;
            // Keeps the low 16 bits of a 32-bit field, so 0xFFFFFFFF becomes -1.
            bone.key_bone_id = int16_t(uint16_t(rd_u32(b, o)));
            bone.flags = rd_u32(b, o + 4);
            bone.parent = rd_i16(b, o + 8);
            bone.pivot = rd_vec3_unchecked(b, o + 96);
            // A NaN never equals itself, so one left in the pivot would make a bone differ from
            // its own copy under operator==.
            for (float& c : bone.pivot)
                if (std::isnan(c)) c = 0;
            return bone;
        }))
        return truncated();

    // Attachments: the whole array must fit, since the remap table is sized by its count.
    const ArrayRef att = ref(header::attachments);
    if (capped(att.count, header::attachment_size, bytes_left(b, att.offset)) < att.count) return truncated();
    // remap goes from record number in the file to index in m.attachments; a record skipped below
    // keeps 0xFFFF.
    std::vector<uint16_t> remap(att.count, 0xFFFF);
    m.attachments.reserve(att.count);
    for (uint64_t i = 0; i < att.count; ++i) {
        const uint64_t o = att.offset + header::attachment_size * i;
        const uint32_t id = rd_u32(b, o);
        const uint32_t bone = rd_u32(b, o + 4);
        // The range tests come before the narrowing to uint16_t; without them bone 65536 would
        // turn into bone 0.
        if (id > 0xFFFF || bone > 0xFFFF || bone >= m.bones.size()) continue;
        // Taken before the push_back, so it is the index the new element gets. If the second of
        // three records is dropped, remap is {0, 0xFFFF, 1}, and a lookup of {2, 1, 0} becomes {1,
        // 0xFFFF, 0}.
        remap[i] = uint16_t(std::min<size_t>(m.attachments.size(), 0xFFFF));
        m.attachments.push_back({uint16_t(id), uint16_t(bone), rd_vec3_unchecked(b, o + 8)});
    }
    std::vector<uint16_t> lookup;
    if (!read_u16s(b, ref(header::attachment_lookup), lookup)) return truncated();
    m.attachment_lookup.reserve(lookup.size());
    for (uint16_t e : lookup) m.attachment_lookup.push_back(e < att.count ? remap[e] : uint16_t(0xFFFF));

    const ArrayRef ev = ref(header::events);
    m.events.reserve(capped(ev.count, header::event_size, bytes_left(b, ev.offset)));
    for (uint64_t i = 0; i < ev.count; ++i) {
        const uint64_t o = ev.offset + header::event_size * i;
        if (!fits(b, o, header::event_size)) return truncated();
        const uint32_t bone = rd_u32(b, o + 8);
        // An event on a missing bone is skipped, whereas a record past the end of the file fails
        // the parse.
        if (bone > 0xFFFF || bone >= m.bones.size()) continue;
        M2EventMarker e;
        std::copy_n(b.data() + o, 4, e.identifier.begin());
        e.bone = uint16_t(bone);
        e.position = rd_vec3_unchecked(b, o + 12);
        m.events.push_back(e);
    }

    if (!read_u16s(b, ref(header::animation_lookup), m.animation_lookup)) return truncated();
    if (!read_strict(b, ref(header::playable_animations), 4, m.playable_animations,
                     [&](uint64_t o) { return M2PlayableAnim{rd_i16(b, o), rd_u16(b, o + 2)}; }))
        return truncated();
    if (!read_u16s(b, ref(header::texture_lookup), m.raw.texture_lookup)) return truncated();

    const ArrayRef colors = ref(header::colors);
    const uint64_t ncolors = capped(colors.count, header::color_size, bytes_left(b, colors.offset));
    m.colors.reserve(ncolors);
    m.color_alphas.reserve(ncolors);
    // Both lists grow by one for each record, even when the budget leaves a track without keys, so
    // an index means the same colour in both.
    read_capped(b, colors, header::color_size, [&](uint64_t o) {
        m.color_alphas.push_back(track_fix16(b, o + 28, &budget));
        m.colors.push_back(track_vec3_timed(b, o, &budget));
    });
    const ArrayRef transp = ref(header::transparencies);
    m.transparencies.reserve(capped(transp.count, header::transparency_size, bytes_left(b, transp.offset)));
    read_capped(b, transp, header::transparency_size,
                [&](uint64_t o) { m.transparencies.push_back(track_fix16(b, o, &budget)); });

    if (!read_u16s(b, ref(header::texture_unit_lookup), m.texture_unit_lookup)) return truncated();
    if (!read_u16s(b, ref(header::transparency_lookup), m.transparency_lookup)) return truncated();

    const ArrayRef tt = ref(header::texture_transforms);
    m.texture_transforms.reserve(capped(tt.count, header::texture_transform_size, bytes_left(b, tt.offset)));
    // Three 28-byte tracks in a row, at 0, 28 and 56, fill the 84-byte record.
    read_capped(b, tt, header::texture_transform_size, [&](uint64_t o) {
        M2TextureTransform t;
        t.translation = track_vec3_timed(b, o, &budget);
        t.rotation = track_quat(b, o + 28, &budget);
        t.scaling = track_vec3_timed(b, o + 56, &budget);
        m.texture_transforms.push_back(std::move(t));
    });
    if (!read_u16s(b, ref(header::texture_transform_lookup), m.texture_transform_lookup)) return truncated();

    // stop: entries are read while they lie inside the file.
    const ArrayRef gs = ref(header::global_sequences);
    m.global_sequences.reserve(capped(gs.count, 4, bytes_left(b, gs.offset)));
    for (uint64_t i = 0; i < gs.count; ++i) {
        const uint64_t o = gs.offset + 4 * i;
        if (!fits(b, o, 4)) break;
        m.global_sequences.push_back(rd_u32(b, o));
    }

    // The count is of u16 indices, not triangles, so one triangle takes 6 bytes.
    if (!read_whole(b, ref(header::collision_triangles), 2, m.raw.collision_triangles)) return truncated();
    if (!read_whole(b, ref(header::collision_vertices), 12, m.raw.collision_vertices)) return truncated();

    m.cameras = parse_cameras(b, budget);
    m.camera_lookup = parse_camera_lookup(b);

    // The fields from here to the collision radius end at 0x0E8 + 4 = 236, within the 284 bytes
    // tested at the top.
    m.bbox_min = rd_vec3_unchecked(b, header::bbox_min);
    m.bbox_max = rd_vec3_unchecked(b, header::bbox_max);
    m.bounding_radius = rd_f32(b, header::bounding_radius);
    m.collision_bbox_min = rd_vec3_unchecked(b, header::collision_bbox_min);
    m.collision_bbox_max = rd_vec3_unchecked(b, header::collision_bbox_max);
    m.collision_radius = rd_f32(b, header::collision_radius);
    // The model owns no file bytes, so a caller must keep them and pass them to
    // parse_embedded_skin.
    m.views = ref(header::views);
    return m;
}

}  // namespace quarnel_m2
