/*
 * Prepares colours, doodad lighting and liquid of a WMO building. Packed colours are scaled by
 * their brightest channel and returned as floats. The group reference lists are inverted into an
 * owner and a group list for each doodad, and resolve_doodad_bases() takes both to pick lights and
 * colours. Liquid cells that several groups hold at the same centre are reduced to one group,
 * matched by a key made from the rounded centre.
 */
#include "quarnel_assets/wmo/helpers.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace quarnel_assets::wmo {

namespace {

// Red is the lowest byte, as pack_colour() lays it out; the top byte is ignored.
std::array<uint32_t, 3> channels(uint32_t c) { return {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}; }

FloatColour to_float(const std::array<uint32_t, 3>& c) { return {float(c[0]) / 255.0f, float(c[1]) / 255.0f, float(c[2]) / 255.0f}; }

// Saturating conversion of a rounded coordinate to a signed 32-bit key part; NaN gives 0.
int32_t key_part(float v) {
    const float r = std::round(v * 100.0f);  // half away from zero
    if (std::isnan(r)) return 0;
    // Converting a float outside the int32_t range is undefined, so both ends are caught first.
    // The bound is 2^31 because a float cannot hold INT32_MAX exactly.
    if (r >= 2147483648.0f) return INT32_MAX;
    if (r <= -2147483648.0f) return INT32_MIN;
    return int32_t(r);
}

// The inner cast of y stops a negative value from sign-extending over x: (1, -1) gives
// 0x00000001FFFFFFFF.
uint64_t key_of(int32_t x, int32_t y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }

// The key of cell i, when the cell is keyed.
std::optional<uint64_t> cell_key(const quarnel_formats::liquid::LiquidMesh& m, uint32_t i) {
    // Also keeps the division by width - 1 below from dividing by zero.
    if (m.width < 2 || m.height < 2) return std::nullopt;
    const uint32_t row = i / (m.width - 1), col = i % (m.width - 1);
    if (row >= m.height - 1) return std::nullopt;
    // The two opposite corners of the cell, in 64 bits so the products cannot wrap. With a width
    // of 3, cell 3 is row 1, column 1, and its corners are vertices 4 and 8.
    const uint64_t l = uint64_t(row) * m.width + col, h = uint64_t(row + 1) * m.width + col + 1;
    if (l >= m.positions.size() || h >= m.positions.size()) return std::nullopt;
    const auto& a = m.positions[l];
    const auto& b = m.positions[h];
    // Only the first two coordinates count, in hundredths: a centre of (10, 4.5) becomes the parts
    // 1000 and 450. Cells that differ in height alone share a key.
    return key_of(key_part((a[0] + b[0]) * 0.5f), key_part((a[1] + b[1]) * 0.5f));
}

}  // namespace

uint32_t pack_colour(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16); }

FloatColour cap96(uint32_t colour) {
    auto c = channels(colour);
    const uint32_t m = std::max({c[0], c[1], c[2]});
    if (m >= 97) {
        // 24480 is 255 * 96. For a brightest channel of 200 the factor is 122, which takes 200 to
        // 96 and a channel of 100 to 48.
        const auto s = uint32_t(std::nearbyint(24480.0f / float(m) - 0.5f));  // ties to even
        for (auto& v : c) v = (v * s + 255) >> 8;
    }
    return to_float(c);
}

FloatColour floor_raise(uint32_t colour, uint32_t target) {
    auto c = channels(colour);
    const uint32_t m = std::max({c[0], c[1], c[2]});
    // Black stays black, which also avoids dividing by zero. With a target of 112, (56, 28, 0)
    // becomes (112, 56, 0).
    if (m >= 1 && m < target)
        for (auto& v : c) v = v * target / m;
    return to_float(c);
}

FloatColour floor112(uint32_t colour) { return floor_raise(colour, 112); }
FloatColour floor168(uint32_t colour) { return floor_raise(colour, 168); }

// The first group in order that names a doodad owns it; references past the doodad count are
// ignored.
std::vector<std::optional<uint16_t>> modr_owners(size_t doodad_count, GroupRefs refs) {
    std::vector<std::optional<uint16_t>> out(doodad_count);
    for (size_t g = 0; g < refs.size(); ++g)
        for (uint16_t d : refs[g])
            if (d < doodad_count && !out[d]) out[d] = uint16_t(g);
    return out;
}

// Groups are visited in ascending order, so comparing with the last entry is enough to drop
// repeats within one group. A doodad nobody names gets a pointer to an empty list, not a null one.
std::vector<std::shared_ptr<const std::vector<uint16_t>>> modr_refs(size_t doodad_count, GroupRefs refs) {
    std::vector<std::vector<uint16_t>> lists(doodad_count);
    for (size_t g = 0; g < refs.size(); ++g)
        for (uint16_t d : refs[g])
            if (d < doodad_count && (lists[d].empty() || lists[d].back() != g)) lists[d].push_back(uint16_t(g));
    std::vector<std::shared_ptr<const std::vector<uint16_t>>> out;
    out.reserve(doodad_count);
    for (auto& l : lists) out.push_back(std::make_shared<const std::vector<uint16_t>>(std::move(l)));
    return out;
}

