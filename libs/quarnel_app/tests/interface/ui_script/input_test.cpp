// The input routing into the interface: the pointer's arrival in interface units, the leave when
// it goes out of the window, the wheel's carried remainder, the click the interface owns while the
// cursor holds something, the keyboard's road (frames, the focused edit box, editing commands,
// typed text) and the capture pin, first over a recording sink, then over a real script host.
#include "quarnel_app/interface/ui_script/input/feed.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <expected>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/textinput/clipboard.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_script/plugin.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/widget/kinds/editbox.hpp"

namespace quarnel_app::ui_script::input::test {
namespace {

using engine::platform::KeyboardInput;
using engine::platform::KeyCode;
using engine::platform::MouseButton;

// Records every call as a line; answers from its settings.
struct Recorder final : InputSink {
    // Only calls that act on the interface are noted. The questions (`has_keyboard_focus`,
    // `is_world_frame`, `cursor_payload_held` and the like) and `take_errors` leave no line, so a
    // test's expected list does not depend on how often they are asked.
    std::vector<std::string> calls;
    std::optional<uint32_t> hit;  // what mouse_move answers
    // A `hit` equal to this number means the pointer is over the world and not over the interface.
    uint32_t world_frame = 1;
    // Also the answer of `editbox_action`, `paste` and `char_input`: with the focus on, everything
    // sent to the edit box is taken.
    bool focus = false;
    bool alt_arrow_mode = false;
    bool payload = false;
    std::vector<std::string> frame_keys_taken;  // names frame_key_input takes
    // The same for `key_input`, the road of Escape and Enter.
    std::vector<std::string> special_keys_taken;
    // What copy and cut hand back; absent stands for nothing selected.
    std::optional<std::string> selection;
    std::vector<std::string> errors;

    void note(std::string line) { calls.push_back(std::move(line)); }
    void set_world_pick(uint8_t kind) override { note(fmt::format("pick {}", kind)); }
    void set_modifiers(bool shift, bool ctrl, bool alt) override {
        note(fmt::format("mods {}{}{}", int(shift), int(ctrl), int(alt)));
    }
    std::optional<uint32_t> mouse_move(float x, float y) override {
        note(fmt::format("move {} {}", x, y));
        return hit;
    }
    bool is_world_frame(uint32_t frame) const override { return frame == world_frame; }
    void pointer_left_window() override { note("left"); }
    // The position is ignored and the answer is fixed, so in these tests only `hit` can decide
    // whether a click belongs to the interface.
    bool mouse_button(float, float, std::string_view button, bool down) override {
        note(fmt::format("button {} {}", button, down ? "down" : "up"));
        return false;
    }
    void mouse_wheel(float, float, float delta) override { note(fmt::format("wheel {}", delta)); }
    bool has_keyboard_focus() const override { return focus; }
    bool editbox_alt_arrow_mode() const override { return alt_arrow_mode; }
    bool frame_key_input(std::string_view key) override {
        note(fmt::format("frame_key {}", key));
        return std::find(frame_keys_taken.begin(), frame_keys_taken.end(), key) != frame_keys_taken.end();
    }
    bool key_input(std::string_view key) override {
        note(fmt::format("key {}", key));
        return std::find(special_keys_taken.begin(), special_keys_taken.end(), key) != special_keys_taken.end();
    }
    bool editbox_action(uint32_t action) override {
        // Written in hexadecimal, the form in which the key table below spells its expected
        // actions.
        note(fmt::format("action {:#x}", action));
        return focus;
    }
    std::optional<std::string> editbox_copy() override {
        note("copy");
        return selection;
    }
    std::optional<std::string> editbox_cut() override {
        note("cut");
        return selection;
    }
    bool paste(std::string_view text) override {
        note(fmt::format("paste {}", text));
        return focus;
    }
    bool char_input(std::string_view text) override {
        note(fmt::format("char {}", text));
        return focus;
    }
    bool cursor_payload_held() override { return payload; }
    // Leaves the list empty, so a test can see that the run collected the errors.
    std::vector<std::string> take_errors() override { return std::exchange(errors, {}); }

