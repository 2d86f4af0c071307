/*
 * Fills three lookup maps from DBC tables, then turns a character's look and a summary of worn
 * equipment into a sorted list of geoset ids. The selection edits one working list in stages:
 * defaults, hair and facial hair, helmet, then equipment. The early stages write at fixed
 * positions while the later ones erase id ranges and append, so the stages cannot be reordered
 * freely.
 */
#include "quarnel_formats/characters/geosets.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats::characters::geosets {

namespace {

using rows::is_int;
using rows::u32_or;

// Positions in EquipGeosets::slots, so the order here must match the order listed there.
enum Slot : size_t { Shirt, Chest, Waist, Legs, Feet, Wrists, Hands, Tabard };

// Keeps the low 8 bits, so a raw 257 becomes 1. The field type is not looked at, which is why load
// tests is_int on these columns first.
uint8_t low(const dbc::Record& r, size_t c) { return static_cast<uint8_t>(r[c].raw & 0xFF); }

void clear_range(std::vector<uint32_t>& ids, uint32_t lo, uint32_t hi) {
    std::erase_if(ids, [&](uint32_t id) { return id >= lo && id <= hi; });
}

engine::Result<dbc::RecordSet> read(const chain::Chain& chain, std::string_view file, dbc::Schema schema) {
    const std::string path = fmt::format("DBFilesClient\\{}", file);
    // Copied out before the schema is moved in the call below; reading the name in that same
    // argument list could find it already moved from.
    std::string name = schema.name();
    return rows::read_table(chain, path, std::move(schema), name, fmt::format("reading {}", path));
}

}  // namespace

bool VisibleGeosets::contains(uint16_t id) const {
    return id > 1700 || std::find(ids.begin(), ids.end(), id) != ids.end();
}

dbc::Schema char_hair_geosets_schema() {
    return rows::schema_of("CharHairGeosets", {{"ID"}, {"RaceID"}, {"SexID"}, {"VariationID"}, {"GeosetID"}, {"ShowScalp"}});
}
dbc::Schema char_facial_hair_schema() {
    // There is no ID column, so the key starts at column 0. Geoset300 stands before Geoset200, and
    // the triple that load stores keeps that order.
    return rows::schema_of("CharacterFacialHairStyles", {{"RaceID"}, {"SexID"}, {"VariationID"}, {"Unused3"}, {"Unused4"},
                                                         {"Unused5"}, {"Geoset100"}, {"Geoset300"}, {"Geoset200"}});
}
dbc::Schema helmet_vis_schema() {
    return rows::schema_of("HelmetGeosetVisData",
                           {{"ID"}, {"HideHair"}, {"HideFacial1"}, {"HideFacial2"}, {"HideFacial3"}, {"HideEars"}});
}

engine::Result<CharacterGeosets> CharacterGeosets::load(const chain::Chain& chain) {
    CharacterGeosets cat;
    auto hair = read(chain, "CharHairGeosets.dbc", char_hair_geosets_schema());
    if (!hair) return std::unexpected(std::move(hair.error()));
    for (const dbc::Record r : hair->records()) {
        if (r.size() < 5 || !is_int(r, 1) || !is_int(r, 2) || !is_int(r, 3) || !is_int(r, 4)) continue;
        // The first row of a race, sex and style wins and later duplicates are ignored; in
        // helmet_vis below, the last row of an ID wins.
        cat.hair.try_emplace({low(r, 1), low(r, 2), low(r, 3)}, r[4].raw);
    }
    auto facial = read(chain, "CharacterFacialHairStyles.dbc", char_facial_hair_schema());
    if (!facial) return std::unexpected(std::move(facial.error()));
    for (const dbc::Record r : facial->records()) {
        if (r.size() < 3 || !is_int(r, 0) || !is_int(r, 1) || !is_int(r, 2)) continue;
        cat.facial_hair.try_emplace({low(r, 0), low(r, 1), low(r, 2)},
                                    std::array{u32_or(r, 6), u32_or(r, 7), u32_or(r, 8)});
    }
    // Optional: without it helmets hide nothing. A file that is there must parse.
    constexpr std::string_view kHelmet = "DBFilesClient\\HelmetGeosetVisData.dbc";
    if (auto bytes = chain.read(kHelmet)) {
        auto set = dbc::parse(*bytes, helmet_vis_schema(), "HelmetGeosetVisData");
        if (!set) return std::unexpected(std::move(set.error()));
        for (const dbc::Record r : set->records()) {
            if (!is_int(r, 0)) continue;
            cat.helmet_vis.insert_or_assign(r[0].raw,
                                            std::array{u32_or(r, 1), u32_or(r, 2), u32_or(r, 3), u32_or(r, 4), u32_or(r, 5)});
        }
    }
    return cat;
}

