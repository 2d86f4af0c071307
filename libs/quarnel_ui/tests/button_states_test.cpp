// Button states and clicks: enabling with the highlight layer, set states with their lock, the
// check state's truth, the clicks a button takes and shows pressed, the click itself (check flip,
// disabled buttons, handler errors, loot picks) and the hover rule.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <array>
#include <string>
#include <variant>

#include "object_fixture.hpp"
#include "quarnel_ui/script/button/button.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_ui::script {
namespace {

using widget::kinds::ButtonState;

// Short looks into the model between scripts. The names must exist, since each lookup is
// dereferenced unchecked.
struct StateHost : testing::ObjectHost {
    widget::FrameHandle handle(const std::string& name) { return *model()->arena.lookup(name); }
    // Returns a copy, so a value taken before a script does not follow later changes; call it
    // again after each step. std::get throws if the frame is not a button.
    ButtonState state(const std::string& name) {
        auto m = model();
        return std::get<ButtonState>(m->arena.frame(*m->arena.lookup(name))->state);
    }
    // A mask with one bit for each draw layer; a set bit means the layer is switched off.
    uint8_t disabled_layers(const std::string& name) {
        auto m = model();
        return m->arena.frame(*m->arena.lookup(name))->disabled_layers;
    }
    // The script id is what click_button takes, while edge and the click predicates take the arena
    // handle.
    ids::ScriptId id(const std::string& name) {
        auto m = model();
        return m->frame_id(*m->arena.lookup(name));
    }
};

TEST(ButtonStates, EnableDisableAndSetStateWithLock) {
    StateHost host;
    ASSERT_EQ(host.all("B = CreateFrame('Button', 'Ok'); B:SetNormalTexture('n'); B:SetPushedTexture('p'); "
                       "B:SetDisabledTexture('d')"),
              "");
    // The bit at the highlight layer's position in the disabled_layers mask.
    const uint8_t highlight_bit = 1u << widget::draw_layer::highlight;
    EXPECT_EQ(host.all("B:Disable(); return B:IsEnabled(), B:GetButtonState()"), "0,DISABLED");
    EXPECT_EQ(host.disabled_layers("Ok") & highlight_bit, highlight_bit);
    EXPECT_EQ(host.state("Ok").active_texture, host.state("Ok").texture_slots[ButtonState::disabled]);
    EXPECT_EQ(host.all("B:Enable(); return B:IsEnabled(), B:GetButtonState()"), "1,NORMAL");
    EXPECT_EQ(host.disabled_layers("Ok") & highlight_bit, 0);

    // The state name is accepted in lower case and read back in capitals. The second argument asks
    // for the lock.
    EXPECT_EQ(host.all("B:SetButtonState('pushed', 1); return B:GetButtonState()"), "PUSHED");
    EXPECT_TRUE(host.state("Ok").state_locked);
    EXPECT_EQ(host.state("Ok").active_texture, host.state("Ok").texture_slots[ButtonState::pushed]);
    // A locked state holds through the pointer's transitions; Enable does not move a pushed button.
    {
        // Unlocked, a release or a hide could move the button out of PUSHED; with the lock set,
        // neither may. The block ends the hold on the model before the next script runs.
        const auto ok = host.handle("Ok");
        auto m = host.model();
        button::edge(*m, ok, button::Transition::MouseUp);
        button::edge(*m, ok, button::Transition::Hide);
    }
    EXPECT_EQ(host.all("B:Enable(); return B:GetButtonState()"), "PUSHED");
    // Called without a lock argument, SetButtonState also clears the earlier lock.
    EXPECT_EQ(host.all("B:SetButtonState('NORMAL'); return B:GetButtonState()"), "NORMAL");
    EXPECT_FALSE(host.state("Ok").state_locked);
    // SetButtonState leaves the highlight layer alone, unlike Disable.
    EXPECT_EQ(host.all("B:SetButtonState('DISABLED'); return B:IsEnabled()"), "0");
    EXPECT_EQ(host.disabled_layers("Ok") & highlight_bit, 0);
    EXPECT_EQ(host.all("return pcall(B.SetButtonState, B, 'HELD')"),
              "false,runtime error: Usage: SetButtonState(\"state\", lock) \u2014 unknown state 'HELD'");
    EXPECT_EQ(host.all("return pcall(B.Enable, CreateFrame('Frame'))"), "false,runtime error: not a Button");
}

TEST(ButtonStates, EnablingWithoutANormalTextureKeepsTheDisabledFace) {
    StateHost host;
    // Enable finds the normal slot empty and leaves active_texture on the disabled region,
    // although the state is NORMAL again. That is why filling the slot afterwards changes the face
    // at once.
    ASSERT_EQ(host.all("B = CreateFrame('Button', 'Ok'); B:SetDisabledTexture('d'); B:Disable(); B:Enable()"), "");
    EXPECT_EQ(host.state("Ok").active_texture, host.state("Ok").texture_slots[ButtonState::disabled]);
    ASSERT_EQ(host.all("B:SetNormalTexture('n')"), "");
    EXPECT_EQ(host.state("Ok").active_texture, host.state("Ok").texture_slots[ButtonState::normal]);
}

TEST(ButtonStates, CheckedTakesTheTruthOfItsValue) {
    StateHost host;
    ASSERT_EQ(host.all("C = CreateFrame('CheckButton')"), "");
    // Numbers count by their whole part: 0.9 gives nil, 1 and -3 give 1. Strings are read as
    // numbers or as the word true, with blanks and case ignored. A byte that is not valid text and
    // a table give nil and raise no error.
    const std::pair<const char*, const char*> cases[] = {
        {"nil", "nil"},   {"0", "nil"},        {"'0'", "nil"},   {"'false'", "nil"}, {"0.9", "nil"},
        {"'abc'", "nil"}, {"1", "1"},          {"true", "1"},    {"' TRUE '", "1"},  {"'2'", "1"},
        {"-3", "1"},      {"'\\255'", "nil"},  {"{}", "nil"},
    };
    // Checking the button first means that a nil result must come from the value under trial and
    // not from an earlier row.
    for (const auto& [value, expect] : cases) {
        EXPECT_EQ(host.first(std::string("C:SetChecked(true); C:SetChecked(") + value + "); return C:GetChecked()"), expect)
            << value;
    }
}

TEST(ButtonClicks, RegisteredNamesDecideClicksAndThePressedLook) {
    StateHost host;
    ASSERT_EQ(host.all("B = CreateFrame('Button', 'Ok'); F = CreateFrame('Frame', 'Plain')"), "");
    // One registration with two questions: whether the named click is taken, and whether holding
    // the mouse button shows the pressed look.
    struct Case {
        const char* registration;  // nil: the new button's default
        const char* frame;
        const char* click;
        bool wanted;
        const char* mouse_button;
        bool pressed_look;
    };
    // The two rows on Ok with the default must come first, since later registrations stay on B.
    // The click name matches in any case, but 'leftbuttonup' takes the click without giving the
    // pressed look. 'AnyUp' is no wildcard: it refuses LeftButtonUp and matches just the button
    // "Any". A plain frame takes the names ending in Up and never looks pressed.
    const Case cases[] = {
        {nullptr, "Ok", "LeftButtonUp", true, "LeftButton", true},
        {nullptr, "Ok", "RightButtonUp", false, "RightButton", false},
        {"'LeftButtonUp', 'RightButtonUp'", "Ok", "rightbuttonup", true, "RightButton", true},
        {"'leftbuttonup'", "Ok", "LeftButtonUp", true, "LeftButton", false},
        {"'LeftButtonDown'", "Ok", "LeftButtonDown", true, "leftbutton", true},
        {"'LeftButtonDown'", "Ok", "LeftButtonUp", false, "RightButton", false},
        {"", "Ok", "LeftButtonUp", false, "LeftButton", false},
        {"'AnyUp', 5", "Ok", "LeftButtonUp", false, "Any", true},
        {nullptr, "Plain", "MiddleButtonUp", true, "LeftButton", false},
        {nullptr, "Plain", "LeftButtonDown", false, "LeftButton", false},
        {nullptr, "Plain", "Up", true, "LeftButton", false},
    };
    for (const Case& c : cases) {
        // Each call replaces the earlier list: once 'LeftButtonDown' is registered, LeftButtonUp
        // is refused though a row before had it. An empty string calls it with no names, which
        // clears the list.
        if (c.registration) {
            ASSERT_EQ(host.all(std::string("B:RegisterForClicks(") + c.registration + ")"), "");
        }
        auto m = host.model();
        const auto frame = *m->arena.lookup(c.frame);
        EXPECT_EQ(button::wants_click(*m, frame, c.click), c.wanted) << c.click << " " << (c.registration ? c.registration : "-");
        EXPECT_EQ(button::wants_press_visual(*m, frame, c.mouse_button), c.pressed_look)
            << c.mouse_button << " " << (c.registration ? c.registration : "-");
    }
}

TEST(ButtonClicks, ClickFlipsChecksRunsOnClickAndSkipsDisabledButtons) {
    StateHost host;
    ASSERT_EQ(host.all("LOG = {}; C = CreateFrame('CheckButton', 'Chk'); "
                       "C:SetScript('OnClick', function() table.insert(LOG, arg1 .. tostring(this:GetChecked())) end)"),
              "");
    // The check flips before OnClick runs, so the handler sees 1 on the first click and nil on the
    // second. Click without an argument counts as LeftButton.
    EXPECT_EQ(host.all("C:Click('RightButton'); C:Click(); return LOG[1], LOG[2]"), "RightButton1,LeftButtonnil");
    // The pointer's click goes the same way; a disabled button takes nothing.
    button::click_button(host.L(), host.id("Chk"), "LeftButton", false, false);
    // The pointer's click made the third entry and set the check. The click while disabled adds
    // nothing and flips nothing, hence 3 and 1.
    EXPECT_EQ(host.all("C:Disable(); C:Click(); return table.getn(LOG), C:GetChecked()"), "3,1");
    // With no clicks registered the scripted click still runs the handler, so Click does not
    // consult the registration.
    EXPECT_EQ(host.all("C:RegisterForClicks(); C:Enable(); C:Click(); return table.getn(LOG)"), "4");

    // A raising handler is recorded once and the flip stays.
    ASSERT_EQ(host.all("C:SetScript('OnClick', function() error('boom') end); C:SetChecked(nil)"), "");
    // Errors are counted from here, so ones already recorded do not matter.
    const size_t before = host.model()->errors.size();
    EXPECT_EQ(host.all("C:Click(); return C:GetChecked()"), "1");
    const auto m = host.model();
    ASSERT_EQ(m->errors.size(), before + 1);
    EXPECT_NE(m->errors.back().find("boom"), std::string::npos) << m->errors.back();
}

TEST(ButtonClicks, LootButtonsPickTheirSlotOnPlainPointerClicks) {
    StateHost host;
    ASSERT_EQ(host.all("LOG = {}; L = CreateFrame('LootButton', 'Loot'); "
                       "L:SetScript('OnClick', function() table.insert(LOG, arg1) end)"),
              "");
    lua_State* L = host.L();
    lua_getglobal(L, "L");
    // The slot is passed as 2 and is picked as 3 below: set counting from zero, picked counting
    // from one.
    ASSERT_TRUE(button::set_loot_slot(L, lua_gettop(L), true, 2));
    lua_pop(L, 1);
    EXPECT_EQ(host.all("L:Click(); return table.getn(LOG)"), "0");  // a scripted click does nothing
    button::click_button(L, host.id("Loot"), "LeftButton", false, false);
    // The modifier lives in the model and stays until it is reset, so it is cleared right after
    // the click.
    host.model()->modifiers.shift = true;
    button::click_button(L, host.id("Loot"), "RightButton", false, false);
    host.model()->modifiers.shift = false;
    // Two pointer clicks give one pick: both reach OnClick, but the one made with shift held picks
    // nothing. Taking the picks also empties the list, so the second call finds none.
    EXPECT_EQ(button::take_loot_picks(L), (std::vector<uint32_t>{3}));
    EXPECT_TRUE(button::take_loot_picks(L).empty());
    EXPECT_EQ(host.all("return LOG[1], LOG[2]"), "LeftButton,RightButton");

    lua_getglobal(L, "L");
    // With false the button has no slot, so the plain left click that follows picks nothing.
    ASSERT_TRUE(button::set_loot_slot(L, lua_gettop(L), false, 0));
    lua_pop(L, 1);
    button::click_button(L, host.id("Loot"), "LeftButton", false, false);
    EXPECT_TRUE(button::take_loot_picks(L).empty());

    ASSERT_EQ(host.all("P = CreateFrame('Button')"), "");
    lua_getglobal(L, "P");
    // The result is kept so that the stack is popped before an assertion can leave the function.
    const Step refused = button::set_loot_slot(L, lua_gettop(L), true, 0);
    lua_pop(L, 1);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "SetSlot: 'this' is not a LootButton widget");
}

