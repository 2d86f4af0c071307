// The trainer list's state through the trainer functions: the type filters and collapsed headers
// move rows behind the visible ones (still reachable by index), the selection follows its service,
// a new snapshot keeps what still applies, and the update event waits for the next tick.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/tests/trainer/trainer_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using S = ServiceBuilder;

// Groups by name: Arcane (30), Fire (10), Frost (20, only a used service).
trainer::TrainerState mage_trainer() {
    return trainer_of(0, {S(1, "Fireball", 10, "Fire").level(1), S(2, "Blast", 10, "Fire").level(2).state(1),
                          S(3, "Scorch", 10, "Fire").level(3).state(2), S(4, "Nova", 20, "Frost").state(2),
                          S(5, "Missiles", 30, "Arcane")});
}

constexpr const char* kAllServiceRows =
    "8|+Arcane Missiles:available +Fire Fireball:available Blast:unavailable Scorch:used +Frost Nova:used";

TEST(TrainerListState, FiltersAndCollapsedHeadersHideRowsBehindTheVisibleOnes) {
    TrainerHost t;
    t.host.set_trainer(mage_trainer());
    EXPECT_EQ(t.rows(), kAllServiceRows);
    struct Step {
        const char* call;
        const char* rows;
        const char* selection;  // GetTrainerSelectionIndex after the call, Nova selected
    };
    const Step steps[] = {
        {"SelectTrainerService(8)", kAllServiceRows, "8"},
        // Frost has no passing service: its header moves behind the visible rows with Nova.
        {"SetTrainerServiceTypeFilter('used')",
         "5|+Arcane Missiles:available +Fire Fireball:available Blast:unavailable Scorch:used +Frost Nova:used", "8"},
        // A collapsed header stays visible; its passing services come first among the hidden rows.
        {"CollapseTrainerSkillLine(3)",
         "3|+Arcane Missiles:available -Fire Fireball:available Blast:unavailable Scorch:used +Frost Nova:used", "8"},
        {"SetTrainerServiceTypeFilter('used', true)",
         "5|+Arcane Missiles:available -Fire +Frost Nova:used Fireball:available Blast:unavailable Scorch:used", "5"},
        {"ExpandTrainerSkillLine(3)", kAllServiceRows, "8"},
        // A service row or an index past the list changes nothing.
        {"CollapseTrainerSkillLine(2) CollapseTrainerSkillLine(99)", kAllServiceRows, "8"},
        {"CollapseTrainerSkillLine(0)",
         "3|-Arcane -Fire -Frost Missiles:available Fireball:available Blast:unavailable Scorch:used Nova:used", "8"},
        {"ExpandTrainerSkillLine(0)", kAllServiceRows, "8"},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(t.host.run(step.call).has_value()) << step.call;
        EXPECT_EQ(t.rows(), step.rows) << step.call;
        EXPECT_EQ(t.eval("GetTrainerSelectionIndex()"), step.selection) << step.call;
    }
    // Every filter change and every collapse or expand queues one update; the selection queues none.
    EXPECT_EQ(t.take_events(), std::vector<std::string>(8, "TRAINER_UPDATE"));
}

TEST(TrainerListState, FilterValuesAndTypeWords) {
    TrainerHost t;
    for (const char* word : {"available", "unavailable", "used"})
        EXPECT_EQ(t.answer(std::string("GetTrainerServiceTypeFilter('") + word + "')"), "1") << word;
    struct Case {
        const char* args;
        const char* filter;  // GetTrainerServiceTypeFilter('unavailable') after it
    };
    const Case cases[] = {
        {"'unavailable'", "nil"},        {"'unavailable', nil", "nil"}, {"'unavailable', false", "nil"},
        {"'unavailable', 0", "nil"},     {"'unavailable', true", "1"},  {"'unavailable', 1", "1"},
        {"'unavailable', -1", "1"},      {"'unavailable', '0'", "1"},   {"'unavailable', ''", "1"},
        {"'unavailable', {}", "1"},      {"'unavailable', function() end", "1"},
    };
    for (const Case& c : cases) {
        const bool on = std::string(c.filter) == "1";
        t.host.model_mut()->trainer_filters.unavailable = !on;  // so that only the call can give the value
        EXPECT_EQ(t.answer(std::string("SetTrainerServiceTypeFilter(") + c.args + ")"), "") << c.args;
        EXPECT_EQ(t.answer("GetTrainerServiceTypeFilter('unavailable')"), c.filter) << c.args;
    }
    t.take_events();
    // Type words match byte for byte; a number is its text and names no type.
    for (const char* call : {"SetTrainerServiceTypeFilter('Used', 1)", "SetTrainerServiceTypeFilter('header')",
                             "SetTrainerServiceTypeFilter(2, false)"})
        EXPECT_EQ(t.answer(call), "") << call;
    EXPECT_EQ(t.host.model_mut()->trainer_filters, (model::TrainerFilters{true, true, true}));
    EXPECT_TRUE(t.take_events().empty());
    for (const char* call : {"GetTrainerServiceTypeFilter('Used')", "GetTrainerServiceTypeFilter(0)"})
        EXPECT_EQ(t.answer(call), "nil") << call;
    for (const char* call : {"GetTrainerServiceTypeFilter()", "GetTrainerServiceTypeFilter({})",
                             "SetTrainerServiceTypeFilter(nil, false)", "SetTrainerServiceTypeFilter({}, false)"})
        EXPECT_NE(t.answer(call).find("bad argument #1 (string expected"), std::string::npos) << call;
    EXPECT_EQ(t.host.model_mut()->trainer_filters, (model::TrainerFilters{true, true, true}));
    EXPECT_TRUE(t.take_events().empty());
}

