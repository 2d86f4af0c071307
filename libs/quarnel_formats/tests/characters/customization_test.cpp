// Character creation: one complete valid set of tables, varied once per failure the catalog must
// catch.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "quarnel_formats/characters/customization.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcCell;
using quarnel_fixtures::DbcWriter;
using namespace quarnel_formats::characters::customization;

// Indexed by race id, which starts at 1, so slot 0 is a filler. The catalog compares these strings
// with names it knows, so a changed letter makes the valid set fail.
const char* kFiles[] = {"", "Human", "Orc", "Dwarf", "NightElf", "Scourge", "Tauren", "Gnome", "Troll"};
// Class ids by race id. Race 3 must keep class 8: the catalog demands it in the table even though
// it does not offer it to the player.
const std::map<uint8_t, std::vector<uint8_t>> kClasses = {
    {1, {1, 2, 4, 5, 8, 9}}, {2, {1, 3, 4, 7, 9}}, {3, {1, 2, 3, 4, 5, 8}}, {4, {1, 3, 4, 5, 11}},
    {5, {1, 4, 5, 8, 9}},    {6, {1, 3, 7, 11}},   {7, {1, 4, 8, 9}},       {8, {1, 3, 4, 5, 7, 8}}};

// Writes the low byte first, as the table format wants: 152 becomes 98 00 00 00 in hex. Nothing is
// checked, so the buffer must already reach at + 4 bytes.
void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Builds tables whose columns are not all 4 bytes wide, so the record size is given apart from the
// column count: 2 columns in 2 bytes, or 41 columns in 152. The caller fills in the records.
std::vector<uint8_t> packed(uint32_t count, uint32_t fields, uint32_t size) {
    // The header takes 20 bytes. Its last 4, the size of the string block, stay 0 because these
    // tables carry no strings. Widening count first keeps the product from wrapping at 32 bits.
    std::vector<uint8_t> b(20 + size_t{count} * size, 0);
    b[0] = 'W', b[1] = 'D', b[2] = 'B', b[3] = 'C';
    put_u32(b, 4, count);
    put_u32(b, 8, fields);
    put_u32(b, 12, size);
    return b;
}

// Holds the six tables as rows that a test can edit by column before files() turns them into
// bytes. Faults that rows cannot express, such as a bad header, are made on those bytes
// afterwards.
struct Tables {
    std::vector<std::vector<DbcCell>> races;
    std::vector<std::pair<uint8_t, uint8_t>> combos;
    std::vector<std::tuple<uint8_t, uint8_t, uint8_t, std::vector<std::pair<int32_t, int32_t>>>> outfits;
    std::vector<std::vector<DbcCell>> sections, hair, facial;

    // Encodes the rows afresh at each call, so changes made earlier are picked up. The order of
    // the returned list matters: the refusal test removes the outfit table by its position, index
    // 2.
    std::vector<quarnel_fixtures::NamedBytes> files() const {
        DbcWriter r(29);
        for (const auto& row : races) r.row(row);
        auto base = packed(static_cast<uint32_t>(combos.size()), 2, 2);
        for (size_t i = 0; i < combos.size(); ++i) {
            base[20 + 2 * i] = combos[i].first;
            base[21 + 2 * i] = combos[i].second;
        }
        auto out = packed(static_cast<uint32_t>(outfits.size()), 41, 152);
        for (size_t i = 0; i < outfits.size(); ++i) {
            // Record i starts behind the header: at 20 for the first and at 172 for the second.
            const size_t at = 20 + 152 * i;
            const auto& [race, cls, sex, items] = outfits[i];
            out[at + 4] = race, out[at + 5] = cls, out[at + 6] = sex;
            for (size_t k = 0; k < items.size(); ++k) {
                // Display ids fill 12 slots from offset 56 and inventory types 12 slots from
                // offset 104, up to the record's end at 152. A 13th item would put its display
                // over the first type and its type past the record. A type of -1 is stored as
                // FFFFFFFF in hex.
                put_u32(out, at + 56 + 4 * k, static_cast<uint32_t>(items[k].first));
                put_u32(out, at + 104 + 4 * k, static_cast<uint32_t>(items[k].second));
            }
        }
        DbcWriter s(10), h(6), f(9);
        for (const auto& row : sections) s.row(row);
        for (const auto& row : hair) h.row(row);
        for (const auto& row : facial) f.row(row);
        return {{"DBFilesClient\\ChrRaces.dbc", r.bytes()},
                {"DBFilesClient\\CharBaseInfo.dbc", base},
                {"DBFilesClient\\CharStartOutfit.dbc", out},
                {"DBFilesClient\\CharSections.dbc", s.bytes()},
                {"DBFilesClient\\CharHairGeosets.dbc", h.bytes()},
                {"DBFilesClient\\CharacterFacialHairStyles.dbc", f.bytes()}};
    }
};

