// The chat command functions through a real Lua state: emote tokens and targets, the roll bounds'
// number rule, assist and uninvite by name, console lines against the console variables, and the
// two logging switches with their change mark.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "quarnel_ui/script/chat_misc/chat_misc.hpp"
#include "quarnel_ui/script/cvars/state.hpp"
#include "quarnel_ui/tests/chat_send/chat_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using chat_misc::EmoteRequest;
using Pairs = std::vector<std::pair<std::string, std::string>>;

using ChatMiscHost = ChatVerbHost;

// A target that is text or a number is stored as text, while an empty string, a table or a boolean
// leaves it unset and the emote is still queued. Upper-casing touches only ASCII letters: the two
// bytes of "é" come back unchanged after "ROFL". The byte 255, which is not valid UTF-8, arrives
// in the target as U+FFFD.
TEST(ChatMisc, DoEmoteQueuesTheUpperCasedTokenAndATextTarget) {
    struct Case {
        const char* call;
        // Empty when the call must queue nothing, as for an empty, nil or absent token, even with
        // a target given.
        std::vector<EmoteRequest> want;
    };
    const Case cases[] = {
        {"DoEmote('wave', 5)", {{"WAVE", "5"}}},
        {"DoEmote('kiss', 'Ann')", {{"KISS", "Ann"}}},
        {"DoEmote('kiss', 2.5)", {{"KISS", "2.5"}}},
        {"DoEmote('kiss', 1e15)", {{"KISS", "1000000000000000"}}},
        {"DoEmote('kiss', 0.0001)", {{"KISS", "0.0001"}}},  // never an exponent
        {"DoEmote('kiss', 1e20 * 1e5)", {{"KISS", "10000000000000000000000000"}}},
        {"DoEmote('kiss', -1e25)", {{"KISS", "-10000000000000000000000000"}}},
        {"DoEmote('kiss', 0/0)", {{"KISS", "NaN"}}},
        {"DoEmote('kiss', -1/0)", {{"KISS", "-inf"}}},
        {"DoEmote('kiss', '')", {{"KISS", std::nullopt}}},
        {"DoEmote('kiss', {})", {{"KISS", std::nullopt}}},
        {"DoEmote('kiss', true)", {{"KISS", std::nullopt}}},
        {"DoEmote('kiss', '\\255x')", {{"KISS", "\xEF\xBF\xBDx"}}},
        {"DoEmote(' bow')", {{" BOW", std::nullopt}}},  // the token is not trimmed
        {"DoEmote('Rofl\\195\\169')", {{"ROFL\xC3\xA9", std::nullopt}}},
        {"DoEmote(12)", {{"12", std::nullopt}}},
        {"DoEmote('')", {}},
        {"DoEmote()", {}},
        {"DoEmote(nil, 'Ann')", {}},
    };
    for (const Case& c : cases) {
        ChatMiscHost h;
        h.run(c.call);
        EXPECT_EQ(h.host.take_emote_requests(), c.want) << c.call;
    }
    // Unlike nil, a table token raises, and it does so before anything is queued.
    ChatMiscHost h;
    EXPECT_EQ(h.error_of("DoEmote({}, 'Ann')"), "runtime error: bad argument #1 (string expected, got table)");
    EXPECT_TRUE(h.host.take_emote_requests().empty());
}

