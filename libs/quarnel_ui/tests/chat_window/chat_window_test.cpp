// The chat window settings through a full host: the stock looks, the window number rule with its
// message, each setter's conversion, the change marks, the message groups and their normalisation,
// the leading integer, and the game side's restore and read-back.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script/chat_window/chat_window.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/tests/chat_types/chat_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using chat_window::ChatWindowLook;

// Exercises the settings of the seven chat windows through Lua setters and getters, through the
// game side's restore and read-back, and through the bare conversion rules. A Lua call converts
// its arguments first, then checks the window number, then stores, and marks the window only if
// the stored value differs. Taking the marks empties them, which lets a test separate one batch of
// calls from the next. Lua numbers the windows 1 to 7, while look_of, the marks and the restore
// use indexes 0 to 6. Message groups are held in the order of a fixed table, whatever order they
// arrive in.
ChatWindowLook look_of(UiScript& host, size_t index) { return host.chat_window_looks().at(index); }

TEST(ChatWindowSettings, FreshWindowsShowTheStockLooks) {
    ChatHost t;
    // The answer lists name, size, red, green, blue, alpha, shown, locked and dock. An empty name
    // gives the leading comma, and a false flag or a dock of 0 reads as nil, not 0, because 0 is
    // true in Lua.
    EXPECT_EQ(t.answer("GetChatWindowInfo(1)"), ",0,0,0,0,0,1,1,nil");
    EXPECT_EQ(t.answer("GetChatWindowInfo(2)"), ",0,0,0,0,0,1,1,1");
    for (int n = 3; n <= 7; ++n)
        EXPECT_EQ(t.answer("GetChatWindowInfo(" + std::to_string(n) + ")"), ",0,0,0,0,0,nil,1,nil") << n;
    // The trailing nil is a real ninth value, so a caller unpacking the list can count on its
    // length.
    EXPECT_EQ(t.host.arity("GetChatWindowInfo(1)"), 9u);
    EXPECT_EQ(t.answer("GetChatWindowMessages(1)"), "SYSTEM,SAY,YELL,WHISPER,PARTY,GUILD,CREATURE,CHANNEL,SKILL,LOOT");
    EXPECT_EQ(t.answer("GetChatWindowMessages(2)"),
              "COMBAT_MISC_INFO,COMBAT_SELF_HITS,COMBAT_SELF_MISSES,COMBAT_PET_HITS,COMBAT_PET_MISSES,"
              "COMBAT_HOSTILEPLAYER_HITS,COMBAT_HOSTILEPLAYER_MISSES,COMBAT_CREATURE_VS_SELF_HITS,"
              "COMBAT_CREATURE_VS_SELF_MISSES,COMBAT_FRIENDLY_DEATH,COMBAT_HOSTILE_DEATH,COMBAT_XP_GAIN,"
              "SPELL_SELF_DAMAGE,SPELL_SELF_BUFF,SPELL_PET_DAMAGE,SPELL_PET_BUFF,SPELL_HOSTILEPLAYER_DAMAGE,"
              "SPELL_HOSTILEPLAYER_BUFF,SPELL_CREATURE_VS_SELF_DAMAGE,SPELL_CREATURE_VS_SELF_BUFF,"
              "SPELL_TRADESKILLS,SPELL_DAMAGESHIELDS_ON_SELF,SPELL_AURA_GONE_SELF,SPELL_ITEM_ENCHANTMENTS,"
              "SPELL_BREAK_AURA,SPELL_PERIODIC_SELF_DAMAGE,SPELL_PERIODIC_SELF_BUFFS,"
              "SPELL_PERIODIC_HOSTILEPLAYER_DAMAGE,SPELL_PERIODIC_HOSTILEPLAYER_BUFFS,"
              "SPELL_PERIODIC_CREATURE_DAMAGE,SPELL_PERIODIC_CREATURE_BUFFS,COMBAT_HONOR_GAIN,"
              "COMBAT_FACTION_CHANGE,MONEY");
    // An empty list returns no values at all, so a script that loops over the results runs zero
    // times.
    EXPECT_EQ(t.host.arity("GetChatWindowMessages(3)"), 0u);
    EXPECT_EQ(t.host.arity("GetChatWindowChannels(1)"), 0u);
    // Reading settings marks nothing, so a script that only looks gives the game side nothing to
    // store.
    EXPECT_TRUE(t.host.take_chat_window_changes().empty());
}