// Columns 4 and 5 are the male and female body displays, derived from the id so that a mix-up
// shows: race 1 gets 51 and 61. Column 15 is the file string, 26 and 27 the male and female facial
// hair words, and 28 the hair word.
std::vector<DbcCell> race_row(uint32_t id, std::string file) {
    std::vector<DbcCell> r(29, DbcCell(0));
    r[0] = id;
    r[4] = 50 + id;
    r[5] = 60 + id;
    r[15] = file;
    r[26] = "HAIR";
    r[27] = "EARRINGS";
    r[28] = "NORMAL";
    return r;
}

// Everything here passes the catalog's checks, so a test that changes one thing knows what caused
// the refusal.
Tables valid() {
    Tables t;
    for (uint32_t race = 1; race <= 8; ++race) t.races.push_back(race_row(race, kFiles[race]));
    t.races.push_back(race_row(9, "Goblin"));  // outside 1..8: ignored
    for (const auto& [race, classes] : kClasses) {
        for (uint8_t c : classes) t.combos.emplace_back(race, c);
    }
    // The pair with display 0 and the pair with type -1 are gaps that the catalog must leave out.
    // The others are kept in this order.
    t.outfits.push_back({1, 1, 0, {{9891, 4}, {0, 5}, {9892, 7}, {10141, 8}, {77, -1}, {1542, 21}, {18730, 14}}});
    uint32_t id = 1;
    for (uint32_t race = 1; race <= 8; ++race) {
        for (uint32_t sex = 0; sex <= 1; ++sex) {
            // Three unflagged skin rows give a skin dial of 3; the two faces below give a face
            // dial of 2.
            for (uint32_t colour = 0; colour < 3; ++colour) t.sections.push_back({id++, race, sex, 0, 0, colour, "", "", "", 0});
            t.sections.push_back({id++, race, sex, 0, 0, 9, "", "", "", 1});  // flagged: not a choice
            for (uint32_t face = 0; face < 2; ++face) t.sections.push_back({id++, race, sex, 1, face, 0, "", "", "", 0});
            // A single hair row with colour 4 gives a hair colour dial of 1, so the dial counts
            // the colours present and is not the highest number plus one.
            t.sections.push_back({id++, race, sex, 3, 0, 4, "", "", "", 0});
            t.facial.push_back({race, sex, 0});
            t.facial.push_back({race, sex, 1});
        }
    }
    // Styles 2 and 5 give race 1, sex 0 a style dial of 2, again a count and not a maximum.
    t.hair.push_back({1, 1, 0, 2, 1, 0});
    t.hair.push_back({2, 1, 0, 5, 1, 0});
    return t;
}