TEST(TrainerListState, SnapshotsKeepTheStateOfGroupsThatRemain) {
    TrainerHost t;
    t.host.set_trainer(mage_trainer());
    ASSERT_TRUE(t.host.run("SelectTrainerService(4) CollapseTrainerSkillLine(3) CollapseTrainerSkillLine(4) "
                           "SetTrainerServiceTypeFilter('available', 0)"));
    // Frost leaves the list: its collapsed state is forgotten even when it returns.
    trainer::TrainerState without_frost = mage_trainer();
    without_frost.services.erase(without_frost.services.begin() + 3);
    t.host.set_trainer(without_frost);
    EXPECT_EQ(t.host.model_mut()->trainer_collapsed, (std::unordered_set<uint32_t>{10}));
    t.host.set_trainer(mage_trainer());
    EXPECT_EQ(t.rows(), "3|-Fire +Frost Nova:used +Arcane Missiles:available Blast:unavailable Scorch:used "
                        "Fireball:available");
    EXPECT_EQ(t.eval("GetTrainerSelectionIndex()"), "8");  // Fireball, filtered out and under Fire

    // Closing drops the trainer, the selection and the collapsed headers; the filters stay.
    t.host.set_trainer(std::nullopt);
    EXPECT_EQ(t.rows(), "0|");
    EXPECT_EQ(t.eval("GetTrainerSelectionIndex()"), "0");
    EXPECT_FALSE(t.host.model_mut()->trainer_selection.has_value());
    EXPECT_TRUE(t.host.model_mut()->trainer_collapsed.empty());
    EXPECT_EQ(t.answer("GetTrainerServiceTypeFilter('available')"), "nil");

    // Without a trainer: collapsing all changes nothing, expanding all still empties the set.
    ASSERT_TRUE(t.host.run("CollapseTrainerSkillLine(0)"));
    EXPECT_TRUE(t.host.model_mut()->trainer_collapsed.empty());
    t.host.model_mut()->trainer_collapsed = {10, 20};
    ASSERT_TRUE(t.host.run("CollapseTrainerSkillLine(1)"));
    EXPECT_EQ(t.host.model_mut()->trainer_collapsed.size(), 2u);
    ASSERT_TRUE(t.host.run("ExpandTrainerSkillLine(0)"));
    EXPECT_TRUE(t.host.model_mut()->trainer_collapsed.empty());
}

TEST(TrainerListState, ResetOpensEachKindOnItsFilters) {
    struct Case {
        uint32_t kind;
        model::TrainerFilters filters;
    };
    const Case cases[] = {{0, {true, true, false}}, {1, {true, false, true}}, {2, {true, true, false}}, {9, {true, true, false}}};
    for (const Case& c : cases) {
        TrainerHost t;
        t.host.set_trainer(mage_trainer());
        ASSERT_TRUE(t.host.run("BuyTrainerService(2) SetTrainerServiceTypeFilter('available', false) "
                               "SelectTrainerService(2) CollapseTrainerSkillLine(0) CloseTrainer()"));
        t.host.reset_trainer_list_state(c.kind);
        const auto m = t.host.model_mut();
        EXPECT_EQ(m->trainer_filters, c.filters) << c.kind;
        EXPECT_TRUE(m->trainer_collapsed.empty()) << c.kind;
        EXPECT_FALSE(m->trainer_selection.has_value()) << c.kind;
        EXPECT_TRUE(m->trainer.has_value()) << c.kind;
        EXPECT_EQ(m->trainer_buys, (std::vector<uint32_t>{5})) << c.kind;
        EXPECT_TRUE(m->trainer_close) << c.kind;
    }
}

TEST(TrainerListState, UpdateFiresAtTheNextTick) {
    TrainerHost t;
    ASSERT_TRUE(t.host.run(R"(
        seen = 0
        local f = CreateFrame("Frame")
        f:RegisterEvent("TRAINER_UPDATE")
        f:SetScript("OnEvent", function() seen = seen + 1 end)
        ExpandTrainerSkillLine(0)
        CollapseTrainerSkillLine(5)
        during = seen
    )"));
    EXPECT_EQ(t.eval("during"), "0");
    t.host.tick(0.01f);
    EXPECT_EQ(t.eval("seen"), "2");
}

}  // namespace
}  // namespace quarnel_ui::script::testing
