// Typed slash lines to their parsed items, and the quoting of text for generated Lua checked by
// reading the generated literal back through a real interface state.
#include <gtest/gtest.h>

#include <string>

#include "quarnel_app/interface/ui_chat/parse.hpp"
#include "quarnel_ui/script.hpp"

namespace interface_ui_chat_parse_test_file {

namespace {

using namespace quarnel_app::ui_chat::input::parse;
using quarnel_app::ui_chat::commands::HostCommand;
using quarnel_app::ui_chat::commands::Instrument;
using quarnel_app::ui_chat::commands::SlashCommands;
using quarnel_app::ui_chat::commands::TextEmote;

// Gives the cases one lookup to run against: the whole of kHostCommands under its stems, plus one
// text emote with id 101 and one instrument. A word that is not entered here, such as nosuchword,
// has to come back as PassToInterface.
SlashCommands table() {
    SlashCommands t;
    for (const auto& row : quarnel_app::ui_chat::commands::kHostCommands) t.insert(row.stem, row.family);
    t.insert("wave", TextEmote{101});
    t.insert("castvis", Instrument::CastVis);
    return t;
}

// A command that cannot do without its argument goes back to the interface when none is typed:
// /join, /leave, /list_channel, /loot_master, /cast and /script. Others run with an empty string,
// as /WHO and /console do, or carry nullopt, as /invite and /assist do.
TEST(ParseSlashLine, TypedLinesGiveTheirItems) {
    const SlashCommands t = table();
    using namespace chat;
    struct Case {
        const char* line;
        ParsedChat want;
    };
    // For /random, one number is the upper bound above a lower bound of 1, two are kept in typed
    // order (20 10 stays 20 to 10) and a third is dropped. A word counts as a number when all of
    // it is an unsigned 32-bit value, with an optional plus sign: 4294967295 is taken, while
    // 99999999999, -5 and 5x are passed over and leave 1 to 100.
    const Case cases[] = {
        {"/ who x", RunScript{R"(SlashCmdList["WHO"]("x"))"}},
        {"/who say \"hi\"\r\n", RunScript{R"(SlashCmdList["WHO"]("say \"hi\""))"}},
        {"/WHO", RunScript{R"(SlashCmdList["WHO"](""))"}},
        {"/chat_afk back soon", RunScript{R"(SlashCmdList["CHAT_AFK"]("back soon"))"}},
        {"/join Trade two words", JoinChannel{"Trade", "two words"}},
        {"/join Trade", JoinChannel{"Trade", ""}},
        {"/join", PassToInterface{}},
        {"/leave General now", LeaveChannel{"General"}},
        {"/leave", PassToInterface{}},
        {"/list_channel Trade x", ListChannel{"Trade"}},
        {"/list_channel", PassToInterface{}},
        {"/reply some text", Reply{"some text"}},
        {"/random", Roll{1, 100}},
        {"/random 50", Roll{1, 50}},
        {"/random 10 20", Roll{10, 20}},
        {"/random 20 10", Roll{20, 10}},
        {"/random x 5 y 7", Roll{5, 7}},
        {"/random +3 +4 9", Roll{3, 4}},
        {"/random -5", Roll{1, 100}},
        {"/random 99999999999", Roll{1, 100}},
        {"/random 4294967295", Roll{1, 4294967295u}},
        {"/random + - 5x", Roll{1, 100}},
        {"/played", Played{}},
        {"/help me", Help{}},
        {"/logout", Logout{}},
        {"/quit", Quit{}},
        {"/duel_cancel", DuelCancel{}},
        {"/pvp", PvpToggle{}},
        {"/macrohelp", MacroHelp{}},
        {"/invite", Invite{{std::nullopt}}},
        {"/invite  Some Body ", Invite{{"Some Body"}}},
        {"/uninvite Bob", Uninvite{{"Bob"}}},
        {"/promote Bob", Promote{{"Bob"}}},
        {"/duel Bob", Duel{{"Bob"}}},
        {"/target Bob", Target{{"Bob"}}},
        {"/assist", Assist{{std::nullopt}}},
        {"/follow target", Follow{{"target"}}},
        {"/trade x", RunScript{R"(InitiateTrade("target"))"}},
        {"/inspect", RunScript{R"(InspectUnit("target"))"}},
        {"/loot_ffa", RunScript{R"(SetLootMethod("freeforall"))"}},
        {"/loot_roundrobin", RunScript{R"(SetLootMethod("roundrobin"))"}},
        {"/loot_master Bo\"b", RunScript{R"(SetLootMethod("master", "Bo\"b"))"}},
        {"/loot_master", PassToInterface{}},
        {"/cast Fireball (Rank 3)", RunScript{R"x(CastSpellByName("Fireball (Rank 3)"))x"}},
        {"/cast", PassToInterface{}},
        {"/script print(\"a\\n\")", RunScript{"print(\"a\\n\")"}},
        {"/script", PassToInterface{}},
        {"/macro", RunScript{"ShowMacroFrame()"}},
        {"/console set \"x\" 1", RunScript{R"(ConsoleExec("set \"x\" 1"))"}},
        {"/console", RunScript{R"(ConsoleExec(""))"}},
        {"/wave", chat::TextEmote{101, std::nullopt}},
        {"/WAVE  at you ", chat::TextEmote{101, "at you"}},
        {"/castvis 133", CastVis{133, quarnel_app::creature_anim::CastEvent::Kind::Start, false}},
        {"/nosuchword x", PassToInterface{}},
        {"/   ", PassToInterface{}},
    };
    // The comparison covers the kind of item and its contents. EXPECT_TRUE prints just a false
    // value, so the typed line is added to show which case failed.
    for (const Case& c : cases) EXPECT_TRUE(parse_slash_line(c.line, t) == c.want) << c.line;
}

TEST(ParseSlashLine, TheWordEndsAtUnicodeWhiteSpace) {
    // A no-break space and an ideographic space separate like a blank.
    EXPECT_EQ(split_word("who\u00a0x  y"), (std::pair<std::string_view, std::string_view>{"who", "x  y"}));
    // The whole run of white space after the word goes, here an ideographic space and a blank,
    // while the two blanks inside "x  y" above stay. Both special spaces take several bytes in
    // UTF-8, so a split that looked at single bytes would miss them.
    EXPECT_EQ(split_word("who\u3000 x"), (std::pair<std::string_view, std::string_view>{"who", "x"}));
    EXPECT_EQ(split_word("who"), (std::pair<std::string_view, std::string_view>{"who", ""}));
}

TEST(LuaQuoting, EscapeDropsLineBreaksAndBackslashesQuotes) {
    // The line break vanishes, so c and d end up side by side, and the tab passes through
    // unchanged. This form therefore loses bytes, unlike lua_literal below.
    EXPECT_EQ(escape_lua_string("a\"b\\c\r\nd\te"), "a\\\"b\\\\cd\te");
}

TEST(LuaQuoting, DisplayLiteralKeepsTheLogForm) {
    // The length 13 is given because the text holds a NUL, which would otherwise end it. NUL is
    // shown as \0 even before the digit 1; Lua would read that \01 as byte 1, so this form is for
    // display and not for running.
    EXPECT_EQ(display_literal(std::string("a\t\"\\\0" "1\x01\x7f" "\xc2\x85" "é'", 13)),
              "\"a\\t\\\"\\\\\\01\\u{1}\\u{7f}\\u{85}é'\"");
}

// What goes into Lua must read back as the same bytes: tab, NUL before a digit, U+0001, DEL,
// quotes, backslashes and line breaks.
TEST(LuaQuoting, LiteralsReadBackAsTheSameBytes) {
    auto made = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(made.has_value());
    quarnel_ui::script::UiScript& host = *made;
    // Some literals are split in two so that C++ does not pull the next character into the escape:
    // \x7f directly followed by 9 would be a single hex escape.
    const std::string names[] = {
        "Trade",
        "tab\there",
        std::string("nul\0" "7digit", 11),
        "one\x01two",
        "del\x7f" "9",
        "quote\" back\\slash 'single'",
        "line\nfeed\rreturn",
        "caf\xc3\xa9 \xc2\x85",
        "",
    };
    for (const std::string& name : names) {
        // Lua's own reader decides whether the literal is right. A badly quoted name fails in run,
        // and one that parses but changes a byte fails in the comparison.
        ASSERT_TRUE(host.run("roundtrip = " + lua_literal(name)).has_value()) << lua_literal(name);
        auto back = host.eval_string("roundtrip");
        ASSERT_TRUE(back.has_value()) << lua_literal(name);
        EXPECT_EQ(*back, name) << lua_literal(name);
    }
    // Lua takes up to three decimal digits after a backslash, so NUL before the digit 1 must be
    // written as \000. A shorter \0 would join with the 1 and read back as byte 1.
    EXPECT_EQ(lua_literal(std::string("\t\0" "1\x01", 4)), "\"\\t\\0001\\001\"");
}

}  // namespace
}  // namespace interface_ui_chat_parse_test_file
