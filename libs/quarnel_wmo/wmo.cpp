/*
 * Turns the bytes of one WMO file into a WmoRoot or a WmoGroup. parse_wmo looks for the first MOHD
 * or MOGP chunk, and that tag picks the parser. parse_root then walks the whole buffer again,
 * while parse_group gets the MOGP payload and walks the chunks nested in it. Array chunks are cut
 * into fixed-size records by append_entries, so repeated ones add up, whereas a repeated MOTX or
 * MLIQ replaces the earlier result.
 */
#include "quarnel_wmo/wmo.hpp"

#include "quarnel_bytes/cursor.hpp"

namespace quarnel_wmo {

namespace {

using quarnel_bytes::load_f32;
using quarnel_bytes::load_u16;
using quarnel_bytes::load_u32;

constexpr uint64_t kMaxLiquidCount = 0x100000;  // bound on a grid's vertices and tiles

// A stored 32-bit colour (blue, green, red, alpha bytes) as red, green, blue.
std::array<uint8_t, 3> rgb_of(const uint8_t* p) { return {p[2], p[1], p[0]}; }

Vec3 vec3_at(const uint8_t* p) { return {load_f32(p), load_f32(p + 4), load_f32(p + 8)}; }

// Latin-1 bytes to UTF-8: MOTX names are taken byte for byte as the characters U+0001..U+00FF.
void push_latin1(std::string& s, uint8_t b) {
    if (b < 0x80) {
        s.push_back(char(b));
    } else {
        // Two-byte form: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        s.push_back(char(0xC0 | (b >> 6)));
        s.push_back(char(0x80 | (b & 0x3F)));
    }
}

// Splits the zero-separated name block and notes the byte offset at which each name starts. The
// bytes "a", 0, 0, "b", 0 give the names a and b with slots 0 -> 0 and 3 -> 1; the extra zero is
// padding and adds no name.
void read_motx(Bytes data, WmoRoot& root) {
    root.texture_names.clear();
    root.texture_slots.clear();
    std::string current;
    for (size_t i = 0; i < data.size(); ++i) {
        const uint8_t b = data[i];
        if (b == 0) {
            if (!current.empty()) root.texture_names.push_back(std::move(current));
            // The string may just have been moved from, which leaves its content unspecified; the
            // emptiness tests rely on this clear.
            current.clear();
            continue;
        }
        // Runs on a name's first byte, before the name is pushed, so the list's present size is
        // the index it will get.
        if (current.empty()) root.texture_slots[uint32_t(i)] = uint32_t(root.texture_names.size());
        push_latin1(current, b);
    }
    // A name still open at the end is dropped; its slot stays and points one past the list.
}

// N is the record size in the file, not sizeof(T), and `read` must stay within N bytes of its
// pointer. A partial record at the end is ignored: 130 bytes of 64-byte records give two entries.
template <class T, size_t N, class Read>
void append_entries(std::vector<T>& out, Bytes data, Read read) {
    const size_t n = data.size() / N;
    out.reserve(out.size() + n);
    for (size_t i = 0; i < n; ++i) out.push_back(read(data.data() + i * N));
}

// "No liquid" answers an empty optional; only a header cut below its fields is an error.
std::expected<std::optional<WmoLiquid>, Error> parse_mliq(Bytes d) {
    if (d.size() < 16) return std::nullopt;
    const uint64_t xv = load_u32(d.data()), yv = load_u32(d.data() + 4);
    const uint64_t xt = load_u32(d.data() + 8), yt = load_u32(d.data() + 12);
    // The factors are 32-bit values widened to 64, so the products can't overflow; the bound below
    // then keeps the size sum and the allocations small.
    const uint64_t verts = xv * yv, tiles = xt * yt;
    if (verts == 0 || verts > kMaxLiquidCount || tiles == 0 || tiles > kMaxLiquidCount) return std::nullopt;
    // Tested after the counts, so a short chunk with a zero count is still "no liquid" and not an
    // error.
    if (d.size() < 0x1E) return std::unexpected(Error{Error::Kind::Truncated, "MLIQ"});
    // A grid of 3 x 3 vertices and 2 x 2 tiles needs 30 + 72 + 4 = 106 bytes.
    if (d.size() < 0x1E + 8 * verts + tiles) return std::nullopt;
    WmoLiquid l;
    l.x_verts = uint32_t(xv);
    l.y_verts = uint32_t(yv);
    l.x_tiles = uint32_t(xt);
    l.y_tiles = uint32_t(yt);
    l.corner = vec3_at(d.data() + 0x10);
    l.material = load_u16(d.data() + 0x1C);
    l.heights.resize(verts);
    l.depths.resize(verts);
    for (uint64_t i = 0; i < verts; ++i) {
        // Of each 8-byte vertex record, byte 0 is the depth and bytes 4 to 7 the height; bytes 1
        // to 3 are not read.
        const uint8_t* r = d.data() + 0x1E + 8 * i;
        l.depths[i] = r[0];
        l.heights[i] = load_f32(r + 4);
    }
    const uint8_t* t = d.data() + 0x1E + 8 * verts;
    l.tile_flags.assign(t, t + tiles);
    return l;
}

std::expected<WmoRoot, Error> parse_root(Bytes bytes) {
    WmoRoot root;
    bool short_header = false;
    for_each_chunk(bytes, [&](const Chunk& c) {
        switch (c.tag) {
            case tag("MOHD"):
                if (c.data.size() < 8) {
                    // The callback can only answer "go on" or "stop", so the failure leaves
                    // through this captured flag.
                    short_header = true;
                    return false;
                }
                root.group_count = load_u32(c.data.data() + 4);
                break;
            case tag("MOTX"): read_motx(c.data, root); break;
            case tag("MOMT"):
                append_entries<Material, 64>(root.materials, c.data, [](const uint8_t* p) {
                    Material m;
                    m.flags = load_u32(p);
                    m.blend_mode = load_u32(p + 0x08);
                    m.texture1 = load_u32(p + 0x0C);
                    m.emissive_color = rgb_of(p + 0x10);
                    m.diffuse_color = rgb_of(p + 0x1C);
                    m.ground_type = load_u32(p + 0x20);
                    return m;
                });
                break;
            default: break;
        }
        return true;
    });
    if (short_header) return std::unexpected(Error{Error::Kind::Truncated, "MOHD"});
    return root;
}

std::expected<WmoGroup, Error> parse_group(Bytes mogp) {
    WmoGroup g;
    // Both header fields are guarded by their own end offset, so a cut header still gives those
    // that fit; 15 is also the default in WmoGroup.
    g.flags = mogp.size() >= 12 ? load_u32(mogp.data() + 0x08) : 0;
    g.group_liquid = mogp.size() >= 56 ? load_u32(mogp.data() + 0x34) : 15;
    // The nested chunks start at 0x44; with fewer than 8 bytes after that, the group is returned
    // without geometry and not as an error.
    if (mogp.size() < 0x44 + 8) return g;
    std::optional<Error> failed;
    for_each_chunk(mogp.subspan(0x44), [&](const Chunk& c) {
        switch (c.tag) {
            case tag("MOPY"):
                append_entries<MopyEntry, 2>(g.mopy, c.data, [](const uint8_t* p) { return MopyEntry{p[0], p[1]}; });
                break;
            case tag("MOVI"):
                append_entries<uint16_t, 2>(g.indices, c.data, [](const uint8_t* p) { return load_u16(p); });
                break;
            case tag("MOVT"): append_entries<Vec3, 12>(g.vertices, c.data, vec3_at); break;
            case tag("MONR"): append_entries<Vec3, 12>(g.normals, c.data, vec3_at); break;
            case tag("MOTV"):
                append_entries<Uv, 8>(g.uvs, c.data, [](const uint8_t* p) { return Uv{load_f32(p), load_f32(p + 4)}; });
                break;
            case tag("MOCV"):
                append_entries<Color, 4>(g.colors, c.data, [](const uint8_t* p) { return Color{p[0], p[1], p[2], p[3]}; });
                break;
            case tag("MOBA"):
                append_entries<Batch, 24>(g.batches, c.data, [](const uint8_t* p) {
                    return Batch{load_u32(p + 0x0C), load_u16(p + 0x10), p[0x17]};
                });
                break;
            case tag("MLIQ"): {
                auto l = parse_mliq(c.data);
                // This tests for an error; a chunk without liquid passes as a value holding an
                // empty optional.
                if (!l) {
                    failed = l.error();
                    return false;
                }
                g.liquid = std::move(*l);  // "no liquid" also drops an earlier grid
                break;
            }
            default: break;
        }
        return true;
    });
    if (failed) return std::unexpected(*failed);
    return g;
}

}  // namespace

uint32_t Material::get_texture1_index(const std::unordered_map<uint32_t, uint32_t>& slots) const {
    // Only offsets where a name starts are keys, so one into padding or the middle of a name isn't
    // found.
    const auto it = slots.find(texture1);
    return it == slots.end() ? 0xFFFFFFFFu : it->second;
}

std::string Error::to_string() const {
    if (kind == Kind::NotWmo) return "not a WMO (no MOHD root or MOGP group chunk)";
    return std::string("truncated WMO chunk: ") + tag;
}

std::expected<ParsedWmo, Error> parse_wmo(std::span<const uint8_t> bytes) {
    std::optional<Chunk> first;
    for_each_chunk(bytes, [&](const Chunk& c) {
        if (c.tag != tag("MOGP") && c.tag != tag("MOHD")) return true;
        first = c;
        return false;
    });
    if (!first) return std::unexpected(Error{Error::Kind::NotWmo});
    if (first->tag == tag("MOHD")) {
        auto root = parse_root(bytes);
        if (!root) return std::unexpected(root.error());
        return ParsedWmo(std::move(*root));
    }
    // A group's chunks lie inside MOGP, hence its payload here, where the root parser needs the
    // whole file.
    auto group = parse_group(first->data);
    if (!group) return std::unexpected(group.error());
    return ParsedWmo(std::move(*group));
}

}  // namespace quarnel_wmo
