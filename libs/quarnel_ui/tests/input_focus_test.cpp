// Input and focus of the host: the keyboard walk is asked before the edit-box layer, focusing an
// edit box by name, the focus queries over hidden and destroyed frames, and the pointer leaving the
// window while a button is held down.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quarnel_ui/script/input.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds/editbox.hpp"
#include "object_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using testing::ObjectHost;
using widget::FrameHandle;
using widget::kinds::ButtonState;
using widget::kinds::EditBoxState;

struct InputHost : ObjectHost {
    // The global is popped again before returning, so the Lua stack is left as it was. If the
    // global is no frame, the test is marked as failed and goes on with a default handle.
    FrameHandle handle(const char* global) {
        lua_getglobal(L(), global);
        auto found = object::frame_handle_of(L(), -1);
        lua_pop(L(), 1);
        EXPECT_TRUE(found.has_value()) << global;
        return found.value_or(FrameHandle{});
    }
    // The reference points into the arena, so it may be used only while the caller's borrow of the
    // model is alive. std::get throws if the frame is not an edit box.
    EditBoxState& box(model::ModelMut& model, FrameHandle frame) {
        return std::get<EditBoxState>(model->arena.frame_mut(frame)->state);
    }
};

// What each route saw, in calling order.
struct RouteLog {
    std::vector<std::string> calls;
    // The answer of the walk route: true ends the input there, false passes it on to the edit-box
    // layer.
    bool walk_takes = false;
};

// The routes hold a reference to the log, so it must outlive every input sent through them. The
// edit-box routes give fixed and different answers, true for characters and false for keys, which
// shows whose answer the host returns.
input::Routes logging_routes(RouteLog& log) {
    input::Routes routes;
    routes.keyboard_walk = [&log](UiScript&, input::KeyInputKind kind, std::string_view text) {
        log.calls.push_back(std::string(kind == input::KeyInputKind::Character ? "walk char " : "walk key ") +
                            std::string(text));
        return log.walk_takes;
    };
    routes.editbox_char_input = [&log](UiScript&, std::string_view text) {
        log.calls.push_back("box char " + std::string(text));
        return true;
    };
    routes.editbox_key_input = [&log](UiScript&, std::string_view key) {
        log.calls.push_back("box key " + std::string(key));
        return false;
    };
    return routes;
}

TEST(InputFocus, TheKeyboardWalkDecidesBeforeTheEditBoxLayer) {
    struct Case {
        bool walk_takes;
        bool is_key;
        std::vector<std::string> calls;
        bool consumed;
    };
    // When the walk takes the input, the log holds a single call and the result is true. When it
    // declines, the edit-box layer is called second and its answer becomes the result, so the
    // character ends as taken and ENTER as not taken.
    const std::vector<Case> cases{
        {true, false, {"walk char é"}, true},
        {false, false, {"walk char é", "box char é"}, true},
        {true, true, {"walk key ENTER"}, true},
        {false, true, {"walk key ENTER", "box key ENTER"}, false},
    };
    for (const Case& c : cases) {
        InputHost h;
        // The log belongs to one case, so calls from an earlier case cannot appear in the
        // comparison.
        RouteLog log;
        log.walk_takes = c.walk_takes;
        h.host.set_input_routes(logging_routes(log));
        const bool consumed = c.is_key ? h.host.key_input("ENTER") : h.host.char_input("é");
        EXPECT_EQ(log.calls, c.calls) << c.walk_takes << c.is_key;
        EXPECT_EQ(consumed, c.consumed) << c.walk_takes << c.is_key;
    }
}

