// The time-left and charge phrases, their units and rounding, and their plural forms; and the
// inventory-type, school and mask helpers they sit beside.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/tooltip_item/names.hpp"
#include "quarnel_ui/script/tooltip_item/phrases.hpp"

#include "../eval_host_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

namespace render = tooltip_item::render;
namespace names = tooltip_item::names;

// Templates are Lua globals that the phrase functions read when called, so a test can change them
// between two calls. Each TEST_F gets a new fixture and with it the full set again. Minutes,
// seconds and charges have no _P1 form here, which lets the tests see the plain form used for
// counts other than 1.
struct PhrasesTest : ::testing::Test, EvalHost {
    PhrasesTest() {
        (void)host.run(R"lua(
            ITEM_ENCHANT_TIME_LEFT_DAYS = "%s (%d day)"
            ITEM_ENCHANT_TIME_LEFT_DAYS_P1 = "%s (%d days)"
            ITEM_ENCHANT_TIME_LEFT_HOURS = "%s (%d hour)"
            ITEM_ENCHANT_TIME_LEFT_HOURS_P1 = "%s (%d hours)"
            ITEM_ENCHANT_TIME_LEFT_MIN = "%s (%d min)"
            ITEM_ENCHANT_TIME_LEFT_SEC = "%s (%d sec)"
            ITEM_SPELL_CHARGES = "%d Charge"
        )lua");
    }
};

// The unit is chosen from the exact time before rounding: 3599999 ms is below an hour, so it
// becomes 60 min and not 1 hour. Days, hours and minutes round up, so 61000 ms gives 2 min and
// 90000000 ms gives 2 days, while 59999 ms is cut to 59 sec. The largest input would be over 200
// billion days and is held at the 32-bit maximum.
TEST_F(PhrasesTest, TimeLeftUnitsRoundUpExceptSeconds) {
    struct Case {
        uint64_t ms;
        const char* phrase;
    } cases[] = {
        {3600000, "Poison (1 hour)"},
        {3599999, "Poison (60 min)"},
        {3600001, "Poison (2 hours)"},
        {61000, "Poison (2 min)"},
        {60000, "Poison (1 min)"},
        {59999, "Poison (59 sec)"},
        {999, "Poison (0 sec)"},
        {0, "Poison (0 sec)"},
        {86400000, "Poison (1 day)"},
        {90000000, "Poison (2 days)"},
        {UINT64_MAX, "Poison (4294967295 days)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render::enchant_time_left("Poison", c.ms, host.lua()), std::optional<std::string>(c.phrase)) << c.ms;
}

TEST_F(PhrasesTest, MissingTemplatesGiveNothing) {
    (void)host.run("ITEM_ENCHANT_TIME_LEFT_SEC = nil ITEM_ENCHANT_TIME_LEFT_HOURS = ''");
    // 5000 ms falls in the seconds range, and no larger or smaller unit steps in for its missing
    // template.
    EXPECT_EQ(render::enchant_time_left("Poison", 5000, host.lua()), std::nullopt);
    // The plural form alone is enough for a count other than 1.
    EXPECT_EQ(render::enchant_time_left("Poison", 7200000, host.lua()), "Poison (2 hours)");
    // Exactly one hour needs the singular form; the plural that is still defined does not stand in
    // for it.
    EXPECT_EQ(render::enchant_time_left("Poison", 3600000, host.lua()), std::nullopt);
}

TEST_F(PhrasesTest, ChargesUseThePluralFormOnlyWhenDefined) {
    // Zero charges give no phrase even though the template is defined.
    EXPECT_EQ(render::charges_phrase(0, host.lua()), std::nullopt);
    EXPECT_EQ(render::charges_phrase(1, host.lua()), "1 Charge");
    EXPECT_EQ(render::charges_phrase(3, host.lua()), "3 Charge");
    (void)host.run("ITEM_SPELL_CHARGES_P1 = '%d Charges'");
    EXPECT_EQ(render::charges_phrase(3, host.lua()), "3 Charges");
    // Defining the plural must not change a count of 1.
    EXPECT_EQ(render::charges_phrase(1, host.lua()), "1 Charge");
    (void)host.run("ITEM_SPELL_CHARGES = nil ITEM_SPELL_CHARGES_P1 = nil");
    EXPECT_EQ(render::charges_phrase(2, host.lua()), std::nullopt);
}

TEST(NamesKeys, InventoryTypesAndSchools) {
    EXPECT_EQ(names::invtype_key(1), "INVTYPE_HEAD");
    EXPECT_EQ(names::invtype_key(24), "INVTYPE_AMMO");
    EXPECT_EQ(names::invtype_key(28), "INVTYPE_RELIC");
    // Types 18 and 27 are gaps inside the range, with 28 valid again, so a check against an upper
    // bound alone would not do.
    for (const uint32_t none : {0u, 18u, 27u, 29u, 4294967295u}) EXPECT_EQ(names::invtype_key(none), std::nullopt) << none;
    EXPECT_EQ(names::school_key(1), "SPELL_SCHOOL1_CAP");
    EXPECT_EQ(names::school_key(6), "SPELL_SCHOOL6_CAP");
    EXPECT_EQ(names::school_key(0), std::nullopt);
    EXPECT_EQ(names::school_key(7), std::nullopt);
}

TEST(NamesMask, BitPerIdAndOutOfRangeIdsIgnored) {
    constexpr std::array<std::pair<uint32_t, std::string_view>, 9> classes{
        {{1, "WARRIOR"}, {2, "PALADIN"}, {3, "HUNTER"}, {4, "ROGUE"}, {5, "PRIEST"},
         {7, "SHAMAN"}, {8, "MAGE"}, {9, "WARLOCK"}, {11, "DRUID"}}};
    // Each id sets bit id - 1: 1 to 5 give 0x1F, then 7, 8, 9 and 11 add 0x40, 0x80, 0x100 and
    // 0x400, which makes 0x5DF. The check runs at compile time, so full_mask has to stay
    // constexpr.
    static_assert(names::full_mask(classes) == 0x5DF);
    // Ids 1 and 32 are the lowest and highest that fit, giving bits 0 and 31. Id 33 would need a
    // shift by 32, which is undefined for a 32-bit value, so it has to be skipped, as does 0.
    constexpr std::array<std::pair<uint32_t, const char*>, 4> odd{{{0, "none"}, {32, "top"}, {33, "past"}, {1, "one"}}};
    EXPECT_EQ(names::full_mask(odd), 0x80000001u);
}

}  // namespace
}  // namespace quarnel_ui::script::testing
