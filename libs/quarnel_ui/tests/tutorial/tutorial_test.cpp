// The tutorial flag functions and the screenshot count over a real host.
#include "quarnel_ui/script/tutorial/state.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"

#include "../eval_host_fixture.hpp"

namespace {

using FlagHost = quarnel_ui::script::testing::EvalHost;
using Bank = std::vector<uint8_t>;

TEST(TutorialApi, EnabledWhileSomeTutorialIsUnshown) {
    FlagHost h;
    // Before any bank has been set the answer is nil, the same as for a bank with nothing left to
    // show.
    EXPECT_EQ(h.eval("return tostring(TutorialsEnabled())"), "nil");
    struct Case {
        std::optional<Bank> bank;
        const char* want;
    };
    Bank one_unshown(32, 255);
    // 254 clears only the lowest bit of byte 5; that one clear bit among 256 is enough to enable
    // tutorials.
    one_unshown[5] = 254;
    // An empty bank has no clear bit and answers nil, while a single zero byte answers 1, so the
    // bank need not be 32 bytes long.
    const Case cases[] = {
        {Bank(32, 255), "nil"}, {one_unshown, "1"}, {Bank{}, "nil"}, {std::nullopt, "nil"}, {Bank{0}, "1"}};
    for (const Case& c : cases) {
        h.host.set_tutorial_bank(c.bank);
        EXPECT_EQ(h.eval("return tostring(TutorialsEnabled('ignored'))"), c.want);
    }
}

TEST(TutorialApi, FlagTutorialQueuesBitNumbersOfTutorialsOneToFifty) {
    FlagHost h;
    // 2^32 + 1 would pass a 32-bit test as tutorial 1.
    ASSERT_TRUE(h.host.run("FlagTutorial(1) FlagTutorial(50) FlagTutorial(51) FlagTutorial(0) FlagTutorial(-3) "
                           "FlagTutorial(2.9) FlagTutorial('7') FlagTutorial(4294967297) FlagTutorial(1e300) "
                           "FlagTutorial(0/0) FlagTutorial(1) FlagTutorial(-4294967295)"));
    // The bit is the tutorial number less one: 1 gives 0, 50 gives 49, 2.9 is cut to 2 and gives
    // 1, and '7' gives 6. Numbers outside the range and NaN are dropped without an error, and the
    // repeated 1 is queued again.
    EXPECT_EQ(h.host.take_tutorial_flag_requests(), (std::vector<uint32_t>{0, 49, 1, 6, 0}));
    EXPECT_TRUE(h.host.take_tutorial_flag_requests().empty());
    for (const char* call : {"FlagTutorial({})", "FlagTutorial()", "FlagTutorial('seven')"})
        EXPECT_EQ(h.eval(call), "error: runtime error: Usage: FlagTutorial(\"tutorial\")") << call;
}

TEST(TutorialApi, ClearsAndResetsAreCountedUntilTaken) {
    FlagHost h;
    ASSERT_TRUE(h.host.run("ClearTutorials() ClearTutorials(1) ResetTutorials()"));
    // Clears and resets have separate counters, and taking one sets only that one back to zero.
    EXPECT_EQ(h.host.take_tutorial_clears(), 2u);
    EXPECT_EQ(h.host.take_tutorial_clears(), 0u);
    EXPECT_EQ(h.host.take_tutorial_resets(), 1u);
    EXPECT_EQ(h.host.take_tutorial_resets(), 0u);
    // Starts the counter at its maximum to show that one more reset leaves it there instead of
    // wrapping round to 0.
    quarnel_ui::script::model::borrow_mut(h.host.lua())->tutorials->resets = std::numeric_limits<uint32_t>::max();
    ASSERT_TRUE(h.host.run("ResetTutorials()"));
    EXPECT_EQ(h.host.take_tutorial_resets(), std::numeric_limits<uint32_t>::max());
}

TEST(ScreenshotApi, CallsAreCountedUntilTaken) {
    FlagHost h;
    EXPECT_EQ(h.host.take_screenshot_asks(), 0u);
    ASSERT_TRUE(h.host.run("Screenshot() Screenshot('x') Screenshot()"));
    // Unlike the close flag of a trainer, every call counts, with or without an argument.
    EXPECT_EQ(h.host.take_screenshot_asks(), 3u);
    EXPECT_EQ(h.host.take_screenshot_asks(), 0u);
}

}  // namespace