TEST(InputFocus, WithoutRoutesTypingPastingAndActionsEditTheFocusedVisibleBox) {
    // No routes are set on this host, so the inputs below go through its built-in handling.
    InputHost h;
    // Nothing focused: nothing is taken.
    EXPECT_FALSE(h.host.char_input("a"));
    EXPECT_FALSE(h.host.paste("abc"));
    EXPECT_FALSE(h.host.editbox_action(widget::kinds::editbox::edit_action(1, false, 0)));
    EXPECT_FALSE(h.host.key_input("ENTER"));
    EXPECT_FALSE(h.host.frame_key_input("F1"));

    ASSERT_EQ(h.first("CreateFrame('EditBox', 'Box')"), "");
    ASSERT_TRUE(h.host.focus_editbox("Box"));
    EXPECT_TRUE(h.host.char_input("h"));
    EXPECT_TRUE(h.host.char_input("é"));
    EXPECT_TRUE(h.host.paste("llo"));
    // Two characters back, then a backward delete takes the two-byte letter whole.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(h.host.editbox_action(widget::kinds::editbox::edit_action(1, false, 0)));
    // h, é and the pasted llo make "héllo". Three steps back pass over o, l and l and leave the
    // caret right after é, so the delete yields "hllo". Removing a single byte instead would leave
    // half a letter in the text.
    EXPECT_TRUE(h.host.editbox_action(widget::kinds::editbox::edit_action(2, true, 0)));
    const FrameHandle box = h.handle("Box");
    {
        // The inner braces end this borrow before the model and the host are used again below.
        auto m = h.model();
        EXPECT_EQ(h.box(m, box).text, "hllo");
    }
    // A hidden focused box takes nothing and keeps its text.
    (void)h.model()->arena.set_shown(box, false);
    // The box has not lost its focus here, it is merely hidden, so visibility has to be checked
    // for each input and not just when the focus is set.
    EXPECT_FALSE(h.host.char_input("x"));
    auto m = h.model();
    EXPECT_EQ(h.box(m, box).text, "hllo");
}

TEST(InputFocus, FocusingByNameShowsTheBoxWithoutItsShowHandler) {
    InputHost h;
    // The box starts hidden, with an OnShow handler that counts its runs. That way a box shown
    // through its handler can be told from one shown quietly.
    ASSERT_EQ(h.first("SHOWN = 0; B = CreateFrame('EditBox', 'Box'); B:Hide(); "
                      "B:SetScript('OnShow', function() SHOWN = SHOWN + 1 end); "
                      "P = CreateFrame('Frame', 'Plain')"),
              "");
    EXPECT_FALSE(h.host.has_keyboard_focus());
    EXPECT_EQ(h.host.focused_editbox_name(), std::nullopt);

    // A hidden box would take no keys, so focusing has to show it. SHOWN staying at 0 proves that
    // the handler was not run for that.
    EXPECT_TRUE(h.host.focus_editbox("Box"));
    EXPECT_EQ(h.first("return SHOWN"), "0");
    EXPECT_EQ(h.first("return B:IsShown()"), "1");
    EXPECT_TRUE(h.host.has_keyboard_focus());
    EXPECT_EQ(h.host.focused_editbox_name(), std::optional<std::string>("Box"));

    // A plain frame, a missing name and a name of another case keep the old focus.
    for (const char* name : {"Plain", "Nowhere", "box", ""}) {
        EXPECT_FALSE(h.host.focus_editbox(name)) << name;
        // The focus is read again after each refused name, because a false result alone would not
        // show that the old focus was kept.
        EXPECT_EQ(h.host.focused_editbox_name(), std::optional<std::string>("Box")) << name;
    }
}

TEST(InputFocus, TheQueriesFollowVisibilityAndAStaleFocusIsKept) {
    InputHost h;
    // The box is a child of the frame, so it can be hidden without touching its own shown flag.
    ASSERT_EQ(h.first("P = CreateFrame('Frame', 'Parent'); B = CreateFrame('EditBox', 'Box', P)"), "");
    ASSERT_TRUE(h.host.focus_editbox("Box"));
    const FrameHandle parent = h.handle("Parent");
    const FrameHandle box = h.handle("Box");
    {
        auto m = h.model();
        // The flag is set directly in the model, so the query below depends on it and on the box
        // being focused and visible.
        h.box(m, box).alt_arrow_key_mode = true;
    }
    EXPECT_TRUE(h.host.editbox_alt_arrow_mode());

    // Hidden through its parent: no focus for the keys, the name is still answered.
    (void)h.model()->arena.set_shown(parent, false);
    // The box's own flag still says shown, so the query must take its parents into account. Asking
    // for the name ignores visibility.
    EXPECT_FALSE(h.host.has_keyboard_focus());
    EXPECT_FALSE(h.host.editbox_alt_arrow_mode());
    EXPECT_EQ(h.host.focused_editbox_name(), std::optional<std::string>("Box"));
    (void)h.model()->arena.set_shown(parent, true);
    // Showing the parent is enough to bring the focus back without another focus call, since the
    // handle was kept all along.
    EXPECT_TRUE(h.host.has_keyboard_focus());
    EXPECT_TRUE(h.host.editbox_alt_arrow_mode());

    // Destroyed: every query answers nothing, and the stale handle stays where it was until the
    // next routed input drops it.
    h.model()->arena.destroy(box);
    EXPECT_FALSE(h.host.has_keyboard_focus());
    EXPECT_FALSE(h.host.editbox_alt_arrow_mode());
    EXPECT_EQ(h.host.focused_editbox_name(), std::nullopt);
    // The model still holds the old handle while the queries above answer as if there were no
    // focus. Code that reads this field must therefore look the frame up and not rely on the field
    // being set.
    EXPECT_EQ(h.model()->focus, std::optional<FrameHandle>(box));
    // The character is not taken, and handling it is what clears the stale handle.
    EXPECT_FALSE(h.host.char_input("x"));
    EXPECT_EQ(h.model()->focus, std::nullopt);
}