TEST(ButtonClicks, HoverNotesSkipOnlyDisabledButtons) {
    StateHost host;
    ASSERT_EQ(host.all("B = CreateFrame('Button', 'Ok'); F = CreateFrame('Frame', 'Plain')"), "");
    {
        auto m = host.model();
        // No hovered frame at all counts as a yes, as do a plain frame and an enabled button.
        EXPECT_TRUE(button::hover_notify_runs(*m, std::nullopt));
        EXPECT_TRUE(button::hover_notify_runs(*m, m->arena.lookup("Plain")));
        EXPECT_TRUE(button::hover_notify_runs(*m, m->arena.lookup("Ok")));
    }
    // Setting the state is enough to stop the hover notes; Disable need not have been called.
    ASSERT_EQ(host.all("B:SetButtonState('DISABLED')"), "");
    auto m = host.model();
    EXPECT_FALSE(button::hover_notify_runs(*m, m->arena.lookup("Ok")));
    // A disabled button is never pressed by the pointer.
    button::edge(*m, *m->arena.lookup("Ok"), button::Transition::MouseDown);
    EXPECT_EQ(std::get<ButtonState>(m->arena.frame(*m->arena.lookup("Ok"))->state).button_state,
              ButtonState::state_disabled);
}

}  // namespace
}  // namespace quarnel_ui::script