// Whole numbers and fractions overflow differently, and numeric strings follow suit: '5000000000'
// gives 0, but '4294967296.5' is capped at 4294967295. 1e300 has no fraction yet is capped too,
// whereas infinity and NaN give 0. In range, a fraction is cut toward zero, so 1.9 gives 1;
// negatives give 0.
TEST(ChatMisc, RandomRollReadsBothBoundsByTheNumberRule) {
    struct Case {
        const char* call;
        uint32_t low;
        uint32_t high;
    };
    const Case cases[] = {
        {"RandomRoll()", 0, 0},
        {"RandomRoll(100, 1)", 100, 1},  // neither ordered nor bounded here
        {"RandomRoll(-5, 7)", 0, 7},
        {"RandomRoll(5000000000, 1)", 0, 1},  // an integer out of range gives 0
        {"RandomRoll(4294967296.5, 1)", 4294967295, 1},  // a fraction is capped instead
        {"RandomRoll(4294967295, '4294967295')", 4294967295, 4294967295},
        {"RandomRoll(1.9, -0.5)", 1, 0},
        {"RandomRoll(0/0, 1/0)", 0, 0},
        {"RandomRoll(-1/0, 1e300)", 0, 4294967295},
        {"RandomRoll(' 10 ', '\\t20\\n')", 10, 20},
        {"RandomRoll('+7', '1e3')", 7, 1000},
        {"RandomRoll('2.75', '-3')", 2, 0},
        {"RandomRoll('5000000000', '4294967296.5')", 0, 4294967295},
        {"RandomRoll('12abc', '0x10')", 0, 0},
        {"RandomRoll('', '  ')", 0, 0},
        {"RandomRoll(true, {})", 0, 0},
        {"RandomRoll(nil, 6)", 0, 6},
    };
    for (const Case& c : cases) {
        ChatMiscHost h;
        h.run(c.call);
        // The expected list holds exactly one pair, so even bounds that cannot be read queue a
        // roll, as 0 and 0, instead of raising or being dropped.
        EXPECT_EQ(h.host.take_roll_requests(), (std::vector<std::pair<uint32_t, uint32_t>>{{c.low, c.high}})) << c.call;
    }
    ChatMiscHost h;
    // Rolls from one script keep their call order, and taking them empties the queue.
    h.run("RandomRoll(1, 100) RandomRoll(1, 6)");
    EXPECT_EQ(h.host.take_roll_requests(), (std::vector<std::pair<uint32_t, uint32_t>>{{1, 100}, {1, 6}}));
    EXPECT_TRUE(h.host.take_roll_requests().empty());
}

// Whitespace decides only whether a name is blank; a name that is kept holds its outer spaces.
// '\194\160' is a no-break space in UTF-8 and counts as blank. The number 7 is accepted as the
// text "7".
TEST(ChatMisc, NamedVerbsKeepTheNameAsGivenAndSkipBlanks) {
    ChatMiscHost h;
    h.run("UninviteByName('  Bob  ') UninviteByName('   ') UninviteByName('\\194\\160') UninviteByName() "
          "UninviteByName(nil) UninviteByName(7) UninviteByName('Cy')");
    EXPECT_EQ(h.host.take_uninvite_requests(), (std::vector<std::string>{"  Bob  ", "7", "Cy"}));
    EXPECT_TRUE(h.host.take_uninvite_requests().empty());

    h.run("AssistByName(' Ann ') AssistByName('') AssistByName('\\t') AssistByName()");
    using calls::ScriptCall;
    using calls::SelectionRequest;
    // Assists travel as selection requests in the general script call queue, not in one of their
    // own. Of the four calls only ' Ann ' leaves an entry.
    EXPECT_EQ(h.host.take_script_calls(),
              (std::vector<ScriptCall>{{ScriptCall::Select{SelectionRequest{SelectionRequest::AssistByName{" Ann "}}}}}));

    // Nil and an absent name are skipped quietly, but a table or a boolean raises and queues
    // nothing.
    EXPECT_EQ(h.error_of("UninviteByName({})"), "runtime error: bad argument #1 (string expected, got table)");
    EXPECT_EQ(h.error_of("AssistByName(false)"), "runtime error: bad argument #1 (string expected, got boolean)");
    EXPECT_TRUE(h.host.take_uninvite_requests().empty());
    EXPECT_TRUE(h.host.take_script_calls().empty());
}

// The line is trimmed at its ends, then its first word is looked up as a variable without regard
// to case. '  farclip   300  ' thus sets "300", reported under the seeded spelling "farClip". With
// no value after the name, or with an unknown name, the trimmed line is queued instead, its inner
// spaces intact: 'unknownvar  5 ' becomes "unknownvar  5".
TEST(ChatMisc, ConsoleExecSetsANamedConsoleVariableOrQueuesTheLine) {
    struct Case {
        const char* line;  // a Lua string literal
        Pairs changes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"'FARCLIP 500'", {{"farClip", "500"}}, {}},
        {"'  farclip   300  '", {{"farClip", "300"}}, {}},
        {"'farclip\\t\\t 2 words'", {{"farClip", "2 words"}}, {}},
        {"'farclip\\194\\160700'", {{"farClip", "700"}}, {}},  // a no-break space ends the word too
        {"'farclip 350'", {}, {}},  // the value it holds: a write that changes nothing
        {"'FARCLIP'", {}, {"FARCLIP"}},
        {"'farclip   '", {}, {"farclip"}},
        {"'  reloadui  '", {}, {"reloadui"}},
        {"'unknownvar  5 '", {}, {"unknownvar  5"}},
        {"'farclip2 5'", {}, {"farclip2 5"}},
        {"'   '", {}, {}},
        {"nil", {}, {}},
        {"42", {}, {"42"}},
    };
    for (const Case& c : cases) {
        ChatMiscHost h;
        // The seeded 350 is what makes 'farclip 350' a write without a change.
        const std::vector<cvars::SeededCvar> seed = {{"farClip", "350", "350", false}};
        h.host.seed_cvars(seed);
        h.run("ConsoleExec(" + std::string(c.line) + ")");
        // Both outputs are compared for each line, so a variable write that also queued its line
        // would fail here.
        EXPECT_EQ(h.host.take_cvar_changes(), c.changes) << c.line;
        EXPECT_EQ(h.host.take_console_lines(), c.lines) << c.line;
        // An unknown name is no cause for a warning, since the line is simply passed on.
        EXPECT_TRUE(h.host.take_warnings().empty()) << c.line;
    }
    ChatMiscHost h;
    EXPECT_EQ(h.error_of("ConsoleExec({})"), "runtime error: bad argument #1 (string expected, got table)");
    EXPECT_TRUE(h.host.take_console_lines().empty());
}

