/*
 * Decodes the chunks of a WMO root file into plain lists. Each list parser takes the bytes of the
 * whole file, finds its own chunk by tag and cuts it into records of a fixed size, so the parsers
 * share no state and can be called alone and in any order. A chunk that is not found gives an
 * empty list, not an error. parse_wmo_root is the one that can fail: it first runs the general
 * chunk reader, then adds doodads, sets, group information, portals, fogs and the skybox from the
 * same bytes.
 */
#include "quarnel_formats/models/wmo/root.hpp"

#include <algorithm>

#include "engine/core/utf8.hpp"
#include "quarnel_bytes/budget.hpp"
#include "quarnel_bytes/cursor.hpp"
#include "quarnel_bytes/utf8_lossy.hpp"
#include "quarnel_m2/models/model_path.hpp"
#include "quarnel_wmo/chunks.hpp"

namespace quarnel_formats::models::wmo::root {

namespace {

using quarnel_bytes::load_f32;
using quarnel_bytes::load_u16;
using quarnel_bytes::load_u32;
using quarnel_wmo::Bytes;
using quarnel_wmo::tag;

// A chunk that is not found becomes an empty span, so callers handle absent and empty chunks
// alike.
Bytes first_chunk(Bytes bytes, uint32_t t) { return quarnel_wmo::find_chunk(bytes, t).value_or(Bytes{}); }

// Calls `read` with a pointer to each whole record of N bytes; `read` gets no length and must stay
// within N. A partial record at the end is dropped: 100 bytes with N = 48 give two records and
// leave 4 bytes unread.
template <class T, size_t N, class Read>
std::vector<T> entries(Bytes data, Read read) {
    std::vector<T> out;
    out.reserve(data.size() / N);
    for (size_t i = 0; i + N <= data.size(); i += N) out.push_back(read(data.data() + i));
    return out;
}

std::array<float, 3> vec3_at(const uint8_t* p) { return {load_f32(p), load_f32(p + 4), load_f32(p + 8)}; }

// Decodes one code point of valid UTF-8 at s[i] and its length.
std::pair<uint32_t, size_t> decode(std::string_view s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return {b, 1};
    // The lead byte gives the length, and 0x7F >> len masks off its length bits. For E3 80 80, len
    // is 3 and the mask 0x0F, so cp goes 0x3, 0xC0, 0x3000. Nothing here checks bounds, so s must
    // already be valid UTF-8 and i must stand on a lead byte.
    const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    uint32_t cp = b & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return {cp, len};
}

bool is_white_space(uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Trims Unicode white space from both ends of valid UTF-8.
std::string_view trim(std::string_view s) {
    size_t start = 0;
    while (start < s.size()) {
        auto [cp, len] = decode(s, start);
        if (!is_white_space(cp)) break;
        start += len;
    }
    // The end is found by walking forward too, since decode needs a lead byte. last_kept moves
    // only past code points that are not white space, so inner spaces stay: " a b " has start 1
    // and last_kept 4, which gives "a b".
    size_t end = start, last_kept = start;
    while (end < s.size()) {
        auto [cp, len] = decode(s, end);
        end += len;
        if (!is_white_space(cp)) last_kept = end;
    }
    return s.substr(start, last_kept - start);
}

std::optional<std::string> read_skybox(Bytes bytes) {
    const Bytes data = first_chunk(bytes, tag("MOSB"));
    // Without a zero byte the text runs to the end of the chunk.
    const auto nul = std::find(data.begin(), data.end(), uint8_t(0));
    const std::string_view text(reinterpret_cast<const char*>(data.data()), size_t(nul - data.begin()));
    // This check must come before trim, whose decoding reads continuation bytes without looking at
    // the length.
    if (!engine::utf8::valid(text)) return std::nullopt;
    const std::string_view trimmed = trim(text);
    if (trimmed.empty()) return std::nullopt;
    return quarnel_m2::models::model_path(trimmed);
}

}  // namespace

WmoPortals parse_wmo_portals(std::span<const uint8_t> bytes) {
    WmoPortals p;
    p.vertices = entries<std::array<float, 3>, 12>(first_chunk(bytes, tag("MOPV")), vec3_at);
    p.infos = entries<WmoPortalInfo, 20>(first_chunk(bytes, tag("MOPT")), [](const uint8_t* r) {
        return WmoPortalInfo{load_u16(r), load_u16(r + 2),
                             {load_f32(r + 4), load_f32(r + 8), load_f32(r + 12), load_f32(r + 16)}};
    });
    p.refs = entries<WmoPortalRef, 8>(first_chunk(bytes, tag("MOPR")), [](const uint8_t* r) {
        // The third field is signed: stored 0xFFFF becomes -1. The last two bytes of the 8-byte
        // record are not read.
        return WmoPortalRef{load_u16(r), load_u16(r + 2), int16_t(load_u16(r + 4))};
    });
    return p;
}

std::vector<WmoFog> parse_wmo_fogs(std::span<const uint8_t> bytes) {
    return entries<WmoFog, 48>(first_chunk(bytes, tag("MFOG")), [](const uint8_t* r) {
        return WmoFog{load_u32(r),        vec3_at(r + 4),     load_f32(r + 0x10), load_f32(r + 0x14),
                      load_f32(r + 0x18), load_f32(r + 0x1C), load_u32(r + 0x20), load_f32(r + 0x24),
                      load_f32(r + 0x28), load_u32(r + 0x2C)};
    });
}

std::vector<WmoGroupInfo> parse_wmo_group_infos(std::span<const uint8_t> bytes) {
    return entries<WmoGroupInfo, 32>(first_chunk(bytes, tag("MOGI")), [](const uint8_t* r) {
        const uint32_t flags = load_u32(r);
        // Flags 0x2000 count as interior, while 0x2008 or 0x2040 do not. The last four bytes of
        // the 32-byte record are skipped.
        return WmoGroupInfo{flags, vec3_at(r + 4), vec3_at(r + 0x10), (flags & (0x08 | 0x40)) == 0,
                            (flags & 0x40000) != 0};
    });
}

uint32_t wmo_root_id(std::span<const uint8_t> bytes) {
    const auto mohd = quarnel_wmo::find_chunk(bytes, tag("MOHD"));
    // The id takes bytes 32 to 35, so a shorter chunk cannot hold it and gives 0 as a missing one
    // does.
    if (!mohd || mohd->size() < 36) return 0;
    return load_u32(mohd->data() + 0x20);
}

engine::Result<WmoRoot> parse_wmo_root(std::span<const uint8_t> bytes) {
    auto parsed = quarnel_wmo::parse_wmo(bytes);
    if (!parsed) return std::unexpected(engine::Error(parsed.error().to_string()).with_context("parsing WMO root"));
    // The chunk reader also accepts group files, so the variant is checked before it is moved into
    // the result; chunks() relies on this to be non-null.
    if (!std::holds_alternative<quarnel_wmo::WmoRoot>(*parsed)) return engine::fail("not a WMO root file");
    WmoRoot out{std::move(*parsed), {}, {}, {}, {}, {}, {}};
    const Bytes names = first_chunk(bytes, tag("MODN"));
    // Every doodad may name the same long MODN text: each name copied is charged its length plus one
    // for the entry, and a root past its budget fails rather than holding gigabytes of names.
    auto budget = quarnel_bytes::Budget::for_input(bytes.size());
    out.doodads = entries<WmoDoodad, 40>(first_chunk(bytes, tag("MODD")), [&](const uint8_t* r) {
        WmoDoodad d;
        // The name offset is only the low 24 bits of the first four bytes; r[3] is not part of it
        // and is left out here.
        const uint32_t offset = uint32_t(r[0]) | (uint32_t(r[1]) << 8) | (uint32_t(r[2]) << 16);
        // An offset outside MODN leaves the name empty but still yields the doodad. Dropping it
        // would shift the later ones, and the doodad sets refer to doodads by position.
        if (offset < names.size() && !budget.exhausted()) {
            const auto start = names.begin() + offset;
            const auto end = std::find(start, names.end(), uint8_t(0));
            if (budget.take(uint64_t(end - start) + 1))
                d.name = quarnel_bytes::utf8_lossy(Bytes(&*start, size_t(end - start)));
        }
        d.position = vec3_at(r + 4);
        d.rotation = {load_f32(r + 0x10), load_f32(r + 0x14), load_f32(r + 0x18), load_f32(r + 0x1C)};
        d.scale = load_f32(r + 0x20);
        // The colour is stored blue, green, red, alpha, and the first and third bytes are swapped:
        // 10 20 30 FF becomes {30, 20, 10, FF}.
        d.color = {r[0x26], r[0x25], r[0x24], r[0x27]};
        return d;
    });
    // The record reader can only return a doodad, so an overrun is turned into an error here,
    // after the whole chunk has been walked.
    if (budget.exhausted()) return engine::fail("WMO root exceeds its work budget: MODD doodad names");
    // The first 20 bytes of each 32-byte set are skipped; only the start index and the count are
    // kept, and neither is checked against the number of doodads.
    out.doodad_sets = entries<std::pair<uint32_t, uint32_t>, 32>(
        first_chunk(bytes, tag("MODS")), [](const uint8_t* r) { return std::pair{load_u32(r + 20), load_u32(r + 24)}; });
    out.group_infos = parse_wmo_group_infos(bytes);
    out.portals = parse_wmo_portals(bytes);
    out.fogs = parse_wmo_fogs(bytes);
    out.skybox = read_skybox(bytes);
    return out;
}

// The colours keep the order of the materials, so a material index also indexes this list. It is
// empty when `root` holds a group.
std::vector<std::array<float, 3>> WmoRoot::material_diff_colors() const {
    std::vector<std::array<float, 3>> out;
    if (const auto* r = chunks())
        for (const auto& m : r->materials)
            out.push_back({float(m.diffuse_color[0]) / 255.0f, float(m.diffuse_color[1]) / 255.0f,
                           float(m.diffuse_color[2]) / 255.0f});
    return out;
}

std::vector<uint32_t> WmoRoot::material_ground_types() const {
    std::vector<uint32_t> out;
    if (const auto* r = chunks())
        for (const auto& m : r->materials) out.push_back(m.ground_type);
    return out;
}

}  // namespace quarnel_formats::models::wmo::root
