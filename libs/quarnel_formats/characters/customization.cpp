/*
 * Builds the character creation catalog from five client tables: races, race and class pairs,
 * starting outfits, and the skin, face and hair choices. CharCreateCatalog::load fills the maps
 * and sets, derives the dial ranges by counting distinct values, and then runs check, which
 * compares the result with known content so that a wrong column layout fails the load. Two tables
 * are parsed by byte offset and the others through a schema. The query methods are lookups in the
 * loaded data and answer unknown keys with an empty result, not an error.
 */
#include "quarnel_formats/characters/customization.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats::characters::customization {

namespace {

using dbc::FieldType;
using rows::is_int;

// Indexed directly by race id; the empty first entry stands for id 0, which check does not visit.
constexpr std::array<std::string_view, 9> kRaceFiles = {"",       "Human",    "Orc",   "Dwarf", "NightElf",
                                                         "Scourge", "Tauren", "Gnome", "Troll"};
// Classes that check requires for each race. Further classes in the table are accepted, so this is
// a lower bound and not the full list.
const std::map<uint8_t, std::vector<uint8_t>> kShippedClasses = {
    {1, {1, 2, 4, 5, 8, 9}}, {2, {1, 3, 4, 7, 9}}, {3, {1, 2, 3, 4, 5, 8}}, {4, {1, 3, 4, 5, 11}},
    {5, {1, 4, 5, 8, 9}},    {6, {1, 3, 7, 11}},   {7, {1, 4, 8, 9}},       {8, {1, 3, 4, 5, 7, 8}}};

// Does no bounds check: the caller must make sure that four bytes exist at the offset. Each byte
// is widened before its shift, so 98 00 00 00 in hex gives 152 whatever the machine's byte order.
uint32_t u32_le(std::span<const uint8_t> b, uint64_t at) {
    return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}

struct PackedHeader {
    uint32_t count = 0, fields = 0, size = 0;
};

// Checks the 20-byte header before any record is touched. The parsers use fixed offsets, so both
// the field count and the record size must match exactly. The record count is not compared with
// the file's length here; the parsers test each record instead.
engine::Result<PackedHeader> packed_header(std::span<const uint8_t> b, std::string_view table, uint32_t fields,
                                           uint32_t size) {
    if (b.size() < 20 || b[0] != 'W' || b[1] != 'D' || b[2] != 'B' || b[3] != 'C') {
        return engine::failf("{}: not a WDBC file", table);
    }
    PackedHeader h{u32_le(b, 4), u32_le(b, 8), u32_le(b, 12)};
    if (h.fields != fields || h.size != size) {
        return engine::failf("{}: unexpected layout (fields {}, record size {}; expected {}/{})", table, h.fields, h.size,
                             fields, size);
    }
    return h;
}

engine::Result<dbc::RecordSet> read(const chain::Chain& chain, std::string_view file, dbc::Schema schema) {
    const std::string path = fmt::format("DBFilesClient\\{}", file);
    // Copied out first, because the schema is moved into the same call that needs its name.
    std::string name = schema.name();
    return rows::read_table(chain, path, std::move(schema), name, fmt::format("reading {}", path));
}

engine::Result<std::vector<uint8_t>> read_bytes(const chain::Chain& chain, std::string_view file) {
    const std::string path = fmt::format("DBFilesClient\\{}", file);
    auto bytes = chain.read(path);
    if (!bytes) return std::unexpected(std::move(bytes.error()).with_context(fmt::format("reading {}", path)));
    return bytes;
}

std::string items_text(const std::vector<StartOutfitItem>& items) {
    std::vector<std::string> parts;
    for (const auto& i : items) parts.push_back(fmt::format("StartOutfitItem {{ display_id: {}, inv_type: {} }}", i.display_id, i.inv_type));
    return fmt::format("[{}]", fmt::join(parts, ", "));
}

std::string ranges_text(const DialRanges& d) {
    return fmt::format("DialRanges {{ skin: {}, face: {}, hair_style: {}, hair_color: {}, facial_hair: {} }}", d.skin,
                       d.face, d.hair_style, d.hair_color, d.facial_hair);
}

// Keeps the lowest 8 bits of the raw value. The callers test the column with is_int first, since
// this does not look at the value's kind.
uint8_t low(const dbc::Record& r, size_t c) { return static_cast<uint8_t>(r[c].raw & 0xFF); }

}  // namespace

dbc::Schema all_u32_schema(std::string_view table, size_t columns) {
    dbc::Schema s{std::string(table)};
    rows::add_run(s, "f", columns, FieldType::U32);
    return s;
}

