// Synthetic input over a recording script host: frame sequences of taps, holds, releases, the clear
// request and the keyboard held by an edit box, each checked for the key halves it ran, what stays
// down and the events it queued; the turn; the release on entering or leaving the world; and the two
// systems' wiring in a headless application.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/bindings/script_input.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/tools/webbridge/input.hpp"

namespace quarnel_app::webbridge::input_test {
namespace {

using bindings::Input;
using Runs = std::vector<std::pair<std::string, bool>>;
using Events = std::vector<std::pair<std::string, PlainValue>>;

// Names the harness wants held are tried in name order, so with both held CAMERAZOOMIN is pressed
// before MOVEFORWARD. The expected lists below rely on this.
constexpr std::string_view kWalk = "MOVEFORWARD";
constexpr std::string_view kZoom = "CAMERAZOOMIN";
constexpr std::string_view kJump = "JUMP";

// Knows three commands: MOVEFORWARD holds the forward input from its key-down to its key-up,
// CAMERAZOOMIN zooms by one step, JUMP jumps. Records every half it is asked to run.
struct RecordingHost final : quarnel_app_test::QuietScriptHost {
    // Refused commands are in here too, as each half is noted before the host decides whether it
    // knows the name.
    Runs executed;
    std::vector<VerbRecord> verbs;

    // The result says whether the command is known, not whether it did anything: the key-up of
    // CAMERAZOOMIN or JUMP returns true and leaves no verb. A zoom step travels as the bits of a
    // float 1.0 in a 32-bit argument, which a tap's strength later scales.
    std::expected<bool, std::string> execute_binding(std::string_view command, bool down) override {
        executed.emplace_back(std::string(command), down);
        // Both halves name the same input and differ only in the first number, 7 for down and 8
        // for up, so the walk lasts until the second half has run.
        if (command == kWalk) verbs.push_back({down ? 7u : 8u, uint32_t(Input::MoveForward)});
        else if (command == kZoom && down) verbs.push_back({5, std::bit_cast<uint32_t>(1.0f)});
        else if (command == kJump && down) verbs.push_back({0, 0});
        else if (command != kZoom && command != kJump) return false;
        return true;
    }
    // The verbs are handed over and the list is left empty, so the verb of one half is not taken a
    // second time by a later call.
    std::vector<VerbRecord> take_binding_input() override { return std::exchange(verbs, {}); }
};

// Payload of the "input" event that answers a clear request.
PlainValue cleared() { return PlainValue::Map{{"heldCleared", PlainValue(true)}}; }
// Payload of the "error" event for a name the host refused. The keys are compared in this order,
// reason first.
PlainValue unknown(std::string name) {
    return PlainValue::Map{{"reason", PlainValue("unknown command")}, {"cmd", PlainValue(std::move(name))}};
}

// Everything that lives from frame to frame, apart from the frame's own parameters. Each case
// builds a new one, so holds, queued events and the names already reported as unknown do not carry
// over between cases.
struct Bench {
    RecordingHost host;
    bindings::BindingsState state;
    BridgeInput input;
    BridgeMemo memo;
    BridgeOutbox outbox;
    float facing = 0.0f;

