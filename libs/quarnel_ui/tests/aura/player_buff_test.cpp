// The player-buff functions: the filter words, enumeration by filtered count, the record readers
// at a buff index, time left on the script clock, the cancel rule and the usage texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/aura/player_buff.hpp"
#include "quarnel_ui/script/aura/state.hpp"

#include "aura_fixture.hpp"

namespace {

using quarnel_ui::script::aura::AuraState;
using quarnel_ui::script::aura::PlayerBuffFilter;
using namespace quarnel_ui::script::testing;

// Each known word adds one bit: HELPFUL 0x01, HARMFUL 0x02, CANCELABLE 0x10 and NOT_CANCELABLE
// 0x20. Case does not matter, runs of spaces and bars separate words, and unknown words add
// nothing. No filter at all means both kinds, 0x03, while an empty text is a filter with no bits.
// "| harmful  not_cancelable |" gives 0x02 + 0x20 = 0x22.
TEST(PlayerBuffFilter, ParseWords) {
    const std::pair<std::optional<std::string_view>, uint32_t> cases[] = {
        {std::nullopt, 0x03},
        {"", 0x00},
        {"bogus words", 0x00},
        {"HELPFUL", 0x01},
        {"helpful|cancelable", 0x11},
        {"HELPFUL CANCELABLE", 0x11},
        {"Helpful||CANCELABLE", 0x11},
        {"| harmful  not_cancelable |", 0x22},
        {"HELPFULX|HARMFUL", 0x02},
        {"CANCELABLE|NOT_CANCELABLE", 0x30},
    };
    // The label tests the optional first, because dereferencing an empty one is undefined.
    for (const auto& [text, bits] : cases)
        EXPECT_EQ(PlayerBuffFilter::parse(text).bits, bits) << (text ? std::string(*text) : "<none>");
}

// An aura matches when its kind bit is set and it meets every cancel condition that is set. Bits
// 0x10 name no kind, so they match nothing, and 0x33 asks for cancelable and not cancelable at
// once, which no aura can meet.
TEST(PlayerBuffFilter, MatchKindAndCancelCondition) {
    const AuraState helpful_cancelable = buff(1).cancelable();
    const AuraState helpful_fixed = buff(2);
    const AuraState harmful = debuff(3);
    struct Case {
        uint32_t bits;
        bool want_cancelable, want_fixed, want_harmful;
    };
    const Case cases[] = {
        {0x03, true, true, true},   {0x01, true, true, false},  {0x02, false, false, true},
        {0x11, true, false, false}, {0x21, false, true, false}, {0x10, false, false, false},
        {0x33, false, false, false}, {0x00, false, false, false},
    };
    for (const Case& c : cases) {
        const PlayerBuffFilter filter{c.bits};
        EXPECT_EQ(filter.matches(helpful_cancelable), c.want_cancelable) << c.bits;
        EXPECT_EQ(filter.matches(helpful_fixed), c.want_fixed) << c.bits;
        EXPECT_EQ(filter.matches(harmful), c.want_harmful) << c.bits;
    }
}

// The player's list: a debuff first, then a cancelable buff without an end, a second debuff with
// a dispel type and three stacks, and a buff that cannot be cancelled.
struct PlayerBuffs : ::testing::Test {
    AuraHost h;
    void SetUp() override {
        h.host.set_now(100);
        // Time left is the end minus the clock, never below zero: 130.5 - 100 = 30.5, 100.25 - 100
        // = 0.25, and an end of 90 gives 0. The fractions are exact in binary, so they can be
        // compared as text.
        h.host.set_player_auras({debuff(40).ends(130.5), buff(41).cancelable().until_cancelled(),
                                 debuff(42).dispel("Poison").stacks(3).ends(90), buff(43).ends(100.25)});
    }
};

// The argument counts from zero among the matching auras, but the first result is the position in
// the whole list. For (1, 'HELPFUL') the count passes over debuff 40, takes 41 as match 0, passes
// over 42 and finds 43 as match 1, at position 3. The second result is 1 for the aura that lasts
// until cancelled, and a failed search answers -1,0.
TEST_F(PlayerBuffs, EnumerateByFilteredCount) {
    const std::pair<const char*, const char*> cases[] = {
        {"GetPlayerBuff(0, 'HELPFUL')", "1,1"},   // the first buff lies after a debuff
        {"GetPlayerBuff(1, 'HELPFUL')", "3,0"},
        {"GetPlayerBuff(1, 'HARMFUL')", "2,0"},
        {"GetPlayerBuff(2, 'HARMFUL')", "-1,0"},
        {"GetPlayerBuff(0)", "0,0"},
        {"GetPlayerBuff(0, nil)", "0,0"},
        {"GetPlayerBuff(3)", "3,0"},
        {"GetPlayerBuff(4)", "-1,0"},
        {"GetPlayerBuff(0, '')", "-1,0"},
        {"GetPlayerBuff(0, 'helpful|cancelable')", "1,1"},
        {"GetPlayerBuff(0, 'HELPFUL CANCELABLE')", "1,1"},
        {"GetPlayerBuff(0, 'HELPFUL||CANCELABLE')", "1,1"},
        {"GetPlayerBuff(0, 'HELPFUL|NOT_CANCELABLE')", "3,0"},
        {"GetPlayerBuff(0, 'CANCELABLE')", "-1,0"},
        {"GetPlayerBuff(0, 'HELPFUL|CANCELABLE|NOT_CANCELABLE')", "-1,0"},
        {"GetPlayerBuff(-1)", "-1,0"},
        {"GetPlayerBuff('2')", "2,0"},
        {"GetPlayerBuff(1.9)", "1,1"},
        {"GetPlayerBuff(0, 7)", "-1,0"},  // a number filter is its text, no known word
    };
    for (const auto& [call, want] : cases) EXPECT_EQ(h.eval(std::string("return ") + call), want) << call;
}

// These readers take the list position that GetPlayerBuff returns, not a filtered count.
TEST_F(PlayerBuffs, RecordReadersAtABuffIndex) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "tex/40,nil,1,30.5"},
        {"1", "tex/41,nil,1,0"},      // no end time
        {"2", "tex/42,Poison,3,0"},   // already ended
        {"3", "tex/43,nil,1,0.25"},
        {"'2'", "tex/42,Poison,3,0"},
        {"999", "nil,nil,1,0"},       // past the list: applications is 1, not 0
        {"-1", "nil,nil,1,0"},
    };
    for (const auto& [index, want] : cases) {
        const std::string i = index;
        EXPECT_EQ(h.eval("return all(GetPlayerBuffTexture(" + i + "), GetPlayerBuffDispelType(" + i +
                         "), GetPlayerBuffApplications(" + i + "), GetPlayerBuffTimeLeft(" + i + "))"),
                  want)
            << index;
    }
    // Only the clock moves here. The time left follows without a new aura list, since it is
    // computed at the call: 130.5 - 130 = 0.5.
    h.host.set_now(130);
    EXPECT_EQ(h.eval("return GetPlayerBuffTimeLeft(0)"), "0.5");
}