    // The calls of one kind (their lines beginning with the word).
    std::vector<std::string> only(std::string_view word) const {
        // Matches the beginning of the line only, so "key" does not pick up the "frame_key" lines.
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.starts_with(word)) out.push_back(c);
        return out;
    }
};

// The hand-over resources of a run, kept between frames as the world keeps them.
struct Shared {
    // `out` refers to the five members above it, which is how a run's results show up in them.
    // They are declared first so that they exist when it is built, and a copied Shared would still
    // write into the original.
    PlayerUiHover hover;
    UiKeyboardCapture capture;
    bool click = false;
    bool payload = false;
    float wheel = 0.0f;
    Handover out{hover, capture, click, payload, wheel};
};

// A 1536-pixel-high window at factor 1 with the pointer at (x, y), no input, interface scale 1.
struct Frame {
    // `facts` points to this object's own `keys` and `buttons`, so a Frame is not to be copied.
    // `Frame().facts` as an argument is fine, because the temporary lives until the call has
    // returned.
    engine::platform::ButtonInput<KeyCode> keys;
    engine::platform::ButtonInput<MouseButton> buttons;
    FrameFacts facts;
    // The default pointer is on the bottom row of pixels, inside the window. Passing no cursor
    // puts it outside.
    explicit Frame(std::optional<glm::dvec2> cursor = glm::dvec2{0, 1535}) {
        facts.window = WindowFacts{{2048, 1536}, 1.0f, cursor};
        facts.keys = &keys;
        facts.buttons = &buttons;
        facts.ui_scale = 1.0f;
    }
    // Sets the held state only and sends no event: this is how modifiers are prepared, while
    // `press` sends the event of the key under test.
    void hold(const std::vector<KeyCode>& codes) {
        for (KeyCode c : codes) keys.press(c);
    }
    // Adds an event only; the key does not become held in `keys`.
    void press(KeyCode code, std::optional<std::string> text = std::nullopt) {
        facts.key_events.push_back(KeyboardInput{code, {}, true, std::move(text), false});
    }
};

// The interface is 768 units high at scale 1, with y counted from the bottom. In a window 1536
// pixels high a unit is two pixels, so y = 1535 is (1536 − 1535) / 2 = 0.5. At scale 0.5 a unit is
// one pixel and the same pointer is at 1.
TEST(UiInputPointer, ArrivesInInterfaceUnits) {
    struct Case {
        glm::uvec2 physical;
        float factor;
        float ui_scale;
        glm::dvec2 cursor;
        glm::vec2 want;
    };
    const Case cases[] = {
        {{2048, 1536}, 1.0f, 1.0f, {0, 1535}, {0.0f, 0.5f}},
        {{2048, 1536}, 1.0f, 0.5f, {0, 1535}, {0.0f, 1.0f}},
        {{2048, 1536}, 2.0f, 1.0f, {100, 1535}, {50.0f, 0.5f}},  // logical 1024×768: one unit per pixel
        {{1920, 1080}, 1.0f, 0.9f, {960, 0}, {960.0f / (1080.0f / 768.0f * 0.9f), 1080.0f / (1080.0f / 768.0f * 0.9f)}},
    };
    for (const Case& c : cases) {
        Recorder sink;
        Shared shared;
        Frame frame(c.cursor);
        frame.facts.window = WindowFacts{c.physical, c.factor, c.cursor};
        frame.facts.ui_scale = c.ui_scale;
        route_frame(&sink, frame.facts, shared.out);
        // The cursor is physical, so it is divided by the window's factor first: (100, 1535) at
        // factor 2 is (50, 767.5) in a window 768 high, which gives (50, 0.5).
        const glm::vec2 logical = glm::vec2(c.cursor) / c.factor;
        // The conversion is checked against the table and then used to spell the expected line, so
        // the text comparison below cannot fail on a rounding of the table's values.
        const glm::vec2 want = to_interface(logical, float(c.physical.y) / c.factor, c.ui_scale);
        EXPECT_FLOAT_EQ(want.x, c.want.x);
        EXPECT_FLOAT_EQ(want.y, c.want.y);
        EXPECT_EQ(sink.only("move"), std::vector<std::string>{fmt::format("move {} {}", want.x, want.y)});
    }
    // A window without height leaves the pointer unscaled.
    EXPECT_EQ(to_interface({3, 4}, 0.0f, 1.0f), glm::vec2(3, -4));
}

// The order matters as much as the calls: the pick and the modifiers are set before the pointer
// moves, the move comes before the buttons and the wheel, and the keyboard is last.
TEST(UiInputPointer, OneRunCallsTheHostInOrder) {
    Recorder sink;
    sink.hit = 5;
    sink.focus = true;
    Shared shared;
    Frame frame;
    frame.facts.pick_kind = 1;
    frame.hold({KeyCode::ShiftLeft});
    frame.buttons.press(MouseButton::Left);
    frame.buttons.press(MouseButton::Back);
    // Pressed and released within one frame, which leaves the button up at the end. Both edges
    // must still reach the interface, the press first.
    frame.buttons.release(MouseButton::Back);
    // Two lines downwards arrive as two steps of −1, not as one of −2.
    frame.facts.scroll = {engine::platform::ScrollUnit::Line, {0, -2.0f}};
    frame.press(KeyCode::KeyQ, "Q");
    sink.errors = {"boom"};
    route_frame(&sink, frame.facts, shared.out);
    const std::vector<std::string> want = {
        "pick 1",       "mods 100",        "move 0 0.5",          "button LeftButton down", "button Button4 down",
        "button Button4 up", "wheel -1",   "wheel -1",            "frame_key Q",            "char Q",
    };
    EXPECT_EQ(sink.calls, want);
    EXPECT_TRUE(shared.hover.hovered);
    EXPECT_EQ(shared.hover.frame, 5u);
    // Q is consumed because the edit box took its text, which keeps the key from being used a
    // second time elsewhere.
    EXPECT_EQ(shared.capture.consumed, std::vector<KeyCode>{KeyCode::KeyQ});
    EXPECT_TRUE(sink.errors.empty()) << "the errors are taken";

    // The world frame under the pointer is not the interface.
    sink.hit = sink.world_frame;
    // Both facts are handed over: the frame under the pointer is named, yet the pointer does not
    // count as hovering over the interface.
    route_frame(&sink, Frame().facts, shared.out);
    EXPECT_FALSE(shared.hover.hovered);
    EXPECT_EQ(shared.hover.frame, sink.world_frame);
}

// Two signals are told apart here. The move to nowhere goes out once, when the pointer leaves;
// `pointer_left_window` is called in each frame spent outside.
TEST(UiInputPointer, LeavingTheWindowSendsTheLeaveOnce) {
    Recorder sink;
    sink.hit = 9;
    Shared shared;
    // A frame inside the window first, since the move to nowhere is sent only after a pointer that
    // was inside.
    route_frame(&sink, Frame().facts, shared.out);
    ASSERT_TRUE(shared.hover.hovered);

    sink.calls.clear();
    Frame outside(std::nullopt);
    outside.buttons.press(MouseButton::Left);  // buttons and wheel of a pointer outside stay out
    outside.facts.scroll = {engine::platform::ScrollUnit::Line, {0, 3.0f}};
    route_frame(&sink, outside.facts, shared.out);
    const std::string nowhere = fmt::format("move {} {}", kNowhere, kNowhere);
    EXPECT_EQ(sink.only("move"), std::vector<std::string>{nowhere});
    EXPECT_EQ(sink.only("left").size(), 1u);
    EXPECT_TRUE(sink.only("button").empty());
    EXPECT_TRUE(sink.only("wheel").empty());
    EXPECT_FALSE(shared.hover.hovered);
    EXPECT_FALSE(shared.hover.frame);

    sink.calls.clear();
    // The window reaches from 0 up to but not including its width, so x = 2048 is the first
    // position outside a window 2048 wide.
    route_frame(&sink, Frame(glm::dvec2{2048, 10}).facts, shared.out);  // x = width is outside too
    EXPECT_TRUE(sink.only("move").empty()) << "the leave went out once";
    EXPECT_EQ(sink.only("left").size(), 1u);

    // The hover probe's aim point stands in for a pointer outside.
    sink.calls.clear();
    Frame aimed(std::nullopt);
    // The middle of the window: 1024 / 2 = 512 across and (1536 − 768) / 2 = 384 from the bottom.
    aimed.facts.aim = glm::vec2{1024, 768};
    route_frame(&sink, aimed.facts, shared.out);
    EXPECT_EQ(sink.only("move"), std::vector<std::string>{"move 512 384"});
    EXPECT_TRUE(shared.hover.hovered);
}

// Waits until the wall clock has entered its next second.
void sleep_into_next_second() {
    using namespace std::chrono;
    // The 20 ms beyond the boundary keep a slightly early wake-up from landing in the old second,
    // and leave about 980 ms in which the following runs share one second.
    const auto now = system_clock::now();
    std::this_thread::sleep_until(floor<seconds>(now) + seconds(1) + milliseconds(20));
}

TEST(UiInputPointer, HitCostLineOnceASecondOnlyWhenTheSwitchIsOne) {
    // Only the exact text "1" switches the line on; other values that look like yes do not.
    for (const std::string_view value : {"1", "true", "01"}) {
        engine::env::ScopedEnv env({{"QUARNEL_HIT_COST", value}});
        const bool on = value == "1";
        Recorder sink;
        Shared shared;
        // Two runs early in one second (what an earlier second left is written then, uncaptured) …
        if (on) sleep_into_next_second();
        // These two are the frames the later line counts. A run writes a line only when it finds
        // that the second has changed since the runs before it.
        route_frame(&sink, Frame().facts, shared.out);
        route_frame(&sink, Frame().facts, shared.out);
        if (on) sleep_into_next_second();
        // … reported by the first run of the next second, and only by it.
        ::testing::internal::CaptureStderr();
        route_frame(&sink, Frame().facts, shared.out);
        route_frame(&sink, Frame().facts, shared.out);
        const std::string err = ::testing::internal::GetCapturedStderr();
        if (!on) {
            EXPECT_EQ(err, "") << value;
            continue;
        }
        const std::string head = "[hit-cost] mouse_move_us/frame=";
        ASSERT_TRUE(err.starts_with(head)) << err;
        ASSERT_TRUE(err.ends_with(" frames=2\n")) << err;
        // What is left between the fixed beginning and end is the number. For "0.4" the size is 3
        // and the point stands at 1, two places from the end, hence one decimal.
        const std::string average = err.substr(head.size(), err.size() - head.size() - std::string(" frames=2\n").size());
        EXPECT_EQ(average.find('.'), average.size() - 2) << "one decimal: " << average;
    }
}

// The remainder lives in `shared`, outside the loop, while each Frame is new. Three times 0.4 goes
// 0.4, 0.8, 1.2: the third run sends one step and keeps about 0.2.
TEST(UiInputWheel, RemainderCarriesAndDropsOnReversal) {
    Recorder sink;
    Shared shared;
    std::vector<size_t> notches;
    for (int i = 0; i < 3; ++i) {
        sink.calls.clear();
        Frame frame;
        frame.facts.scroll = {engine::platform::ScrollUnit::Line, {0, 0.4f}};
        route_frame(&sink, frame.facts, shared.out);
        notches.push_back(sink.only("wheel").size());
    }
    EXPECT_EQ(notches, (std::vector<size_t>{0, 0, 1}));
    EXPECT_EQ(sink.only("wheel"), std::vector<std::string>{"wheel 1"});
    EXPECT_GT(shared.wheel, 0.0f);

    struct Case {
        // An absent result means there is no motion to act on, whether it is zero, not a number or
        // infinite. That differs from a step of zero notches, which still brings a new remainder.
        float motion, remainder;
        std::optional<WheelStep> want;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {-0.4f, 0.2f, WheelStep{0, -0.4f}},  // reversal drops the remainder
        {0.5f, 0.6f, WheelStep{1, 0.5f + 0.6f - 1.0f}},
        {-2.5f, -0.5f, WheelStep{-3, 0.0f}},
        {0.0f, 0.3f, std::nullopt},
        {nan, 0.3f, std::nullopt},
        {inf, 0.3f, std::nullopt},
        {1e30f, 0.0f, WheelStep{1000, 0.0f}},  // a bogus report cannot spin the frame
    };
    // The remainders are compared exactly, which is why the table spells one of them as the sum
    // 0.5 + 0.6 − 1 instead of 0.1. The reversal case would give −0.2 if the old 0.2 were carried
    // along.
    for (const Case& c : cases) EXPECT_EQ(wheel_step(c.motion, c.remainder), c.want) << c.motion << " " << c.remainder;
    // Pixels are converted at 100 to a line, so 250 make 2.5.
    EXPECT_EQ(wheel_motion({engine::platform::ScrollUnit::Pixel, {0, 250.0f}}), 2.5f);
}

// The click is the interface's own only when four things meet: something is held, the left button
// goes down, the world under the pointer is empty, and the pointer is not over an interface frame.
TEST(UiInputClick, HeldPayloadOwnsALeftPressOnEmptyGround) {
    target::Hovered unit;
    unit.unit = 0x42;
    target::HoveredObject object;
    object.object = 0x43;
    target::PickOcclusion ground;
    ground.distance = 12.0f;
    const target::Hovered none;
    const target::HoveredObject no_object;
    const target::PickOcclusion sky;
    // A unit or an object (2) goes before the ground (1), even when the ground has been hit too.
    // Nothing hit at all, or null for all three, gives 0.
    EXPECT_EQ(world_pick_kind(&unit, &no_object, &ground), 2);
    EXPECT_EQ(world_pick_kind(&none, &object, &sky), 2);
    EXPECT_EQ(world_pick_kind(&none, &no_object, &ground), 1);
    EXPECT_EQ(world_pick_kind(&none, &no_object, &sky), 0);
    EXPECT_EQ(world_pick_kind(nullptr, nullptr, nullptr), 0);

    struct Case {
        bool payload;
        bool empty;
        // No frame, an interface frame (7) or the Recorder's world frame (1); the last counts as
        // no interface at all.
        std::optional<uint32_t> hit;
        MouseButton button;
        bool want;
    };
    const Case cases[] = {
        {true, true, std::nullopt, MouseButton::Left, true},
        {true, false, std::nullopt, MouseButton::Left, false},  // on a unit: the world's click
        {false, true, std::nullopt, MouseButton::Left, false},
        {true, true, 7, MouseButton::Left, false},  // over the interface
        {true, true, 1, MouseButton::Left, true},   // over the world frame
        {true, true, std::nullopt, MouseButton::Right, false},
    };
    for (const Case& c : cases) {
        Recorder sink;
        sink.payload = c.payload;
        sink.hit = c.hit;
        Shared shared;
        // Starts out true, so the cases that expect false also prove that a run does not keep the
        // answer of the one before.
        shared.click = true;  // cleared at the start of every run
        Frame frame;
        frame.facts.world_empty = c.empty;
        frame.buttons.press(c.button);
        route_frame(&sink, frame.facts, shared.out);
        EXPECT_EQ(shared.click, c.want) << c.payload << c.empty << (c.hit ? int(*c.hit) : -1);
        EXPECT_EQ(shared.payload, c.payload);
        // Who owns the click changes only the flag for the world; the press is passed on in any
        // case.
        EXPECT_EQ(sink.only("button").size(), 1u) << "every press reaches the interface";
    }
}

// A clipboard holding one text.
struct Board final : textinput::clipboard::Pasteboard {
    // Points to the test's own text, so what is written outlives the Board, which the host
    // clipboard makes anew whenever it opens one.
    std::optional<std::string>* text;
    explicit Board(std::optional<std::string>* t) : text(t) {}
    // Two ways of having nothing: an empty optional is a clipboard without text, an error is a
    // failed read. This one never fails.
    std::expected<std::optional<std::string>, std::string> read_text() override { return *text; }
    std::expected<void, std::string> write_text(std::string_view t) override {
        *text = std::string(t);
        return {};
    }
    std::string name() const override { return "test"; }
};

// An ordinary key is offered to the frames first, and becomes an editing action or typed text only
// when none of them takes it. Escape and Enter go by `key_input` instead.
TEST(UiInputKeys, EachKeyTakesItsRoad) {
    // Built with the edit box's own function, so the table compares whole action values and need
    // not know how they are packed.
    const uint32_t select_all = quarnel_ui::widget::kinds::editbox::edit_action(3, false, 0);
    const uint32_t left = quarnel_ui::widget::kinds::editbox::edit_action(1, false, 0);
    const uint32_t ctrl_backspace = quarnel_ui::widget::kinds::editbox::edit_action(2, true, 1);
    struct Case {
        std::string_view what;
        std::vector<KeyCode> held;
        KeyCode key;
        std::optional<std::string> text;
        bool focus;
        // In the order of the calls; the frames' refusal always comes before the action or the
        // text.
        std::vector<std::string> want;  // the keyboard calls
        // Follows the typed text: true when the edit box took characters. The editing actions in
        // this table are expected not to mark their key as consumed, even with the focus on.
        bool consumed;
        bool alt_arrow_mode = false;
    };
    const Case cases[] = {
        {"A types once", {}, KeyCode::KeyA, "a", true, {"frame_key A", "char a"}, true},
        {"Ctrl+A selects all", {KeyCode::ControlLeft}, KeyCode::KeyA, "a", true,
         {"frame_key A", fmt::format("action {:#x}", select_all)}, false},
        {"AltGr types", {KeyCode::ControlRight, KeyCode::AltRight}, KeyCode::KeyQ, "@", true,
         {"frame_key Q", "char @"}, true},
        {"Ctrl alone does not type", {KeyCode::ControlLeft}, KeyCode::KeyB, "b", true, {"frame_key B"}, false},
        {"Super does not type", {KeyCode::SuperLeft}, KeyCode::KeyB, "b", true, {"frame_key B"}, false},
        {"Escape reaches the frames", {}, KeyCode::Escape, std::nullopt, false, {"key ESCAPE"}, false},
        {"Enter of the keypad", {}, KeyCode::NumpadEnter, "\r", true, {"key ENTER"}, false},
        {"Left moves the caret", {}, KeyCode::ArrowLeft, std::nullopt, true,
         {"frame_key LEFT", fmt::format("action {:#x}", left)}, false},
        {"Left stays with the game in alt-arrow mode", {}, KeyCode::ArrowLeft, std::nullopt, true,
         {"frame_key LEFT"}, false, true},
        {"Alt+Left does not leave it", {KeyCode::AltLeft}, KeyCode::ArrowLeft, std::nullopt, true,
         {"frame_key LEFT", fmt::format("action {:#x}", left)}, false, true},
        {"Ctrl+Backspace deletes a word", {KeyCode::ControlLeft}, KeyCode::Backspace, std::nullopt, true,
         {"frame_key BACKSPACE", fmt::format("action {:#x}", ctrl_backspace)}, false},
        {"no focus: text finds no taker", {}, KeyCode::KeyA, "a", false, {"frame_key A", "char a"}, false},
    };
    for (const Case& c : cases) {
        Recorder sink;
        sink.focus = c.focus;
        sink.alt_arrow_mode = c.alt_arrow_mode;
        Shared shared;
        Frame frame;
        frame.hold(c.held);
        frame.press(c.key, c.text);
        // A release right after the press, which must add no call: "A types once" expects one
        // `frame_key` and one `char` for the pair.
        frame.facts.key_events.push_back(KeyboardInput{c.key, {}, false, std::nullopt, false});  // its release
        route_frame(&sink, frame.facts, shared.out);
        std::vector<std::string> keyboard;
        // The pick, the modifiers and the pointer's move are sent in every frame with the pointer
        // inside, so they are left out of the comparison.
        for (const auto& call : sink.calls)
            if (!call.starts_with("pick") && !call.starts_with("mods") && !call.starts_with("move"))
                keyboard.push_back(call);
        EXPECT_EQ(keyboard, c.want) << c.what;
        EXPECT_EQ(shared.capture.consumed, c.consumed ? std::vector<KeyCode>{c.key} : std::vector<KeyCode>{})
            << c.what;
        // Handed over in every frame, whether or not the key at hand was taken.
        EXPECT_EQ(shared.capture.edit_box_focused, c.focus) << c.what;
        // In alt-arrow mode the arrows belong to the game until Alt is held; then they move the
        // caret, and the flag is off.
        EXPECT_EQ(shared.capture.arrows_pass, c.alt_arrow_mode && c.held != std::vector<KeyCode>{KeyCode::AltLeft})
            << c.what;
    }

    // Taken by a frame or by the focus walk: consumed, and nothing further.
    Recorder sink;
    sink.focus = true;
    // The frame takes A although an edit box has the focus, so the box never sees the letter.
    sink.frame_keys_taken = {"A"};
    sink.special_keys_taken = {"ESCAPE"};
    Shared shared;
    Frame frame;
    frame.press(KeyCode::KeyA, "a");
    frame.press(KeyCode::Escape);
    route_frame(&sink, frame.facts, shared.out);
    EXPECT_TRUE(sink.only("char").empty());
    EXPECT_EQ(shared.capture.consumed, (std::vector<KeyCode>{KeyCode::KeyA, KeyCode::Escape}));
}

TEST(UiInputKeys, ClipboardCommandsGoThroughTheHostClipboard) {
    std::optional<std::string> board_text = "pasted";
    textinput::clipboard::HostClipboard clipboard;
    // The lambda refers to `board_text`, so both must outlive every routed frame that uses the
    // clipboard.
    clipboard.open = [&] { return std::make_unique<Board>(&board_text); };
    Recorder sink;
    sink.focus = true;
    sink.selection = "chosen";
    Shared shared;
    Frame frame;
    frame.facts.clipboard = &clipboard;
    frame.hold({KeyCode::ControlLeft});
    // The paste comes before the copy in the same frame, so it still finds "pasted"; the copy then
    // replaces it with "chosen".
    frame.press(KeyCode::KeyV, "v");
    frame.press(KeyCode::KeyC, "c");
    route_frame(&sink, frame.facts, shared.out);
    EXPECT_EQ(sink.only("paste"), std::vector<std::string>{"paste pasted"});
    EXPECT_EQ(sink.only("copy").size(), 1u);
    EXPECT_EQ(board_text, "chosen");
    // Clipboard commands act without text being typed, so neither key is marked as consumed.
    EXPECT_TRUE(shared.capture.consumed.empty());

    // Nothing selected: the clipboard keeps its text; no clipboard: the copy is dropped.
    sink.selection.reset();
    Frame again;
    again.facts.clipboard = &clipboard;
    again.hold({KeyCode::ControlLeft});
    // A cut with nothing selected must not write, since an empty write would wipe out what the
    // clipboard holds.
    again.press(KeyCode::KeyX, "x");
    route_frame(&sink, again.facts, shared.out);
    EXPECT_EQ(board_text, "chosen");
    // No clipboard is given to this frame; the paste has nothing to read, so not even an empty
    // text is sent to the edit box.
    Frame none;
    none.hold({KeyCode::ControlLeft});
    none.press(KeyCode::KeyC, "c");
    none.press(KeyCode::KeyV, "v");
    sink.calls.clear();
    route_frame(&sink, none.facts, shared.out);
    EXPECT_TRUE(sink.only("paste").empty());
}

// With the pointer pinned, the frame makes no move, button or wheel call and does not report the
// pointer as gone. The modifiers and keys go through as usual.
TEST(UiInputCapture, PinnedPointerKeepsMouseOutButKeysIn) {
    Recorder sink;
    sink.focus = true;
    Shared shared;
    Frame frame;
    frame.facts.pointer_off = true;
    frame.buttons.press(MouseButton::Left);
    frame.facts.scroll = {engine::platform::ScrollUnit::Line, {0, 4.0f}};
    frame.press(KeyCode::KeyZ, "z");
    route_frame(&sink, frame.facts, shared.out);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"pick 0", "mods 000", "frame_key Z", "char z"}));
    // The four lines of scrolling are discarded, not saved up as a remainder for the time after
    // the pin.
    EXPECT_EQ(shared.wheel, 0.0f);

    // No interpreter, or no single window: the keyboard state is cleared and nothing is called.
    shared.capture = {{KeyCode::KeyZ}, true, true};
    shared.payload = true;
    route_frame(nullptr, frame.facts, shared.out);
    EXPECT_TRUE(shared.capture.consumed.empty());
    EXPECT_FALSE(shared.capture.edit_box_focused || shared.capture.arrows_pass || shared.payload);
    Frame windowless;
    windowless.facts.window.reset();
    sink.calls.clear();
    shared.payload = true;
    // The sink is there but the window is not, and the effect is the same: no call at all, and the
    // held payload is cleared.
    route_frame(&sink, windowless.facts, shared.out);
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_FALSE(shared.payload);
}


