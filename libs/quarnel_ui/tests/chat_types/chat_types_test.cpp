// The chat type colours through a full host: the index of a chat type, a colour changed and
// announced at once, the reset to the defaults, and the game side's restore, read-back and flag.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script/chat_types/chat_types.hpp"
#include "quarnel_ui/script/chat_window/chat_window.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/tests/chat_types/chat_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using chat_types::Rgb;

// Exercises the 104-row chat colour table from both ends: Lua calls run in a full host, and the
// host's own read, restore and change-flag calls. A colour set from Lua is turned into bytes,
// stored in its row, flagged for the game side and announced to Lua handlers before the call
// returns. A reset stores and flags without announcing, and a restore from the game side does
// neither. Lua and row_rgb count rows from 1 while chat_colors() counts from 0, so SAY is row 1 at
// index 0. The tests build their own hosts, so no colour or flag carries over between them.
Rgb row_rgb(UiScript& host, size_t row) { return host.chat_colors().at(row - 1).rgb; }

TEST(ChatTypeColors, SeededTableFollowsTheDefaultsThenTenChannels) {
    ChatHost t;
    const std::vector<chat_types::ChatTypeColor> colors = t.host.chat_colors();
    ASSERT_EQ(colors.size(), 104u);
    for (size_t i = 0; i < chat_types::kChatTypeDefaults; ++i) {
        EXPECT_EQ(colors[i].name, chat_types::CHAT_TYPE_DEFAULTS[i].name) << i;
        EXPECT_EQ(colors[i].rgb, chat_types::CHAT_TYPE_DEFAULTS[i].rgb) << i;
    }
    // The numbered channels follow the defaults directly: CHANNEL1 sits at index 94, which is row
    // 95, and CHANNEL10 at index 103, the last of the 104.
    for (size_t n = 1; n <= 10; ++n) {
        EXPECT_EQ(colors[93 + n].name, "CHANNEL" + std::to_string(n));
        EXPECT_EQ(colors[93 + n].rgb, (Rgb{255, 192, 192}));
    }
    // A few rows the interface leans on, against the table it mirrors.
    EXPECT_EQ(colors[6].name, "WHISPER");
    EXPECT_EQ(colors[14].name, "CHANNEL");
    EXPECT_EQ(colors[56].rgb, (Rgb{202, 76, 217}));  // SPELL_CREATURE_VS_SELF_DAMAGE
    EXPECT_EQ(colors[93].name, "BATTLEGROUND_LEADER");
}

