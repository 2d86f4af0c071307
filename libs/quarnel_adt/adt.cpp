/*
 * Reads a terrain tile, a run of chunks made of tag, size and payload, into a RootAdt. parse_adt
 * walks the chunks in file order and passes each MCNK payload to parse_mcnk, which finds its
 * sub-chunks through header offsets with find_sub. Name tables and their offset lists are held
 * until the walk ends and then joined. One Budget is shared by the whole tile, so offsets that
 * overlap cannot multiply the copied data without limit.
 */
#include "quarnel_adt/adt.hpp"

#include <algorithm>
#include <bit>

#include "quarnel_bytes/budget.hpp"
#include "quarnel_bytes/cursor.hpp"
#include "quarnel_bytes/utf8_lossy.hpp"

namespace quarnel_adt {

namespace {

using quarnel_bytes::Bytes;
using quarnel_bytes::load_f32;
using quarnel_bytes::load_u16;
using quarnel_bytes::load_u32;

// The stored (reversed) tag of a name read as a little-endian u32 equals the name's big-endian value.
constexpr uint32_t tag(const char (&n)[5]) {
    // MCNK is stored as the bytes K, N, C, M and both sides become 0x4D434E4B. The uint8_t casts
    // keep a negative char from spreading its sign into the higher bytes.
    return (uint32_t(uint8_t(n[0])) << 24) | (uint32_t(uint8_t(n[1])) << 16) | (uint32_t(uint8_t(n[2])) << 8) |
           uint32_t(uint8_t(n[3]));
}

// data never lies past the payload's end, but size is the stored value, unchecked, so callers
// limit it to the bytes that remain.
struct Sub {
    uint64_t data;  // payload offset of the sub-chunk's data
    uint32_t size;  // its size field
};

// Sub-chunk offsets in the MCNK header count from the chunk's own header in the usual files and
// from its payload in some others; the tag tells which.
std::optional<Sub> find_sub(Bytes p, uint32_t ofs, uint32_t want) {
    if (ofs == 0) return std::nullopt;
    const uint64_t len = p.size();
    // Widened to 64 bits so that adding 8 to an offset near the 32-bit limit cannot wrap.
    const uint64_t o = ofs;
    // With a tag at payload byte 128, an offset of 128 matches here and one of 136 matches below;
    // both give data at 136.
    if (o + 4 <= len && load_u32(p.data() + o) == want && o + 8 <= len) return Sub{o + 8, load_u32(p.data() + o + 4)};
    if (o >= 8 && o - 4 <= len && load_u32(p.data() + o - 8) == want && o <= len)
        return Sub{o, load_u32(p.data() + o - 4)};
    return std::nullopt;
}

// The chunk's sub-chunk offsets may all point at the same bytes, so what it copies is charged.
McnkChunk parse_mcnk(Bytes p, quarnel_bytes::Budget& budget) {
    McnkChunk c;
    // The fixed header fields are read unchecked, so the caller must pass at least 128 bytes, as
    // parse_adt makes sure.
    const uint8_t* h = p.data();
    c.flags = load_u32(h + 0);
    c.index_x = load_u32(h + 4);
    c.index_y = load_u32(h + 8);
    c.area_id = load_u32(h + 52);
    c.holes = load_u16(h + 60);
    std::copy_n(h + 64, 16, c.low_quality_layer_map.begin());
    std::copy_n(h + 80, 8, c.no_effect_doodad.begin());
    for (int i = 0; i < 3; ++i) c.position[i] = load_f32(h + 104 + 4 * i);

    const uint64_t len = p.size();
    auto available = [&](const Sub& s) { return len - s.data; };

    if (auto s = find_sub(p, load_u32(h + 20), tag("MCVT")); s && s->size != 0) {
        // The smallest of the stated size, the bytes left and 145 values wins: a size of 400 gives
        // 100 heights, so readers must not assume 145. With that cap the copy is small and is not
        // charged.
        const uint64_t n = std::min<uint64_t>(std::min<uint64_t>(s->size, available(*s)) / 4, 145);
        std::vector<float> v(n);
        for (uint64_t i = 0; i < n; ++i) v[i] = load_f32(h + s->data + 4 * i);
        c.heights = std::move(v);
    }
    if (auto s = find_sub(p, load_u32(h + 24), tag("MCNR")); s && s->size != 0) {
        const uint64_t n = std::min<uint64_t>(std::min<uint64_t>(s->size, available(*s)) / 3, 145);
        std::vector<VertexNormal> v(n);
        // The bytes are signed: 255 becomes -1.
        for (uint64_t i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) v[i][k] = int8_t(h[s->data + 3 * i + k]);
        c.normals = std::move(v);
    }
    if (auto s = find_sub(p, load_u32(h + 28), tag("MCLY")); s && s->size != 0) {
        const uint64_t n = std::min<uint64_t>(s->size, available(*s)) / 16;
        // The result is not tested here; parse_adt asks budget.exhausted() once the chunk is done.
        budget.take(16 * n);
        std::vector<MclyLayer> v(n);
        for (uint64_t i = 0; i < n; ++i) {
            const uint8_t* r = h + s->data + 16 * i;
            v[i] = MclyLayer{load_u32(r), load_u32(r + 4), load_u32(r + 8), load_u32(r + 12)};
        }
        c.layers = std::move(v);
    }
    // The length comes from the chunk header, not from the sub-chunk's own size field, and a
    // length of 0 still assigns an empty vector.
    if (auto s = find_sub(p, load_u32(h + 36), tag("MCAL"))) {
        const uint64_t n = std::min<uint64_t>(load_u32(h + 40), available(*s));
        budget.take(n);
        c.alpha = std::vector<uint8_t>(h + s->data, h + s->data + n);
    }
    if (auto s = find_sub(p, load_u32(h + 44), tag("MCSH")); s && s->size != 0) {
        // Zero-filled, so a short sub-chunk leaves the rest of the map at 0.
        std::array<uint8_t, 512> sh{};
        const uint64_t n = std::min<uint64_t>(std::min<uint64_t>(s->size, available(*s)), 512);
        std::copy_n(h + s->data, n, sh.begin());
        c.shadow = sh;
    }
    if (auto s = find_sub(p, load_u32(h + 96), tag("MCLQ"))) {
        const uint64_t n = std::min<uint64_t>(load_u32(h + 100), available(*s));
        // Bits 2-5 of the flags each announce one instance; a chunk with liquid data but none of
        // the bits still gets its first instance.
        const uint64_t wanted = std::max(1, std::popcount(c.flags & 0x3Cu));
        // Instances start 804 bytes apart, but only the first 720 bytes of each are read, so the
        // last may lack its tail: 1524 bytes hold two instances, 1523 only one.
        for (uint64_t j = 0; j < wanted && 720 + 804 * j <= n; ++j) {
            const uint8_t* r = h + s->data + 804 * j;
            budget.take(804);
            MclqChunk q;
            q.height_range = {load_f32(r), load_f32(r + 4)};
            q.vertices.resize(81);
            for (size_t v = 0; v < 81; ++v) std::copy_n(r + 8 + 8 * v, 8, q.vertices[v].raw.begin());
            std::copy_n(r + 656, 64, q.tiles.begin());
            c.liquids.push_back(std::move(q));
        }
    }
    return c;
}

}  // namespace

// Decoded on demand from bytes 4 to 7 of the raw vertex.
float LiquidVertex::height() const { return load_f32(raw.data() + 4); }

std::string cstring_at(std::span<const uint8_t> blob, uint64_t offset) {
    // Also ensures that start can be dereferenced below. A string without a terminator runs to the
    // end of the blob.
    if (offset >= blob.size()) return {};
    const auto start = blob.begin() + std::ptrdiff_t(offset);
    const auto end = std::find(start, blob.end(), uint8_t(0));
    return quarnel_bytes::utf8_lossy(std::span<const uint8_t>(&*start, size_t(end - start)));
}

std::vector<std::string> split_strings(std::span<const uint8_t> bytes) {
    std::vector<std::string> out;
    size_t start = 0;
    // Runs one step past the last byte so that an unterminated final string is kept too. Empty
    // strings are dropped and take up no index.
    for (size_t i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes[i] == 0) {
            if (i > start) out.push_back(quarnel_bytes::utf8_lossy(bytes.subspan(start, i - start)));
            start = i + 1;
        }
    }
    return out;
}