TEST(ChatWindowSettings, WindowNumbersOutsideOneToSevenRaise) {
    ChatHost t;
    // The message is compared whole. The escaped bytes are a long dash in UTF-8, so changing the
    // dash or the wording on one side breaks all these cases.
    const std::string message =
        " out of range \xE2\x80\x94 quarnel builds ChatFrame1..ChatFrame7 (the client's settings array holds 10 "
        "slots, but only 7 have frames)";
    struct Case {
        const char* call;
        const char* number;
    };
    // The number is truncated before the check: 7.9 + 1 = 8.9 is reported as 8. Readers and
    // setters share the rule and the message.
    const Case cases[] = {
        {"GetChatWindowInfo(0)", "0"},
        {"GetChatWindowInfo(8)", "8"},
        {"GetChatWindowInfo(-3)", "-3"},
        {"GetChatWindowInfo(7.9 + 1)", "8"},  // truncated toward zero
        {"SetChatWindowAlpha(9, 0.5)", "9"},
        {"SetChatWindowSize(0, 0.5)", "0"},  // a size that would change nothing still checks the window
        {"AddChatWindowMessages(8, 'SAY')", "8"},
        {"GetChatWindowMessages(8)", "8"},
        {"SetChatWindowShown(10)", "10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.answer(c.call), std::string("error: runtime error: chat window ") + c.number + message) << c.call;
    EXPECT_EQ(t.answer("GetChatWindowInfo('2')"), ",0,0,0,0,0,1,1,1");  // a numeric string is a number
    // The further arguments convert before the number is checked.
    for (const char* call : {"GetChatWindowInfo()", "GetChatWindowInfo('one')", "SetChatWindowAlpha(9)",
                             "SetChatWindowColor(9, 1, 1)", "SetChatWindowName(9, {})", "SetChatWindowDocked(9, 'x')"})
        EXPECT_NE(t.answer(call).find("bad argument #"), std::string::npos) << call;
    // A call that raised has marked nothing, whether it failed on an argument or on the window
    // number.
    EXPECT_TRUE(t.host.take_chat_window_changes().empty());
}

TEST(ChatWindowSettings, ColourAlphaAndSizeConvertTheirNumbers) {
    ChatHost t;
    ASSERT_TRUE(t.host.run("SetChatWindowColor(1, 2, -1, 0.5)"));
    // 2 clamps to 255, -1 clamps to 0 and 0.5 truncates to 127. The fourth byte is alpha, which
    // the colour setter leaves at its stock 0.
    EXPECT_EQ(look_of(t.host, 0).color, (std::array<uint8_t, 4>{255, 0, 127, 0}));
    ASSERT_TRUE(t.host.run("SetChatWindowAlpha(1, 0.25)"));
    EXPECT_EQ(look_of(t.host, 0).color, (std::array<uint8_t, 4>{255, 0, 127, 63}));  // colour kept
    // Here the byte is read back as a double-precision quotient. The colour event's
    // single-precision reciprocal would give a slightly different number for 63 and fail the
    // equality.
    EXPECT_EQ(t.eval("local _, _, r, _, _, a = GetChatWindowInfo(1) return tostring(r == 1 and a == 63 / 255)"),
              "true");
    ASSERT_TRUE(t.host.run("SetChatWindowColor(1, 0/0, 1/0, '0.5')"));
    // NaN and infinity both become 0, a numeric string converts, and the alpha of 63 set earlier
    // survives the new colour.
    EXPECT_EQ(look_of(t.host, 0).color, (std::array<uint8_t, 4>{0, 0, 127, 63}));

    struct Case {
        const char* size;
        int32_t want;
    };
    // The cases share window 3, so their order matters. 14.9 stores 14, and 0.5 truncates to 0,
    // which leaves the 14 in place. 1e12 is beyond 32 bits and stops at 2147483647, while infinity
    // ends at 1, not at the maximum.
    const Case sizes[] = {
        {"14.9", 14}, {"0.5", 14}, {"1", 1}, {"-5", 1}, {"0/0", 1}, {"1/0", 1}, {"1e12", 2147483647}, {"'12'", 12},
    };
    for (const Case& c : sizes) {
        ASSERT_TRUE(t.host.run(std::string("SetChatWindowSize(3, ") + c.size + ")")) << c.size;
        EXPECT_EQ(look_of(t.host, 2).size, c.want) << c.size;
    }
}

TEST(ChatWindowSettings, LockDockAndNameFollowTheirRules) {
    ChatHost t;
    struct Case {
        const char* call;
        const char* info;  // GetChatWindowInfo(3) afterwards
    };
    // These run in order on one window, so a row also shows what earlier calls left behind. Docks
    // 1 to 255 are kept after truncation: 255.7 gives 255, while 256, -1, 0 and a missing argument
    // all undock. The lock follows Lua truth, so 'no' locks. A name is stored untrimmed, a number
    // becomes its text, and nil empties it.
    const Case cases[] = {
        {"SetChatWindowDocked(3, 2)", ",0,0,0,0,0,nil,1,2"},
        {"SetChatWindowDocked(3, 0)", ",0,0,0,0,0,nil,1,nil"},
        {"SetChatWindowDocked(3, 255.7)", ",0,0,0,0,0,nil,1,255"},
        {"SetChatWindowDocked(3, 256)", ",0,0,0,0,0,nil,1,nil"},
        {"SetChatWindowDocked(3, '4')", ",0,0,0,0,0,nil,1,4"},
        {"SetChatWindowDocked(3)", ",0,0,0,0,0,nil,1,nil"},
        {"SetChatWindowDocked(3, -1)", ",0,0,0,0,0,nil,1,nil"},
        {"SetChatWindowLocked(3, nil)", ",0,0,0,0,0,nil,nil,nil"},
        {"SetChatWindowLocked(3, 0)", ",0,0,0,0,0,nil,1,nil"},  // 0 is true in Lua
        {"SetChatWindowLocked(3, false)", ",0,0,0,0,0,nil,nil,nil"},
        {"SetChatWindowLocked(3, 'no')", ",0,0,0,0,0,nil,1,nil"},
        {"SetChatWindowName(3, 'Trade')", "Trade,0,0,0,0,0,nil,1,nil"},
        {"SetChatWindowName(3, 12)", "12,0,0,0,0,0,nil,1,nil"},
        {"SetChatWindowName(3, '  padded ')", "  padded ,0,0,0,0,0,nil,1,nil"},
        {"SetChatWindowName(3, nil)", ",0,0,0,0,0,nil,1,nil"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(t.host.run(c.call)) << c.call;
        EXPECT_EQ(t.answer("GetChatWindowInfo(3)"), c.info) << c.call;
    }

    struct Cut {
        std::string name;
        size_t kept;
    };
    // A name holds at most 31 bytes and is cut only between whole characters. Thirty letters plus
    // a two-byte character would need 32, so the character goes and 30 remain. With 29 letters the
    // same character ends exactly at byte 31 and stays, as does a three-byte one after 28.
    const Cut cuts[] = {
        {std::string(40, 'a'), 31},
        {std::string(31, 'b'), 31},
        {std::string(30, 'c') + "\xC3\xA9" + "d", 30},  // bytes 31 and 32 are one character
        {std::string(29, 'e') + "\xC3\xA9" + "f", 31},
        {std::string(28, 'g') + "\xE2\x80\x94" + "h", 31},
    };
    for (const Cut& c : cuts) {
        ASSERT_TRUE(t.host.run("SetChatWindowName(4, '" + c.name + "')"));
        EXPECT_EQ(look_of(t.host, 3).name, c.name.substr(0, c.kept)) << c.name;
    }
}

TEST(ChatWindowSettings, ShownReadsItsArgumentByItsOwnRule) {
    struct Case {
        const char* arg;  // the text after the window number
        bool shown;
    };
    // A missing argument shows the window but an explicit nil hides it, so the number of arguments
    // matters as well as their values. Numbers are truncated first: 0.5 becomes 0 and hides, -1.5
    // becomes -1 and shows. Text follows its own rule: 'off' and 'disabled' hide in any case and
    // with spaces around them, '0x1' and '00' hide as well, yet '+0', 'false' and 'no' show. Plain
    // Lua truth can't stand in for this.
    const Case cases[] = {
        {"", true},          {", nil", false},     {", true", true},        {", false", false},
        {", 1", true},       {", 0", false},       {", 0.5", false},        {", -1.5", true},
        {", 1/0", false},    {", 0/0", false},     {", ''", true},          {", '   '", true},
        {", '0'", false},    {", '-0'", false},    {", '2'", true},         {", '-1'", true},
        {", '12abc'", true}, {", ' 0 '", false},   {", 'OFF'", false},      {", ' Disabled '", false},
        {", 'off '", false}, {", 'false'", true},  {", 'no'", true},        {", 'on'", true},
        {", '+0'", true},    {", '\\255'", true},  {", {}", true},          {", math.floor", true},
        {", '0x1'", false},  {", '00'", false},
    };
    for (const Case& c : cases) {
        ChatHost t;
        // Start from the opposite, so that every case changes something visible.
        t.host.model_mut()->chat_windows[0].shown = !c.shown;
        ASSERT_TRUE(t.host.run(std::string("SetChatWindowShown(1") + c.arg + ")")) << c.arg;
        EXPECT_EQ(look_of(t.host, 0).shown, c.shown) << c.arg;
    }
}

TEST(ChatWindowSettings, OnlyRealChangesMarkTheirWindow) {
    ChatHost t;
    ASSERT_TRUE(t.host.run("SetChatWindowAlpha(3, 0.25) SetChatWindowLocked(1, false) SetChatWindowName(3, 'x')"));
    // Three calls touched two windows, and window 3 appears once although it changed twice. The
    // marks are indexes in ascending order, not window numbers.
    EXPECT_EQ(t.host.take_chat_window_changes(), (std::vector<size_t>{0, 2}));
    EXPECT_TRUE(t.host.take_chat_window_changes().empty());

    // The same values again, and edits that change nothing, mark nothing.
    ASSERT_TRUE(t.host.run("SetChatWindowAlpha(3, 0.25) SetChatWindowLocked(1, false) SetChatWindowName(3, 'x') "
                           "SetChatWindowSize(2, 0.5) SetChatWindowDocked(2, 1) SetChatWindowShown(1, 'yes') "
                           "AddChatWindowMessages(1, 'SAY', 'nothing') RemoveChatWindowMessages(3, 'SAY') "
                           "SetChatWindowColor(4, 0, 0, 0)"));
    // Besides the repeats, the other calls ask for what is already there: window 2 is docked at 1,
    // window 1 is shown and lists SAY, window 3 has no SAY to remove and window 4 is black. A size
    // of 0.5 is no change either.
    EXPECT_TRUE(t.host.take_chat_window_changes().empty());
    EXPECT_TRUE(t.take_events().empty());
    EXPECT_EQ(t.fired(), "");
}

TEST(ChatWindowMessages, AddAndRemoveByTheGroupTable) {
    ChatHost t;
    // Arguments are trimmed and matched without case. The unknown name, the number, the nil and
    // the table are passed over without an error, so one odd entry doesn't cost the caller the
    // rest of the list.
    ASSERT_TRUE(t.host.run("AddChatWindowMessages(3, 'loot', ' Say ', 'NOT_A_GROUP', 5, nil, {}, 'SAY')"));
    EXPECT_EQ(t.answer("GetChatWindowMessages(3)"), "SAY,LOOT");  // table order, each once
    EXPECT_EQ(t.host.take_chat_window_changes(), (std::vector<size_t>{2}));
    ASSERT_TRUE(t.host.run("RemoveChatWindowMessages(3, 'SAY')"));
    EXPECT_EQ(t.answer("GetChatWindowMessages(3)"), "LOOT");
    EXPECT_EQ(t.host.arity("GetChatWindowMessages(3)"), 1u);
    ASSERT_TRUE(t.host.run("AddChatWindowMessages(3, 'money', 'system', 'combat_faction_change')"));
    // The three names were given as money, system, faction change, but they land around the
    // existing LOOT by table position.
    EXPECT_EQ(t.answer("GetChatWindowMessages(3)"), "SYSTEM,LOOT,COMBAT_FACTION_CHANGE,MONEY");
    ASSERT_TRUE(t.host.run("RemoveChatWindowMessages(3, ' loot ', 'MONEY', 'MONEY', 7)"));
    // Naming MONEY twice removes it once, and the second mention does no harm.
    EXPECT_EQ(t.answer("GetChatWindowMessages(3)"), "SYSTEM,COMBAT_FACTION_CHANGE");
    ASSERT_TRUE(t.host.run("RemoveChatWindowMessages(1)"));  // no names: nothing removed
    EXPECT_EQ(t.host.arity("GetChatWindowMessages(1)"), 10u);
}

TEST(ChatWindowMessages, NormalisationKeepsTableNamesInTableOrder) {
    ChatWindowLook look;
    // Normalising is stricter than the Lua calls, which trim their names. It still ignores case,
    // rewrites "say" in the table's spelling, drops repeats and unknown names, and sorts into
    // table order.
    look.messages = {"LOOT", "say", "LOOT", "NOT_A_GROUP", " YELL", "money", "System"};
    look.normalize_messages();
    EXPECT_EQ(look.messages, (std::vector<std::string>{"SYSTEM", "SAY", "LOOT", "MONEY"}));  // untrimmed: " YELL" goes
    look.messages.clear();
    // An empty list stays empty and isn't refilled with the stock groups, so a window cleared on
    // purpose stays cleared.
    look.normalize_messages();
    EXPECT_TRUE(look.messages.empty());
}

TEST(ChatWindowLooks, RestoreNormalisesAndMarksNothing) {
    ChatHost t;
    ChatWindowLook restored = ChatWindowLook::stock(2);
    restored.name = "Log";
    restored.messages = {"LOOT", "say", "LOOT", "NOT_A_GROUP"};
    restored.channels = {{"Trade", 2}, {"trade", 2}};  // stored as given
    ChatWindowLook later = ChatWindowLook::stock(4);
    later.size = 12;
    ChatWindowLook dropped = ChatWindowLook::stock(0);
    dropped.name = "never";
    // The pairs carry indexes counted from 0. For index 4 the later pair wins, giving size 12.
    // Index 7 lies past the last window and is dropped quietly, where a Lua call with a bad window
    // number would raise.
    t.host.set_chat_window_looks({{2, restored}, {4, ChatWindowLook::stock(4)}, {4, later}, {7, dropped}});
    const auto looks = t.host.chat_window_looks();
    EXPECT_EQ(looks[2].messages, (std::vector<std::string>{"SAY", "LOOT"}));
    EXPECT_EQ(looks[2].name, "Log");
    // Channel entries aren't normalised as the messages are, so both spellings of Trade remain.
    EXPECT_EQ(looks[2].channels.size(), 2u);
    EXPECT_EQ(looks[4].size, 12);
    // Windows not named in the restore keep their stock looks, so a partial restore doesn't wipe
    // the others.
    for (size_t i : {0u, 1u, 3u, 5u, 6u}) EXPECT_EQ(looks[i], ChatWindowLook::stock(i)) << i;
    EXPECT_TRUE(t.host.take_chat_window_changes().empty());
    EXPECT_EQ(t.answer("GetChatWindowInfo(3)"), "Log,0,0,0,0,0,nil,1,nil");
}

TEST(ChatWindowRules, LeadingIntegerSaturatesAndStopsAtTheFirstNonDigit) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Case {
        const char* text;
        int64_t want;
    };
    // Digits must follow the sign directly, so "- 5" and "--1" give 0, the same answer as text
    // without a number. Overflow stops at the limit without wrapping. On the negative side the
    // limit is -9223372036854775807, one above the smallest 64-bit value, which keeps both limits
    // the same size.
    const Case cases[] = {
        {"  42abc", 42},
        {"-7", -7},
        {"+5", 5},
        {"+", 0},
        {"-", 0},
        {"abc", 0},
        {"", 0},
        {"   ", 0},
        {"- 5", 0},
        {"\xC2\xA0\t12", 12},  // Unicode white space before the number
        {"99999999999999999999", kMax},
        {"-99999999999999999999", -kMax},
        {"9223372036854775807", kMax},
        {"9223372036854775808", kMax},
        {"007x", 7},
        {"--1", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(chat_window::leading_int(c.text), c.want) << c.text;
}

TEST(ChatWindowRules, ColourBytesTruncateAndClamp) {
    struct Case {
        double x;
        uint8_t want;
    };
    // Finiteness has to be judged on the input itself. 1e308 is finite, but 1e308 * 255 overflows
    // to infinity, so a check on the product would turn the wanted 255 into 0. True infinity and
    // NaN do give 0.
    const Case cases[] = {
        {1.0, 255}, {0.5, 127}, {0.0, 0}, {-0.2, 0}, {2.0, 255}, {1e308, 255}, {-1e308, 0},
        {std::numeric_limits<double>::infinity(), 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {0.999, 254},
    };
    for (const Case& c : cases) EXPECT_EQ(chat_window::to_byte(c.x), c.want) << c.x;
}

}  // namespace
}  // namespace quarnel_ui::script::testing