std::vector<DoodadBase> resolve_doodad_bases(std::span<const quarnel_formats::models::wmo::root::WmoDoodad> doodads,
                                             std::span<const std::optional<uint16_t>> owners,
                                             std::span<const std::shared_ptr<const std::vector<uint16_t>>> groups,
                                             std::span<const quarnel_formats::models::wmo::root::WmoGroupInfo> infos,
                                             std::span<const std::vector<uint16_t>> group_lights) {
    std::vector<DoodadBase> out(doodads.size());
    for (size_t d = 0; d < doodads.size(); ++d) {
        // Doodads without an owner or groups keep the default base. The test for an empty list
        // matters because all_of below would be true for it.
        if (d >= owners.size() || !owners[d] || d >= groups.size() || !groups[d] || groups[d]->empty()) continue;
        // One exterior group, or one index past infos, is enough to make the doodad not interior.
        const bool interior = std::all_of(groups[d]->begin(), groups[d]->end(),
                                          [&](uint16_t g) { return g < infos.size() && infos[g].interior; });
        if (!interior) continue;
        const uint16_t owner = *owners[d];
        // Lights come from the owning group alone, even when several groups name the doodad.
        out[d].lights = owner < group_lights.size() ? group_lights[owner] : std::vector<uint16_t>{};
        const auto& c = doodads[d].color;
        const uint32_t packed = pack_colour(c[0], c[1], c[2]);
        out[d].capped_colour = cap96(packed);
        out[d].raised_colour = floor112(packed);
    }
    return out;
}

bool liquid_is_consistent(const quarnel_formats::liquid::LiquidMesh& m) {
    if (m.width < 2 || m.height < 2) return false;
    const uint64_t vertices = uint64_t(m.width) * m.height, cells = uint64_t(m.width - 1) * (m.height - 1);
    if (m.positions.size() != vertices || m.cells.size() != cells) return false;
    // The optional arrays are either empty or full size.
    if (!m.bit7_cells.empty() && m.bit7_cells.size() != cells) return false;
    if (!m.uvs.empty() && m.uvs.size() != vertices) return false;
    if (!m.depths.empty() && m.depths.size() != vertices) return false;
    if (m.indices.size() % 3 != 0) return false;
    return std::all_of(m.indices.begin(), m.indices.end(), [&](uint32_t i) { return i < vertices; });
}

void resolve_shared_liquid_cells(std::vector<std::optional<quarnel_formats::liquid::LiquidMesh>>& liquids) {
    // Only a drawn cell whose liquid flag (bit 7 of its tile's flags) is set is shared out between
    // the groups; every other cell stays with its own group, whatever its centre.
    const auto wet = [](const quarnel_formats::liquid::LiquidMesh& m, uint32_t i) {
        return i < m.bit7_cells.size() && m.bit7_cells[i] != 0;
    };
    std::unordered_map<uint64_t, size_t> owner;
    for (size_t g = 0; g < liquids.size(); ++g) {
        if (!liquids[g]) continue;
        const auto& m = *liquids[g];
        // emplace keeps an existing entry, so the lowest group holding a key owns it. If groups 0
        // and 2 both have a wet cell centred on (10, 4.5), group 0 keeps it and group 2 gives it
        // up.
        for (uint32_t i = 0; i < m.cells.size(); ++i)
            if (m.cells[i] == 1 && wet(m, i))
                if (auto k = cell_key(m, i)) owner.emplace(*k, g);
    }
    if (owner.empty()) return;
    for (size_t g = 0; g < liquids.size(); ++g) {
        if (!liquids[g]) continue;
        auto& m = *liquids[g];
        // Keys are worked out before retain_cells() starts, so the predicate needs no positions.
        std::vector<std::optional<uint64_t>> keys(m.cells.size());
        for (uint32_t i = 0; i < m.cells.size(); ++i) keys[i] = cell_key(m, i);
        m.retain_cells([&](uint32_t i) {
            if (i >= keys.size() || !keys[i] || m.cells[i] == 0 || !wet(m, i)) return true;
            auto it = owner.find(*keys[i]);
            // Compares groups, not cells: two cells of the owning group with the same key both
            // stay.
            return it != owner.end() && it->second == g;
        });
        // A mesh without triangles is dropped whole. This comes last because m refers into the
        // optional being reset.
        if (m.indices.empty()) liquids[g].reset();
    }
}

}  // namespace quarnel_assets::wmo
