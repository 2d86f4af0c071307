/*
 * Indexes the character texture table by a packed key, and builds a body texture in two steps.
 * composite_plan first decides, without loading a texture, which paths go into which rectangles;
 * CompositePlan::run then loads them and draws them with blit_over. The order of the plan's layers
 * is the draw order, so later entries cover earlier ones. equip_blits resolves which worn item
 * lies over which in each region, and both the plan and forearm_dressed rely on its result.
 */
#include "quarnel_formats/characters/sections.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats::characters::sections {

namespace {

using dbc::FieldType;

constexpr std::string_view kPath = "DBFilesClient\\CharSections.dbc";
// Negative because 0 is a real layer, the lowest one.
constexpr int8_t kNo = -1;

// Indexes both Equipment and the rows of kLayers, so the three orders must stay the same.
enum Slot : size_t { Shirt, Chest, Waist, Legs, Feet, Wrists, Hands, Tabard };

// Slot x region -> layer (higher drawn over lower); kNo: the slot draws nothing there.
constexpr std::array<std::array<int8_t, kRegions>, kSlots> kLayers = {{
    {0, 0, kNo, 0, 0, kNo, kNo, kNo},        // shirt
    {1, 1, kNo, 1, 1, 1, 1, kNo},            // chest
    {kNo, kNo, kNo, kNo, kNo, 2, kNo, kNo},  // waist
    {kNo, kNo, kNo, kNo, kNo, 0, 0, kNo},    // legs
    {kNo, kNo, kNo, kNo, kNo, kNo, 2, 0},    // feet
    {kNo, 2, kNo, kNo, kNo, kNo, kNo, kNo},  // wrists
    {kNo, 3, 0, kNo, kNo, kNo, kNo, kNo},    // hands
    {kNo, kNo, kNo, 4, 4, kNo, kNo, kNo},    // tabard
}};

// Region indexes, shared by the columns of kLayers, kRegionRects and kRegionFolders.
constexpr size_t kArmLower = 1, kTorsoUpper = 3, kTorsoLower = 4, kLegUpper = 5, kLegLower = 6;

// Long sleeves, long skirts, boots and gauntlets (their geoset groups) move a texture up.
uint8_t layer_with_overrides(const Equipment& eq, size_t slot, size_t region, uint8_t layer) {
    // The slot must be filled, since the optional is dereferenced unchecked; equip_blits skips
    // empty slots before calling.
    const ItemLook& item = *eq[slot];
    // Lifts the chest from 1 to 5, above wrists (2) and plain gloves (3). Gloves with a group 0 go
    // to 6 and so still cover the sleeve.
    if (slot == Chest && region == kArmLower && item.geoset_group0) return 5;
    if (slot == Chest && region == kLegLower && item.geoset_group2) return 4;
    if (slot == Legs && region == kLegLower && item.geoset_group2) {
        // A chest that has group 2 takes layer 4 itself, so the legs drop to 3 and stay beneath
        // it.
        return eq[Chest] && eq[Chest]->geoset_group2 ? 3 : 4;
    }
    // Up from 2 to 3, which is still below a chest or legs texture raised to 4.
    if (slot == Feet && region == kLegLower && item.geoset_group0) return 3;
    if (slot == Hands && region == kArmLower && item.geoset_group0) return 6;
    return layer;
}

// Weighted mean in integers, where adding 127 rounds to nearest instead of down. With s 200, d 100
// and a 128: (25600 + 12700 + 127) / 255 = 150. The result cannot exceed 255, so the cast loses
// nothing.
uint8_t blend_byte(uint32_t s, uint32_t d, uint32_t a) { return static_cast<uint8_t>((s * a + d * (255 - a) + 127) / 255); }

// Each side halves per level and stops at 1: a width of 256 is 1 at level 8 and remains 1 at level
// 9. The level must be below 32 for the shift to be defined.
std::pair<uint32_t, uint32_t> level_size(const BlpMipChain& c, uint32_t level) {
    return {std::max<uint32_t>(1, c.width >> level), std::max<uint32_t>(1, c.height >> level)};
}

}  // namespace