// ---- over a real script host ------------------------------------------------------------------------

// A host with a button in the bottom-left corner (0..100 × 0..40 units) whose enter and leave write
// to LOG, and an edit box holding "hello" with the keyboard focus.
struct RealHost {
    // Built by the static function before the constructor's body runs, so the script below has an
    // interpreter to run in.
    quarnel_ui::script::UiScript vm = make();
    static quarnel_ui::script::UiScript make() {
        auto built = quarnel_ui::script::UiScript::create();
        if (!built) ADD_FAILURE() << built.error().message;
        return std::move(built.value());
    }
    RealHost() {
        const auto done = vm.run(R"lua(
LOG = ""
local b = CreateFrame("Button", "InputTestButton")
b:SetWidth(100) b:SetHeight(40)
b:SetPoint("BOTTOMLEFT", nil, "BOTTOMLEFT", 0, 0)
b:EnableMouse(true)
b:SetScript("OnEnter", function() LOG = LOG .. "enter;" end)
b:SetScript("OnLeave", function() LOG = LOG .. "leave;" end)
local e = CreateFrame("EditBox", "InputTestBox")
e:SetWidth(200) e:SetHeight(20)
e:SetPoint("BOTTOMLEFT", nil, "BOTTOMLEFT", 300, 300)
e:SetText("hello")
e:SetFocus()
)lua");
        EXPECT_TRUE(done.has_value()) << (done ? "" : done.error().message);
        // The frames get their places here; without them the pointer has no button to meet.
        vm.resolve();
    }
    std::string eval(std::string_view code) {
        // An error comes back as text, so a failed comparison shows the script's message in place
        // of the value.
        auto v = vm.eval_string(code);
        return v ? *v : "error: " + v.error().message;
    }
};