TEST(InputFocus, ThePointerLeavingTheWindowReleasesHeldButtonsWithoutClicks) {
    InputHost h;
    // OnClick and OnMouseUp raise the same counter, so a zero at the end rules out both handlers
    // for all three buttons.
    ASSERT_EQ(h.first("CLICKS = 0; "
                      "for _, n in ipairs({'Held', 'Locked', 'Idle'}) do "
                      "  local b = CreateFrame('Button', n); "
                      "  b:SetScript('OnClick', function() CLICKS = CLICKS + 1 end); "
                      "  b:SetScript('OnMouseUp', function() CLICKS = CLICKS + 1 end) end"),
              "");
    const FrameHandle held = h.handle("Held");
    const FrameHandle locked = h.handle("Locked");
    const FrameHandle idle = h.handle("Idle");
    {
        auto m = h.model();
        auto& held_state = std::get<ButtonState>(m->arena.frame_mut(held)->state);
        // The pressed states are written straight into the model, so no press handling runs and
        // the release is tested alone.
        held_state.button_state = ButtonState::state_pushed;
        // The two offsets differ on purpose: the label must go from (3, 4) back to (1, 2), which
        // would not show if they were equal.
        held_state.normal_label_offset = widget::kinds::LabelOffset{1, 2};
        held_state.label_offset = widget::kinds::LabelOffset{3, 4};
        auto& locked_state = std::get<ButtonState>(m->arena.frame_mut(locked)->state);
        locked_state.button_state = ButtonState::state_pushed;
        // A locked button must keep its pushed look when the pointer leaves, although it is listed
        // as pressed like the others.
        locked_state.state_locked = true;
        std::get<ButtonState>(m->arena.frame_mut(idle)->state).button_state = ButtonState::state_disabled;
        // All three buttons are listed as held, each under its own mouse button, including the
        // disabled one.
        m->pressed_frames = {{"LeftButton", held}, {"RightButton", locked}, {"MiddleButton", idle}};
        m->drag = std::pair<std::string, FrameHandle>{"LeftButton", held};
    }
    h.host.pointer_left_window();
    {
        auto m = h.model();
        const auto& held_state = std::get<ButtonState>(m->arena.frame(held)->state);
        EXPECT_EQ(held_state.button_state, ButtonState::state_normal);
        // Releasing the button restores the label's resting offset as well as its state; otherwise
        // the text would stay shifted on a button that looks normal.
        EXPECT_EQ(held_state.label_offset, held_state.normal_label_offset);
        EXPECT_EQ(std::get<ButtonState>(m->arena.frame(locked)->state).button_state, ButtonState::state_pushed);
        EXPECT_EQ(std::get<ButtonState>(m->arena.frame(idle)->state).button_state, ButtonState::state_disabled);
        // The list is emptied completely, even of the buttons whose state was left alone, and the
        // drag ends with it. An entry left behind would count as held after the pointer comes
        // back.
        EXPECT_TRUE(m->pressed_frames.empty());
        EXPECT_FALSE(m->drag.has_value());
    }
    // The counter is read once the borrow above has ended, since this line runs script on the same
    // host.
    EXPECT_EQ(h.first("return CLICKS"), "0");
}

}  // namespace
}  // namespace quarnel_ui::script
