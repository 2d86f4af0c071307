// The who box's query words: prefixes, quotes, levels and free text, as the server is asked.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/interface/ui_social/query.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_protocol/messages/item_requests.hpp"

namespace quarnel_app::ui_social::query {
namespace {

using quarnel_formats::area_table::AreaTableCatalog;
// The two ids differ, so a wrong row shows up in the result: kRazorHill is the child row and
// kDurotar its parent.
constexpr uint32_t kDurotar = 14, kRazorHill = 362;

// Both rows are named "Durotar", and the child 362 is listed first with 14 as its parent. The zone
// test expects exactly {14}, so the child must neither win by its place in the list nor be added
// beside the parent.
AreaTableCatalog areas() {
    return AreaTableCatalog::from_rows({{kRazorHill, {.name = "Durotar", .parent_id = kDurotar}}, {kDurotar, {.name = "Durotar"}}});
}

TEST(WhoQuery, WordsBecomeTheRequestFields) {
    struct Case {
        const char* text;
        std::string name, guild;
        uint32_t min, max;
        std::vector<std::string> strings;
        // All ones is a mask with no class or race left out. Rows that name none rely on these
        // defaults.
        uint32_t classes = 0xFFFFFFFFu, races = 0xFFFFFFFFu;
    };
    // Ranges are put in order and held to bounds: "55-50" gives 55 to 55, "50-200" stops at 100,
    // and a typed 0 becomes 1, though an empty query keeps 0 to 100. Class and race words set bit
    // 1 << id and add up: mage 8 and priest 5 give 0x100 | 0x20 = 0x120. A later name or level
    // word replaces the earlier one, while free strings gather in the order typed.
    const std::vector<Case> cases = {
        {"n-Smith g-\"Red Lions\" 60", "Smith", "Red Lions", 60, 60, {}},
        {"", "", "", 0, 100, {}},
        {"55-50", "", "", 55, 55, {}},
        {"0-0", "", "", 1, 1, {}},
        {"50-200", "", "", 50, 100, {}},
        {"+10", "", "", 10, 10, {}},
        {"0", "", "", 1, 1, {}},
        {"10- -10 10-20-30", "", "", 0, 100, {"10-", "-10", "10-20-30"}},
        {"x-42", "", "", 42, 42, {}},
        {"x-foo x-", "", "", 0, 100, {"foo"}},
        {"c-", "", "", 0, 100, {""}},
        {"c-mage c-Priest", "", "", 0, 100, {}, 0x120},
        {"c-Jester", "", "", 0, 100, {"Jester"}},
        {"C-WARRIOR c-druid", "", "", 0, 100, {}, 0x802},
        {"r-scourge", "", "", 0, 100, {}, 0xFFFFFFFFu, 0x20},
        {"r-Undead", "", "", 0, 100, {}, 0xFFFFFFFFu, 0x20},
        {"r-\"Night Elf\" r-NightElf", "", "", 0, 100, {}, 0xFFFFFFFFu, 0x10},
        {"r-human R-troll", "", "", 0, 100, {}, 0xFFFFFFFFu, 0x102},
        {"n-Ann n-Bo 10 20-30", "Bo", "", 20, 30, {}},
        // A number past 32 bits, a sign alone and a minus sign are no numbers.
        {"4294967296 4294967295 + -5 +-5", "", "", 100, 100, {"4294967296", "+", "-5", "+-5"}},
        {"10-4294967296", "", "", 0, 100, {"10-4294967296"}},
        {"\"an open quote keeps  the rest", "", "", 0, 100, {"an open quote keeps  the rest"}},
        {"  Kal\xC2\xA0" "dor\xE3\x80\x80mage\t", "", "", 0, 100, {"Kal", "dor", "mage"}},
        {"\"Ann\"\"a\" \"\"", "", "", 0, 100, {"Anna"}},
    };
    for (const Case& c : cases) {
        // No area table is passed, and no row here holds a z- word, so the zone list must stay
        // empty throughout.
        const WhoRequest r = parse(c.text, nullptr);
        EXPECT_EQ(r.player_name, c.name) << c.text;
        EXPECT_EQ(r.guild_name, c.guild) << c.text;
        EXPECT_EQ(r.level_min, c.min) << c.text;
        EXPECT_EQ(r.level_max, c.max) << c.text;
        EXPECT_EQ(r.search_terms, c.strings) << c.text;
        EXPECT_EQ(r.class_mask, c.classes) << c.text;
        EXPECT_EQ(r.race_mask, c.races) << c.text;
        EXPECT_TRUE(r.zones.empty()) << c.text;
    }
}

TEST(WhoQuery, ZoneWordsNeedTheAreaTable) {
    const AreaTableCatalog table = areas();
    // The zone word matches without regard to case. The unknown one is not dropped: it loses its
    // prefix and becomes a free search string.
    const WhoRequest with = parse("z-durotar z-Nowhere", &table);
    EXPECT_EQ(with.zones, (std::vector<uint32_t>{kDurotar}));
    EXPECT_EQ(with.search_terms, (std::vector<std::string>{"Nowhere"}));
    // With no table even a real zone name falls back to a free string, in the case it was typed.
    const WhoRequest without = parse("z-Durotar", nullptr);
    EXPECT_TRUE(without.zones.empty());
    EXPECT_EQ(without.search_terms, (std::vector<std::string>{"Durotar"}));
}

TEST(WhoQuery, TheMessageKeepsTheFirstTenZonesAndFourStrings) {
    const AreaTableCatalog table = areas();
    std::string text;
    // Repeats are not merged: twelve equal zone words give twelve entries, two more than the
    // message holds.
    for (int i = 0; i < 12; ++i) text += "z-Durotar ";
    for (int i = 0; i < 6; ++i) text += "word" + std::to_string(i) + " ";
    const WhoRequest r = parse(text, &table);
    EXPECT_EQ(r.zones.size(), 12u);
    EXPECT_EQ(r.search_terms.size(), 6u);
    // parse keeps everything, so the cut to ten zones and four strings is made when the message is
    // built.
    const auto body = quarnel_protocol::messages::social::who(r);
    ASSERT_TRUE(body.has_value());
    // The request trimmed by hand must give the same body as the long one. The strings differ from
    // word0 to word5, so equality also settles which four stay: word0 to word3.
    WhoRequest four = r;
    four.zones.resize(10);
    four.search_terms.resize(4);
    EXPECT_EQ(*body, *quarnel_protocol::messages::social::who(four));
}

TEST(WhoQuery, MaskBitIsTwoToThePowerOfTheFirstMatchingId) {
    // Id 40 has no bit in a 32-bit mask and serves the out-of-range check.
    const std::vector<uint32_t> ids{3, 5, 40};
    // Each id has two names, and either may match. "Hunter" is the first name of id 3 and also the
    // second name of id 5, so the order of ids decides between them.
    const NamesOf names = [](uint32_t id) -> std::optional<std::pair<std::string_view, std::string_view>> {
        if (id == 3) return std::pair<std::string_view, std::string_view>{"Hunter", "HUNTER"};
        if (id == 5) return std::pair<std::string_view, std::string_view>{"Priest", "Hunter"};
        return std::pair<std::string_view, std::string_view>{"Far", "FAR"};
    };
    // Id 3 comes before 5, so the bit is 1 << 3 = 0x8 and not 0x20.
    EXPECT_EQ(mask_bit("hUnTeR", ids, names), 0x8u);
    EXPECT_EQ(mask_bit("PRIEST", ids, names), 0x20u);
    // The whole name has to match; a leading part of it finds nothing.
    EXPECT_EQ(mask_bit("Hunte", ids, names), std::nullopt);
    // An id past the mask's bits names nothing rather than shifting out of range.
    EXPECT_EQ(mask_bit("far", ids, names), std::nullopt);
}

}  // namespace
}  // namespace quarnel_app::ui_social::query