// The host gets a leave signal in each of the two frames outside, but the button's script may run
// only once.
TEST(UiInputHost, ButtonLeavesOnceWhenThePointerGoesOut) {
    RealHost host;
    VmSink sink(host.vm);
    Shared shared;
    // 20 / 2 = 10 across and (1536 − 1500) / 2 = 18 upwards, inside the button's 100 × 40.
    route_frame(&sink, Frame(glm::dvec2{20, 1500}).facts, shared.out);  // (10, 18) units
    EXPECT_TRUE(shared.hover.hovered);
    ASSERT_TRUE(shared.hover.frame);
    for (int i = 0; i < 2; ++i) route_frame(&sink, Frame(std::nullopt).facts, shared.out);
    EXPECT_EQ(host.eval("return LOG"), "enter;leave;");
    EXPECT_FALSE(shared.hover.hovered);
}

TEST(UiInputHost, TypingAndSelectAllReachTheFocusedEditBox) {
    RealHost host;
    VmSink sink(host.vm);
    Shared shared;
    // The pointer is outside the window in all three frames, which does not keep the keyboard out.
    Frame typing(std::nullopt);
    typing.press(KeyCode::KeyA, "a");
    route_frame(&sink, typing.facts, shared.out);
    EXPECT_TRUE(shared.capture.edit_box_focused);
    EXPECT_EQ(shared.capture.consumed, std::vector<KeyCode>{KeyCode::KeyA});
    EXPECT_EQ(host.eval("return InputTestBox:GetText()"), "helloa");

    Frame select(std::nullopt);
    select.hold({KeyCode::ControlLeft});
    select.press(KeyCode::KeyA, "a");
    route_frame(&sink, select.facts, shared.out);
    // Selecting changes no text, so this cannot show that the selection happened; the letter typed
    // next does, by replacing all of it.
    EXPECT_EQ(host.eval("return InputTestBox:GetText()"), "helloa") << "Ctrl+A types nothing";
    Frame replace(std::nullopt);
    replace.press(KeyCode::KeyZ, "z");
    route_frame(&sink, replace.facts, shared.out);
    EXPECT_EQ(host.eval("return InputTestBox:GetText()"), "z") << "the selection was everything";
}