// A cancelable aura counts only when it is a buff, so debuff 54 is refused, while a channeled one
// counts for either kind, so 52 and 53 pass. Buff 51 is neither.
TEST_F(PlayerBuffs, CancelQueuesCancelableBuffsAndChannels) {
    h.host.set_player_auras({buff(50).cancelable(), buff(51), buff(52).channeled(), debuff(53).channeled(),
                             debuff(54).cancelable()});
    // This also executes the call, so it queues the first 50 in the list expected below.
    EXPECT_EQ(h.host.arity("CancelPlayerBuff(0)").value_or(99), 0u);
    ASSERT_TRUE(h.host.run("for i = 4, -1, -1 do CancelPlayerBuff(i) end CancelPlayerBuff(9) CancelPlayerBuff(0)"));
    // The loop runs from 4 down to -1 and adds 53, 52 and 50, and the last call adds 50 again.
    // Requests hold aura ids rather than positions, stay in call order and keep repeats.
    EXPECT_EQ(h.host.take_cancel_aura_requests(), (std::vector<uint32_t>{50, 53, 52, 50, 50}));
    EXPECT_TRUE(h.host.take_cancel_aura_requests().empty());
}

// Any number is an index: infinities and numbers past the 64-bit range saturate (out of range),
// NaN is index 0.
TEST_F(PlayerBuffs, NumbersOutOfRangeAreIndicesAndNaNIsZero) {
    const std::pair<const char*, const char*> cases[] = {
        {"1/0", "-1,0,nil,nil,1,0"},
        {"-1/0", "-1,0,nil,nil,1,0"},
        {"2^63", "-1,0,nil,nil,1,0"},
        {"-2^64", "-1,0,nil,nil,1,0"},
        {"0/0", "0,0,tex/40,nil,1,30.5"},
    };
    for (const auto& [index, want] : cases) {
        const std::string i = index;
        EXPECT_EQ(h.eval("local a, b = GetPlayerBuff(" + i + ") return all(a, b, GetPlayerBuffTexture(" + i +
                         "), GetPlayerBuffDispelType(" + i + "), GetPlayerBuffApplications(" + i +
                         "), GetPlayerBuffTimeLeft(" + i + "))"),
                  want)
            << index;
        // NaN reads as position 0, which holds debuff 40 here. It cannot be cancelled, so nothing
        // is queued that would disturb the check at the end.
        EXPECT_EQ(h.eval("return CancelPlayerBuff(" + i + ")"), "") << index;
    }
    // With a cancelable buff at position 0, the NaN call must queue 60 and the two infinities
    // nothing.
    h.host.set_player_auras({buff(60).cancelable()});
    ASSERT_TRUE(h.host.run("CancelPlayerBuff(0/0) CancelPlayerBuff(1/0) CancelPlayerBuff(-1/0)"));
    EXPECT_EQ(h.host.take_cancel_aura_requests(), (std::vector<uint32_t>{60}));
}

TEST_F(PlayerBuffs, BadIndexRaisesTheUsageText) {
    const std::pair<const char*, const char*> functions[] = {
        {"GetPlayerBuff", "Usage: GetPlayerBuff(index [, \"filter\"])"},
        {"GetPlayerBuffTexture", "Usage: GetPlayerBuffTexture(buffIndex)"},
        {"GetPlayerBuffDispelType", "Usage: GetPlayerBuffDispelType(buffIndex)"},
        {"GetPlayerBuffApplications", "Usage: GetPlayerBuffApplications(buffIndex)"},
        {"GetPlayerBuffTimeLeft", "Usage: GetPlayerBuffTimeLeft(buffIndex)"},
        {"CancelPlayerBuff", "Usage: CancelPlayerBuff(buffIndex)"},
    };
    for (const auto& [name, usage] : functions)
        for (const char* arguments : {"", "nil", "'x'", "{}"})
            EXPECT_EQ(h.eval(std::string("return ") + name + "(" + arguments + ")"), std::string("error: runtime error: ") + usage)
                << name << "(" << arguments << ")";
    // Only the prefix is compared, so the wording of this error is left open.
    EXPECT_EQ(h.eval("return GetPlayerBuff(0, {})").rfind("error: ", 0), 0u);  // the filter's conversion error
    // The CancelPlayerBuff calls that raised an error must not have queued a request.
    EXPECT_TRUE(h.host.take_cancel_aura_requests().empty());
}

}  // namespace
