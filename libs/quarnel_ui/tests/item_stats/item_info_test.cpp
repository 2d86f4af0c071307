// GetItemInfo and GetItemQualityColor: the argument forms, the nine results, the quality table and
// the template asks they leave for the game side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/item_stats/item_stats.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"

#include "item_stats_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

// Sorts a copy, so that the tests do not depend on the order in which asks are handed out.
std::vector<uint32_t> sorted(std::vector<uint32_t> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The host is a base class, so each test gets a fresh one, and the Lua helpers are defined before
// this constructor's body stores its two templates.
struct GetItemInfoTest : ::testing::Test, ItemHost {
    GetItemInfoTest() {
        auto rope = item_template("Rope");
        rope.quality = 2;
        rope.required_level = 5;
        rope.class_name = "Trade Goods";
        rope.subclass_name = "Parts";
        rope.stackable = 20;
        rope.inventory_type = 0;
        rope.icon = "INV_Misc_Rope_01";
        host.set_item_template(1234, rope);
        auto top = item_template("Top");
        // The largest 32-bit number serves twice: as an inventory type without a location text,
        // and below as the highest item id, which the cases with oversized numbers must land on.
        top.inventory_type = 4294967295u;  // no equip-location row
        host.set_item_template(4294967295u, top);
    }
};

TEST_F(GetItemInfoTest, ArgumentFormsFindTheTemplateAndNameTheItemString) {
    // Plain numbers and numeric text are cut to whole numbers: '1.2349e3' is 1234.9 and finds
    // 1234. In an item string the prefix matches in any case, each field is read up to its first
    // non-digit, missing or negative fields become 0 and a fifth field is dropped. An id too large
    // is held at 4294967295 there, while the plain number 4294967296 finds nothing. Hexadecimal
    // text, names and full chat links find nothing either.
    struct Case {
        // Lua source and not a value, so texts carry their own quotes.
        const char* argument;
        const char* item_string;  // second result; nullptr: no values at all
    } cases[] = {
        {"1234", "item:1234:0:0:0"},
        {"'1234'", "item:1234:0:0:0"},
        {"'  1234.9 '", "item:1234:0:0:0"},
        {"'1.2349e3'", "item:1234:0:0:0"},
        {"'\\194\\1601234\\t'", "item:1234:0:0:0"},  // a no-break space is white space too
        {"'item:1234:0:0:0'", "item:1234:0:0:0"},
        {"'Item:1234:12:7'", "item:1234:12:7:0"},
        {"'ITEM:1234:12:7:9:extra'", "item:1234:12:7:9"},
        {"'item:1234:-4:0:0'", "item:1234:0:0:0"},
        {"'item:1234x:5y'", "item:1234:5:0:0"},
        {"'item:99999999999'", "item:4294967295:0:0:0"},
        {"4294967295.7", "item:4294967295:0:0:0"},
        {"'|cffffffff|Hitem:1234:0:0:0|h[Rope]|h|r'", nullptr},
        {"'Rope'", nullptr},
        {"'0x4D2'", nullptr},
        {"0", nullptr},
        {"-5", nullptr},
        {"'item:-1234'", nullptr},
        {"4294967296", nullptr},
        {"'inf'", nullptr},
        {"'nan'", nullptr},
    };
    for (const Case& c : cases) {
        // The count comes first because joined text alone could not tell no values from one empty
        // text. A hit on 1234 therefore starts "9,Rope,item:1234".
        const std::string source = std::string("count(GetItemInfo(") + c.argument + ")), all(GetItemInfo(" +
                                   c.argument + "))";
        const std::string expected = c.item_string ? std::string("9,") : std::string("0,");
        const std::string got = eval(source);
        ASSERT_EQ(got.substr(0, expected.size()), expected) << c.argument << " -> " << got;
        if (c.item_string) {
            // The commas on both sides make the item string match as a whole result and not as the
            // start of a longer one.
            EXPECT_NE(got.find(std::string(",") + c.item_string + ","), std::string::npos) << got;
        }
    }
    // None of those asked for a template: each either was stored or named no item.
    EXPECT_TRUE(host.take_item_stat_asks().empty());
}

TEST_F(GetItemInfoTest, ResultsInOrderWithEmptyTextsAndANilIcon) {
    // The order is name, item string, quality, required level, class, subclass, stack size, equip
    // location and icon. The empty place before the icon is the equip location.
    EXPECT_EQ(eval("all(GetItemInfo(1234))"),
              "Rope,item:1234:0:0:0,2,5,Trade Goods,Parts,20,,INV_Misc_Rope_01");
    // Texts that are not set come back as empty strings, but a missing icon comes back as nil.
    EXPECT_EQ(eval("all(GetItemInfo(4294967295))"), "Top,item:4294967295:0:0:0,1,0,,,1,,nil");
    // The joined form hides types, so this checks that the quality is a real number and not
    // numeric text.
    EXPECT_EQ(eval("type(nth(3, GetItemInfo(1234)))"), "number");
}

TEST_F(GetItemInfoTest, EquipLocationFollowsTheInventoryType) {
    // Type 0 and the types past 28 give an empty text and no error. The loop stores under the same
    // id each time, and each store replaces the last.
    for (const auto& [type, location] : std::vector<std::pair<uint32_t, std::string>>{
             {0, ""}, {1, "INVTYPE_HEAD"}, {18, "INVTYPE_BAG"}, {27, "INVTYPE_QUIVER"}, {28, "INVTYPE_RELIC"}, {29, ""}}) {
        auto view = item_template("Thing");
        view.inventory_type = type;
        host.set_item_template(77, view);
        EXPECT_EQ(eval("nth(8, GetItemInfo(77))"), location) << type;
    }
}

TEST_F(GetItemInfoTest, BadArgumentsRaiseTheUsageError) {
    const std::string usage = "Usage: GetItemInfo(itemID|\"itemlink\")";
    // Guards the expected text itself, in which each escaped quote counts as one character.
    ASSERT_EQ(usage.size(), 37u);
    // The last argument is an item string with the byte 255, which cannot occur in valid UTF-8. It
    // raises, unlike 'item:-1234' above, which is readable and just returns nothing.
    for (const char* source : {"GetItemInfo()", "GetItemInfo(nil)", "GetItemInfo(true)", "GetItemInfo({})",
                               "GetItemInfo(print)", "GetItemInfo('item:\\255')"}) {
        const auto out = host.eval(source);
        ASSERT_FALSE(out.has_value()) << source;
        EXPECT_NE(out.error().message.find(usage), std::string::npos) << source << ": " << out.error().message;
    }
    // A refused argument leaves no ask behind.
    EXPECT_TRUE(host.take_item_stat_asks().empty());
}

TEST_F(GetItemInfoTest, MissingTemplatesAreAskedOnceAndLeaveWhenStoredOrTaken) {
    // A miss returns no values at once and leaves the id as an ask. The number and the item string
    // name the same item, so 555 is asked for only once.
    EXPECT_EQ(eval("count(GetItemInfo(555))"), "0");
    EXPECT_EQ(eval("count(GetItemInfo('item:555:1:2:3'))"), "0");
    EXPECT_EQ(eval("count(GetItemInfo(556))"), "0");
    EXPECT_EQ(sorted(host.take_item_stat_asks()), (std::vector<uint32_t>{555, 556}));
    EXPECT_TRUE(host.take_item_stat_asks().empty());

    // A template stored before the asks are taken takes its id out of them.
    (void)eval("GetItemInfo(557)");
    (void)eval("GetItemInfo(558)");
    host.set_item_template(557, item_template("Late"));
    EXPECT_EQ(host.take_item_stat_asks(), std::vector<uint32_t>{558});
    // The extra parentheses keep only the first result, the name.
    EXPECT_EQ(eval("(GetItemInfo(557))"), "Late");
}

TEST_F(GetItemInfoTest, AskItemTemplatesSkipsZeroStoredAndRepeatedIds) {
    // Only 900 and 901 may remain: 0 names no item, 1234 is stored by the fixture, and the second
    // 900 is a repeat.
    const uint32_t ids[] = {0, 1234, 900, 901, 900, 0};
    host.ask_item_templates(ids);
    EXPECT_EQ(sorted(host.take_item_stat_asks()), (std::vector<uint32_t>{900, 901}));
}

TEST_F(GetItemInfoTest, StoresReplaceWholeAndSetAsksDrainLikeTemplateAsks) {
    host.set_item_template(1234, item_template("Better Rope"));
    // The level, class names and icon of the old template are gone, so a store does not merge into
    // what was there.
    EXPECT_EQ(eval("all(GetItemInfo(1234))"), "Better Rope,item:1234:0:0:0,1,0,,,1,,nil");

    item_stats::ask_item_set(host.model_mut()->item_stats, 0);
    item_stats::ask_item_set(host.model_mut()->item_stats, 41);
    item_stats::ask_item_set(host.model_mut()->item_stats, 42);
    item_stats::ask_item_set(host.model_mut()->item_stats, 41);
    // Storing set 42 removes its pending ask. With 0 skipped and 41 asked twice, a single 41 is
    // left.
    host.set_item_set(42, item_stats::ItemSetView{.name = "Battlegear"});
    EXPECT_EQ(host.take_item_set_asks(), std::vector<uint32_t>{41});
    EXPECT_TRUE(host.take_item_set_asks().empty());
    item_stats::ask_item_set(host.model_mut()->item_stats, 42);  // stored: never asked again
    EXPECT_TRUE(host.take_item_set_asks().empty());
    EXPECT_EQ(host.model_mut()->item_stats->sets.at(42).name, "Battlegear");

    std::map<uint32_t, container::RandomPropertyView> first{{5, {}}, {6, {}}};
    host.set_random_properties(first);
    // The second map replaces the first, so 5 and 6 are gone and one entry is left.
    host.set_random_properties({{7, {}}});
    EXPECT_EQ(host.model_mut()->item_stats->random_properties.size(), 1u);

    host.set_player_req_state(item_stats::PlayerReqState{.skills = {{43, 100}}, .level = 60});
    // The new state names no skills, so those of the first call must not linger.
    host.set_player_req_state(item_stats::PlayerReqState{.level = 10});
    EXPECT_TRUE(host.model_mut()->item_stats->player_req.skills.empty());
}

TEST_F(GetItemInfoTest, QualityColorRowsWithWhiteBeyondTheTable) {
    // The quality is taken as an unsigned 32-bit number, so -1 becomes 4294967295 and lies past
    // the table. Row 6 is the last with a colour of its own, and 7 already gives white.
    struct Case {
        const char* quality;
        const char* expected;
    } cases[] = {
        {"0", "157,157,157,|cff9d9d9d"},
        {"2", "30,255,0,|cff1eff00"},
        {"3", "0,112,221,|cff0070dd"},
        {"4", "163,53,238,|cffa335ee"},
        {"5", "255,128,0,|cffff8000"},
        {"6", "230,204,128,|cffe6cc80"},
        {"7", "255,255,255,|cffffffff"},
        {"-1", "255,255,255,|cffffffff"},
        {"4294967297", "255,255,255,|cffffffff"},
        {"4294967298", "30,255,0,|cff1eff00"},  // low 32 bits: 2
        {"'3'", "0,112,221,|cff0070dd"},
    };
    for (const Case& c : cases) {
        // The channels are fractions of 1; scaling them by 255 lets the table hold whole numbers.
        const std::string source = std::string("local r, g, b, code = GetItemQualityColor(") + c.quality +
                                   ") return r * 255, g * 255, b * 255, code";
        EXPECT_EQ(eval(source), c.expected) << c.quality;
    }
    // Compares without tolerance: the channel must be the double 30 / 255, which a value rounded
    // to float would miss.
    EXPECT_EQ(eval("tostring(nth(1, GetItemQualityColor(2)) == 30 / 255)"), "true");
    // The helper reports an error as text with this prefix, and finding it at position 0 means
    // that the call raised.
    EXPECT_EQ(eval("GetItemQualityColor()").rfind("error: ", 0), 0u);
    EXPECT_EQ(eval("GetItemQualityColor('blue')").rfind("error: ", 0), 0u);
}

TEST(ItemLink, ColourCodeOfTheQualityAndTheBracketedName) {
    EXPECT_EQ(item_stats::item_link(2, 1234, "Rope"), "|cff1eff00|Hitem:1234:0:0:0|h[Rope]|h|r");
    // Quality 9 has no row and takes white, and an empty name still gets its brackets.
    EXPECT_EQ(item_stats::item_link(9, 1, ""), "|cffffffff|Hitem:1:0:0:0|h[]|h|r");
}

}  // namespace
}  // namespace quarnel_ui::script::testing