// One field left at -1 is enough to make the design incomplete. equip_blits does not ask this; it
// tests only that an emblem was passed.
bool GuildEmblem::is_designed() const {
    return emblem_style != -1 && emblem_color != -1 && border_style != -1 && border_color != -1 &&
           background_color != -1;
}

// Numbers are padded to two digits: emblem style 3 in colour 12 with tag TU ends in
// "Emblem_03_12_TU_U.blp". The Emblem case leaves the switch so that the last return also serves
// as the function's final one.
std::string emblem_layer_path(EmblemLayer layer, const GuildEmblem& e, std::string_view tag) {
    switch (layer) {
        case EmblemLayer::Background:
            return fmt::format("Textures\\GuildEmblems\\Background_{:02}_{}_U.blp", e.background_color, tag);
        case EmblemLayer::Border:
            return fmt::format("Textures\\GuildEmblems\\Border_{:02}_{:02}_{}_U.blp", e.border_style, e.border_color,
                               tag);
        case EmblemLayer::Emblem:
            break;
    }
    return fmt::format("Textures\\GuildEmblems\\Emblem_{:02}_{:02}_{}_U.blp", e.emblem_style, e.emblem_color, tag);
}

std::optional<std::array<std::string, 2>> equip_region_candidates(size_t region, std::string_view name, uint8_t sex) {
    // Must come before kRegionFolders is indexed, which has no entry past 7.
    if (region >= kRegions) return std::nullopt;
    const std::string stem = fmt::format("Item\\TextureComponents\\{}\\{}_", kRegionFolders[region], name);
    return std::array{stem + "U.blp", stem + (sex == 1 ? "F.blp" : "M.blp")};
}

std::vector<std::string> EquipBlit::candidates(uint8_t sex) const {
    if (const auto* item = std::get_if<Item>(&what)) {
        auto two = equip_region_candidates(region, item->name, sex);
        if (!two) return {};
        return {std::move((*two)[0]), std::move((*two)[1])};
    }
    // The variant has two alternatives, so once Item is ruled out this holds an Emblem.
    const auto& e = std::get<Emblem>(what);
    if (region == kTorsoUpper) return {emblem_layer_path(e.layer, e.emblem, "TU")};
    if (region == kTorsoLower) return {emblem_layer_path(e.layer, e.emblem, "TL")};
    return {};
}

// Sorts by placement: within a region each blit goes into the cell numbered by its layer, and
// reading the cells in order gives bottom to top. The item blits hold views into the equipment's
// strings, so the equipment must outlive the returned list.
std::vector<EquipBlit> equip_blits(const Equipment& eq, const std::optional<GuildEmblem>& emblem, bool show_emblem) {
    // An emblem is required in either case; then the caller's switch or bit 0 of the worn tabard's
    // flags turns it on.
    const bool draw_emblem = emblem && (show_emblem || (eq[Tabard] && (eq[Tabard]->flags & 1u) != 0));
    std::vector<EquipBlit> out;
    for (size_t region = 0; region < kRegions; ++region) {
        // Indexed by layer. Eight cells suffice because the highest layer handed out is 6; a
        // larger one in kLayers or the overrides would write past the end.
        std::array<std::optional<EquipBlit>, 8> cells;
        for (size_t slot = 0; slot < kSlots; ++slot) {
            const int8_t base = kLayers[slot][region];
            if (!eq[slot] || base == kNo) continue;
            const std::string& name = eq[slot]->region_textures[region];
            if (name.empty()) continue;
            const uint8_t layer = layer_with_overrides(eq, slot, region, static_cast<uint8_t>(base));
            // When two slots land on the same layer, the later slot replaces the earlier. Legs
            // lowered to 3 by a chest with group 2 thus give way to boots raised to 3 on the lower
            // leg.
            cells[layer] = EquipBlit{EquipBlit::Item{slot, name}, region, layer};
        }
        // Comes after the slot loop on purpose: the emblem takes cell 4 from the tabard's own
        // torso texture, while shirt (0) and chest (1) remain underneath.
        if (draw_emblem && (region == kTorsoUpper || region == kTorsoLower)) {
            cells[2] = EquipBlit{EquipBlit::Emblem{EmblemLayer::Background, *emblem}, region, 2};
            cells[3] = EquipBlit{EquipBlit::Emblem{EmblemLayer::Border, *emblem}, region, 3};
            cells[4] = EquipBlit{EquipBlit::Emblem{EmblemLayer::Emblem, *emblem}, region, 4};
        }
        for (auto& c : cells) {
            if (c) out.push_back(std::move(*c));
        }
    }
    return out;
}