TEST(CharCreate, LoadsAValidSet) {
    quarnel_fixtures::MemoryChain data(valid().files());
    auto cat = CharCreateCatalog::load(data.chain());
    ASSERT_TRUE(cat) << cat.error().to_string();
    EXPECT_EQ(cat->body_display(1, false), 51u);
    EXPECT_EQ(cat->body_display(1, true), 61u);
    EXPECT_EQ(cat->body_display(9, false), std::nullopt);
    EXPECT_EQ(cat->race_file(4), "NightElf");
    EXPECT_EQ(cat->hair_customization(2), "NORMAL");
    EXPECT_EQ(cat->facial_hair_customization(2, 0), "HAIR");
    // Any sex other than 0 would seem an error, but 7 reads the female column just as 1 does.
    EXPECT_EQ(cat->facial_hair_customization(2, 7), "EARRINGS");
    EXPECT_FALSE(cat->allows(3, 8));  // in the table, never offered
    EXPECT_EQ(cat->classes_for_race(3), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(cat->allows(4, 11));
    EXPECT_EQ(cat->start_outfit(1, 1, 0),
              (std::vector<StartOutfitItem>{{9891, 4}, {9892, 7}, {10141, 8}, {1542, 21}, {18730, 14}}));
    // An outfit that the table lacks is an empty list and not a failure.
    EXPECT_TRUE(cat->start_outfit(1, 1, 1).empty());
    // The dials are skin, face, hair style, hair colour and facial hair, in that order.
    EXPECT_EQ(cat->ranges(1, 0), (DialRanges{3, 2, 2, 1, 2}));
    EXPECT_EQ(cat->ranges(2, 1), (DialRanges{3, 2, 1, 1, 2}));  // no hair geosets: 1 style
}

TEST(CharCreate, AnEmptyCustomizationIsKeptAsAnEmptyString) {
    Tables t = valid();
    // Index 2 is race 3. An empty word in a valid string is kept, whereas a string offset outside
    // the table, tried in the next test, makes the load fail.
    t.races[2][26] = DbcCell(std::string());
    quarnel_fixtures::MemoryChain data(t.files());
    auto cat = CharCreateCatalog::load(data.chain());
    ASSERT_TRUE(cat) << cat.error().to_string();
    EXPECT_EQ(cat->facial_hair_customization(3, 0), "");
    EXPECT_EQ(cat->facial_hair_customization(3, 1), "EARRINGS");
    EXPECT_EQ(cat->hair_customization(3), "NORMAL");
}

TEST(CharCreate, RefusesWhatTheShippedGameContradicts) {
    // vary edits rows before they are encoded, damage edits the finished bytes. Each case sets one
    // and leaves the other null.
    struct Case {
        const char* name;
        std::function<void(Tables&)> vary;
        std::function<void(std::vector<quarnel_fixtures::NamedBytes>&)> damage;
        std::string message;
    };
    // Returns a reference into the list, so an edit reaches the bytes that the chain will be built
    // from. A name that matches no file throws, which keeps a mistyped case from passing as an
    // undamaged set.
    auto file = [](std::vector<quarnel_fixtures::NamedBytes>& f, const char* name) -> std::vector<uint8_t>& {
        for (auto& [n, b] : f) {
            if (n.find(name) != std::string::npos) return b;
        }
        throw std::logic_error("no such file");
    };
    // Two cases depend on arithmetic. Cutting the base table to 20 + 2*5 + 1 = 31 bytes leaves
    // records 0 to 4 whole and one byte of record 5. An outfit file of 100 bytes is shorter than
    // the 172 that its first record needs, so record 0 is named. The layout cases overwrite the
    // header's column count at offset 8 or its record size at offset 12.
    const std::vector<Case> cases = {
        {"missing class", [](Tables& t) { std::erase(t.combos, std::pair<uint8_t, uint8_t>{3, 8}); }, nullptr,
         "CharBaseInfo misparse: race 3 lacks shipped classes [8] (check the 2-byte race/class layout)"},
        {"wrong file string", [](Tables& t) { t.races[1][15] = "orc"; }, nullptr,
         "ChrRaces misparse: race 2 fileString Some(\"orc\") != known \"Orc\" (check the string-column positions in load_races)"},
        {"no file string", [](Tables& t) { t.races[0][15] = DbcCell(std::string()); }, nullptr,
         "ChrRaces misparse: race 1 fileString None != known \"Human\" (check the string-column positions in load_races)"},
        {"outfit item", [](Tables& t) { std::get<3>(t.outfits[0]).resize(3); }, nullptr,
         "CharStartOutfit misparse: Human Warrior male missing display 10141 inv 8 (got [StartOutfitItem { display_id: "
         "9891, inv_type: 4 }, StartOutfitItem { display_id: 9892, inv_type: 7 }]) \u2014 check the 41-field / 152-byte "
         "packed layout"},
        {"no body display", [](Tables& t) { t.races[6][5] = 0; }, nullptr, "ChrRaces: race 7 sex 1 has no body displayId"},
        {"no customisation", [](Tables& t) { t.races[4][28] = 0xFFFFFFu; }, nullptr,  // outside the strings
         "ChrRaces: race 5 has no customization tokens"},
        {"zero dial", [](Tables& t) { std::erase_if(t.facial, [](const auto& r) { return r[0].raw == 8 && r[1].raw == 1; }); },
         nullptr,
         "customization ranges: race 8 sex 1 has a zero dial (DialRanges { skin: 3, face: 2, hair_style: 1, hair_color: 1, "
         "facial_hair: 0 })"},
        {"base info layout", nullptr, [&](auto& f) { put_u32(file(f, "CharBaseInfo"), 12, 4); },
         "CharBaseInfo: unexpected layout (fields 2, record size 4; expected 2/2)"},
        {"base info short", nullptr, [&](auto& f) { file(f, "CharBaseInfo").resize(20 + 2 * 5 + 1); },
         "CharBaseInfo: record 5 runs past the file"},
        {"base info magic", nullptr, [&](auto& f) { file(f, "CharBaseInfo")[0] = 'X'; }, "CharBaseInfo: not a WDBC file"},
        {"outfit layout", nullptr, [&](auto& f) { put_u32(file(f, "CharStartOutfit"), 8, 40); },
         "CharStartOutfit: unexpected layout (fields 40, record size 152; expected 41/152)"},
        {"outfit short", nullptr, [&](auto& f) { file(f, "CharStartOutfit").resize(100); },
         "CharStartOutfit: record 0 runs past the file"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh valid set, so no change carries over to the next one.
        Tables t = valid();
        if (c.vary) c.vary(t);
        auto files = t.files();
        if (c.damage) c.damage(files);
        quarnel_fixtures::MemoryChain data(files);
        auto cat = CharCreateCatalog::load(data.chain());
        // The assertion must stop here if the load succeeds, since the next line reads an error
        // that would not exist.
        ASSERT_FALSE(cat) << c.name;
        EXPECT_EQ(cat.error().to_string(), c.message) << c.name;
    }
    auto files = valid().files();
    // Index 2 of files() is CharStartOutfit, the table that the message below names.
    files.erase(files.begin() + 2);
    quarnel_fixtures::MemoryChain missing(files);
    EXPECT_EQ(CharCreateCatalog::load(missing.chain()).error().message(), "reading DBFilesClient\\CharStartOutfit.dbc");
}

}  // namespace
