#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_ui/script.hpp"

namespace game_ui_script_vm_memo_test_file {

namespace {

namespace us = quarnel_app::ui_script;

// Frames of one feed: the session in sight (0: none), what the memo must say, and what the feed
// writes into it afterwards.
struct MemoFrame {
    uint64_t session;
    bool reset;
    std::optional<std::string> found;
    std::string written;
};

TEST(VmMemo, ResetsForEveryOtherInterpreterAndForNone) {
    const MemoFrame frames[] = {
        {1, true, std::nullopt, "a"},  // a new memo with the first interpreter
        {1, false, "a", "b"},          // the same interpreter keeps what was pushed
        {1, false, "b", "b"},
        {2, true, std::nullopt, "c"},  // a reload: everything is told again
        {0, true, std::nullopt, "d"},  // the staged entry load parks the interpreter
        {0, false, "d", "d"},
        {3, true, std::nullopt, "e"},  // the new interpreter appears
        {2, true, std::nullopt, "f"},  // any other session is a change, not only a larger one
    };
    us::VmMemo<std::optional<std::string>> memo;
    EXPECT_EQ(memo.session(), 0u);
    for (size_t i = 0; i < std::size(frames); ++i) {
        const MemoFrame& f = frames[i];
        auto [value, reset] = memo.get_reset_for_session(f.session);
        EXPECT_EQ(reset, f.reset) << "frame " << i;
        EXPECT_EQ(value, f.found) << "frame " << i;
        value = f.written;
        EXPECT_EQ(memo.session(), f.session) << "frame " << i;
        EXPECT_EQ(memo.value(), f.written) << "frame " << i;
    }
}

TEST(VmMemo, ANewMemoWithoutAnInterpreterIsNoReset) {
    us::VmMemo<int> memo;
    EXPECT_FALSE(memo.get_reset_for(nullptr).reset) << "session 0 is the new memo's own";
    EXPECT_EQ(memo.get_reset_for_session(1).value, 0);
}

TEST(VmMemo, AResetReleasesMapsAndLists) {
    us::VmMemo<std::unordered_map<std::string, int>> memo;
    auto& filled = memo.get_reset_for_session(1).value;
    for (int i = 0; i < 100; ++i) filled[std::to_string(i)] = i;
    auto [value, reset] = memo.get_reset_for_session(2);
    EXPECT_TRUE(reset);
    EXPECT_TRUE(value.empty());
    EXPECT_LT(value.bucket_count(), 100u) << "a fresh map, not an emptied one";
}

TEST(VmMemo, TheSeamGivesTheKeyAndAnEmptyOrMissingSeamIsNone) {
    auto host = std::make_shared<quarnel_app_test::QuietScriptHost>();
    const us::InstalledHost installed(host, 4);
    const us::InstalledHost empty(nullptr, 4);
    us::VmMemo<int> memo;
    EXPECT_TRUE(memo.get_reset_for(&installed).reset);
    memo.get(installed) = 7;
    EXPECT_TRUE(memo.belongs_to(installed));
    EXPECT_FALSE(memo.get_reset(installed).reset);
    EXPECT_EQ(memo.get_reset(installed).value, 7);

    auto [parked, reset] = memo.get_reset_for(&empty);
    EXPECT_TRUE(reset) << "a seam with nothing behind it has no interpreter in sight";
    EXPECT_EQ(parked, 0);
    EXPECT_EQ(memo.session(), 0u);
    EXPECT_FALSE(memo.get_reset_for(nullptr).reset);
    EXPECT_TRUE(memo.get_reset_for(&installed).reset) << "the interpreter's return resets again";
}

// The interface's script host keys the memo by its own session number.
static_assert(us::SessionHost<quarnel_ui::script::UiScript>);

struct NumberedVm {
    uint64_t number;
    uint64_t session() const { return number; }
};

TEST(VmMemo, TheScriptHostGivesItsSessionNumber) {
    const NumberedVm first{1}, reloaded{2};
    us::VmMemo<int> memo;
    EXPECT_TRUE(memo.get_reset_for(&first).reset);
    memo.get(first) = 3;
    EXPECT_FALSE(memo.get_reset(first).reset);
    EXPECT_EQ(memo.get_reset_for(&reloaded).value, 0);
    EXPECT_TRUE(memo.get_reset_for(static_cast<const NumberedVm*>(nullptr)).reset) << "none in sight";
    EXPECT_EQ(memo.session(), 0u);

    us::VmMemo<bool> once;
    EXPECT_TRUE(once.claim(reloaded));
    EXPECT_FALSE(once.claim(reloaded));
}

TEST(VmMemo, ClaimHoldsOncePerInterpreter) {
    struct Case {
        uint64_t session;
        bool claimed;
    } const cases[] = {{1, true}, {1, false}, {1, false}, {2, true}, {2, false}, {1, true}, {1, false}};
    us::VmMemo<bool> memo;
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(memo.claim_session(cases[i].session), cases[i].claimed) << "call " << i;

    // A memo filled through get_reset_for with its flag still clear claims without a new session.
    us::VmMemo<bool> early;
    EXPECT_TRUE(early.get_reset_for_session(5).reset);
    auto host = std::make_shared<quarnel_app_test::QuietScriptHost>();
    const us::InstalledHost slot(host, 5);
    EXPECT_TRUE(early.claim(slot));
    EXPECT_FALSE(early.claim(slot));
}

}  // namespace
}  // namespace game_ui_script_vm_memo_test_file
