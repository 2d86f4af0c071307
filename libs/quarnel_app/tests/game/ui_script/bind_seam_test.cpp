// The installed interpreter behind the landed binding dispatch: a bound key's command moves the
// player on the press and stops it on the release, a frame script's movement verb does nothing,
// the zoom amount and the mouse-look calls cross the seam.
#include "quarnel_app/session/ui_script/installed_host.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/platform/input.hpp"
#include "engine/platform/input_state.hpp"
#include "quarnel_app/game/bindings/dispatch.hpp"
#include "quarnel_ui/bindings_xml.hpp"
#include "quarnel_ui/script.hpp"

namespace game_ui_script_bind_seam_test_file {

namespace {

using engine::platform::KeyCode;
using engine::platform::KeyboardInput;
using quarnel_app::bindings::Input;

// Sets run_on_up so that the body also runs on the release: MOVEFORWARD picks start or stop by
// keystate, and its stop branch is reached only that way.
quarnel_ui::bindings_xml::Binding bind_seam_command(std::string name, std::string body) {
    quarnel_ui::bindings_xml::Binding b;
    b.name = std::move(name);
    b.body = std::move(body);
    b.run_on_up = true;
    return b;
}

// The real host behind a seam, and one dispatch frame at a time over scripted keys.
struct BindSeam {
    quarnel_app::ui_script::InstalledHost seam{std::move(*quarnel_ui::script::UiScript::create())};
    quarnel_app::bindings::BindingsState state;
    quarnel_app::bindings::BindingDispatch dispatch;
    quarnel_app::bindings::SeenInstance seen;
    quarnel_app::bindings::WheelNotches wheel;
    engine::platform::InputState input;
    quarnel_app::bindings::layout::LayoutNames names;

    BindSeam() {
        // The order counts: the commands are registered, then keys are tied to their names, and
        // only then is the dispatch table built from the seam.
        seam.vm().register_bindings(
            {bind_seam_command("MOVEFORWARD", "if keystate == 'down' then MoveForwardStart() else MoveForwardStop() end"),
             bind_seam_command("CAMERAZOOMIN", "if keystate == 'down' then CameraZoomIn(2.5) end")});
        EXPECT_TRUE(seam.vm().run("SetBinding('W', 'MOVEFORWARD'); SetBinding('Z', 'CAMERAZOOMIN')"));
        quarnel_app::bindings::rebuild_dispatch(dispatch, &seam);
    }
    // Applies the keys to the held state, then dispatches with both the events and that state, and
    // closes the input frame last, once the dispatch has read it.
    void frame(std::vector<KeyboardInput> keys) {
        quarnel_app::bindings::FrameInput in;
        for (const auto& k : keys) input.apply(k);
        // The move must come after the loop above, which still reads the events.
        in.keys = std::move(keys);
        in.input = &input;
        in.names = &names;
        quarnel_app::bindings::dispatch_frame(state, dispatch, &seam, seen, wheel, in);
        input.begin_frame();
    }
    static KeyboardInput key(KeyCode c, bool down) { return KeyboardInput{c, {}, down, {}, false}; }
};

// Steps through press, idle frame and release on one BindSeam, so each check relies on the frames
// before it.
TEST(BindSeam, ABoundKeyMovesOnPressAndStopsOnRelease) {
    BindSeam b;
    ASSERT_EQ(b.dispatch.table.size(), 2u);
    b.frame({BindSeam::key(KeyCode::KeyW, true)});
    EXPECT_TRUE(b.state.pressed(Input::MoveForward));
    EXPECT_TRUE(b.state.just_pressed(Input::MoveForward));
    // No event arrives here, yet the movement stays pressed: it lasts until the stop command runs.
    b.frame({});
    EXPECT_TRUE(b.state.pressed(Input::MoveForward));
    b.frame({BindSeam::key(KeyCode::KeyW, false)});
    EXPECT_FALSE(b.state.pressed(Input::MoveForward));

    // The zoom amount crosses as the float's bits.
    b.frame({BindSeam::key(KeyCode::KeyZ, true)});
    // Zooming is a one-time input with an amount, so it is asked for with fired and not with
    // pressed.
    EXPECT_TRUE(b.state.fired(Input::CameraZoomIn));
    EXPECT_FLOAT_EQ(b.state.amount(Input::CameraZoomIn), 2.5f);
}

// The handler runs from an event and not from a bound key, so neither the direct verbs nor the
// detour through RunBinding may reach the state.
TEST(BindSeam, AFrameScriptsVerbDoesNothing) {
    BindSeam b;
    ASSERT_TRUE(b.seam.vm().run(R"(
        local f = CreateFrame("Frame")
        f:RegisterEvent("PLAYER_ENTERING_WORLD")
        f:SetScript("OnEvent", function() MoveForwardStart(); Jump(); RunBinding("MOVEFORWARD") end)
    )"));
    b.seam.seam().fire_event("PLAYER_ENTERING_WORLD");
    // Gives the dispatch a frame in which it would pick up whatever the handler had left behind.
    b.frame({});
    EXPECT_FALSE(b.state.pressed(Input::MoveForward));
    EXPECT_FALSE(b.state.fired(Input::Jump));
    EXPECT_TRUE(b.seam.seam().take_binding_input().empty());
}

// The calls come out in order and uncollapsed, and taking them empties the list.
TEST(BindSeam, MouselookCallsCrossAndTheHeldButtonComesBack) {
    BindSeam b;
    quarnel_app::UiScript& ui = b.seam.seam();
    ASSERT_TRUE(b.seam.vm().run("MouselookStart(); MouselookStop(); MouselookStart()"));
    EXPECT_EQ(ui.take_mouselook_calls(), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(ui.take_mouselook_calls().empty());
    ui.set_turn_or_action_held(false);
    // The answer follows the held flag and not the calls: the last call was a start, yet it is
    // nil. A failed evaluation gives an empty string, which matches neither expected answer.
    EXPECT_EQ(b.seam.vm().eval_string("tostring(IsMouselooking())").value_or(""), "nil");
    ui.set_turn_or_action_held(true);
    EXPECT_EQ(b.seam.vm().eval_string("tostring(IsMouselooking())").value_or(""), "1");
}

}  // namespace
}  // namespace game_ui_script_bind_seam_test_file
