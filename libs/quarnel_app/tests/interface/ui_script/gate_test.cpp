/*
 * Checks the gates that let a feed's body run only in frames where one of its inputs changed, and
 * the tools that watch over them. A gate is built from one changed flag, to which a new
 * interpreter session also counts, and from the audit switch in the environment; a closed gate
 * skips the body, an audited one runs it and stops the program if it pushes an edge. The trace
 * names the inputs that opened a gate, at most one line a second per feed. A watch turns a plain
 * value into such a changed flag. Switches are set through scoped environments, which must be in
 * place before the gate or trace call that reads them.
 */
#include "quarnel_app/interface/ui_script/gate/gate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "quarnel_app/interface/ui_script/gate/trace.hpp"
#include "quarnel_app/interface/ui_script/gate/watch.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"

namespace interface_ui_script_gate_test_file {

namespace {

namespace gate = quarnel_app::ui_script::gate;
using gate::Gate;
using gate::TraceInput;
using namespace std::chrono_literals;

// The bytes written to a temporary file by `write`.
template <class F>
std::string written_by(F write) {
    // The write position after `write` is the number of bytes to read back. The rewind is needed
    // as well because C requires repositioning between writing to a stream and reading from it.
    // Closing the temporary file also deletes it.
    std::FILE* out = std::tmpfile();
    write(out);
    std::string text(static_cast<size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return text;
}

// The unit feed's ten inputs, with only those named changed.
std::vector<TraceInput> unit_inputs(std::vector<std::string_view> changed) {
    // The order is that of the name list, not of `changed`, which only sets flags. A name that is
    // not among the ten is ignored without a word.
    std::vector<TraceInput> inputs;
    for (std::string_view name : {"vm_reset", "names", "guild", "selection", "stores", "removed", "group",
                                  "reputations", "factions", "interact"})
        inputs.push_back({name, std::find(changed.begin(), changed.end(), name) != changed.end()});
    return inputs;
}

TEST(FeedGate, OpensOnAChangeAndAuditsClosedGatesOnlyWithTheCheck) {
    struct Case {
        // An absent value means the variable is not set, which differs from the empty string:
        // empty switches the audit on.
        std::optional<const char*> check;
        bool changed;
        bool open, audit;
    } const cases[] = {
        {std::nullopt, true, true, false}, {std::nullopt, false, false, false}, {"0", false, false, false},
        {"", false, false, true},          {"1", false, false, true},           {"yes", false, false, true},
        {"\xff", false, false, false},  // not text: not set
        {"1", true, true, false},        // an open gate is no audit
    };
    for (const Case& c : cases) {
        const std::string label = c.check ? fmt::format("check \"{}\"", *c.check) : "no check";
        std::vector<std::pair<std::string, std::string>> vars;
        if (c.check) vars.emplace_back("QUARNEL_FEED_GATE_CHECK", *c.check);
        const engine::env::ScopedEnv env(vars);
        const Gate g(c.changed);
        EXPECT_EQ(g.open, c.open) << label;
        EXPECT_EQ(g.audit, c.audit) << label;
        // Closed means that the body may be skipped, so an audit gate is neither open nor closed.
        EXPECT_EQ(g.closed(), !c.open && !c.audit) << label;
        // Returning from this call is the check, since an audit that fires would end the test
        // program.
        if (!g.audit) gate::audit(g, "feed_units", "the combat-flag edge");  // does nothing
    }
}

// GoogleTest runs the statement in a child process and matches its error output against the
// pattern, so the test program itself goes on. Suites whose names end in DeathTest are run before
// the others.
TEST(FeedGateDeathTest, AnEdgePushedOnAnAuditGateStopsTheProgram) {
    const engine::env::ScopedEnv env{{"QUARNEL_FEED_GATE_CHECK", "1"}};
    const Gate g(false);
    ASSERT_TRUE(g.audit);
    EXPECT_DEATH(gate::audit(g, "feed_units", "the PvP-desired edge"),
                 "feed gate audit: feed_units pushed the PvP-desired edge on a CLOSED gate .* an input is "
                 "missing from its gate");
}

// One gated feed over frames: with the check off a closed gate skips the body; with it on the body
// runs, and its edge push on a closed gate is the fault the audit exists for.
TEST(FeedGateDeathTest, TheFeedPatternSkipsOrAuditsItsBody) {
    struct Frame {
        uint64_t session;
        bool input_changed;
    };
    // Frame 0 is the first of session 1 and frame 4 the first of session 2, so both reset; frame 2
    // has a changed input. Frames 1 and 3 have neither and meet a closed gate.
    const Frame frames[] = {{1, false}, {1, false}, {1, true}, {1, false}, {2, false}};
    const auto run = [&frames](std::vector<int>& bodies, bool push_edge) {
        // A new memo for each run, so that frame 0 is a reset every time.
        quarnel_app::ui_script::VmMemo<int> memo;
        for (size_t i = 0; i < std::size(frames); ++i) {
            auto [pushed, reset] = memo.get_reset_for_session(frames[i].session);
            // The reset is one of the gate's inputs: without it a new interpreter would wait for
            // the next change to be fed.
            const Gate g(reset || frames[i].input_changed);
            if (g.closed()) continue;
            bodies.push_back(static_cast<int>(i));
            ++pushed;
            // Returns on the open gates of frames 0, 2 and 4, whether or not the check is on.
            if (push_edge) gate::audit(g, "feed_test", "an edge");
        }
    };
    {
        const engine::env::ScopedEnv env(std::vector<std::pair<std::string, std::string>>{});
        std::vector<int> bodies;
        run(bodies, true);
        EXPECT_EQ(bodies, (std::vector<int>{0, 2, 4})) << "the resets and the change";
    }
    const engine::env::ScopedEnv env{{"QUARNEL_FEED_GATE_CHECK", ""}};
    std::vector<int> bodies;
    // No edge is pushed in this run, so the bodies of frames 1 and 3 pass through their audit
    // gates unharmed.
    run(bodies, false);
    EXPECT_EQ(bodies, (std::vector<int>{0, 1, 2, 3, 4})) << "audit gates run every frame";
    // Frame 0 is open and passes; frame 1 is the first push on a closed gate and ends the child
    // process.
    EXPECT_DEATH(
        {
            std::vector<int> b;
            run(b, true);
        },
        "feed gate audit: feed_test pushed an edge on a CLOSED gate");
}

TEST(FeedGateTrace, NamesOnlyTheChangedInputsInListOrder) {
    gate::TraceRegistry registry;
    // A made-up moment, so the once-a-second rule is tested without waiting for a clock.
    const auto t0 = engine::Instant{} + 100s;
    EXPECT_EQ(written_by([&](std::FILE* out) {
                  registry.trace("feed_units", unit_inputs({"names", "vm_reset"}), t0, out);
              }),
              "[gate-trace] feed_units: open by vm_reset+names\n");
    // The names are given in another order than the input list has, and come back in the list's
    // order.
    EXPECT_EQ(gate::opened_by(unit_inputs({"interact", "group", "vm_reset"})), "vm_reset+group+interact");
    EXPECT_EQ(gate::opened_by(unit_inputs({})), "");
}

TEST(FeedGateTrace, WritesOnceASecondPerFeedAndOnlyWhenOpen) {
    // A feed's second runs from its last written line. The line held back at 20 ms does not
    // restart it: 1009 − 10 = 999 ms is too early, 1010 − 10 = 1000 ms is enough.
    struct Step {
        const char* feed;
        std::chrono::milliseconds at;
        bool changed;
        bool line;
    } const steps[] = {
        {"feed_units", 0ms, false, false},     // a closed gate neither writes nor starts the second
        {"feed_units", 10ms, true, true},
        {"feed_units", 20ms, true, false},     // every frame changes, one line a second
        {"feed_party", 30ms, true, true},      // another feed has its own second
        {"feed_units", 1009ms, true, false},
        {"feed_units", 1010ms, true, true},    // a full second after the last line
        {"feed_party", 1020ms, false, false},
        {"feed_party", 1500ms, true, true},
        {"feed_units", 1600ms, true, false},
    };
    gate::TraceRegistry registry;
    const auto t0 = engine::Instant{} + 100s;
    for (const Step& s : steps) {
        const TraceInput inputs[] = {{"vm_reset", false}, {"stores", s.changed}};
        bool wrote = false;
        const std::string text = written_by([&](std::FILE* out) { wrote = registry.trace(s.feed, inputs, t0 + s.at, out); });
        EXPECT_EQ(wrote, s.line) << s.feed << " at " << s.at.count();
        EXPECT_EQ(text, s.line ? fmt::format("[gate-trace] {}: open by stores\n", s.feed) : "")
            << s.feed << " at " << s.at.count();
    }
}

// The value is compared as text, so "00" switches the trace on although it is zero as a number.
TEST(FeedGateTrace, TheSwitchCountsWhenSetAndNotZero) {
    struct Case {
        std::optional<const char*> value;
        bool lines;
    } const cases[] = {{std::nullopt, false}, {"0", false}, {"", true}, {"1", true}, {"00", true}, {"on", true}, {"\xff", false}};
    int n = 0;
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> vars;
        if (c.value) vars.emplace_back("QUARNEL_FEED_GATE_TRACE", *c.value);
        const engine::env::ScopedEnv env(vars);
        // A feed name of its own per case: the process-wide registry remembers every feed's second.
        const std::string feed = fmt::format("feed_switch_{}", n++);
        ::testing::internal::CaptureStderr();
        // Unlike the registry's own method, this one takes no time and no file: it writes to
        // standard error.
        gate::trace(feed, {{"vm_reset", true}, {"names", false}});
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, c.lines ? fmt::format("[gate-trace] {}: open by vm_reset\n", feed) : "")
            << "case " << n - 1;
    }
}

TEST(FeedGateWatch, TheFirstLookOfAnInterpreterOnlyRecords) {
    struct Look {
        // Look 3 repeats the 6 that look 2 reported, so it is silent. In session 2 the 5 is
        // compared with the 9 recorded there, not with anything from session 1.
        uint64_t session, value;
        bool reported;
    } const looks[] = {
        {1, 5, false}, {1, 5, false}, {1, 6, true}, {1, 6, false},
        {2, 9, false},  // a new interpreter: recorded, not reported
        {2, 5, true},
    };
    quarnel_app::ui_script::VmMemo<gate::Watch> memo;
    for (size_t i = 0; i < std::size(looks); ++i) {
        auto [watch, reset] = memo.get_reset_for_session(looks[i].session);
        EXPECT_EQ(watch.changed(looks[i].value, reset), looks[i].reported) << "look " << i;
    }
    // Without a reset even the first value counts as a change, so it is the caller's reset flag
    // that silences a first look.
    gate::Watch fresh;
    EXPECT_TRUE(fresh.changed(3, false)) << "nothing recorded yet in the same interpreter: a change";
}

}  // namespace
}  // namespace interface_ui_script_gate_test_file
