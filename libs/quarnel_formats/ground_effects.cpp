/*
 * Joins two DBC tables into a catalog of small models and scatters those models over one terrain
 * chunk. The loader first turns doodad rows into model paths, then resolves each texture row's
 * four slots through them; the scatterer finds an effect by the dominant layer of a cell.
 * Placement draws on a ClutterRandomizer seeded from the chunk's global coordinates, so the same
 * input gives the same doodads. The order and number of shuffle() calls are therefore part of the
 * result: one draw more or less shifts whatever is drawn after it.
 */
#include "quarnel_formats/ground_effects.hpp"

#include <bit>
#include <cmath>

#include <fmt/format.h>

#include "quarnel_bytes/budget.hpp"
#include "quarnel_bytes/cursor.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/dbc.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"

namespace quarnel_formats::ground_effects {

namespace {

// The generator's fixed table, a permutation of 0..255 read as little-endian u32 words at any offset.
constexpr std::array<uint8_t, 256> kTable = {
    0x8E, 0x14, 0x27, 0x99, 0xFD, 0xAA, 0xC7, 0x08, 0xD5, 0xE6, 0x3E, 0x1F, 0xF6, 0xBB, 0x55, 0xDA,
    0x75, 0xA0, 0x4A, 0x6A, 0xE8, 0xBD, 0x97, 0xFF, 0xDE, 0x9B, 0xBC, 0x9F, 0x81, 0x8A, 0xA1, 0x46,
    0x6E, 0x0B, 0xE3, 0x63, 0x76, 0x7A, 0x6C, 0x5D, 0x88, 0xD3, 0x69, 0xCA, 0xC3, 0x47, 0xB9, 0x25,
    0x83, 0xAB, 0xA2, 0x3F, 0xA6, 0x41, 0x7C, 0xBA, 0xE5, 0xAC, 0x95, 0x01, 0x7E, 0xCF, 0x09, 0xC1,
    0xD9, 0x62, 0x70, 0x71, 0x8D, 0xDB, 0x05, 0x02, 0x24, 0x87, 0xEF, 0x54, 0xC6, 0xD4, 0x37, 0x30,
    0xD0, 0x1B, 0xCB, 0x7B, 0xB8, 0xE4, 0xD8, 0xEC, 0x49, 0xCE, 0xAD, 0xDC, 0x13, 0xA9, 0x94, 0xC4,
    0x8F, 0x39, 0xAE, 0x0D, 0x18, 0x52, 0xDD, 0x0E, 0x78, 0xFA, 0xF5, 0x85, 0x58, 0xD2, 0xAF, 0x6D,
    0xA4, 0xB2, 0x53, 0x3B, 0x51, 0xA5, 0x50, 0xBE, 0xFC, 0x2D, 0xF4, 0x11, 0x48, 0x98, 0x16, 0xF1,
    0x86, 0xDF, 0x3D, 0x66, 0x5E, 0x44, 0x2E, 0x2F, 0x36, 0x07, 0x6B, 0x17, 0x8B, 0x29, 0x4C, 0xB6,
    0xE2, 0x89, 0x5F, 0xE7, 0xCD, 0xA7, 0x21, 0xE1, 0x4D, 0xC9, 0x65, 0xED, 0xFE, 0xEE, 0x9C, 0x23,
    0x33, 0x7D, 0xB7, 0x04, 0x9E, 0x9A, 0x2A, 0x40, 0xB3, 0x10, 0x5B, 0xF3, 0x82, 0x77, 0x1C, 0x92,
    0x20, 0x4E, 0x1E, 0x57, 0x22, 0x72, 0x06, 0x8C, 0x67, 0x2C, 0x73, 0xFB, 0x59, 0xC2, 0x0A, 0xBF,
    0x79, 0x5C, 0xF9, 0x0C, 0x28, 0x1A, 0x12, 0x68, 0x74, 0x34, 0x19, 0x42, 0xB1, 0xC0, 0x84, 0xF8,
    0x38, 0xF0, 0x15, 0x9D, 0x60, 0xF2, 0x3A, 0x6F, 0xB4, 0x90, 0xEB, 0x91, 0x1D, 0x7F, 0x35, 0x61,
    0x5A, 0x32, 0x03, 0x56, 0xA3, 0xC5, 0x2B, 0x93, 0x80, 0x0F, 0x4B, 0x43, 0xF7, 0xA8, 0xE0, 0x3C,
    0x96, 0xD1, 0x64, 0x26, 0xD7, 0x45, 0xCC, 0x4F, 0xC8, 0xB0, 0xE9, 0xB5, 0x00, 0xD6, 0x31, 0xEA,
};

constexpr char kDoodadFile[] = "DBFilesClient\\GroundEffectDoodad.dbc";
constexpr char kTextureFile[] = "DBFilesClient\\GroundEffectTexture.dbc";
constexpr uint32_t kEmptySlot = 0xFFFFFFFF;
constexpr float kPi = 3.1415927f;
// A corrupt density (a u32 from the table) must not turn one chunk into billions of draws; real
// tables stay far below this.
constexpr uint32_t kMaxDensity = 1024;

// Reads four bytes, so offset may be at most 252. The cursors stay within that: the highest one
// from_seed() or shuffle() makes from a seed is 240.
uint32_t table_word(uint32_t offset) { return quarnel_bytes::load_u32(kTable.data() + offset); }

// The float with exponent 0 and the low 23 bits of r as mantissa: 1 <= f < 2.
float mantissa(uint32_t r) { return std::bit_cast<float>(0x3F800000u | (r & 0x7FFFFFu)); }
// Bit 31 picks the half and the low 23 bits the distance: r = 0 gives -1, r = 0x80000000 gives 1.
// The range is -1 to 1 with both ends reachable, but never exactly 0.
float sym(uint32_t r) { return int32_t(r) < 0 ? 2.0f - mantissa(r) : mantissa(r) - 2.0f; }
// Maps sym() onto 0 to 1, both ends included, so the triangle weights built from it can be exactly
// 0.
float unit(uint32_t r) { return (sym(r) + 1.0f) * 0.5f; }

// A column past the row's end and a cell that is no integer both give nullopt, which lets the
// callers skip a damaged row instead of failing the table.
std::optional<uint32_t> integer_at(const dbc::Record& r, size_t column) {
    if (column >= r.size() || !r[column].is_integer()) return std::nullopt;
    return r[column].as_u32();
}

// "World\NoDXT\Detail\" + the file stem of the table's path + ".m2".
std::string detail_model(std::string_view path) {
    const size_t slash = path.find_last_of("\\/");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The folder is cut off first, so a dot in a folder name is not taken for the extension:
    // "a.b\Grass01.mdl" gives "World\NoDXT\Detail\Grass01.m2".
    if (const size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    return fmt::format("World\\NoDXT\\Detail\\{}.m2", name);
}

engine::Result<dbc::RecordSet> read_table(const chain::Chain& chain, const char* path, dbc::Schema schema) {
    auto bytes = chain.read(path);
    if (!bytes) return std::unexpected(std::move(bytes.error()).with_context(fmt::format("reading {}", path)));
    // Copied before the call, because the schema is moved away in the same argument list that
    // needs its name.
    const std::string name = schema.name();
    return dbc::parse(*bytes, std::move(schema), name);
}

using V3 = std::array<float, 3>;
// Weighted sum of three points. The weights passed in by the scatterer add up to 1 and are not
// negative, which keeps the point inside the triangle.
V3 combine(float a, V3 pa, float b, V3 pb, float c, V3 pc) {
    return {a * pa[0] + b * pb[0] + c * pc[0], a * pa[1] + b * pb[1] + c * pc[1], a * pa[2] + b * pb[2] + c * pc[2]};
}

}  // namespace

// Empty slots are dropped, so an index into the result is not a slot number.
std::vector<std::string> GroundEffect::models() const {
    std::vector<std::string> out;
    for (const auto& s : slots)
        if (s) out.push_back(*s);
    return out;
}

// The pointer leads into the map and lasts only as long as that entry; an unknown id gives
// nullptr.
const GroundEffect* GroundEffectCatalog::effect(uint32_t id) const {
    const auto it = effects.find(id);
    return it == effects.end() ? nullptr : &it->second;
}

// Each cursor is four times a remainder, so it is a multiple of 4 that fits its byte (at most 240,
// 232, 208 and 184). For h = 100 the remainders 39, 41, 47 and 6 give the cursors 156, 164, 188
// and 24.
ClutterRandomizer ClutterRandomizer::from_seed(uint32_t h) {
    ClutterRandomizer r;
    r.value = h;
    r.cursors = (4 * (h % 61)) | ((4 * (h % 59)) << 8) | ((4 * (h % 53)) << 16) | ((4 * (h % 47)) << 24);
    return r;
}

ClutterRandomizer ClutterRandomizer::for_chunk(uint32_t tile_column, uint32_t tile_row, uint32_t index_x,
                                               uint32_t index_y) {
    // Sixteen chunks a side make a tile, so these are chunk coordinates across the whole map. Tile
    // column 32, row 48 with index 3, 5 gives gx = 515 and gy = 773, hence the seed 0x03050203.
    const uint32_t gx = tile_column * 16 + index_x, gy = tile_row * 16 + index_y;
    return from_seed((gy << 16) + (gx & 0xFFFF));
}

uint32_t ClutterRandomizer::shuffle() {
    static constexpr uint32_t kStep[4] = {28, 24, 12, 4};
    static constexpr uint32_t kWrap[4] = {216, 212, 200, 184};
    uint32_t c[4];
    for (int i = 0; i < 4; ++i) {
        const uint32_t v = (cursors >> (8 * i)) & 0xFF;
        // Steps each cursor back, modulo 244, 236, 212 and 188, which are kStep + kWrap and four
        // times the divisors in from_seed(). Cursor 0 goes from 40 to 12, but from 8 to 224.
        // Changing one table without the other breaks the cycle.
        c[i] = v < kStep[i] ? v + kWrap[i] : v - kStep[i];
    }
    cursors = c[0] | (c[1] << 8) | (c[2] << 16) | (c[3] << 24);
    // The sum wraps modulo 2^32. Cursors 3, 2 and 1 are rotated by 1, 2 and 3 bits in that order,
    // not by their own number.
    value += table_word(c[0]) ^ std::rotl(table_word(c[3]), 1) ^ std::rotl(table_word(c[2]), 2) ^
             std::rotl(table_word(c[1]), 3);
    return value;
}

engine::Result<GroundEffectCatalog> load_ground_effect_catalog(const chain::Chain& chain, uint8_t doodad_key_column) {
    using dbc::FieldType;
    dbc::Schema doodad_schema("GroundEffectDoodad");
    doodad_schema.add_field("ID", FieldType::U32).add_field("InternalId", FieldType::U32).add_field("ModelPath", FieldType::String);
    auto doodads = read_table(chain, kDoodadFile, std::move(doodad_schema));
    if (!doodads) return std::unexpected(std::move(doodads.error()));
    std::unordered_map<uint32_t, std::string> models;
    for (const auto& r : doodads->records()) {
        // The caller chooses which column the texture rows refer to. With a column beyond the row
        // no key is found, and the catalog ends up empty without an error.
        const auto key = integer_at(r, doodad_key_column);
        const auto path = dbc::str_at(*doodads, r, 2);
        if (!key || !path || path->empty()) continue;
        // When two rows share a key, the later one wins.
        models[*key] = detail_model(*path);
    }

    dbc::Schema texture_schema("GroundEffectTexture");
    texture_schema.add_field("ID", FieldType::U32);
    for (int i = 0; i < 4; ++i) texture_schema.add_field(fmt::format("Doodad{}", i), FieldType::U32);
    texture_schema.add_field("Density", FieldType::U32).add_field("Sound", FieldType::U32);
    auto textures = read_table(chain, kTextureFile, std::move(texture_schema));
    if (!textures) return std::unexpected(std::move(textures.error()));

    // Every texture row may name the same doodads, whose paths can be long: each path copied into a
    // slot is charged to a budget from the two tables' sizes, and a catalog past it fails.
    const auto table_bytes = [](const dbc::RecordSet& t) {
        // Four bytes a cell plus the string block. The row count is widened to 64 bits before it
        // is multiplied, so a large table cannot wrap the sum.
        return 20 + 4 * uint64_t(t.size()) * t.column_count() + t.string_block().size();
    };
    auto budget = quarnel_bytes::Budget::for_input(table_bytes(*doodads) + table_bytes(*textures));
    GroundEffectCatalog catalog;
    for (const auto& r : textures->records()) {
        const auto id = integer_at(r, 0);
        if (!id) continue;
        GroundEffect e;
        bool any = false;
        for (size_t s = 0; s < 4; ++s) {
            const uint32_t key = integer_at(r, 1 + s).value_or(0);
            // Only this marker means an empty slot. Key 0 is looked up like any other, and a cell
            // that cannot be read counts as 0.
            if (key == kEmptySlot) continue;
            if (const auto it = models.find(key); it != models.end()) {
                if (!budget.take(it->second.size() + 1))
                    return engine::fail("GroundEffectTexture exceeds its work budget: doodad slots");
                e.slots[s] = it->second;
                any = true;
            }
        }
        // An effect without a single model is left out, so effect() returns nullptr for it and the
        // scatterer skips the cell without drawing numbers.
        if (!any) continue;
        e.density = r.size() >= 6 ? integer_at(r, 5).value_or(0) : 0;
        catalog.effects[*id] = std::move(e);
    }
    return catalog;
}

std::vector<GroundDoodadPlacement> scatter_ground_doodads(const terrain::ChunkMesh& chunk,
                                                          const GroundEffectCatalog& catalog, uint32_t tile_column,
                                                          uint32_t tile_row, float density_scale) {
    std::vector<GroundDoodadPlacement> out;
    // Written as a negated comparison so that NaN is turned away too. The 145 positions are 9 x 9
    // corners plus 8 x 8 cell centres.
    if (!(density_scale > 0.0f) || chunk.positions.size() < 145 || catalog.effects.empty()) return out;
    const float wanted = std::round(density_scale * 16.0f);
    if (!(wanted > 0.0f)) return out;
    // Scale 1 scatters 16 cells, a scale below 1/32 rounds to none, and 16 or more stops at 256.
    // The limit is tested as a float because converting a value too large for uint32_t is
    // undefined.
    const uint32_t n = wanted >= 256.0f ? 256 : uint32_t(wanted);

    ClutterRandomizer rng = ClutterRandomizer::for_chunk(tile_column, tile_row, chunk.index_x, chunk.index_y);
    std::vector<std::pair<uint32_t, uint32_t>> cells(n);  // (row, column)
    // All cells are drawn before any doodad, so the effects found later cannot change which cells
    // are picked. The first draw of a pair is the column, the second the row, and a cell may come
    // up more than once.
    for (auto& cell : cells) {
        const uint32_t ra = rng.shuffle(), rb = rng.shuffle();
        cell = {rb & 7, ra & 7};
    }
    for (uint32_t k = 0; k < n; ++k) {
        const auto [row, col] = cells[k];
        const uint32_t cell = row * 8 + col;
        if (chunk.no_effect_doodad[cell] != 0) continue;
        // Each of the 16 hole bits covers 2 x 2 cells: row 5, column 2 tests bit 2 * 4 + 1 = 9.
        if (chunk.holes & (1u << ((row / 2) * 4 + col / 2))) continue;
        const uint8_t layer = chunk.dominant_layer[cell];
        if (layer >= chunk.layer_textures.size() || layer >= chunk.layer_effects.size()) continue;
        const GroundEffect* effect = catalog.effect(chunk.layer_effects[layer]);
        if (!effect) continue;
        const uint32_t d = std::min(effect->density == 0 ? 8u : effect->density, kMaxDensity);
        // Vertices run in strips of 17, nine corners and then eight centres. Row 2, column 3
        // starts at 37: corners 37, 38, 54 and 55, centre 46.
        const uint32_t p00 = 17 * row + col;
        const V3 a = chunk.positions[p00], b = chunk.positions[p00 + 1], c = chunk.positions[p00 + 17],
                 e = chunk.positions[p00 + 18], m = chunk.positions[p00 + 9];
        for (uint32_t j = 0; j < d; ++j) {
            const uint32_t r1 = rng.shuffle(), r2 = rng.shuffle();
            // Adding k makes repeated visits to a cell start at different slots. An empty slot has
            // already used two draws but skips the other two, an order that later placements
            // depend on.
            const auto& slot = effect->slots[(j + k) % 4];
            if (!slot) continue;
            const uint32_t r3 = rng.shuffle(), r4 = rng.shuffle();
            const float u = unit(r1), s = unit(r2);
            V3 p;
            // The cell is split into four triangles that meet at the centre m, with u running from
            // a to b and s from a to c. This half holds the triangles touching a: u = 0.5, s =
            // 0.25 weighs m by 0.5 and a and b by 0.25 each.
            if (u + s <= 1.0f) {
                p = u >= s ? combine(2 * s, m, 1 - u - s, a, u - s, b) : combine(2 * u, m, s - u, c, 1 - u - s, a);
            } else {
                // The half touching e: u = 0.75, s = 0.5 weighs m by 0.5 and b and e by 0.25 each.
                p = s < u ? combine(2 * (1 - u), m, u - s, b, u + s - 1, e) : combine(2 * (1 - s), m, u + s - 1, e, s - u, c);
            }
            // The fourth draw turns the model by up to pi either way; the third scales it between
            // 0.9 and 1.1.
            out.push_back({*slot, p, sym(r4) * kPi, 1.0f + 0.1f * sym(r3)});
        }
    }
    return out;
}

}  // namespace quarnel_formats::ground_effects
