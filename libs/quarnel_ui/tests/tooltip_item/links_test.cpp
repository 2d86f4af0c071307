// The item and enchant hyperlink readers and the bracketed link name, on well-formed and broken links.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "quarnel_ui/script/tooltip_item/links.hpp"

namespace quarnel_ui::script::tooltip_item {
namespace {

// The marker may stand anywhere in the text, and the pieces after it are split at colons. Blanks
// around a number are dropped, a no-break space included, and a leading plus is accepted. A pipe
// ends the link, so in "item:7073:5|h[Name:9]|h" the 9 is not read as the third field.
TEST(LinksItemFields, ReadsTheFirstItemLinkAndForgivesBadNumbers) {
    struct Case {
        const char* text;
        // No value means that the item number is missing, unreadable or zero. A bad or overflowing
        // later field only becomes 0: 4294967296 is one above the 32-bit limit.
        std::optional<ItemLinkFields> fields;
    } cases[] = {
        {"|cffffffff|Hitem:7073:0:0:0|h[Broken Fang]|h|r", ItemLinkFields{7073, 0, 0}},
        {"item:7073:12:  34 :99", ItemLinkFields{7073, 12, 34}},
        {"item:7073:-5:x", ItemLinkFields{7073, 0, 0}},
        {"item:7073", ItemLinkFields{7073, 0, 0}},
        {"item: 7073", ItemLinkFields{7073, 0, 0}},
        {"item:7073:\xC2\xA0" "12", ItemLinkFields{7073, 12, 0}},
        {"item:+7073:+1:2", ItemLinkFields{7073, 1, 2}},
        {"item:7073:4294967295:4294967296", ItemLinkFields{7073, 4294967295u, 0}},
        {"item:7073:1+:1 2", ItemLinkFields{7073, 0, 0}},
        {"item:7073:5|h[Name:9]|h", ItemLinkFields{7073, 5, 0}},
        {"a item:1:2:3 then item:4:5:6", ItemLinkFields{1, 2, 0}},  // the third piece runs to the next colon
        {"item:0:5:5", std::nullopt},
        {"item:abc", std::nullopt},
        {"item:+", std::nullopt},
        {"item:", std::nullopt},
        {"Item:7073:0:0", std::nullopt},  // the link marker is case-sensitive
        {"|Henchant:20025|h[Enchant]|h", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(hyperlink_item_fields(c.text), c.fields) << c.text;
}

// Stricter than the item reader: a blank after the marker already fails. Digits are read up to the
// first other character, so "20025]" works, and zero or a number above 4294967295 gives nothing.
TEST(LinksEnchantSpell, DigitsRightAfterTheMarker) {
    struct Case {
        const char* text;
        std::optional<uint32_t> spell;
    } cases[] = {
        {"|cffffd000|Henchant:20025|h[Greater Stats]|h|r", 20025u},
        {"enchant:20025]", 20025u},
        {"enchant:4294967295", 4294967295u},
        {"enchant:", std::nullopt},
        {"enchant:x1", std::nullopt},
        {"enchant: 1", std::nullopt},
        {"enchant:0", std::nullopt},
        {"enchant:000", std::nullopt},
        {"enchant:4294967296", std::nullopt},
        {"enchant:99999999999999999999999", std::nullopt},
        {"item:1:2:3", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(hyperlink_enchant_spell(c.text), c.spell) << c.text;
}

// The name runs from the first opening bracket to the next closing one. Empty brackets give an
// empty name, which differs from no name at all.
TEST(LinksName, TextBetweenTheFirstBrackets) {
    struct Case {
        const char* text;
        std::optional<std::string> name;
    } cases[] = {
        {"|cffffffff|Hitem:7073:0:0:0|h[Broken Fang]|h|r", "Broken Fang"},
        {"[A]b]", "A"},
        {"[]", ""},
        {"]x[", std::nullopt},
        {"[open", std::nullopt},
        {"plain", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(link_name(c.text), c.name) << c.text;
}

}  // namespace
}  // namespace quarnel_ui::script::tooltip_item