// The same routing, run as a system that finds its input and its hand-over places in the world.
// The resources are inserted before the first update.
TEST(UiInputHost, TheSystemRoutesTheWorldsInputAndHandsOver) {
    engine::App app;
    engine::World& w = app.world();
    app.add_message<KeyboardInput>();
    w.insert_resource(PlayerUiHover{});
    w.insert_resource(UiKeyboardCapture{});
    // This and the held payload start out true, so that the first update has something to clear.
    w.insert_resource(PlayerUiClickConsumed{true});
    w.insert_resource(CursorPayloadHeld{true});
    w.insert_resource(bindings::WheelNotches{});
    w.insert_resource(UiScaleCvar{1.0f});
    w.insert_resource(engine::platform::InputState{});
    engine::platform::Window window;
    window.physical = {2048, 1536};
    window.cursor_physical = glm::dvec2{20, 1500};
    const engine::Entity window_entity = w.spawn(window, engine::platform::PrimaryWindow{});
    w.insert_resource(PointerOverUi{});
    w.insert_resource(PointerOverUiPanel{});
    app.add_systems(engine::Update, engine::system<&feed_ui_input>());
    // The arbitration reads the hover that the input system writes. Running it afterwards makes
    // the world's pointer flag follow in the same frame, which the last check relies on.
    app.add_systems(engine::Update, engine::system<&arbitrate_pointer_over_ui>().after<&feed_ui_input>());

    // No interpreter: the keyboard state is cleared.
    app.update();
    EXPECT_FALSE(w.res<PlayerUiClickConsumed>()->consumed);
    EXPECT_FALSE(w.res<CursorPayloadHeld>()->held);

    // The host is moved out of a temporary RealHost and takes its frames, its LOG and the focused
    // box along.
    install_vm(w, std::move(RealHost().vm));
    quarnel_ui::script::UiScript* host = installed_vm(w);
    ASSERT_TRUE(host);
    // Half a line makes no step yet and has to turn up whole as the carried fraction.
    w.res_mut<engine::platform::InputState>()->scroll = {engine::platform::ScrollUnit::Line, {0, 0.5f}};
    w.write(KeyboardInput{KeyCode::KeyB, {}, true, std::string("b"), false});
    app.update();
    EXPECT_TRUE(w.res<PlayerUiHover>()->hovered);
    EXPECT_EQ(w.res<UiKeyboardCapture>()->consumed, std::vector<KeyCode>{KeyCode::KeyB});
    EXPECT_EQ(w.res<bindings::WheelNotches>()->fraction, 0.5f);
    auto text = host->eval_string("return InputTestBox:GetText() .. LOG");
    // The box's text and the log in one string: "hello" with the typed "b", then the button's
    // "enter;" from the pointer at (10, 18) units.
    EXPECT_EQ(text.value_or("?"), "hellobenter;");
    EXPECT_TRUE(w.res<PointerOverUi>()->over);

    // The pointer goes out over the button: its leave and the world's pointer flag in the same frame.
    w.get_mut<engine::platform::Window>(window_entity)->cursor_physical.reset();
    app.update();
    EXPECT_EQ(host->eval_string("return LOG").value_or("?"), "enter;leave;");
    EXPECT_FALSE(w.res<PointerOverUi>()->over);
}

}  // namespace
}  // namespace quarnel_app::ui_script::input::test
