// The world-state functions through a full host: the rows GetWorldStateUIInfo answers and its index
// rule, and "UPDATE_WORLD_STATES" queued once per real change of the stored rows and fired at the
// next tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/worldstate/state.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using worldstate::WorldStateUiView;

// A score row and a tower row whose state is negative.
std::vector<WorldStateUiView> two_rows() {
    // The first row fills every field and the second leaves most at their defaults, which shows
    // how empty texts and zeros are answered. The rows are built anew on each call, so handing
    // them over twice compares equal contents and not the same object.
    return {
        WorldStateUiView{.text = "Bases: 3  Resources: 1200/2000",
                         .icon = "Interface\\TargetingFrame\\UI-PVP-Alliance",
                         .dynamic_icon = "dyn",
                         .tooltip = "Alliance",
                         .dynamic_tooltip = "Alliance holds",
                         .extended_ui = "CAPTUREPOINT",
                         .state = 1,
                         .extended_states = {50, -7, 100}},
        WorldStateUiView{.text = "Tower", .state = -2},
    };
}

// Counts the updates in the queue without removing them, so the numbers in the tests are running
// totals. An event that carried arguments would not be counted.
size_t queued_updates(UiScript& host) {
    size_t n = 0;
    for (const auto& [name, args] : host.model_mut()->queued_events)
        if (name == "UPDATE_WORLD_STATES" && args.empty()) ++n;
    return n;
}

TEST(WorldStateApi, InfoAnswersTheRowsAndReadsItsIndexStrictly) {
    SheetHost t;
    EXPECT_EQ(t.answer("GetNumWorldStateUI()"), "0");
    EXPECT_EQ(t.answer("GetWorldStateUIInfo(1)"), "0");
    t.host.set_world_state_ui(two_rows());

    // The row's state comes first, then its six texts, then the three extended states.
    const std::string first =
        "1,Bases: 3  Resources: 1200/2000,Interface\\TargetingFrame\\UI-PVP-Alliance,dyn,Alliance,Alliance holds,"
        "CAPTUREPOINT,50,-7,100";
    const std::string usage = "error: runtime error: Usage: GetWorldStateUIInfo(index)";
    // A number is cut to a whole index: 1.7 reads row 1, and 0.5 becomes 0 and finds no row. A
    // number that matches no row answers a single 0, even when it is huge or NaN. Anything that is
    // not a number or a decimal string raises the usage error; spaces around the digits are
    // allowed, a hex form is not. The expected texts point into the two strings above, which must
    // outlive this table.
    const AnswerCase cases[] = {
        {"GetNumWorldStateUI('ignored', 7)", "2"},
        {"GetWorldStateUIInfo(1)", first.c_str()},
        {"GetWorldStateUIInfo('1')", first.c_str()},
        {"GetWorldStateUIInfo(' 1\\t')", first.c_str()},
        {"GetWorldStateUIInfo(1.7)", first.c_str()},
        {"GetWorldStateUIInfo(2)", "-2,Tower,,,,,,0,0,0"},
        {"GetWorldStateUIInfo('2.9')", "-2,Tower,,,,,,0,0,0"},
        {"GetWorldStateUIInfo(0)", "0"},  // every result is shown: exactly one
        {"GetWorldStateUIInfo(3)", "0"},
        {"GetWorldStateUIInfo(-1)", "0"},
        {"GetWorldStateUIInfo(0.5)", "0"},
        {"GetWorldStateUIInfo(4294967297)", "0"},  // no 32-bit wrap onto row 1
        {"GetWorldStateUIInfo(1e300)", "0"},
        {"GetWorldStateUIInfo(-1e300)", "0"},
        {"GetWorldStateUIInfo(0/0)", "0"},
        {"GetWorldStateUIInfo()", usage.c_str()},
        {"GetWorldStateUIInfo(nil)", usage.c_str()},
        {"GetWorldStateUIInfo('one')", usage.c_str()},
        {"GetWorldStateUIInfo('')", usage.c_str()},
        {"GetWorldStateUIInfo('0x1')", usage.c_str()},
        {"GetWorldStateUIInfo('1 2')", usage.c_str()},
        {"GetWorldStateUIInfo({})", usage.c_str()},
        {"GetWorldStateUIInfo(true)", usage.c_str()},
    };
    for (const AnswerCase& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
}

TEST(WorldStateApi, OnlyARealChangeQueuesTheUpdate) {
    SheetHost t;
    // Starts from an empty queue, so the totals below come from this test's own calls.
    t.host.model_mut()->queued_events.clear();

    t.host.set_world_state_ui({});  // equal to the empty rows of a new host
    EXPECT_EQ(queued_updates(t.host), 0u);

    t.host.set_world_state_ui(two_rows());
    EXPECT_EQ(queued_updates(t.host), 1u);
    // Equal rows in a freshly built list leave the total at 1: the contents are compared.
    t.host.set_world_state_ui(two_rows());
    EXPECT_EQ(queued_updates(t.host), 1u);

    // Each field of a view takes part in the comparison.
    std::vector<WorldStateUiView> changed = two_rows();
    // Changes the last number of the first row, then an otherwise empty text of the second, then
    // the number of rows. Each step differs from the stored rows in one place, so each adds
    // exactly one update.
    changed[0].extended_states[2] = 99;
    t.host.set_world_state_ui(changed);
    EXPECT_EQ(queued_updates(t.host), 2u);
    changed[1].dynamic_tooltip = "x";
    t.host.set_world_state_ui(changed);
    EXPECT_EQ(queued_updates(t.host), 3u);
    changed.pop_back();
    t.host.set_world_state_ui(changed);
    EXPECT_EQ(queued_updates(t.host), 4u);
    EXPECT_EQ(t.answer("GetNumWorldStateUI()"), "1");

    // Removing the last row is a change; setting the empty list once more is not.
    t.host.set_world_state_ui({});
    EXPECT_EQ(queued_updates(t.host), 5u);
    t.host.set_world_state_ui({});
    EXPECT_EQ(queued_updates(t.host), 5u);
    EXPECT_EQ(t.answer("GetNumWorldStateUI()"), "0");
}

TEST(WorldStateApi, TheUpdateReachesHandlersAtTheNextTick) {
    SheetHost t;
    // The handler adds the current row count for each event, so 2 stands for one event that
    // arrived with both rows already stored. A second event would make it 4. The check is fatal
    // because the rest means nothing without the handler.
    ASSERT_TRUE(t.host.run("seen = 0 "
                           "local f = CreateFrame('Frame') f:RegisterEvent('UPDATE_WORLD_STATES') "
                           "f:SetScript('OnEvent', function() seen = seen + GetNumWorldStateUI() end)")
                    .has_value());
    t.host.set_world_state_ui(two_rows());
    // The rows are stored at once, but the handler has not run: setting them only queues the
    // event.
    EXPECT_EQ(t.answer("seen"), "0");
    t.host.tick(0.01f);
    EXPECT_EQ(t.answer("seen"), "2");
    t.host.set_world_state_ui(two_rows());
    // Equal rows queued nothing, and the event delivered by the first tick is not fired again.
    t.host.tick(0.01f);
    EXPECT_EQ(t.answer("seen"), "2");
}

}  // namespace
}  // namespace quarnel_ui::script::testing
