// The small interface tables: chat channel matching, realm categories, filters, tips, quest
// names, loading screens, server messages, rest states, ticket categories and macro icons.
#include <gtest/gtest.h>

#include "quarnel_formats/interface_tables.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcCell;
using quarnel_fixtures::DbcWriter;
using namespace quarnel_formats;

// Name and shortcut each take a run of eight text columns, 3 to 10 and 12 to 19, of which only the
// first is filled. The others need empty strings, because numeric zeros are the default here;
// columns 11 and 20 stay numeric.
std::vector<DbcCell> channel(uint32_t id, uint32_t flags, std::string name, std::string shortcut = "") {
    std::vector<DbcCell> r(21, DbcCell(0));
    r[0] = id;
    r[1] = flags;
    r[3] = name;
    r[12] = shortcut;
    for (size_t c = 4; c <= 10; ++c) r[c] = DbcCell(std::string());
    for (size_t c = 13; c <= 19; ++c) r[c] = DbcCell(std::string());
    return r;
}

TEST(ChatChannels, MatchesNamesAndFillsPlaceholders) {
    DbcWriter w(21);
    w.row(channel(1, 0x3, "General - %s", "General"));
    w.row(channel(2, 0x2, "%s"));
    w.row(channel(3, 0x1, "Trade - City"));
    w.row(channel(4, 0x22, "LookingForGroup - %s"));
    w.row(channel(5, 0, ""));  // no name: dropped
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\ChatChannels.dbc", w.bytes()}});
    auto cat = chat_channels::load_chat_channels_catalog(data.chain());
    ASSERT_TRUE(cat) << cat.error().to_string();
    ASSERT_EQ(cat->rows.size(), 4u);
    EXPECT_EQ(cat->rows[0].shortcut, "General");
    // The template is matched without regard to case, and its "%s" stands for whatever zone name
    // follows "General - ".
    EXPECT_EQ(cat->zone_channel_id("GENERAL - Elwynn Forest"), 1u);
    EXPECT_EQ(cat->zone_channel_id("trade - city"), 3u);
    EXPECT_EQ(cat->zone_channel_id("Whatever"), 0u);  // "%s" alone never matches
    // The name has an accented E in UTF-8, which is not folded to a plain one. The result 0 means
    // that no channel matched.
    EXPECT_EQ(cat->zone_channel_id("G\xC3\x89NERAL - x"), 0u);
    // Bit 0 of the flags marks a channel as joined automatically: rows 1 (0x3) and 3 (0x1) have
    // it, while 0x2 and 0x22 do not.
    ASSERT_EQ(cat->auto_join_rows().size(), 2u);
    EXPECT_EQ(cat->auto_join_rows()[1]->id, 3u);
    EXPECT_EQ(cat->rows[0].joinable_name("Elwynn", "Alt"), "General - Elwynn");
    // Flags choose what fills the placeholder: 0x2 alone takes the first argument, and the added
    // 0x20 in this row takes the second.
    EXPECT_EQ(cat->rows[3].joinable_name("Elwynn", "Alt"), "LookingForGroup - Alt");
    // With no flags set, the "%s" is left as plain text.
    const chat_channels::ChatChannelRow plain{"Keep %s", "", 9, 0};
    EXPECT_EQ(plain.joinable_name("Elwynn", "Alt"), "Keep %s");
    quarnel_fixtures::MemoryChain empty({{"x", quarnel_fixtures::text_bytes("x")}});
    EXPECT_EQ(chat_channels::load_chat_channels_catalog(empty.chain()).error().message(), "reading ChatChannels.dbc");
}