TEST(ChatTypeColors, GetChatTypeIndexMatchesWholeNamesWithoutCase) {
    ChatHost t;
    struct Case {
        const char* call;
        const char* want;
    };
    // A hit answers the 1-based row and a miss answers 0, so 0 can't be taken for a row. CHANNEL5
    // is index 93 + 5 = 98 and therefore answers 99. Nil, a missing argument and a number count as
    // misses, while a table raises.
    const Case cases[] = {
        {"GetChatTypeIndex('SAY')", "1"},
        {"GetChatTypeIndex('sAy')", "1"},
        {"GetChatTypeIndex('whisper_inform')", "8"},
        {"GetChatTypeIndex('CHANNEL5')", "99"},
        {"GetChatTypeIndex('channel10')", "104"},
        {"GetChatTypeIndex('CHANNEL')", "15"},  // not CHANNEL1: the whole name must match
        {"GetChatTypeIndex(' SAY')", "0"},      // not trimmed
        {"GetChatTypeIndex('SAY ')", "0"},
        {"GetChatTypeIndex('SA')", "0"},
        {"GetChatTypeIndex('CREATURE')", "0"},  // a message group, not a chat type
        {"GetChatTypeIndex(nil)", "0"},
        {"GetChatTypeIndex()", "0"},
        {"GetChatTypeIndex(5)", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    EXPECT_NE(t.answer("GetChatTypeIndex({})").find("bad argument #1"), std::string::npos);
}

TEST(ChatTypeColors, ChangeChatColorStoresBytesAndAnnouncesTheStoredName) {
    ChatHost t;
    ASSERT_TRUE(t.host.run("ChangeChatColor('Whisper', 1, 0.5)"));
    // Bytes are truncated, not rounded: 0.5 * 255 = 127.5 is stored as 127. The blue argument was
    // left out and counts as 0.
    EXPECT_EQ(row_rgb(t.host, 7), (Rgb{255, 127, 0}));
    // Delivered during the call, under the table's own spelling, as the byte / 255 in single precision.
    EXPECT_EQ(t.fired(), "UPDATE_CHAT_COLOR WHISPER 1.000000,0.498039,0.000000");
    EXPECT_TRUE(t.take_events().empty());
    // Taking the flag also clears it, so one change is reported to the game side once.
    EXPECT_TRUE(t.host.take_chat_color_changes());
    EXPECT_FALSE(t.host.take_chat_color_changes());

    // 255 reads back as exactly 1, and 127 as 127 times the single-precision 1/255.
    ASSERT_TRUE(t.host.run("__exact = {} local f = CreateFrame('Frame') f:RegisterEvent('UPDATE_CHAT_COLOR') "
                           "f:SetScript('OnEvent', function() __exact = {arg2, arg3} end) "
                           "ChangeChatColor('SAY', 1, 0.5, 0)"));
    EXPECT_EQ(t.answer("__exact[1] == 1"), "true");
    // The expected number depends on multiplying by the rounded reciprocal. Dividing 127 by 255
    // directly gives about 0.4980392157 in double precision, and even the nearest single-precision
    // value lies one step below the one wanted here, so either shortcut fails this exact
    // comparison.
    EXPECT_EQ(t.answer("__exact[2] == 0.49803924560546875"), "true");
    t.fired();
}

TEST(ChatTypeColors, ComponentsConvertToClampedBytes) {
    struct Case {
        const char* args;
        Rgb want;
    };
    // Products are cut down to whole bytes: 0.999 * 255 = 254.745 gives 254 and 0.25 * 255 = 63.75
    // gives 63. A huge finite number clamps to 255, but infinity goes to 0, so the finite check
    // can't be folded into the clamp.
    const Case cases[] = {
        {"0, 0, 0", {0, 0, 0}},
        {"1, 1, 1", {255, 255, 255}},
        {"0.5, 0.25, 0.999", {127, 63, 254}},
        {"nil, nil, nil", {0, 0, 0}},
        {"'1', '0.5', ' 0.25 '", {255, 127, 63}},  // numeric strings convert
        {"-0.2, 2, 1e300", {0, 255, 255}},         // outside 0..1: clamped
        {"0/0, 1/0, -1/0", {0, 0, 0}},             // not finite: 0
    };
    // A new host for every case keeps the bytes of the previous case from hiding a call that
    // stored nothing.
    for (const Case& c : cases) {
        ChatHost t;
        ASSERT_TRUE(t.host.run(std::string("ChangeChatColor('YELL', ") + c.args + ")")) << c.args;
        EXPECT_EQ(row_rgb(t.host, 6), c.want) << c.args;
    }
}

TEST(ChatTypeColors, UnknownNamesAndBadArgumentsChangeNothing) {
    ChatHost t;
    // An unknown name is ignored without an error, so the chunk itself succeeds. ' SAY' is unknown
    // too, because names aren't trimmed; a match would have turned SAY black.
    ASSERT_TRUE(t.host.run("ChangeChatColor('NOT_A_TYPE', 1, 1, 1) ChangeChatColor(' SAY', 0, 0, 0)"));
    EXPECT_EQ(t.fired(), "");
    EXPECT_FALSE(t.host.take_chat_color_changes());
    EXPECT_EQ(row_rgb(t.host, 1), (Rgb{255, 255, 255}));

    // Here a nil name raises, unlike in GetChatTypeIndex, where it answers 0. In the last two
    // calls a valid red 0 comes before the bad component, so all the arguments must convert before
    // any byte is stored; otherwise SAY would lose its white.
    for (const char* call : {"ChangeChatColor()", "ChangeChatColor(nil, 1, 1, 1)", "ChangeChatColor({}, 0, 0, 0)",
                             "ChangeChatColor('SAY', 0, 'green', 0)", "ChangeChatColor('SAY', 0, 0, {})"}) {
        EXPECT_NE(t.answer(call).find("bad argument #"), std::string::npos) << call;
    }
    EXPECT_EQ(t.fired(), "");
    EXPECT_FALSE(t.host.take_chat_color_changes());
    EXPECT_EQ(row_rgb(t.host, 1), (Rgb{255, 255, 255}));
}

TEST(ChatTypeColors, HandlersMayCallTheColourFunctionsAgain) {
    ChatHost t;
    // The handler runs while ChangeChatColor is still on the stack: the model must be free.
    ASSERT_TRUE(t.host.run("local f = CreateFrame('Frame') f:RegisterEvent('UPDATE_CHAT_COLOR') "
                           "f:SetScript('OnEvent', function() "
                           "  __inner = GetChatTypeIndex(arg1) "
                           "  if arg1 == 'SAY' then ChangeChatColor('YELL', 0, 1, 0) end "
                           "end) "
                           "ChangeChatColor('say', 0, 0, 1)"));
    EXPECT_EQ(t.fired(), "UPDATE_CHAT_COLOR SAY 0.000000,0.000000,1.000000;"
                         "UPDATE_CHAT_COLOR YELL 0.000000,1.000000,0.000000");
    // The outer handler writes 1 for SAY and then changes YELL, whose nested handler writes 6
    // last. Reading 6 shows that the inner event ran to its end within the outer one.
    EXPECT_EQ(t.answer("__inner"), "6");
    EXPECT_EQ(row_rgb(t.host, 6), (Rgb{0, 255, 0}));
    EXPECT_TRUE(t.host.model_mut()->errors.empty());
}

TEST(ChatTypeColors, ResetPutsDefaultsBackAndChannelsFollowChannel) {
    ChatHost t;
    ASSERT_TRUE(t.host.run("ChangeChatColor('CHANNEL', 0, 0, 1) ChangeChatColor('CHANNEL3', 0, 1, 0) "
                           "ChangeChatColor('GUILD', 1, 0, 0)"));
    (void)t.host.take_chat_color_changes();
    // Drops the events of the three changes above, so that the empty result further down speaks
    // for the resets alone.
    t.fired();
    // Extra arguments are ignored. The arity check on the next call tells one explicit nil apart
    // from no value at all.
    EXPECT_EQ(t.answer("ResetChatColors('ignored', 1)"), "nil");
    EXPECT_EQ(t.host.arity("ResetChatColors()"), 1u);
    EXPECT_EQ(t.fired(), "");  // a reset is not announced
    // CHANNEL was blue and CHANNEL3 green. Both come back as 255, 192, 192, which means the
    // numbered rows copy CHANNEL's default and not its changed colour.
    for (size_t row = 95; row <= 104; ++row) EXPECT_EQ(row_rgb(t.host, row), (Rgb{255, 192, 192})) << row;
    EXPECT_EQ(row_rgb(t.host, 15), (Rgb{255, 192, 192}));
    EXPECT_EQ(row_rgb(t.host, 4), (Rgb{64, 255, 64}));
    // The earlier flag was already taken, so this one comes from the reset.
    EXPECT_TRUE(t.host.take_chat_color_changes());
    EXPECT_FALSE(t.host.take_chat_color_changes());
}

TEST(ChatTypeColors, ResetComparesRowsByPositionNotName) {
    std::vector<chat_types::ChatTypeColor> colors = chat_types::seed();
    // The numbered rows follow whatever row 15 holds after the defaults went back.
    colors[14].name = "RENAMED";
    colors[3].rgb = {1, 2, 3};
    // Index 100 is the row of CHANNEL7, since 93 + 7 = 100.
    colors[100].rgb = {9, 9, 9};
    chat_types::reset(colors);
    EXPECT_EQ(colors[14].name, "RENAMED");
    EXPECT_EQ(colors[14].rgb, (Rgb{255, 192, 192}));
    EXPECT_EQ(colors[3].rgb, (Rgb{64, 255, 64}));
    EXPECT_EQ(colors[100].rgb, (Rgb{255, 192, 192}));
    // Comparing whole tables also catches a reset that disturbs other rows or puts the default
    // name back into row 15.
    EXPECT_EQ(colors, [] {
        auto fresh = chat_types::seed();
        fresh[14].name = "RENAMED";
        return fresh;
    }());
}

TEST(ChatTypeColors, RestoreOverwritesNamedRowsAndMarksNothing) {
    ChatHost t;
    // Names match without case, so "channel3" reaches row 94 + 3 = 97. The unknown name is dropped
    // and adds no row.
    t.host.set_chat_colors({{"channel3", {1, 2, 3}}, {"NO_SUCH_TYPE", {9, 9, 9}}, {"say", {4, 5, 6}},
                            {"SAY", {7, 8, 9}}});
    EXPECT_EQ(row_rgb(t.host, 97), (Rgb{1, 2, 3}));
    EXPECT_EQ(row_rgb(t.host, 1), (Rgb{7, 8, 9}));  // a later pair wins
    EXPECT_EQ(t.host.chat_colors().size(), 104u);
    EXPECT_EQ(t.host.chat_colors()[96].name, "CHANNEL3");  // names never change
    // A restore raises no flag, so the game side doesn't get its own data back as a change made by
    // a script.
    EXPECT_FALSE(t.host.take_chat_color_changes());
    EXPECT_EQ(t.fired(), "");
}

}  // namespace
}  // namespace quarnel_ui::script::testing