// Counts distinct values, not rows: axis 0 counts colours and any other axis counts variations.
// Six keys made of variations 0 and 1 with colours 0, 1 and 2 give 3 for axis 0 and 2 for axis 1.
// Gaps are not noticed, so values 0 and 5 also count as 2.
size_t section_axis_count(const std::set<SectionKey>& keys, uint8_t race, uint8_t sex, uint8_t type, int axis) {
    std::set<uint8_t> values;
    for (const auto& [r, s, t, variation, colour] : keys) {
        if (r == race && s == sex && t == type) values.insert(axis == 0 ? colour : variation);
    }
    return values.size();
}

engine::Result<std::set<std::pair<uint8_t, uint8_t>>> parse_char_base_info(std::span<const uint8_t> b) {
    auto h = packed_header(b, "CharBaseInfo", 2, 2);
    if (!h) return std::unexpected(std::move(h.error()));
    std::set<std::pair<uint8_t, uint8_t>> out;
    for (uint64_t i = 0; i < h->count; ++i) {
        const uint64_t at = 20 + i * h->size;
        // The offset is computed in 64 bits, so a huge record count cannot wrap it past this test.
        // Record 0 covers bytes 20 and 21 and needs a file of at least 22 bytes. One record that
        // does not fit fails the whole table.
        if (at + h->size > b.size()) return engine::failf("CharBaseInfo: record {} runs past the file", i);
        out.emplace(b[at], b[at + 1]);
    }
    return out;
}

engine::Result<std::map<std::tuple<uint8_t, uint8_t, uint8_t>, std::vector<StartOutfitItem>>> parse_char_start_outfit(
    std::span<const uint8_t> b) {
    // 41 fields of four bytes would take 164 bytes, so a size of 152 means that some are narrower.
    // The three key fields are single bytes at offsets 4, 5 and 6, which is why this table is read
    // by offset.
    auto h = packed_header(b, "CharStartOutfit", 41, 152);
    if (!h) return std::unexpected(std::move(h.error()));
    std::map<std::tuple<uint8_t, uint8_t, uint8_t>, std::vector<StartOutfitItem>> out;
    for (uint64_t i = 0; i < h->count; ++i) {
        const uint64_t at = 20 + i * 152;
        if (at + 152 > b.size()) return engine::failf("CharStartOutfit: record {} runs past the file", i);
        std::vector<StartOutfitItem> items;
        // The display ids and inventory types are two parallel runs of 12 values, at offsets 56 to
        // 103 and 104 to 151. Slot 1 pairs the values at 60 and 108.
        for (uint64_t k = 0; k < 12; ++k) {
            const auto display = static_cast<int32_t>(u32_le(b, at + 56 + 4 * k));
            const auto inv = static_cast<int32_t>(u32_le(b, at + 104 + 4 * k));
            // Both values are read as signed, so FFFFFFFF in hex becomes -1 and is dropped like 0.
            // The list therefore holds only filled slots and does not keep the slot numbers.
            if (display > 0 && inv > 0) items.push_back({static_cast<uint32_t>(display), static_cast<uint32_t>(inv)});
        }
        // A later record with the same race, class and sex replaces the earlier one.
        out.insert_or_assign({b[at + 4], b[at + 5], b[at + 6]}, std::move(items));
    }
    return out;
}