TEST(InterfaceTables, SmallListsAndLookups) {
    DbcWriter cfg(11);
    // The second column is what the loader filters on. Asking for 2 leaves out "Elsewhere" but
    // keeps the third row although its name is empty, unlike the filter, tip and ticket lists
    // below.
    cfg.row({1, 2, "Development"});
    cfg.row({2, 3, "Elsewhere"});
    cfg.row({3, 2, ""});
    DbcWriter spam(2);
    spam.row({1, "buy gold"});
    spam.row({2, ""});
    DbcWriter tips(10);
    // A tip of spaces alone is dropped, but a tip with text keeps its outer spaces untouched.
    tips.row({1, "   "});
    tips.row({2, "  Keep moving.  "});
    DbcWriter quest_info(10);
    quest_info.row({41, "PvP"});
    DbcWriter area(25);
    std::vector<DbcCell> area_row(25, DbcCell(0));
    area_row[0] = 12;
    // The area name sits in column 11, so this row is built cell by cell and not written out as a
    // short list.
    area_row[11] = "Elwynn Forest";
    area.row(area_row);
    DbcWriter sort(10);
    sort.row({61, "Warlock"});
    DbcWriter screens(3);
    screens.row({4, "Name", "Interface\\Glues\\LoadingScreens\\Load.blp"});
    screens.row({5, "Name", ""});
    DbcWriter messages(10);
    messages.row({1, "%s will shut down"});
    // When an id repeats, the first row stays, so this text must not show up in a composed
    // message.
    messages.row({1, "a later duplicate"});
    messages.row({2, "%s and %s"});
    DbcWriter rest(15);
    // A rest state with an empty name is kept, since its factor still matters.
    rest.row({1, 0, 1.5f, 0.0f, 0.0f, ""});
    rest.row({2, 0, 2.0f, 0.0f, 0.0f, "Rested"});
    DbcWriter tickets(10);
    tickets.row({1, "Stuck"});
    tickets.row({2, ""});
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\Cfg_Categories.dbc", cfg.bytes()},
                                {"DBFilesClient\\SpamMessages.dbc", spam.bytes()},
                                {"DBFilesClient\\GameTips.dbc", tips.bytes()},
                                {"DBFilesClient\\QuestInfo.dbc", quest_info.bytes()},
                                {"DBFilesClient\\AreaTable.dbc", area.bytes()},
                                {"DBFilesClient\\QuestSort.dbc", sort.bytes()},
                                {"DBFilesClient\\LoadingScreens.dbc", screens.bytes()},
                                {"DBFilesClient\\ServerMessages.dbc", messages.bytes()},
                                {"DBFilesClient\\Exhaustion.dbc", rest.bytes()},
                                {"DBFilesClient\\GMTicketCategory.dbc", tickets.bytes()}});
    const auto& c = data.chain();
    using cfg_categories::RealmCategory;
    EXPECT_EQ(*cfg_categories::load_realm_categories(c, 2),
              (std::vector<RealmCategory>{{"Development", 1}, {"", 3}}));
    EXPECT_EQ(*text_filter_lists::load_spam_messages(c),
              (std::vector<text_filter_lists::FilterPattern>{{"buy gold", 1}}));
    // The chat profanity table was left out of the chain on purpose, so its loader must report an
    // error rather than an empty list.
    EXPECT_EQ(text_filter_lists::load_chat_profanity(c).error().message(), "reading ChatProfanity.dbc");
    EXPECT_EQ(*game_tips::load_game_tips(c), (std::vector<std::string>{"  Keep moving.  "}));
    EXPECT_EQ(quest_info::load_quest_tag_names(c)->resolve(41), "PvP");
    auto headers = quest_headers::load_quest_header_names(c);
    ASSERT_TRUE(headers);
    // Quest headers use the sign of the id to pick the table: 12 is an area and -61 is sort row
    // 61. Zero belongs to neither and gives no name.
    EXPECT_EQ(headers->resolve(12), "Elwynn Forest");
    EXPECT_EQ(headers->resolve(-61), "Warlock");
    EXPECT_EQ(headers->resolve(0), std::nullopt);
    auto screens_cat = loading_screen::load_loading_screens(c);
    EXPECT_EQ(screens_cat->path(4), "Interface\\Glues\\LoadingScreens\\Load.blp");
    // A screen row with an empty path is treated as having no screen.
    EXPECT_EQ(screens_cat->path(5), std::nullopt);
    auto msgs = server_messages::load_server_messages_catalog(c);
    ASSERT_TRUE(msgs);
    EXPECT_EQ(msgs->compose(1, "The realm"), "The realm will shut down");
    // An empty argument leaves the template as it is, with the "%s" still visible.
    EXPECT_EQ(msgs->compose(1, ""), "%s will shut down");
    // Only the first placeholder is filled; the second one stays in the text.
    EXPECT_EQ(msgs->compose(2, "x"), "x and %s");
    // An unknown id still yields text, made of the number in brackets and the argument, so the
    // caller always has something to show.
    EXPECT_EQ(msgs->compose(9, "arg"), "[9]: arg");
    EXPECT_EQ(msgs->compose(9, ""), "[9]: ");
    auto rests = exhaustion::load_exhaustion(c);
    ASSERT_EQ(rests->size(), 2u);
    EXPECT_EQ((*rests)[0].name, "");
    EXPECT_FLOAT_EQ((*rests)[1].factor, 2.0f);
    auto cats = gm_ticket_category::load_gm_ticket_categories(c);
    ASSERT_EQ(cats->size(), 1u);
    EXPECT_EQ((*cats)[0].name, "Stuck");

    quarnel_fixtures::MemoryChain empty({{"x", quarnel_fixtures::text_bytes("x")}});
    // The outer messages are not uniform: this loader names the full path, while the two below
    // give the bare file name.
    EXPECT_EQ(cfg_categories::load_realm_categories(empty.chain(), 1).error().message(),
              "reading DBFilesClient\\Cfg_Categories.dbc");
    EXPECT_EQ(game_tips::load_game_tips(empty.chain()).error().message(), "reading GameTips.dbc");
    EXPECT_EQ(server_messages::load_server_messages_catalog(empty.chain()).error().message(),
              "reading ServerMessages.dbc");
}