    // One frame; the key halves it ran.
    Runs frame(bool keyboard_held = false, bool with_host = true) {
        // The frame's parameters are built anew each time; a null host stands for a moment with no
        // interface loaded. The state, the input and the memo are what links one frame to the
        // next.
        SynthFrame f;
        f.host = with_host ? &host : nullptr;
        f.keyboard_held = keyboard_held;
        f.facing = &facing;
        apply_synth_frame(state, input, f, memo, outbox);
        // Emptying the record here makes the result hold this frame's halves only, so each
        // expected list can be written without those of earlier frames.
        return std::exchange(host.executed, {});
    }
};

// Each case is a small script: the harness changes the input, one frame runs, and the halves and
// the held list are compared. Order matters in both lists, since a release of everything walks the
// held list backwards.
TEST(SynthInput, FrameSequencesRunTheRightHalvesAndKeepTheRightHolds) {
    struct Frame {
        std::function<void(BridgeInput&)> harness;  // what the harness queued before the frame
        Runs runs;                                  // key halves the frame ran, in order
        // In the order the commands went down, not sorted; a tapped command is listed too until
        // its key-up.
        std::vector<std::string> down;              // the synthetic-held list after it
        // Last and defaulted, so only the rows about an edit box have to give it.
        bool keyboard_held = false;
    };
    // For frames in which the harness asks for nothing new; what is still in the input carries on.
    const auto none = [](BridgeInput&) {};
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        // Events of the whole case, compared after its last frame, so an event repeated in a later
        // frame would show as an extra entry.
        Events events;
    };
    const std::string walk(kWalk), zoom(kZoom), jump(kJump);
    const std::vector<Case> cases = {
        {"a tap presses in its frame and releases in the next",
         {{[&](BridgeInput& in) { in.press = {{zoom, 0.5f}}; }, {{zoom, true}}, {zoom}},
          {none, {{zoom, false}}, {}},
          {none, {}, {}}},
         {}},
        {"a tap put into held before the next frame stays down without a second key-down; leaving held "
         "does not release it, the release queue does",
         {{[&](BridgeInput& in) { in.press = {{walk, 1.0f}}; }, {{walk, true}}, {walk}},
          {[&](BridgeInput& in) { in.held = {walk}; }, {}, {walk}},
          {[&](BridgeInput& in) { in.held.clear(); }, {}, {walk}},
          {[&](BridgeInput& in) { in.release = {walk}; }, {{walk, false}}, {}}},
         {}},
        {"a tap of a held command does nothing and does not end the hold",
         {{[&](BridgeInput& in) { in.held = {walk}; }, {{walk, true}}, {walk}},
          {[&](BridgeInput& in) { in.press = {{walk, 0.2f}}; }, {}, {walk}},
          {none, {}, {walk}}},
         {}},
        {"a tap whose strength is not a finite number is dropped",
         {{[&](BridgeInput& in) {
               // The two bad taps stand before a good one, which shows that dropping them does not
               // end the walk through the queue: of three taps only MOVEFORWARD runs, and it is
               // released in the next frame as usual.
               in.press = {{zoom, std::numeric_limits<float>::quiet_NaN()},
                           {jump, std::numeric_limits<float>::infinity()},
                           {walk, 1.0f}};
           },
           {{walk, true}},
           {walk}},
          {none, {{walk, false}}, {}}},
         {}},
        {"two taps of one command in a frame press it once",
         {{[&](BridgeInput& in) { in.press = {{jump, 1.0f}, {jump, 1.0f}}; }, {{jump, true}}, {jump}},
          {none, {{jump, false}}, {}}},
         {}},
        {"releases act in order and a name not held has no effect",
         {{[&](BridgeInput& in) { in.held = {walk, zoom}; }, {{zoom, true}, {walk, true}}, {zoom, walk}},
          {[&](BridgeInput& in) {
               // Held is emptied along with the release because a name left in it is still wanted
               // and would be pressed again.
               in.held.clear();
               in.release = {walk, jump, zoom};
           },
           {{walk, false}, {zoom, false}},
           {}}},
         {}},
        {"while an edit box holds the keyboard the holds are released each frame and taps are lost; "
         "once it is free the holds come back",
         {{[&](BridgeInput& in) { in.held = {walk, zoom}; }, {{zoom, true}, {walk, true}}, {zoom, walk}},
          {[&](BridgeInput& in) { in.press = {{jump, 1.0f}}; }, {{walk, false}, {zoom, false}}, {}, true},
          {none, {}, {}, true},
          {none, {{zoom, true}, {walk, true}}, {zoom, walk}}},
         {}},
        {"the clear request drops the release queue, releases every hold last first and says so once",
         {{[&](BridgeInput& in) { in.held = {walk, zoom}; }, {{zoom, true}, {walk, true}}, {zoom, walk}},
          {[&](BridgeInput& in) {
               in.held.clear();
               // This entry tells the two paths apart. The list is CAMERAZOOMIN, MOVEFORWARD; had
               // the queue been worked first, the zoom would come up first. The expected order,
               // walk then zoom, is the held list backwards, so the queue was dropped.
               in.release = {zoom};
               // The request is spent in this frame: the idle frame after it runs no halves and
               // adds no second event.
               in.clear_held = true;
           },
           {{walk, false}, {zoom, false}},
           {}},
          {none, {}, {}}},
         {{"input", cleared()}}},
        {"a clear request with holds still wanted presses them again in the same frame",
         {{[&](BridgeInput& in) { in.held = {walk}; }, {{walk, true}}, {walk}},
          {[&](BridgeInput& in) { in.clear_held = true; }, {{walk, false}, {walk, true}}, {walk}}},
         {{"input", cleared()}}},
        {"an unknown command is reported once, dropped from held and its later taps stay silent",
         {{[&](BridgeInput& in) {
               // MOVEFORWARD sorts before NOSUCH, and the holds are tried before the taps, which
               // gives the order walk, NOSUCH as a hold, NOSUCH as a tap, OTHER. Three refusals
               // make two errors, one for each name. A refused name never enters the held list, so
               // no key-up follows.
               in.held = {"NOSUCH", walk};
               in.press = {{"NOSUCH", 1.0f}, {"OTHER", 1.0f}};
           },
           {{walk, true}, {"NOSUCH", true}, {"NOSUCH", true}, {"OTHER", true}},
           {walk}},
          {[&](BridgeInput& in) { in.press = {{"NOSUCH", 1.0f}, {"OTHER", 1.0f}}; },
           {{"NOSUCH", true}, {"OTHER", true}},
           {walk}}},
         {{"error", unknown("NOSUCH")}, {"error", unknown("OTHER")}}},
    };
    // The cases are independent, but the frames within one share a bench and must run in their
    // written order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "frame " << i + 1);
            const Frame& f = c.frames[i];
            // The harness acts before the frame, as a page's commands would already be queued when
            // the frame starts.
            f.harness(b.input);
            EXPECT_EQ(b.frame(f.keyboard_held), f.runs);
            // Read after the frame has run, so it is the list that the next frame will start from.
            EXPECT_EQ(b.state.synth_held, f.down);
        }
        EXPECT_EQ(b.outbox.events, c.events);
        // Checked for all cases, though it can only fail in the one that holds the unknown name: a
        // refused hold is taken out of the wanted set, or it would be tried again each frame.
        EXPECT_FALSE(b.input.held.contains("NOSUCH"));
        // The queues and the clear flag are one-shot: whatever a frame did with an entry, run it,
        // drop it or ignore it, the entry must not be there for the next one.
        EXPECT_TRUE(b.input.press.empty());
        EXPECT_TRUE(b.input.release.empty());
        EXPECT_FALSE(b.input.clear_held);
    }
}

