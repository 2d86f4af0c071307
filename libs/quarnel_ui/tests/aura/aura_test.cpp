// UnitBuff and UnitDebuff over the stored lists, the storing and removing of lists, the spell ids
// the game side reads back, and the tracking ability with its cancel.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/aura/aura.hpp"
#include "quarnel_ui/script/model.hpp"

#include "aura_fixture.hpp"

namespace {

using quarnel_ui::script::aura::AuraState;
using quarnel_ui::script::aura::TrackingState;
using namespace quarnel_ui::script::testing;

// The target's list holds debuff, buff, debuff, buff (the second debuff has no dispel type, the
// second buff's spell is not in the catalog); the player's list starts with a debuff.
struct AuraFunctions : ::testing::Test {
    AuraHost h;
    void SetUp() override {
        h.host.set_unit_auras(kAuraTargetGuid, std::vector<AuraState>{debuff(10).dispel("Magic").stacks(3), buff(11),
                                                                      debuff(12).stacks(2), buff(13).unknown_spell().stacks(5)});
        h.host.set_player_auras({debuff(20), buff(21).stacks(4), buff(22)});
    }
};

TEST_F(AuraFunctions, CountsOnlyTheWantedKind) {
    const std::pair<const char*, const char*> cases[] = {
        {"return all(UnitBuff('target', 1))", "tex/11,1"},
        {"return all(UnitBuff('target', 2))", "nil,5"},  // the fourth record; an unknown spell still counts
        {"return all(UnitDebuff('target', 1))", "tex/10,3,Magic"},
        {"return all(UnitDebuff('target', 2))", "tex/12,2,nil"},  // three values, the third nil
        {"return all(UnitBuff('target', 1, 1))", "tex/11,1"},   // the third argument is ignored
        {"return all(UnitBuff('target', 1, {}))", "tex/11,1"},
        {"return all(UnitBuff('TARGET', '2'))", "nil,5"},    // a numeric string; tokens fold case
        {"return all(UnitBuff('target', 2.9))", "nil,5"},    // truncated toward zero
        {"return all(UnitBuff('target', -1.5))", ""},
        {"return all(UnitBuff('target', -2^63))", ""},       // the lowest 64-bit value is in range
        {"return all(UnitBuff('player', 1))", "tex/21,4"},      // the player's own list, buffs only
        {"return all(UnitDebuff('player', 1))", "tex/20,1,nil"},
    };
    for (const auto& [source, want] : cases) EXPECT_EQ(h.eval(source), want) << source;
}

TEST_F(AuraFunctions, NoValuesWithoutSuchAnAura) {
    for (const char* call : {"UnitBuff('target', 0)", "UnitBuff('target', -1)", "UnitBuff('target', 3)",
                             "UnitDebuff('target', 3)", "UnitBuff(nil, 1)", "UnitDebuff(nil, 1)",
                             "UnitBuff('party1', 1)", "UnitBuff('targettarget', 1)", "UnitBuff('playerfoo', 1)",
                             "UnitBuff('mouseover', 1)"})
        EXPECT_EQ(h.host.arity(call).value_or(99), 0u) << call;
}

TEST_F(AuraFunctions, BadArgumentsRaise) {
    EXPECT_EQ(h.eval("return UnitBuff('focus', 1)"), "error: runtime error: Unknown unit name: focus");
    EXPECT_EQ(h.eval("return UnitDebuff('Npctarget', 1)"), "error: runtime error: Unknown unit name: Npctarget");
    EXPECT_EQ(h.eval("return UnitBuff(5, 1)"), "error: runtime error: Unknown unit name: 5");  // a number is read as its text
    // The index's conversion error is the binding layer's, for argument 2.
    const std::pair<const char*, const char*> cases[] = {
        {"return UnitBuff('target')", "error: runtime error: bad argument #2 (number expected, got nil)"},
        {"return UnitBuff('target', 'x')", "error: runtime error: bad argument #2 (number expected, got string)"},
        {"return UnitBuff('target', {})", "error: runtime error: bad argument #2 (number expected, got table)"},
        {"return UnitDebuff('target', true)", "error: runtime error: bad argument #2 (number expected, got boolean)"},
        {"return UnitDebuff('target', 0/0)", "error: runtime error: bad argument #2 (number has no integer representation)"},
        {"return UnitDebuff('target', 2^63)", "error: runtime error: bad argument #2 (number out of range)"},
        {"return UnitDebuff('target', -1/0)", "error: runtime error: bad argument #2 (number out of range)"},
        {"return UnitBuff('focus', {})", "error: runtime error: bad argument #2 (number expected, got table)"},  // read before the lookup
    };
    for (const auto& [source, want] : cases) EXPECT_EQ(h.eval(source), want) << source;
    // The unit argument's conversion error is the binding layer's.
    EXPECT_NE(h.eval("return UnitBuff({}, 1)").find("bad argument #1 (string expected, got table)"), std::string::npos);
}

TEST_F(AuraFunctions, StoredListsReplaceAndRemove) {
    h.host.set_unit_auras(kAuraTargetGuid, std::vector<AuraState>{buff(30)});
    EXPECT_EQ(h.eval("return UnitBuff('target', 1)"), "tex/30,1");
    EXPECT_EQ(h.host.arity("UnitDebuff('target', 1)").value_or(99), 0u);
    h.host.set_unit_auras(kAuraTargetGuid, std::vector<AuraState>{});  // stored as empty
    EXPECT_EQ(h.host.arity("UnitBuff('target', 1)").value_or(99), 0u);
    h.host.set_unit_auras(kAuraTargetGuid, std::vector<AuraState>{buff(31)});
    h.host.set_unit_auras(kAuraTargetGuid, std::nullopt);  // removed
    EXPECT_EQ(h.host.arity("UnitBuff('target', 1)").value_or(99), 0u);
    EXPECT_FALSE(h.host.model_mut()->unit_auras.contains(kAuraTargetGuid));

    h.host.set_unit_auras(kAuraTargetGuid, std::vector<AuraState>{buff(32)});
    h.host.clear_auras();
    EXPECT_EQ(h.host.arity("UnitBuff('target', 1)").value_or(99), 0u);
    EXPECT_EQ(h.host.arity("UnitBuff('player', 1)").value_or(99), 0u);
}

TEST_F(AuraFunctions, SpellIdsOfOneKind) {
    EXPECT_EQ(h.host.aura_spell_ids("target", true), (std::vector<uint32_t>{11, 13}));
    EXPECT_EQ(h.host.aura_spell_ids("target", false), (std::vector<uint32_t>{10, 12}));
    EXPECT_EQ(h.host.aura_spell_ids("Player", true), (std::vector<uint32_t>{21, 22}));
    EXPECT_TRUE(h.host.aura_spell_ids("party1", true).empty());   // no unit
    EXPECT_TRUE(h.host.aura_spell_ids("focus", true).empty());    // the error is dropped
    EXPECT_TRUE(h.host.aura_spell_ids("", false).empty());
}

TEST(AuraTracking, TextureAndCancel) {
    AuraHost h;
    EXPECT_EQ(h.eval("return tostring(GetTrackingTexture())"), "nil");  // before the first feed
    EXPECT_EQ(h.host.arity("CancelTrackingBuff()").value_or(99), 0u);
    EXPECT_TRUE(h.host.take_cancel_aura_requests().empty());

    h.host.set_tracking(TrackingState{"Find Herbs", "tex/herbs", 2383, true});
    EXPECT_EQ(h.eval("return GetTrackingTexture()"), "tex/herbs");
    ASSERT_TRUE(h.host.run("CancelTrackingBuff() CancelTrackingBuff()"));
    EXPECT_EQ(h.host.take_cancel_aura_requests(), (std::vector<uint32_t>{2383, 2383}));
    EXPECT_TRUE(h.host.take_cancel_aura_requests().empty());

    h.host.set_tracking(TrackingState{"Track Beasts", std::nullopt, 1494, false});
    EXPECT_EQ(h.eval("return tostring(GetTrackingTexture())"), "nil");
    ASSERT_TRUE(h.host.run("CancelTrackingBuff()"));  // not cancelable
    EXPECT_TRUE(h.host.take_cancel_aura_requests().empty());

    h.host.set_tracking(std::nullopt);  // the session ended
    EXPECT_EQ(h.eval("return tostring(GetTrackingTexture())"), "nil");
}

TEST(AuraInstall, EveryNameIsAFunction) {
    AuraHost h;
    for (const char* name : {"UnitBuff", "UnitDebuff", "GetPlayerBuff", "GetPlayerBuffTexture",
                             "GetPlayerBuffDispelType", "GetPlayerBuffApplications", "GetPlayerBuffTimeLeft",
                             "CancelPlayerBuff", "GetTrackingTexture", "CancelTrackingBuff"})
        EXPECT_EQ(h.eval(std::string("return type(") + name + ")"), "function") << name;
}

}  // namespace