TEST(MacroIcons, KeepsSpellAndAbilityIconsSortedOnce) {
    // Kept entries lie directly in the icon folder, start with "spell_" or "ability_" in any case,
    // and end in .blp or .tga. That rules out the INV icon, the one in a subfolder, the .jpeg and
    // the bare folder. The two fireballs differ only in case, slashes and extension, so they count
    // as one.
    const std::vector<std::string> listed = {
        "Interface/Icons/Spell_Fire_Fireball.blp", "INTERFACE\\ICONS\\ability_Warrior_Charge.TGA",
        "Interface\\Icons\\INV_Sword_04.blp",      "Interface\\Icons\\Sub\\Spell_X.blp",
        "Interface\\Icons\\Spell_X.jpeg",          "Interface\\Icons\\spell_fire_fireball.tga",
        "Interface\\Icons\\Spell_Holy_Heal.blp",   "Interface\\Icons\\",
    };
    // The folder prefix is rewritten to one spelling and the extension removed, but the icon name
    // keeps the case in which it was first listed.
    EXPECT_EQ(macro_icons::macro_icons_from(listed),
              (std::vector<std::string>{"Interface\\Icons\\ability_Warrior_Charge",
                                        "Interface\\Icons\\Spell_Fire_Fireball", "Interface\\Icons\\Spell_Holy_Heal"}));
    std::vector<std::string> names = {"b", "B", "a", "ab"};
    // Works in place: it sorts without regard to case and then merges equal names, so "b" and "B"
    // leave only the first, "b".
    macro_icons::order_icon_names(names);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "ab", "b"}));
    // The file content is not a real image. Only the names in the chain are used to build the
    // list.
    quarnel_fixtures::MemoryChain data({{"Interface\\Icons\\Spell_Nature_Rain.blp", quarnel_fixtures::text_bytes("x")}});
    EXPECT_EQ(*macro_icons::load_macro_icons(data.chain()),
              (std::vector<std::string>{"Interface\\Icons\\Spell_Nature_Rain"}));
}

}  // namespace