// One tap and one hold go through the same frame, so the tap's strength is shown to scale its own
// command and the hold still counts as pressed.
TEST(SynthInput, ATapScalesItsAnalogueAmountAndAHoldMovesForward) {
    Bench b;
    b.input.press = {{std::string(kZoom), 0.25f}};
    b.input.held = {std::string(kWalk)};
    b.frame();
    // The host's zoom step is 1.0 and the tap's strength 0.25, so the amount that arrives is 1.0 ×
    // 0.25 = 0.25.
    EXPECT_FLOAT_EQ(b.state.amount(Input::CameraZoomIn), 0.25f);
    EXPECT_TRUE(b.state.pressed(Input::MoveForward));
    // Two things are needed to end a hold: the release queue brings the key up, and leaving the
    // held set keeps it from being pressed again.
    b.input.release = {std::string(kWalk)};
    b.input.held.clear();
    b.frame();
    EXPECT_FALSE(b.state.pressed(Input::MoveForward));
}

TEST(SynthInput, WithoutAScriptHostTapsAreLostHoldsWaitAndReleasesRunNoHalves) {
    Bench b;
    b.input.held = {std::string(kWalk), std::string(kZoom)};
    b.frame();
    // The rest of the test needs both holds down, so it stops here if they are not.
    ASSERT_EQ(b.state.synth_held.size(), 2u);
    // The interface goes: nothing is pressed, but the list still empties on a release.
    b.input.press = {{std::string(kJump), 1.0f}};
    // MOVEFORWARD leaves the list of what is down but stays in the wanted set, as only the release
    // queue names it. That is why it is pressed again at the end of the test.
    b.input.release = {std::string(kWalk)};
    // The second argument withholds the host from this one frame; the bench still has it, so any
    // half run against it would be seen.
    EXPECT_EQ(b.frame(false, false), Runs{});
    EXPECT_EQ(b.state.synth_held, std::vector<std::string>{std::string(kZoom)});
    EXPECT_TRUE(b.input.press.empty());
    // The clear also works without a host: the remaining zoom leaves the list with no key-up run,
    // and the event is still queued.
    b.input.clear_held = true;
    EXPECT_EQ(b.frame(false, false), Runs{});
    EXPECT_TRUE(b.state.synth_held.empty());
    EXPECT_EQ(b.outbox.events, (Events{{"input", cleared()}}));
    // The held names were kept and are pressed once an interface is there again.
    EXPECT_EQ(b.frame(), (Runs{{std::string(kZoom), true}, {std::string(kWalk), true}}));
}