// Works from the textures that would be drawn, so an item with no lower-arm texture name does not
// count. No emblem is passed because emblems touch the torso regions alone. Layer 0 there is the
// shirt; chest, wrists and hands occupy 1 to 6.
bool forearm_dressed(const Equipment& eq) {
    const auto blits = equip_blits(eq, std::nullopt, false);
    return std::any_of(blits.begin(), blits.end(),
                       [](const EquipBlit& b) { return b.region == kArmLower && b.layer >= 1 && b.layer <= 6; });
}

void blit_over(BlpMipChain& dst, const BlpMipChain& src, Rect rect) {
    const size_t levels = std::min(dst.levels.size(), src.levels.size());
    // Stops at the shorter of the two mip chains. The limit of 32 keeps the shifts by level within
    // the width of a 32-bit value.
    for (size_t i = 0; i < levels && i < 32; ++i) {
        const auto level = static_cast<uint32_t>(i);
        // Position and size shrink together: the upper-leg rectangle at (128, 96), 128 by 64,
        // becomes (32, 24), 32 by 16 at level 2. The source is copied pixel for pixel, not scaled
        // to fit.
        const uint32_t x = rect.x >> level, y = rect.y >> level;
        const uint32_t w = std::max<uint32_t>(1, rect.width >> level), h = std::max<uint32_t>(1, rect.height >> level);
        const auto [dw, dh] = level_size(dst, level);
        const auto [sw, sh] = level_size(src, level);
        // Without this the unsigned subtractions below would wrap to huge counts.
        if (x >= dw || y >= dh) continue;
        const uint32_t cols = std::min({dw - x, sw, w});
        const uint32_t rows_n = std::min({dh - y, sh, h});
        auto& d = dst.levels[i];
        const auto& s = src.levels[i];
        for (uint32_t r = 0; r < rows_n; ++r) {
            for (uint32_t c = 0; c < cols; ++c) {
                // Rows are stepped by the full level width, not by the clipped column count. The
                // offsets are 64-bit so that large sizes cannot overflow them.
                const uint64_t so = (static_cast<uint64_t>(r) * sw + c) * 4;
                const uint64_t dof = (static_cast<uint64_t>(y + r) * dw + (x + c)) * 4;
                // Guards against a level whose buffer is shorter than its dimensions imply; such
                // pixels are left out.
                if (so + 4 > s.size() || dof + 4 > d.size()) continue;
                const uint32_t a = s[so + 3];
                if (a == 0) continue;
                if (a == 255) {
                    std::copy_n(s.begin() + static_cast<std::ptrdiff_t>(so), 4, d.begin() + static_cast<std::ptrdiff_t>(dof));
                    continue;
                }
                for (size_t k = 0; k < 3; ++k) d[dof + k] = blend_byte(s[so + k], d[dof + k], a);
                // Coverage adds up rather than being averaged: alpha 128 over an opaque pixel
                // gives 128 + 127 = 255, so an opaque base stays opaque.
                d[dof + 3] = static_cast<uint8_t>(std::min<uint32_t>(255, a + (d[dof + 3] * (255 - a) + 127) / 255));
            }
        }
    }
}