TEST(ChatMisc, LoggingSwitchesAnswerAndMarkOnlyRealChanges) {
    ChatMiscHost h;
    EXPECT_EQ(h.answer("LoggingChat()"), "nil");
    EXPECT_EQ(h.answer("LoggingChat(nil)"), "nil");
    // An explicit nil reads the switch just as no argument does, so neither call leaves a mark.
    EXPECT_FALSE(h.host.take_logging_changes());
    EXPECT_EQ(h.answer("__count(LoggingChat(1))"), "0");  // setting returns nothing
    EXPECT_EQ(h.answer("LoggingChat()"), "1");
    // Taking the mark also clears it, so the second take finds none.
    EXPECT_TRUE(h.host.take_logging_changes());
    EXPECT_FALSE(h.host.take_logging_changes());
    // Chat logging is already on, so setting it again leaves no mark.
    h.run("LoggingChat(true)");
    EXPECT_FALSE(h.host.take_logging_changes());
    // The pair is chat first, combat second.
    EXPECT_EQ(h.host.logging_flags(), std::make_pair(true, false));

    h.run("LoggingCombat('yes')");
    EXPECT_EQ(h.host.logging_flags(), std::make_pair(true, true));
    // 0 is true in Lua, yet it turns the switch off here.
    h.run("LoggingChat(0)");
    EXPECT_EQ(h.host.logging_flags(), std::make_pair(false, true));
    EXPECT_EQ(h.answer("LoggingCombat()"), "1");
    EXPECT_EQ(h.answer("LoggingChat()"), "nil");
    // The two switches share one mark: turning combat on and chat off, with no take between,
    // yields a single true.
    EXPECT_TRUE(h.host.take_logging_changes());
    EXPECT_EQ(h.host.logging_flags(), std::make_pair(false, true));  // reading changes nothing
}

// Off means false, a number equal to zero (-0 included), '0' or the empty string. Other strings
// are not read as numbers, so '00' and ' 0' turn logging on, as does NaN. Nil is absent from the
// table because it reads instead of setting.
TEST(ChatMisc, LoggingStateFollowsTheSwitchRule) {
    struct Case {
        const char* state;
        bool on;
    };
    const Case cases[] = {
        {"false", false}, {"0", false},   {"'0'", false}, {"''", false},   {"-0", false},
        {"true", true},   {"1", true},    {"0.5", true},  {"0/0", true},   {"'00'", true},
        {"' 0'", true},   {"'off'", true}, {"{}", true},  {"function() end", true},
    };
    for (const Case& c : cases) {
        // Each state is tried from off and from on, so both a real change and a repeat are
        // checked.
        for (const bool from : {false, true}) {
            ChatMiscHost h;
            // Starting from on leaves a mark of its own, which is taken before the call under test
            // so that the last check sees that call alone.
            h.run(std::string("LoggingCombat(") + (from ? "1" : "0") + ")");
            (void)h.host.take_logging_changes();
            h.run("LoggingCombat(" + std::string(c.state) + ")");
            EXPECT_EQ(h.host.logging_flags(), std::make_pair(false, c.on)) << c.state << " from " << from;
            EXPECT_EQ(h.host.take_logging_changes(), from != c.on) << c.state << " from " << from;
        }
    }
}

}  // namespace
}  // namespace quarnel_ui::script::testing
