// The inspection functions (reach, interaction distance, the request queues), the dressing room's
// verbs, the helm and cloak display and GetWeaponEnchantInfo.
#include "quarnel_ui/script/examine/examine.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/char_stats/records.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/dressup/dressup.hpp"
#include "quarnel_ui/script/unit/state.hpp"
#include "quarnel_ui/script/weapon_enchant/weapon_enchant.hpp"
#include "quarnel_ui/script/worn_display/worn_display.hpp"

#include "../eval_host_fixture.hpp"

namespace {

using quarnel_ui::script::dressup::DressupIntent;
using quarnel_ui::script::dressup::DressupKind;
using quarnel_ui::script::inspect::UnitReach;
using quarnel_ui::script::unit::UnitGuids;
using quarnel_ui::script::weapon_enchant::WeaponEnchant;
using quarnel_ui::script::worn_display::WornDisplay;
using SheetHost = quarnel_ui::script::testing::EvalHost;

// The guids only have to be non-zero and distinct; they tie a unit token to its entry in the reach
// map.
constexpr uint64_t friend_guid = 0x10;
constexpr uint64_t foe_guid = 0x20;

// target: a friendly player; party1: a hostile player; party2: a unit the game side never measured.
void seat_units(SheetHost& h, double friend_sq, double foe_sq) {
    // The party array counts from 0 and the Lua tokens from 1: party[0] is 'party1'. 0x30 is
    // seated as party2 but gets no reach entry, which gives the tests a unit that exists with an
    // unknown distance.
    UnitGuids guids;
    guids.player = 1;
    guids.target = friend_guid;
    guids.party[0] = foe_guid;
    guids.party[1] = 0x30;
    h.host.set_unit_guids(guids);
    h.host.set_unit_reach({{friend_guid, UnitReach{friend_sq, true}}, {foe_guid, UnitReach{foe_sq, false}}});
}

TEST(InspectReach, CanInspectOnlyFriendlyPlayersWithinTenYards) {
    struct Case {
        double friend_sq;
        const char* unit;
        const char* want;
    };
    // Distances are squared yards, so 100.0 is exactly ten yards and still counts, while 100.5 is
    // out. 'party1' is two yards away and fails only for being hostile. The empty string in the
    // last row produces a call without arguments, which answers nil and does not raise.
    const Case cases[] = {
        {100.0, "'target'", "1"},   {100.5, "'target'", "nil"}, {4.0, "'TARGET'", "1"},
        {4.0, "'party1'", "nil"},   {4.0, "'party2'", "nil"},    {4.0, "'party3'", "nil"},
        {4.0, "'nobody'", "nil"},   {4.0, "nil", "nil"},         {4.0, "", "nil"},
    };
    for (const Case& c : cases) {
        // Each row has its own distance and gets a new host, so no state passes between rows.
        SheetHost h;
        seat_units(h, c.friend_sq, 4.0);
        EXPECT_EQ(h.eval(std::string("return tostring(CanInspect(") + c.unit + "))"), c.want) << c.unit << " " << c.friend_sq;
    }
}

TEST(InspectReach, CheckInteractDistanceIsStrictPerIndex) {
    SheetHost h;
    // 950 is about 30.8 yards and 99 about 9.95. The hostile party1 still gets "1" for a valid
    // index: this check ignores friendliness, unlike CanInspect.
    seat_units(h, 950.0, 99.0);
    struct Case {
        const char* call;
        const char* want;
    };
    // Indices 0, 5 and -1 have no distance and give nil. A fraction such as 1.9 and numeric text
    // such as '2' are accepted. NaN and 1e300 have to be refused before any conversion to an
    // integer, which C++ leaves undefined for such values.
    const Case cases[] = {
        {"CheckInteractDistance('party1', 3)", "1"},     {"CheckInteractDistance('party1', 0)", "nil"},
        {"CheckInteractDistance('party1', 5)", "nil"},   {"CheckInteractDistance('party1', 1.9)", "1"},
        {"CheckInteractDistance('party1', '2')", "1"},   {"CheckInteractDistance('party1', -1)", "nil"},
        {"CheckInteractDistance('party1', 0/0)", "nil"}, {"CheckInteractDistance('party1', 1e300)", "nil"},
        {"CheckInteractDistance('target', 4)", "nil"},   {"CheckInteractDistance('party2', 4)", "nil"},
        {"CheckInteractDistance(nil, 4)", "nil"},
    };
    for (const Case& c : cases) EXPECT_EQ(h.eval(std::string("return tostring(") + c.call + ")"), c.want) << c.call;
    h.host.set_unit_reach({{friend_guid, UnitReach{900.0, true}}});
    // The limit itself is excluded here: 900 is 30 squared and fails, 899.5 passes. CanInspect
    // above includes its limit, so the two comparisons must not be merged.
    EXPECT_EQ(h.eval("return tostring(CheckInteractDistance('target', 4))"), "nil");  // 30 yards exactly is out
    h.host.set_unit_reach({{friend_guid, UnitReach{899.5, true}}});
    EXPECT_EQ(h.eval("return tostring(CheckInteractDistance('target', 4))"), "1");
}

TEST(InspectReach, CheckInteractDistanceArgumentErrors) {
    SheetHost h;
    seat_units(h, 1.0, 1.0);
    const std::string usage = "Usage: CheckInteractDistance(\"unit\", distIndex)";
    // For a chunk that raises, eval returns the error text, so errors are checked by searching the
    // result. A missing index and an explicit nil both give the usage line.
    EXPECT_NE(h.eval("return CheckInteractDistance('target')").find(usage), std::string::npos);
    EXPECT_NE(h.eval("return CheckInteractDistance('target', nil)").find(usage), std::string::npos);
    // Text that is no number takes another path: the ordinary argument error, without the usage
    // line.
    const std::string not_number = h.eval("return CheckInteractDistance('target', 'far')");
    EXPECT_NE(not_number.find("bad argument #2"), std::string::npos) << not_number;
    EXPECT_EQ(not_number.find(usage), std::string::npos);
    const std::string bad_unit = h.eval("return CheckInteractDistance({}, 1)");
    EXPECT_NE(bad_unit.find("bad argument #1"), std::string::npos) << bad_unit;
}

TEST(InspectRequests, NotifyAndClearQueueForTheGameSide) {
    SheetHost h;
    EXPECT_FALSE(h.host.take_inspect_clear());
    // The requests are queued as plain text in call order. 12 becomes "12", and 'not a token' is
    // passed on as well, so whoever takes the queue has to judge the token.
    ASSERT_TRUE(h.host.run("NotifyInspect('target') NotifyInspect(12) NotifyInspect('not a token') ClearInspectPlayer()"));
    EXPECT_EQ(h.host.take_inspect_notifies(), (std::vector<std::string>{"target", "12", "not a token"}));
    // Taking empties the queue, and the clear request is likewise reported once.
    EXPECT_TRUE(h.host.take_inspect_notifies().empty());
    EXPECT_TRUE(h.host.take_inspect_clear());
    EXPECT_FALSE(h.host.take_inspect_clear());
    // nil is refused with an error, and nothing may be queued by the failed call.
    const std::string missing = h.eval("NotifyInspect(nil)");
    EXPECT_NE(missing.find("bad argument #1"), std::string::npos) << missing;
    EXPECT_TRUE(h.host.take_inspect_notifies().empty());
}

TEST(InspectRequests, TheInspectedViewLivesFromOneStoreToTheNext) {
    SheetHost h;
    // Copies the unit name out of the view, so no pointer into the model is kept after the model
    // handle is gone.
    auto stored = [&h]() {
        auto model = h.host.model_mut();
        const auto* view = quarnel_ui::script::inspect::inspected_view(*model);
        return view ? std::optional<std::string>(view->unit) : std::nullopt;
    };
    EXPECT_EQ(stored(), std::nullopt);
    quarnel_ui::script::char_stats::InspectView view;
    view.unit = "target";
    view.guid = 0x99;
    h.host.set_inspect(view);
    ASSERT_TRUE(h.host.run("ClearInspectPlayer()"));
    EXPECT_EQ(stored(), "target");  // clearing only asks the game side
    // Only storing an empty view removes the old one; the script's clear request above did not.
    h.host.set_inspect(std::nullopt);
    EXPECT_EQ(stored(), std::nullopt);
}

TEST(InspectRequests, HeldGuidsAreTheFollowedUnitsInOrder) {
    SheetHost h;
    UnitGuids guids;
    guids.target = 7;
    // 7 appears three times, as the target and in two of the pairs, but is listed once. The 0 is
    // left out, and the result is in ascending order rather than the order given here.
    guids.targets = {{9, 0}, {3, 7}, {7, 3}};
    h.host.set_unit_guids(guids);
    EXPECT_EQ(h.host.held_unit_guids(), (std::vector<uint64_t>{3, 7, 9}));
}

TEST(WornDisplay, ShowHelmQueuesOnlyRealChanges) {
    SheetHost h;
    // A new host shows both pieces, which is the starting point for the first step below.
    EXPECT_EQ(h.eval("return tostring(ShowingHelm()), tostring(ShowingCloak())"), "1,1");
    struct Step {
        const char* call;
        const char* showing;  // ShowingHelm() after the call
        bool queued;
    };
    // Each row starts from the state the row above left, so their order matters. No argument,
    // false, the number 0 and text reading as decimal zero ('0', ' 0.0 ', '-0') hide the helm.
    // Everything else here shows it, including '', 'off', ' 0x0 ', a table and NaN. A toggle is
    // queued only when the state flips: ShowHelm('') follows a row that already shows the helm, so
    // it queues nothing.
    const Step steps[] = {
        {"ShowHelm(1)", "1", false},        {"ShowHelm('0')", "nil", true},    {"ShowHelm(false)", "nil", false},
        {"ShowHelm('off')", "1", true},     {"ShowHelm()", "nil", true},       {"ShowHelm(' 0.0 ')", "nil", false},
        {"ShowHelm({})", "1", true},        {"ShowHelm('-0')", "nil", true},   {"ShowHelm(true)", "1", true},
        {"ShowHelm(0)", "nil", true},       {"ShowHelm('\\255')", "1", true}, {"ShowHelm('')", "1", false},
        {"ShowHelm(' 0x0 ')", "1", false},  {"ShowHelm(0/0)", "1", false},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(h.host.run(step.call)) << step.call;
        EXPECT_EQ(h.eval("return tostring(ShowingHelm())"), step.showing) << step.call;
        const std::vector<WornDisplay> want =
            step.queued ? std::vector<WornDisplay>{WornDisplay::Helm} : std::vector<WornDisplay>{};
        // The queue is emptied after every step, so a toggle can be blamed on the one call before
        // it.
        EXPECT_EQ(h.host.take_worn_display_toggles(), want) << step.call;
    }
    // None of the helm calls may touch the cloak.
    EXPECT_EQ(h.eval("return tostring(ShowingCloak())"), "1");
}

TEST(WornDisplay, TheServersFlagsOverwriteTheWish) {
    SheetHost h;
    ASSERT_TRUE(h.host.run("ShowCloak(nil)"));
    // The pair is helm first, then cloak. The wish takes effect locally at once, before any answer
    // from the server.
    EXPECT_EQ(h.host.worn_display(), (std::pair{true, false}));
    EXPECT_EQ(h.host.take_worn_display_toggles(), (std::vector<WornDisplay>{WornDisplay::Cloak}));
    // The server's flags replace both values and queue no toggle themselves, as the next take
    // shows.
    h.host.set_worn_display(false, true);
    EXPECT_EQ(h.eval("return tostring(ShowingHelm()), tostring(ShowingCloak())"), "nil,1");
    // The cloak is already on, so the first call queues nothing. The helm goes from off to on and
    // the cloak from on to off, which gives Helm, then Cloak.
    ASSERT_TRUE(h.host.run("ShowCloak(1) ShowHelm(1) ShowCloak(0)"));
    EXPECT_EQ(h.host.take_worn_display_toggles(), (std::vector<WornDisplay>{WornDisplay::Helm, WornDisplay::Cloak}));
}

TEST(DressUp, VerbsQueueIntentsForTheFrame) {
    SheetHost h;
    // An item id must be above zero and fit in 32 bits: 4294967295 is queued, while 4294967296, 0
    // and -5 are not. Unusable arguments such as '12abc', a table or none at all are dropped
    // without raising, or run would stop at the first of them and the last TryOn would never be
    // reached.
    ASSERT_TRUE(h.host.run("D = CreateFrame('DressUpModel', 'DressUpFrameModel') "
                           "D:Undress() D:Dress() D:TryOn(19019) D:TryOn(' 19019 ') D:TryOn(19019.9) "
                           "D:TryOn('|cff1eff00|Hitem:19019:0:0:0|h[Thunderfury]|h|r') D:TryOn(0) D:TryOn(-5) "
                           "D:TryOn(4294967296) D:TryOn('12abc') D:TryOn() D:TryOn({}) D:TryOn('4294967295')"));
    // Dress and Undress carry no item, so their id is 0.
    const std::vector<DressupIntent> want = {
        {DressupKind::Undress, 0},    {DressupKind::Dress, 0},      {DressupKind::TryOn, 19019},
        {DressupKind::TryOn, 19019},  {DressupKind::TryOn, 19019},  {DressupKind::TryOn, 4294967295u},
    };
    EXPECT_EQ(h.host.take_dressup_intents(), want);
    EXPECT_TRUE(h.host.take_dressup_intents().empty());
}

TEST(DressUp, ThePlayerModelsUnitChangesRedressOnlyDressUpFrames) {
    SheetHost h;
    // Both frames get the same two calls, but just two intents come out: one Dress for SetUnit and
    // one for RefreshUnit. The plain PlayerModel adds none.
    ASSERT_TRUE(h.host.run("D = CreateFrame('DressUpModel') P = CreateFrame('PlayerModel') "
                           "D:SetUnit('player') P:SetUnit('player') D:RefreshUnit() P:RefreshUnit()"));
    EXPECT_EQ(h.host.take_dressup_intents(),
              (std::vector<DressupIntent>{{DressupKind::Dress, 0}, {DressupKind::Dress, 0}}));
}

TEST(DressUp, ATableThatIsNoFrameRaisesAndQueuesNothing) {
    SheetHost h;
    ASSERT_TRUE(h.host.run("D = CreateFrame('DressUpModel')"));
    // The dot call lets the test pass its own first argument, here a table without the frame
    // identity in T[0].
    const std::string plain = h.eval("D.Dress({})");
    EXPECT_NE(plain.find("missing T[0] identity"), std::string::npos) << plain;
    const std::string not_table = h.eval("D.Undress(5)");
    EXPECT_NE(not_table.find("bad argument #1"), std::string::npos) << not_table;
    // The item id is valid, so the error must come from the first argument, and it has to be
    // raised before anything is queued.
    const std::string try_on = h.eval("D.TryOn({}, 19019)");
    EXPECT_NE(try_on.find("missing T[0] identity"), std::string::npos) << try_on;
    EXPECT_TRUE(h.host.take_dressup_intents().empty());
}

TEST(WeaponEnchant, SixResultsMainHandFirst) {
    SheetHost h;
    // Each result is bound to a local and passed through tostring, so that nil results show up as
    // text in their own position.
    const char* info = "local a, b, c, d, e, f = GetWeaponEnchantInfo() "
                       "return tostring(a), tostring(b), tostring(c), tostring(d), tostring(e), tostring(f)";
    // All six results are returned even with no enchant set. Counting them separately matters,
    // because the locals above would read nil for missing results too.
    EXPECT_EQ(h.host.arity("GetWeaponEnchantInfo()"), 6u);
    EXPECT_EQ(h.eval(info), "nil,nil,nil,nil,nil,nil");
    h.host.set_weapon_enchants(WeaponEnchant{1800000, 45}, std::nullopt);
    EXPECT_EQ(h.eval(info), "1,1800000,45,nil,nil,nil");
    // A call sets both hands, so the empty first argument clears the earlier main-hand values. An
    // enchant without its first value still reports 1 for being present, and a second value of 0
    // comes back as 0, not nil.
    h.host.set_weapon_enchants(std::nullopt, WeaponEnchant{std::nullopt, 0});
    EXPECT_EQ(h.eval(info), "nil,nil,nil,1,nil,0");
}

}  // namespace