engine::Result<BlpMipChain> CompositePlan::run(const TextureLoader& load) const {
    auto base_tex = load(base);
    if (!base_tex) return std::unexpected(std::move(base_tex.error()).with_context(fmt::format("reading base skin '{}'", base)));
    // blit_over steps through four bytes per pixel, so the base and every layer are converted
    // first.
    BlpMipChain out = std::move(*base_tex).into_rgba8();
    for (const Layer& layer : layers) {
        for (const std::string& path : layer.candidates) {
            auto tex = load(path);
            // A failed load moves on to the next path, which is how an item without a unisex file
            // reaches its gendered one. If none loads, the layer is dropped without an error.
            if (!tex) continue;
            blit_over(out, std::move(*tex).into_rgba8(), layer.rect);
            break;
        }
    }
    return out;
}

// from_records addresses columns by position: 1 to 5 form the key, 6 to 8 are the texture names
// and 9 the flags.
dbc::Schema char_sections_schema() {
    return rows::schema_of("CharSections", {{"ID"},
                                            {"RaceID"},
                                            {"SexID"},
                                            {"SectionType"},
                                            {"VariationIndex"},
                                            {"ColorIndex"},
                                            {"TextureName0", FieldType::String},
                                            {"TextureName1", FieldType::String},
                                            {"TextureName2", FieldType::String},
                                            {"Flags"}});
}

uint64_t CharSections::key(uint8_t race, uint8_t sex, uint8_t type, uint8_t variation, uint8_t color) {
    // One byte per part, so different keys cannot collide: race 1, sex 0, type 3, variation 2,
    // colour 5 gives 0x100030205. Each part is widened before its shift, as race moves past bit
    // 31.
    return (uint64_t{race} << 32) | (uint64_t{sex} << 24) | (uint64_t{type} << 16) | (uint64_t{variation} << 8) |
           uint64_t{color};
}

CharSections CharSections::from_records(const dbc::RecordSet& set) {
    CharSections out;
    for (const dbc::Record r : set.records()) {
        // Rows lacking any of the key columns, or with a non-integer one, are skipped and do not
        // fail the load.
        if (r.size() < 6) continue;
        bool keyed = true;
        for (size_t c = 1; c <= 5; ++c) keyed = keyed && r[c].is_integer();
        if (!keyed) continue;
        auto b = [&](size_t c) { return static_cast<uint8_t>(r[c].raw & 0xFF); };
        const uint64_t k = key(b(1), b(2), b(3), b(4), b(5));
        std::array<std::string, 3> paths;
        for (size_t i = 0; i < 3; ++i) paths[i] = rows::text_or_empty(set, r, 6 + i);
        // Rows flagged in bit 0 are fallbacks: they only fill a free key, and never displace a row.
        const bool fallback = rows::is_int(r, 9) && (r[9].raw & 1u) != 0;
        if (fallback) {
            out.rows_.try_emplace(k, std::move(paths));
        } else {
            // Among unflagged rows with the same key the last wins, and it also replaces a
            // fallback stored earlier. Whether fallbacks come before or after the normal rows
            // therefore makes no difference.
            out.rows_.insert_or_assign(k, std::move(paths));
        }
    }
    return out;
}

engine::Result<CharSections> CharSections::load(const chain::Chain& chain) {
    auto set = rows::read_table(chain, kPath, char_sections_schema(), "CharSections", fmt::format("reading {}", kPath));
    if (!set) return std::unexpected(std::move(set.error()));
    return from_records(*set);
}

// The returned view points into the stored row, so it must not outlive this object.
std::optional<std::string_view> CharSections::tex(uint8_t race, uint8_t sex, uint8_t type, uint8_t variation,
                                                  uint8_t color, size_t index) const {
    if (index > 2) return std::nullopt;
    auto it = rows_.find(key(race, sex, type, variation, color));
    if (it == rows_.end() || it->second[index].empty()) return std::nullopt;
    return std::string_view(it->second[index]);
}

