// The instruction budget and the entry watchdog on a bare host (no install steps): where the error
// comes, what it says, how the count runs across chunks, and that nothing hangs once it is cleared.
#include "quarnel_ui/script.hpp"

#include <gtest/gtest.h>

#include <string>

#include "quarnel_ui/script/host/budget.hpp"
#include "quarnel_ui/script/host/state.hpp"

#include "host_fixture.hpp"

namespace {

using quarnel_ui::script::UiScript;

using quarnel_ui::script::testing::bare_host;

std::string exhausted(const char* total) {
    return std::string("quarnel: instruction budget exhausted after ") + total +
           " VM instructions \xE2\x80\x94 treating this as a non-terminating loop";
}

TEST(HostBudget, EndlessLoopStopsAtTheFirstStepPastTheBudget) {
    struct Case {
        uint64_t budget;
        const char* total;
    };
    for (const Case c : {Case{0, "1000000"}, Case{1'000'000, "2000000"}, Case{5'000'000, "6000000"}}) {
        UiScript host = bare_host();
        host.set_instruction_budget(c.budget);
        auto done = host.run("while true do end");
        ASSERT_FALSE(done) << c.budget;
        EXPECT_EQ(done.error().message, exhausted(c.total)) << c.budget;
        EXPECT_EQ(std::to_string(host.instructions_used()), c.total);
        EXPECT_EQ(quarnel_ui::script::host::budget_exhausted_message(1000000), exhausted("1000000"));
    }
}

TEST(HostBudget, CountRunsAcrossChunksUntilRearmed) {
    UiScript host = bare_host();
    host.set_instruction_budget(1'000'000);
    const char* short_loop = "for i = 1, 700000 do end";
    ASSERT_TRUE(host.run(short_loop));
    EXPECT_EQ(host.instructions_used(), 0u);  // shorter than one step
    ASSERT_TRUE(host.run(short_loop));        // the step at 1,000,000 reaches the budget and goes on
    EXPECT_EQ(host.instructions_used(), 1'000'000u);
    auto third = host.run(short_loop);
    ASSERT_FALSE(third);
    EXPECT_EQ(third.error().message, exhausted("2000000"));

    host.set_instruction_budget(1'000'000);  // a fresh count, one hook
    EXPECT_EQ(host.instructions_used(), 0u);
    EXPECT_TRUE(host.run(short_loop));
    EXPECT_TRUE(host.run(short_loop));
}

TEST(HostBudget, CaughtExhaustionComesBackOneStepLater) {
    UiScript host = bare_host();
    host.set_instruction_budget(0);
    ASSERT_TRUE(host.run("caught = {} for k = 1, 3 do local ok, e = pcall(function() while true do end end) "
                         "caught[k] = e end"));
    EXPECT_EQ(host.instructions_used(), 3'000'000u);
    auto last = host.eval_string("caught[3]");
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, exhausted("3000000"));
}

// After the load budget is cleared an endless handler would hang the program for good; the
// watchdog ends each entry after 10^9 instructions instead (lowered here to keep the test short),
// and leaves the load count alone.
TEST(HostBudget, ClearedBudgetLeavesTheWatchdogAndTheCount) {
    UiScript host = bare_host();
    auto& box = quarnel_ui::script::host::LuaState::box_of(host.lua());
    EXPECT_EQ(box.watchdog_limit, 1'000'000'000u);
    box.watchdog_limit = 20'000'000;
    host.set_instruction_budget(1'000'000);
    ASSERT_TRUE(host.run("for i = 1, 1200000 do end"));
    host.clear_instruction_budget();
    EXPECT_TRUE(host.run("for i = 1, 3000000 do end"));  // no longer stopped by the budget
    auto endless = host.run("while true do end");
    ASSERT_FALSE(endless);
    EXPECT_EQ(endless.error().message, exhausted("21000000"));
    EXPECT_EQ(host.instructions_used(), 1'000'000u);
    // Each entry starts a fresh watchdog count: two entries of 15,000,000 each both finish.
    EXPECT_TRUE(host.run("for i = 1, 15000000 do end"));
    EXPECT_TRUE(host.run("for i = 1, 15000000 do end"));
}

}  // namespace