engine::Result<CharCreateCatalog> CharCreateCatalog::load(const chain::Chain& chain) {
    CharCreateCatalog cat;
    dbc::Schema races_schema("ChrRaces");
    for (size_t c = 0; c < 29; ++c) {
        // These columns hold text: 15 becomes the race's file name and 26 to 28 the customisation
        // kinds. A shifted column would fill the catalog with wrong names, which check tests for.
        const bool text = c == 15 || c == 26 || c == 27 || c == 28;
        races_schema.add_field(fmt::format("f{}", c), text ? FieldType::String : FieldType::U32);
    }
    auto races = read(chain, "ChrRaces.dbc", std::move(races_schema));
    if (!races) return std::unexpected(std::move(races.error()));
    for (const dbc::Record r : races->records()) {
        if (!is_int(r, 0)) continue;
        const uint8_t race = low(r, 0);
        if (race < 1 || race > 8) continue;
        // The first display is the male one and the second the female one, as body_display and
        // check expect. A row without both as integers leaves the race without an entry, and check
        // then fails.
        if (r.size() >= 6 && is_int(r, 4) && is_int(r, 5)) cat.body_displays.insert_or_assign(race, std::pair{r[4].raw, r[5].raw});
        if (auto file = dbc::str_at(*races, r, 15)) cat.race_files.insert_or_assign(race, std::move(*file));
        // Stored as the table holds them: an empty customisation is a kind of its own.
        auto male = dbc::text_at(*races, r, 26), female = dbc::text_at(*races, r, 27), hair = dbc::text_at(*races, r, 28);
        // The three texts are stored together or not at all, so an entry found later is always
        // complete.
        if (male && female && hair) {
            cat.customization_kinds.insert_or_assign(
                race, std::pair{std::array{std::move(*male), std::move(*female)}, std::move(*hair)});
        }
    }

    auto base = read_bytes(chain, "CharBaseInfo.dbc");
    if (!base) return std::unexpected(std::move(base.error()));
    auto combos = parse_char_base_info(*base);
    if (!combos) return std::unexpected(std::move(combos.error()));
    cat.combinations = std::move(*combos);

    auto outfit_bytes = read_bytes(chain, "CharStartOutfit.dbc");
    if (!outfit_bytes) return std::unexpected(std::move(outfit_bytes.error()));
    auto outfits = parse_char_start_outfit(*outfit_bytes);
    if (!outfits) return std::unexpected(std::move(outfits.error()));
    cat.start_outfits = std::move(*outfits);

    auto sections = read(chain, "CharSections.dbc", all_u32_schema("CharSections", 10));
    if (!sections) return std::unexpected(std::move(sections.error()));
    std::set<SectionKey> keys;
    for (const dbc::Record r : sections->records()) {
        if (r.size() < 10) continue;
        // Only the columns used below have to be integers; the row's first column is not looked
        // at.
        bool ok = is_int(r, 9);
        for (size_t c = 1; c <= 5; ++c) ok = ok && is_int(r, c);
        if (!ok || (r[9].raw & 1u) != 0) continue;  // flagged rows are fallbacks, not dial choices
        // The order race, sex, type, variation, colour must match the way section_axis_count
        // unpacks the key. The set drops repeated rows.
        keys.emplace(low(r, 1), low(r, 2), low(r, 3), low(r, 4), low(r, 5));
    }

    auto hair = read(chain, "CharHairGeosets.dbc", all_u32_schema("CharHairGeosets", 6));
    if (!hair) return std::unexpected(std::move(hair.error()));
    std::map<std::pair<uint8_t, uint8_t>, std::set<uint8_t>> hair_styles;
    for (const dbc::Record r : hair->records()) {
        // The size test comes first because the columns after it are indexed directly. Styles go
        // into a set, so rows that repeat a style count once.
        if (r.size() >= 4 && is_int(r, 1) && is_int(r, 2) && is_int(r, 3)) hair_styles[{low(r, 1), low(r, 2)}].insert(low(r, 3));
    }
    auto facial = read(chain, "CharacterFacialHairStyles.dbc", all_u32_schema("CharacterFacialHairStyles", 9));
    if (!facial) return std::unexpected(std::move(facial.error()));
    std::map<std::pair<uint8_t, uint8_t>, std::set<uint8_t>> facial_styles;
    for (const dbc::Record r : facial->records()) {
        if (r.size() >= 3 && is_int(r, 0) && is_int(r, 1) && is_int(r, 2)) facial_styles[{low(r, 0), low(r, 1)}].insert(low(r, 2));
    }

    for (uint8_t race = 1; race <= 8; ++race) {
        for (uint8_t sex = 0; sex <= 1; ++sex) {
            DialRanges d;
            // The third number is the section type and the fourth the axis: skin counts the
            // colours of type 0, face the variations of type 1, and hair colour the colours of
            // type 3.
            d.skin = static_cast<uint8_t>(section_axis_count(keys, race, sex, 0, 0));
            d.face = static_cast<uint8_t>(section_axis_count(keys, race, sex, 1, 1));
            auto hs = hair_styles.find({race, sex});
            // Without any hair rows the dial still gets one choice. Facial hair below falls back
            // to 0 instead, which makes check reject the catalog.
            d.hair_style = static_cast<uint8_t>(hs == hair_styles.end() || hs->second.empty() ? 1 : hs->second.size());
            d.hair_color = static_cast<uint8_t>(section_axis_count(keys, race, sex, 3, 0));
            auto fs = facial_styles.find({race, sex});
            d.facial_hair = static_cast<uint8_t>(fs == facial_styles.end() ? 0 : fs->second.size());
            cat.dial_ranges.insert_or_assign({race, sex}, d);
        }
    }
    // Must run before the erase below: race 3 with class 8 is in kShippedClasses, so checking
    // afterwards would fail every load.
    if (auto ok = cat.check(); !ok) return std::unexpected(std::move(ok.error()));
    // Present in the shipped table but never offered at creation.
    cat.combinations.erase({3, 8});
    return cat;
}

