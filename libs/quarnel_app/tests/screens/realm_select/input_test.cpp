// The realm-list dialog's input: double clicks, confirming and what refuses it, dismissing, the
// sort headers and tabs, the arrow keys with wrapping and scrolling, Escape over Enter, and the
// wheel's notches and carry.
#include "quarnel_app/screens/realm_select/input.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/channel.hpp"
#include "quarnel_app/game/bindings/dispatch.hpp"

namespace quarnel_app::realm_select::input {
namespace {

using quarnel_formats::cfg_categories::RealmCategory;
using quarnel_protocol::RealmInfo;
using Kind = net::RealmRequest::Kind;
using Sent = std::vector<std::pair<Kind, std::string>>;
using engine::platform::MouseWheel;
using engine::platform::ScrollUnit;

// The category goes into `time_zone`, the byte by which realms are sorted into tabs. With the
// defaults a realm is up, and category 0 lists it under the first category if there are any.
RealmInfo listed(std::string name, uint8_t flags = 0, uint8_t category = 0) {
    RealmInfo r;
    r.name = std::move(name);
    r.flags = flags;
    r.time_zone = category;
    r.population = 1.0f;
    return r;
}

// An open dialog over `n` realms named R00, R01, … (in name order, so row i is realm i).
Realms open_over(size_t n) {
    // No categories are set, so the realms share one untabbed page. The two-digit padding keeps
    // text order equal to number order only up to R99: "R100" would sort before "R11" and break
    // the rule that row i is realm i.
    Realms realms;
    for (size_t i = 0; i < n; ++i) realms.realms.push_back(listed(fmt::format("R{:02}", i)));
    realms.is_open = true;
    return realms;
}

struct Requests {
    // Must stay declared before `choice`: members are initialised in declaration order, and
    // `choice` is built from this pair's sender.
    std::pair<engine::Sender<net::RealmRequest>, engine::Receiver<net::RealmRequest>> ends =
        engine::unbounded<net::RealmRequest>();
    net::RealmChoice choice{ends.first};
    // Drains the channel without blocking, in sending order. A second call returns only what was
    // sent since the first, so a test can check one step at a time.
    Sent taken() {
        Sent out;
        while (auto r = ends.second.try_recv()) out.emplace_back(r->kind, r->name);
        return out;
    }
};

std::vector<std::string> kits(const GlueSounds& sounds) {
    std::vector<std::string> out;
    for (const auto& s : sounds) out.push_back(s.kit);
    return out;
}

TEST(RealmInput, DoubleClickConfirmsWithinTheWindow) {
    struct Case {
        size_t first_slot, second_slot;
        float gap;
        bool confirmed;
    };
    // The window ends somewhere above 0.3 and no later than 0.5. The third case is quick enough
    // but lands on another row, so it only moves the highlight.
    const Case cases[] = {{1, 1, 0.3f, true}, {1, 1, 0.5f, false}, {1, 2, 0.3f, false}};
    for (const Case& c : cases) {
        Realms realms = open_over(4);
        LastRealmClick last;
        Requests requests;
        GlueSounds sounds;
        const RealmAction first[] = {RealmAction::row(c.first_slot)}, second[] = {RealmAction::row(c.second_slot)};
        act_on_clicks(realms, first, 10.0f, last, &requests.choice, sounds);
        // Moved off its full value so that the check below proves the second click restarts the
        // timer, whether or not it confirms.
        realms.refresh_timer = 1.0f;
        act_on_clicks(realms, second, 10.0f + c.gap, last, &requests.choice, sounds);
        EXPECT_EQ(realms.refresh_timer, kRefreshSeconds);
        EXPECT_EQ(realms.highlight, fmt::format("R{:02}", c.second_slot));
        EXPECT_EQ(realms.is_open, !c.confirmed) << c.gap;
        EXPECT_EQ(requests.taken().size(), c.confirmed ? 1u : 0u);
        EXPECT_EQ(kits(sounds).size(), c.confirmed ? 1u : 0u);
    }
    // A slot past the rows is ignored.
    Realms few = open_over(2);
    LastRealmClick last;
    GlueSounds sounds;
    // With two rows the valid slots are 0 and 1. Slot 2 must leave the last click unset as well as
    // the highlight, or it could count as the first half of a double click.
    const RealmAction beyond[] = {RealmAction::row(2)};
    few.scroll = 0;
    act_on_clicks(few, beyond, 1.0f, last, nullptr, sounds);
    EXPECT_FALSE(few.highlight);
    EXPECT_FALSE(last.click);
}

TEST(RealmInput, ConfirmingNeedsAnExactNameThatIsUp) {
    struct Case {
        std::optional<std::string> highlight;
        bool confirmed;
    };
    // The highlight must match a listed name letter for letter, so "home" does not enter "Home",
    // although the chosen realm is matched ignoring case elsewhere. "Shut" matches exactly but is
    // flagged down.
    const Case cases[] = {{"Home", true}, {"home", false}, {"Shut", false}, {std::nullopt, false}};
    for (const Case& c : cases) {
        Realms realms;
        // "Empty" has no realms and so gets no tab, which makes tab 2 "Second", the page holding
        // "Home" and "Shut".
        realms.categories = std::vector<RealmCategory>{{"First", 1}, {"Empty", 3}, {"Second", 2}};
        realms.realms = {listed("Else", 0, 1), listed("Home", 0, 2), listed("Shut", kRealmDown, 2)};
        realms.is_open = true;
        realms.tab = 2;
        realms.highlight = c.highlight;
        Requests requests;
        GlueSounds sounds;
        EXPECT_EQ(try_enter(realms, &requests.choice, sounds), c.confirmed);
        EXPECT_EQ(realms.is_open, !c.confirmed);
        if (c.confirmed) {
            EXPECT_EQ(kits(sounds), std::vector<std::string>{std::string(kConfirmSound)});
            EXPECT_EQ(requests.taken(), (Sent{{Kind::Name, "Home"}}));
            EXPECT_EQ(realms.chosen, "Home");
            // This is the zero-based position in `categories`, with the empty one counted:
            // "Second" stands at index 2.
            EXPECT_EQ(realms.remembered_category, 2u);
        } else {
            // A refused confirmation is silent and sends nothing, and the dialog stays open for
            // another choice.
            EXPECT_TRUE(sounds.empty());
            EXPECT_TRUE(requests.taken().empty());
        }
    }
}

TEST(RealmInput, ButtonsOfOneFrame) {
    struct Case {
        const char* what;
        std::vector<RealmAction> clicked;
        std::vector<std::string> kits;
        Sent sent;
        bool open;
    };
    const std::string ok(kConfirmSound), cancel(kCancelSound);
    // Cancel and close send the same request, but only cancel plays a sound. In the combined case
    // the click order is close, ok, yet the name is sent before the cancel, so the order of
    // handling is fixed and not taken from the clicks. Clicking the tab already shown does
    // nothing.
    const Case cases[] = {
        {"ok", {RealmAction::ok()}, {ok}, {{Kind::Name, "R01"}}, false},
        {"cancel", {RealmAction::cancel()}, {cancel}, {{Kind::Cancel, ""}}, false},
        {"close", {RealmAction::close()}, {}, {{Kind::Cancel, ""}}, false},
        {"close and ok: the confirmation first", {RealmAction::close(), RealmAction::ok()}, {ok},
         {{Kind::Name, "R01"}, {Kind::Cancel, ""}}, false},
        {"current tab", {RealmAction::tab_number(1)}, {}, {}, true},
    };
    for (const Case& c : cases) {
        Realms realms = open_over(3);
        realms.highlight = "R01";
        LastRealmClick last;
        Requests requests;
        GlueSounds sounds;
        act_on_clicks(realms, c.clicked, 0.0f, last, &requests.choice, sounds);
        EXPECT_EQ(kits(sounds), c.kits) << c.what;
        EXPECT_EQ(requests.taken(), c.sent) << c.what;
        EXPECT_EQ(realms.is_open, c.open) << c.what;
    }
}

TEST(RealmInput, SortHeadersMoveTheirColumnToTheFront) {
    Realms realms;
    using C = SortColumn;
    sort_by(realms, C::Name);
    // The column moved to the front sorts ascending, and the other three keep their order behind
    // it.
    EXPECT_EQ(realms.sort, (std::array<SortKey, 4>{{{C::Name, false}, {C::Characters, false}, {C::Load, false}, {C::Type, false}}}));
    // The column is already in front this time, so the same call flips its direction instead of
    // moving it.
    sort_by(realms, C::Name);
    EXPECT_EQ(realms.sort[0], (SortKey{C::Name, true}));
    // A column keeps its own direction when it moves to the front.
    realms.sort[3].descending = true;
    // Type arrives in front still descending, and Name keeps its descending flag while being
    // pushed to second place.
    sort_by(realms, C::Type);
    EXPECT_EQ(realms.sort, (std::array<SortKey, 4>{{{C::Type, true}, {C::Name, true}, {C::Characters, false}, {C::Load, false}}}));
}

TEST(RealmInput, TabsRestartTheTimerHighlightAndKeepTheScrollInRange) {
    Realms realms;
    realms.categories = std::vector<RealmCategory>{{"First", 1}, {"Second", 2}};
    for (int i = 0; i < 25; ++i) realms.realms.push_back(listed(fmt::format("A{:02}", i), 0, 1));
    for (int i = 0; i < 20; ++i) realms.realms.push_back(listed(fmt::format("B{:02}", i), 0, 2));
    realms.is_open = true;
    // The furthest scroll for 25 rows: 18 are visible at once, and 25 - 18 = 7.
    realms.scroll = 7;
    realms.chosen = "b03";
    realms.highlight = "A01";
    // The new tab has 20 rows, so the scroll is cut from 7 to 20 - 18 = 2 rather than reset to 0.
    // The highlight leaves "A01" for the chosen "b03", matched ignoring case and spelled as the
    // list has it.
    choose_tab(realms, 2);
    EXPECT_EQ(realms.tab, 2u);
    EXPECT_EQ(realms.scroll, 2u);
    EXPECT_EQ(realms.highlight, "B03");
    EXPECT_EQ(realms.refresh_timer, kRefreshSeconds);
}

TEST(RealmInput, ArrowsWrapAndScrollIntoView) {
    struct Case {
        const char* what;
        size_t rows;
        std::optional<std::string> highlight;
        size_t scroll;
        RealmKeys keys;
        std::string expect_highlight;
        size_t expect_scroll;
    };
    // The flags are, in order, Escape, Enter, up and down.
    const RealmKeys down{false, false, false, true}, up{false, false, true, false}, both{false, false, true, true};
    // A missing or unknown highlight counts as row 0, so down gives row 1 and up wraps to the
    // last. The scroll moves just enough to show the new row: at scroll 0 rows 0 to 17 are
    // visible, so R18 needs scroll 1, and R29 needs 29 - 17 = 12. In the last case R01 lies above
    // a window starting at 5, so the scroll drops to 1.
    const Case cases[] = {
        {"down without highlight: the second row", 5, std::nullopt, 0, down, "R01", 0},
        {"up without highlight: the last row", 5, std::nullopt, 0, up, "R04", 0},
        {"down on the last row: the first", 5, "R04", 0, down, "R00", 0},
        {"up wins over down", 5, "R02", 0, both, "R01", 0},
        {"down from row 17 of 30", 30, "R17", 0, down, "R18", 1},
        {"up from the first of 30: the last, scrolled to the end", 30, "R00", 0, up, "R29", 12},
        {"down from the last of 30: the first, scrolled to the top", 30, "R29", 12, down, "R00", 0},
        {"a highlight no row carries counts as the first", 30, "gone", 5, down, "R01", 1},
    };
    for (const Case& c : cases) {
        Realms realms = open_over(c.rows);
        realms.highlight = c.highlight;
        realms.scroll = c.scroll;
        bindings::WheelNotches carry;
        GlueSounds sounds;
        act_on_keys(realms, c.keys, {}, carry, nullptr, sounds);
        EXPECT_EQ(realms.highlight, c.expect_highlight) << c.what;
        EXPECT_EQ(realms.scroll, c.expect_scroll) << c.what;
    }
    // No rows: the arrows do nothing.
    Realms empty = open_over(0);
    bindings::WheelNotches carry;
    GlueSounds sounds;
    act_on_keys(empty, down, {}, carry, nullptr, sounds);
    EXPECT_FALSE(empty.highlight);
}

TEST(RealmInput, EscapeWinsOverEnter) {
    Realms realms = open_over(3);
    realms.highlight = "R00";
    Requests requests;
    bindings::WheelNotches carry;
    GlueSounds sounds;
    // Both keys are down in one frame: only the cancel is sent and `chosen` stays unset, so Enter
    // has no effect at all.
    act_on_keys(realms, RealmKeys{true, true, false, false}, {}, carry, &requests.choice, sounds);
    EXPECT_FALSE(realms.is_open);
    EXPECT_EQ(kits(sounds), std::vector<std::string>{std::string(kCancelSound)});
    EXPECT_EQ(requests.taken(), (Sent{{Kind::Cancel, ""}}));
    EXPECT_FALSE(realms.chosen);

    Realms entered = open_over(3);
    entered.highlight = "R02";
    // The list of sounds is only appended to, so the cancel sound is cleared before the next
    // dialog.
    sounds.clear();
    act_on_keys(entered, RealmKeys{false, true, false, false}, {}, carry, &requests.choice, sounds);
    EXPECT_EQ(requests.taken(), (Sent{{Kind::Name, "R02"}}));
}

TEST(RealmInput, WheelNotchesCarryTheirFractions) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<MouseWheel> wheels;
        float carry_before;
        int64_t notches;
        float carry_after;
    };
    // One notch is 100 pixels or one line. 250 px is 2.5: two notches now, 0.5 carried. A carry of
    // the opposite sign is dropped before adding, so 50 px down after +0.5 leaves -0.5, not 0.
    // With the same sign, 0.5 + 0.6 = 1.1 gives one notch and carries 0.1. Skipped messages leave
    // the carry alone, and a saturated count carries nothing.
    const Case cases[] = {
        {"250 px up", {{ScrollUnit::Pixel, 0, 250}}, 0, 2, 0.5f},
        {"then 50 px down drops the carry", {{ScrollUnit::Pixel, 0, -50}}, 0.5f, 0, -0.5f},
        {"a carry of the same sign adds", {{ScrollUnit::Pixel, 0, 60}}, 0.5f, 1, 0.1f},
        {"lines count whole", {{ScrollUnit::Line, 0, -3}}, 0, -3, 0},
        {"zero, infinite and not a number are skipped", {{ScrollUnit::Line, 0, 0}, {ScrollUnit::Line, 0, inf}, {ScrollUnit::Pixel, 0, nan}},
         0.25f, 0, 0.25f},
        {"messages of a frame add up", {{ScrollUnit::Pixel, 0, 150}, {ScrollUnit::Pixel, 0, 150}}, 0, 3, 0},
        {"a flood saturates", {{ScrollUnit::Line, 0, 1e30f}}, 0, std::numeric_limits<int32_t>::max(), 0},
    };
    for (const Case& c : cases) {
        bindings::WheelNotches carry{c.carry_before};
        EXPECT_EQ(wheel_notches(c.wheels, carry), c.notches) << c.what;
        // Compared with a tolerance because a remainder such as 1.1 - 1 is not exact in floating
        // point.
        EXPECT_NEAR(carry.fraction, c.carry_after, 1e-6) << c.what;
    }

    // On the list: up toward the first row, clamped to the rows.
    Realms realms = open_over(30);
    realms.scroll = 5;
    bindings::WheelNotches carry;
    GlueSounds sounds;
    const std::vector<MouseWheel> up_250{{ScrollUnit::Pixel, 0, 250}}, down_50{{ScrollUnit::Pixel, 0, -50}},
        down_many{{ScrollUnit::Line, 0, -40}};
    // Two whole notches up move the list from 5 to 3, one row a notch, and 0.5 stays in `carry`
    // for the next call.
    act_on_keys(realms, {}, up_250, carry, nullptr, sounds);
    EXPECT_EQ(realms.scroll, 3u);
    // The reversal drops that 0.5, and half a notch down is not yet a whole one, so the list stays
    // at 3.
    act_on_keys(realms, {}, down_50, carry, nullptr, sounds);
    EXPECT_EQ(realms.scroll, 3u);
    // Forty notches down from 3 would reach 43; the scroll stops at 30 - 18 = 12, where the last
    // row is at the bottom.
    act_on_keys(realms, {}, down_many, carry, nullptr, sounds);
    EXPECT_EQ(realms.scroll, 12u);
}

}  // namespace
}  // namespace quarnel_app::realm_select::input