std::optional<std::string_view> CharSections::skin_texture(uint8_t race, uint8_t sex, uint8_t color) const {
    // Skin rows are looked up with variation 0; colour is the one thing that varies within a race
    // and sex.
    return tex(race, sex, Skin, 0, color, 0);
}
std::optional<std::string_view> CharSections::skin_extra_texture(uint8_t race, uint8_t sex, uint8_t color) const {
    return tex(race, sex, Skin, 0, color, 1);
}
std::optional<std::string_view> CharSections::hair_texture(uint8_t race, uint8_t sex, uint8_t style,
                                                           uint8_t color) const {
    return tex(race, sex, Hair, style, color, 0);
}
std::optional<std::string_view> CharSections::hair_mesh_texture(uint8_t race, uint8_t sex, uint8_t style,
                                                                uint8_t color) const {
    // tex reports an empty path as none, so a style whose row exists but names no texture falls
    // back too. The fallback may itself be missing.
    if (auto own = hair_texture(race, sex, style, color)) return own;
    return hair_texture(race, sex, 1, color);
}

std::optional<CompositePlan> CharSections::composite_plan(const CharacterLook& l, const Equipment& equipment,
                                                          const std::optional<GuildEmblem>& emblem,
                                                          bool show_emblem) const {
    auto base = skin_texture(l.race, l.sex, l.skin_color);
    if (!base) return std::nullopt;
    CompositePlan plan;
    plan.base = std::string(*base);
    auto add = [&](std::optional<std::string_view> path, Rect rect) {
        if (path) plan.layers.push_back({{std::string(*path)}, rect});
    };
    // Face rows are coloured by skin, facial hair and hair by hair colour. Texture 0 is the lower
    // face and 1 the upper, except for hair, where 0 is the texture hair_texture returns and the
    // face parts move to 1 and 2.
    add(tex(l.race, l.sex, Face, l.face, l.skin_color, 0), kLowerFace);
    add(tex(l.race, l.sex, Face, l.face, l.skin_color, 1), kUpperFace);
    add(tex(l.race, l.sex, FacialHair, l.facial_hair, l.hair_color, 0), kLowerFace);
    add(tex(l.race, l.sex, FacialHair, l.facial_hair, l.hair_color, 1), kUpperFace);
    add(tex(l.race, l.sex, Hair, l.hair_style, l.hair_color, 1), kLowerFace);
    add(tex(l.race, l.sex, Hair, l.hair_style, l.hair_color, 2), kUpperFace);

    const auto blits = equip_blits(equipment, emblem, show_emblem);
    auto covered_below = [&](size_t region, uint8_t layer) {
        return std::any_of(blits.begin(), blits.end(),
                           [&](const EquipBlit& b) { return b.region == region && b.layer < layer; });
    };
    // Underwear is left out when something lies below the given layer. On the upper leg that means
    // chest (1) or legs (0); a belt at 2 does not count. The choice rests on texture names, not on
    // whether they later load.
    if (!covered_below(kLegUpper, 2)) add(tex(l.race, l.sex, Underwear, 0, l.skin_color, 0), kRegionRects[kLegUpper]);
    // Shirt, chest or an emblem background (2) replaces the underwear here, while a tabard's own
    // texture at 4 leaves it in place.
    if (!covered_below(kTorsoUpper, 3)) {
        add(tex(l.race, l.sex, Underwear, 0, l.skin_color, 1), kRegionRects[kTorsoUpper]);
    }
    // Equipment comes last, over skin and underwear. candidates builds new strings, so the
    // finished plan no longer depends on the equipment.
    for (const EquipBlit& b : blits) plan.layers.push_back({b.candidates(l.sex), kRegionRects[b.region]});
    return plan;
}

// Two kinds of failure stay apart: an empty optional means the table has no base skin for this
// look, an error inside it means that the base skin's file could not be loaded.
std::optional<engine::Result<BlpMipChain>> CharSections::composite_body(const chain::Chain& chain,
                                                                        const CharacterLook& look,
                                                                        const Equipment& equipment,
                                                                        const std::optional<GuildEmblem>& emblem,
                                                                        bool show_emblem) const {
    auto plan = composite_plan(look, equipment, emblem, show_emblem);
    if (!plan) return std::nullopt;
    return plan->run([&](std::string_view path) { return read_texture_mip_chain(chain, path); });
}

}  // namespace quarnel_formats::characters::sections