// Stops at the first problem and names it. It relies on load having filled every map, the dial
// ranges included, and on the combinations still being as the table gives them.
engine::Result<void> CharCreateCatalog::check() const {
    for (const auto& [race, classes] : kShippedClasses) {
        std::vector<unsigned> missing;
        for (uint8_t c : classes) {
            if (!combinations.contains({race, c})) missing.push_back(c);
        }
        if (!missing.empty()) {
            return engine::failf("CharBaseInfo misparse: race {} lacks shipped classes [{}] (check the 2-byte race/class layout)",
                                 race, fmt::join(missing, ", "));
        }
    }
    for (uint8_t race = 1; race <= 8; ++race) {
        auto it = race_files.find(race);
        // The comparison is exact, including case, so a neighbouring column or a shifted string
        // offset is caught.
        if (it == race_files.end() || it->second != kRaceFiles[race]) {
            const std::string found = it == race_files.end() ? "None" : fmt::format("Some(\"{}\")", it->second);
            return engine::failf(
                "ChrRaces misparse: race {} fileString {} != known \"{}\" (check the string-column positions in load_races)",
                race, found, kRaceFiles[race]);
        }
    }
    // One known outfit serves as a sample of the layout. A missing record comes back as an empty
    // list and fails on the first item. Extra items are allowed, and the order does not matter.
    const auto outfit = start_outfit(1, 1, 0);
    for (const StartOutfitItem want : {StartOutfitItem{9891, 4}, {9892, 7}, {10141, 8}, {1542, 21}, {18730, 14}}) {
        if (std::find(outfit.begin(), outfit.end(), want) == outfit.end()) {
            return engine::failf(
                "CharStartOutfit misparse: Human Warrior male missing display {} inv {} (got {}) \u2014 check the "
                "41-field / 152-byte packed layout",
                want.display_id, want.inv_type, items_text(outfit));
        }
    }
    for (uint8_t race = 1; race <= 8; ++race) {
        for (uint8_t sex = 0; sex <= 1; ++sex) {
            auto body = body_displays.find(race);
            // Display id 0 counts as missing, and only the display of the sex being checked is
            // tested.
            if (body == body_displays.end() || (sex == 0 ? body->second.first : body->second.second) == 0) {
                return engine::failf("ChrRaces: race {} sex {} has no body displayId", race, sex);
            }
            if (!customization_kinds.contains(race)) return engine::failf("ChrRaces: race {} has no customization tokens", race);
            auto r = dial_ranges.find({race, sex});
            if (r == dial_ranges.end()) return engine::failf("no ranges for race {} sex {}", race, sex);
            const DialRanges& d = r->second;
            // A dial with no choices means that the rows for this race and sex were missing or
            // misread, so a loaded catalog has at least one choice on each dial.
            if (d.skin == 0 || d.face == 0 || d.hair_style == 0 || d.hair_color == 0 || d.facial_hair == 0) {
                return engine::failf("customization ranges: race {} sex {} has a zero dial ({})", race, sex, ranges_text(d));
            }
        }
    }
    return {};
}

std::optional<uint32_t> CharCreateCatalog::body_display(uint8_t race, bool female) const {
    auto it = body_displays.find(race);
    if (it == body_displays.end()) return std::nullopt;
    return female ? it->second.second : it->second.first;
}
std::optional<std::string_view> CharCreateCatalog::race_file(uint8_t race) const {
    auto it = race_files.find(race);
    if (it == race_files.end()) return std::nullopt;
    return std::string_view(it->second);
}
std::optional<std::string_view> CharCreateCatalog::hair_customization(uint8_t race) const {
    auto it = customization_kinds.find(race);
    if (it == customization_kinds.end()) return std::nullopt;
    // The view points into this catalog's own string, so it is valid only while the catalog lives
    // and the entry is unchanged.
    return std::string_view(it->second.second);
}
std::optional<std::string_view> CharCreateCatalog::facial_hair_customization(uint8_t race, uint8_t sex) const {
    auto it = customization_kinds.find(race);
    if (it == customization_kinds.end()) return std::nullopt;
    // Sex 0 picks the first text and every other value the second, so the index stays within the
    // array.
    return std::string_view(it->second.first[sex == 0 ? 0 : 1]);
}
std::vector<uint8_t> CharCreateCatalog::classes_for_race(uint8_t race) const {
    std::vector<uint8_t> out;
    for (const auto& [r, c] : combinations) {
        if (r == race) out.push_back(c);
    }
    return out;  // the set is ordered, so these are ascending
}
bool CharCreateCatalog::allows(uint8_t race, uint8_t class_id) const { return combinations.contains({race, class_id}); }
std::vector<StartOutfitItem> CharCreateCatalog::start_outfit(uint8_t race, uint8_t class_id, uint8_t sex) const {
    auto it = start_outfits.find({race, class_id, sex});
    // An unknown combination and a record without filled slots both give an empty list. The items
    // are copied, so callers may change the result freely.
    return it == start_outfits.end() ? std::vector<StartOutfitItem>{} : it->second;
}
std::optional<DialRanges> CharCreateCatalog::ranges(uint8_t race, uint8_t sex) const {
    auto it = dial_ranges.find({race, sex});
    if (it == dial_ranges.end()) return std::nullopt;
    return it->second;
}

}  // namespace quarnel_formats::characters::customization