VisibleGeosets CharacterGeosets::visible_geosets(uint8_t race, uint8_t sex, uint8_t hair_style, uint8_t facial_style,
                                                 const EquipGeosets& eq) const {
    // Positions matter until the first clear_range shifts them: index 0 is hair, 1 to 3 are the
    // 100s, 200s and 300s, and 7 is the 702 that a helmet can turn into 701.
    std::vector<uint32_t> ids = {1, 101, 201, 301, 401, 501, 601, 702, 801, 901, 1001, 1101, 1201, 1301, 1401, 1501, 0};
    if (auto it = hair.find({race, sex, hair_style}); it != hair.end()) ids[0] = std::max<uint32_t>(it->second, 1);
    if (auto it = facial_hair.find({race, sex, facial_style}); it != facial_hair.end()) {
        // The triple is in 100, 300, 200 order, hence the crossed indexes: {2, 4, 3} gives 102,
        // 304 and 203.
        ids[1] = 100 + it->second[0];
        ids[3] = 300 + it->second[1];
        ids[2] = 200 + it->second[2];
    }
    if (eq.helmet_present) {
        const uint32_t vis = sex == 1 ? eq.helmet_vis_female : eq.helmet_vis_male;
        if (auto it = helmet_vis.find(vis); it != helmet_vis.end()) {
            // One bit per race: race 4 tests the value 16. The remainder keeps the shift below 32,
            // so race 33 would share the bit of race 1.
            const uint32_t bit = 1u << (race % 32u);
            const auto& m = it->second;
            if (m[0] & bit) ids[0] = 1;
            if (m[1] & bit) ids[1] = 101;
            if (m[2] & bit) ids[2] = 201;
            if (m[3] & bit) ids[3] = 301;
            if (m[4] & bit) ids[7] = 701;
        }
    }
    const EquipSlot& chest = eq.slots[Chest];
    const EquipSlot& legs = eq.slots[Legs];
    uint32_t robe = 0;
    bool robe_flag = false;
    // The chest has first say; a present chest whose group 2 is zero still leaves the choice to
    // the legs.
    if (chest.present && chest.geoset_group2 != 0) {
        robe = chest.geoset_group2;
        robe_flag = true;
    } else {
        robe = legs.geoset_group2;
        robe_flag = legs.present && robe != 0;
    }
    const EquipSlot& hands = eq.slots[Hands];
    // Gloves with a group 0 replace the default 401, so a value of 1 leaves 402, and they suppress
    // the chest's 800s piece.
    if (hands.present && hands.geoset_group0 != 0) {
        clear_range(ids, 401, 499);
        ids.push_back(401 + hands.geoset_group0);
    } else if (chest.present && chest.geoset_group0 != 0) {
        ids.push_back(801 + chest.geoset_group0);
    }
    const EquipSlot& shirt = eq.slots[Shirt];
    if (shirt.present && !eq.forearm_dressed && shirt.geoset_group0 != 0) ids.push_back(801 + shirt.geoset_group0);

    const EquipSlot& tabard = eq.slots[Tabard];
    // A robe removes the 500s, 1100s, 1300s and 902 to 999, then adds its own piece: a value of 1
    // gives 1302. The feet, the legs' group 1 and the tabard's group 0 are not consulted on this
    // path.
    if (robe_flag) {
        clear_range(ids, 501, 599);
        clear_range(ids, 902, 999);
        clear_range(ids, 1100, 1199);
        clear_range(ids, 1300, 1399);
        ids.push_back(1301 + robe);
        if (eq.tabard_geoset) ids.push_back(1201);
    } else {
        const EquipSlot& feet = eq.slots[Feet];
        // Boots with a group 0 win over the legs' group 1, which is then not read. A value of 2
        // replaces 501 with 503.
        if (feet.present && feet.geoset_group0 != 0) {
            clear_range(ids, 501, 599);
            ids.push_back(901);
            ids.push_back(501 + feet.geoset_group0);
        } else if (legs.present) {
            ids.push_back(901 + legs.geoset_group1);
        } else {
            ids.push_back(901);
        }
        if (tabard.present && tabard.geoset_group0 != 0) ids.push_back(1201 + tabard.geoset_group0);
        if (eq.tabard_geoset) {
            ids.push_back(1201);
            ids.push_back(1202);
        }
    }
    const bool chest_robe = chest.present && chest.geoset_group2 != 0;
    const bool tabard_skirt = tabard.present && tabard.geoset_group0 != 0;
    if (!chest_robe && !tabard_skirt) {
        if (shirt.present && shirt.geoset_group1 != 0) ids.push_back(1001 + shirt.geoset_group1);
        if (legs.present && legs.geoset_group0 != 0) ids.push_back(1102 + legs.geoset_group0);
    }
    if (eq.cloak_present && eq.cloak_geoset_group0 != 0) {
        clear_range(ids, 1500, 1599);
        ids.push_back(1501 + eq.cloak_geoset_group0);
    }
    // std::unique drops only neighbouring repeats, so the sort must come first. Repeats do occur:
    // 901 and 1201 are defaults that can be pushed again above.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    VisibleGeosets out;
    out.ids.reserve(ids.size());
    // Geoset ids are 16-bit on the model side; values a table pushes past that cannot name a piece.
    for (uint32_t id : ids) {
        if (id <= 0xFFFF) out.ids.push_back(static_cast<uint16_t>(id));
    }
    return out;
}

}  // namespace quarnel_formats::characters::geosets