// The facing is reached through a pointer. Each row runs two frames on the same input, the first
// to apply the turn and the second to show that nothing of it is left.
TEST(SynthInput, TheTurnAddsToTheFacingOnceAndANonFiniteTurnIsDropped) {
    // A turn that is not finite must not reach the facing: adding NaN or an infinity would leave a
    // value that no later turn could bring back.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        float turn;
        bool player;
        float facing;  // before
        float expect;  // after
    };
    const Case cases[] = {
        {0.5f, true, 1.0f, 1.5f},
        {-0.5f, true, 0.0f, -0.5f},
        {3.0f, true, 3.0f, 6.0f - 6.2831855f},  // wrapped into (−π, π]
        {6.3f, false, 1.0f, 1.0f},              // no player: nothing turns
        {kNaN, true, 1.0f, 1.0f},
        {kInf, true, 1.0f, 1.0f},
        {-kInf, true, 1.0f, 1.0f},
        {0.0f, true, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "turn " << c.turn << (c.player ? " with" : " without") << " a player");
        Bench b;
        b.facing = c.facing;
        b.input.turn = c.turn;
        SynthFrame f;
        f.host = &b.host;
        // A null pointer stands for a world with no player. The turn is spent all the same, so it
        // does not wait and swing a player who appears later.
        f.facing = c.player ? &b.facing : nullptr;
        apply_synth_frame(b.state, b.input, f, b.memo, b.outbox);
        EXPECT_NEAR(b.facing, c.expect, 1e-5f);
        // Holds for the dropped turns too. NaN is equal to nothing, so one left in place would
        // fail this check.
        EXPECT_EQ(b.input.turn, 0.0f);
        // The next frame does not turn again.
        apply_synth_frame(b.state, b.input, f, b.memo, b.outbox);
        // A turn applied twice would show here: the first row would read 2.0 in place of 1.5.
        EXPECT_NEAR(b.facing, c.expect, 1e-5f);
    }
}

TEST(SynthInput, ReleaseOnWorldChangeEndsEverySyntheticInputButLeavesLuaAndChat) {
    for (const bool with_host : {true, false}) {
        SCOPED_TRACE(with_host ? "with a script host" : "without a script host");
        Bench b;
        b.input.held = {std::string(kWalk), std::string(kZoom)};
        b.input.press = {{std::string(kJump), 1.0f}};
        b.frame();
        // Two holds and one tap, down in the order CAMERAZOOMIN, MOVEFORWARD, JUMP.
        ASSERT_EQ(b.state.synth_held.size(), 3u);
        // From here every kind of pending input is filled, so the checks can tell what the release
        // throws away from what it leaves for other systems.
        b.input.release = {std::string(kWalk)};
        b.input.press = {{std::string(kZoom), 1.0f}};
        b.input.turn = 1.0f;
        b.input.clear_held = true;
        b.input.lua = {{7, "return 1"}};
        b.input.chat = {"hello"};
        release_synth_frame(b.state, b.input, with_host ? &b.host : nullptr);
        // The three come up last pressed first: JUMP, MOVEFORWARD, CAMERAZOOMIN. The queued
        // release of MOVEFORWARD is dropped, not run, or it would have come first or twice.
        // Without a host the list is emptied with no key-ups.
        EXPECT_EQ(std::exchange(b.host.executed, {}),
                  with_host ? (Runs{{std::string(kJump), false}, {std::string(kWalk), false}, {std::string(kZoom), false}})
                            : Runs{});
        EXPECT_TRUE(b.state.synth_held.empty());
        EXPECT_TRUE(b.input.held.empty() && b.input.release.empty() && b.input.press.empty() && b.input.tapped.empty());
        EXPECT_EQ(b.input.turn, 0.0f);
        EXPECT_FALSE(b.input.clear_held);
        EXPECT_EQ(b.input.lua, (std::vector<std::pair<uint32_t, std::string>>{{7, "return 1"}}));
        EXPECT_EQ(b.input.chat, std::vector<std::string>{"hello"});
        // A clear request was pending, yet no "heldCleared" is queued: the request is dropped with
        // the rest and not answered.
        EXPECT_TRUE(b.outbox.events.empty());
    }
}