// Never returns an error, which is why parse_adt dereferences the result directly. Up to three
// trailing bytes are ignored: 10 bytes give two values.
std::expected<std::vector<uint32_t>, Error> read_u32_list(std::span<const uint8_t> bytes, std::string_view) {
    std::vector<uint32_t> out(bytes.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) out[i] = load_u32(bytes.data() + 4 * i);
    return out;
}

std::expected<std::unique_ptr<RootAdt>, Error> parse_adt(std::span<const uint8_t> bytes) {
    auto adt = std::make_unique<RootAdt>();
    auto budget = quarnel_bytes::Budget::for_input(bytes.size());
    // Views into the input, not copies; the names are copied out before the function returns.
    Bytes mmdx, mwmo;
    std::vector<uint32_t> mmid, mwid;
    const uint64_t length = bytes.size();
    uint64_t p = 0;
    while (p + 8 <= length) {
        const uint32_t t = load_u32(bytes.data() + p);
        const uint64_t size = load_u32(bytes.data() + p + 4);
        const uint64_t start = p + 8;
        const uint64_t end = std::min(length, start + size);  // a size past the end is cut there
        const Bytes payload = bytes.subspan(start, end - start);
        switch (t) {
            case tag("MTEX"): adt->textures = split_strings(payload); break;
            case tag("MMDX"): mmdx = payload; break;
            case tag("MWMO"): mwmo = payload; break;
            case tag("MMID"): mmid = *read_u32_list(payload, "MMID"); break;
            case tag("MWID"): mwid = *read_u32_list(payload, "MWID"); break;
            case tag("MDDF"): {
                // A repeated MDDF replaces the earlier entries, as the assignments above do,
                // whereas MCNK chunks accumulate.
                adt->doodads.clear();
                adt->doodads.reserve(payload.size() / 36);
                for (size_t i = 0; i + 36 <= payload.size(); i += 36) {
                    const uint8_t* r = payload.data() + i;
                    adt->doodads.push_back({load_u32(r), load_u32(r + 4),
                                            {load_f32(r + 8), load_f32(r + 12), load_f32(r + 16)},
                                            {load_f32(r + 20), load_f32(r + 24), load_f32(r + 28)},
                                            load_u16(r + 32), load_u16(r + 34)});
                }
                break;
            }
            case tag("MODF"): {
                adt->wmos.clear();
                adt->wmos.reserve(payload.size() / 64);
                for (size_t i = 0; i + 64 <= payload.size(); i += 64) {
                    const uint8_t* r = payload.data() + i;
                    // Bytes 32 to 55 and the last two of each 64-byte record are not kept.
                    adt->wmos.push_back({load_u32(r), load_u32(r + 4),
                                         {load_f32(r + 8), load_f32(r + 12), load_f32(r + 16)},
                                         {load_f32(r + 20), load_f32(r + 24), load_f32(r + 28)},
                                         load_u16(r + 56), load_u16(r + 58), load_u16(r + 60)});
                }
                break;
            }
            case tag("MCNK"):
                // A short MCNK fails the whole tile, while other short chunks merely yield fewer
                // entries.
                if (payload.size() < 128) return std::unexpected(Error{Error::Kind::Truncated, "MCNK header"});
                adt->chunks.push_back(parse_mcnk(payload, budget));
                if (budget.exhausted()) return std::unexpected(Error{Error::Kind::OverBudget, "MCNK sub-chunks"});
                break;
            default: break;
        }
        // end is at least p + 8, so the walk advances even over empty chunks.
        p = end;
    }
    // Every offset may point at the same long name: each name resolved is charged its length and
    // one unit for the entry itself, and the tile fails once they pass the budget.
    auto resolve = [&](const std::vector<uint32_t>& offsets, Bytes blob, std::vector<std::string>& out) {
        out.reserve(offsets.size());
        for (uint32_t o : offsets) {
            // An offset past the blob is clamped so the length below cannot underflow; it costs
            // one unit and adds an empty name, keeping names aligned with their offsets.
            const uint64_t start = std::min<uint64_t>(o, blob.size());
            const auto nul = std::find(blob.begin() + std::ptrdiff_t(start), blob.end(), uint8_t(0));
            // A 20-byte name listed 1000 times is charged 21000 units.
            if (!budget.take(uint64_t(nul - blob.begin()) - start + 1)) return false;
            out.push_back(cstring_at(blob, o));
        }
        return true;
    };
    // Resolved after the walk, so the offset list may come before or after its name table.
    if (!resolve(mmid, mmdx, adt->doodad_names))
        return std::unexpected(Error{Error::Kind::OverBudget, "MMID doodad names"});
    if (!resolve(mwid, mwmo, adt->wmo_names)) return std::unexpected(Error{Error::Kind::OverBudget, "MWID WMO names"});
    return adt;
}

}  // namespace quarnel_adt