// The systems in an application: the script host, the keyboard capture and the player are read when
// they are there and missing ones are no failure.
TEST(SynthInputSystems, TheShellsReadTheWorldsHostCaptureAndPlayer) {
    engine::App app;
    app.init_resource<bindings::BindingsState>();
    app.init_resource<BridgeInput>();
    app.init_resource<BridgeMemo>();
    app.init_resource<BridgeOutbox>();
    app.add_systems(engine::Update, make_apply_synth_input());
    // Placed in the last schedule so that it runs after the synthetic input within the same
    // update; one update then shows a press and its release.
    app.add_systems(engine::Last, make_release_synth_input());
    auto input = [&] { return app.world().res_mut<BridgeInput>(); };
    // Returns a copy of the list as it is at the call, so it has to be called again after each
    // update.
    auto held = [&] { return app.world().res<bindings::BindingsState>()->synth_held; };

    // Nothing but the bridge's own resources: the tap is lost, the turn is spent.
    input()->press = {{std::string(kJump), 1.0f}};
    input()->turn = 1.0f;
    app.update();
    EXPECT_TRUE(input()->press.empty());
    EXPECT_EQ(input()->turn, 0.0f);

    // The test keeps its own share of the host, so it can read the record after the world has been
    // given the other.
    auto host = std::make_shared<RecordingHost>();
    app.world().insert_non_send_resource(ui_script::InstalledHost(host, 1));
    player::Player p;
    // With the turn of 0.5 queued below, the facing becomes 0.25 + 0.5 = 0.75, well inside the
    // wrap.
    p.facing = 0.25f;
    app.insert_resource(std::move(p));
    app.insert_resource(UiKeyboardCapture{});
    input()->held = {std::string(kWalk)};
    input()->turn = 0.5f;
    app.update();
    // The release system of the test's last schedule stands for a change of the client state.
    EXPECT_EQ(host->executed, (Runs{{std::string(kWalk), true}, {std::string(kWalk), false}}));
    EXPECT_FLOAT_EQ(app.world().res<player::Player>()->facing, 0.75f);
    EXPECT_TRUE(held().empty());
    // The wanted set has to go as well as the list of what is down, or the next update would press
    // MOVEFORWARD again.
    EXPECT_TRUE(input()->held.empty());
}

// No release system is registered here, so the key-up can only come from the capture.
TEST(SynthInputSystems, AnEditBoxWithTheKeyboardStopsTheHolds) {
    engine::App app;
    app.init_resource<bindings::BindingsState>();
    app.init_resource<BridgeInput>();
    app.init_resource<BridgeMemo>();
    app.init_resource<BridgeOutbox>();
    app.add_systems(engine::Update, make_apply_synth_input());
    auto host = std::make_shared<RecordingHost>();
    app.world().insert_non_send_resource(ui_script::InstalledHost(host, 1));
    app.insert_resource(UiKeyboardCapture{});
    app.world().res_mut<BridgeInput>()->held = {std::string(kWalk)};
    app.update();
    // Changed between two updates: the first has already pressed MOVEFORWARD, and the second must
    // read the resource again to notice the edit box.
    app.world().res_mut<UiKeyboardCapture>()->edit_box_focused = true;
    app.update();
    EXPECT_EQ(host->executed, (Runs{{std::string(kWalk), true}, {std::string(kWalk), false}}));
    EXPECT_TRUE(app.world().res<bindings::BindingsState>()->synth_held.empty());
}

}  // namespace
}  // namespace quarnel_app::webbridge::input_test
