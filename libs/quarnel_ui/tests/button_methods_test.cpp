// Button scripts: the texture slots (made on first use, filled from objects, paths and nil, the
// face that follows the state), the label with its text, fonts and colours, and the errors of the
// receiver and the arguments.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <array>
#include <string>
#include <variant>

#include "object_fixture.hpp"
#include "quarnel_ui/script/button/button.hpp"
#include "quarnel_ui/script/font.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_ui::script {
namespace {

// The cast picks the overload of stdlib::install that takes just the Lua state, since its address
// alone would be ambiguous in this table.
std::span<const host::InstallStep> button_host_steps() {
    // Static storage keeps the array alive after the return; the span only points at it.
    static const std::array<host::InstallStep, 5> steps{{
        {"stdlib::sandbox", &stdlib::sandbox},
        {"lua50::install", &lua50::install},
        {"stdlib::install", static_cast<Step (*)(lua_State*)>(&stdlib::install)},
        {"object::install", &object::install},
        {"font::install", &font::install},
    }};
    return steps;
}

// Starts from a host built with the short list of steps above, in place of the base's default one,
// and reuses the base's helpers for running scripts.
struct ButtonHost : testing::ObjectHost {
    ButtonHost() : ObjectHost(make_buttons()) {}
    // Static because it runs to produce the base's constructor argument, before any part of this
    // object exists.
    static UiScript make_buttons() {
        auto built = UiScript::create_with_steps(button_host_steps());
        // ADD_FAILURE is used since gtest's fatal assertions cannot return from a function that
        // has a return value.
        if (!built) ADD_FAILURE() << "button host: " << built.error().message;
        return std::move(built.value());
    }

    // The name must belong to an existing button: the lookup result is dereferenced unchecked, and
    // std::get throws for another kind of frame. The result refers to the state held in the arena
    // and is no copy.
    const widget::kinds::ButtonState& state(const std::string& name) {
        auto m = model();
        const auto handle = m->arena.lookup(name);
        return std::get<widget::kinds::ButtonState>(m->arena.frame(*handle)->state);
    }
};

// One script and the text of all its results joined by commas. A caught error shows up as "false,"
// followed by its message.
struct Case {
    const char* code;
    const char* expect;
};

// The rows share one Lua state and run in order, so globals such as B or N from an early row are
// used by later ones. Moving or removing a row can break those after it. A mismatch does not stop
// the rest.
void run_cases(ButtonHost& host, std::span<const Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(host.all(c.code), c.expect) << c.code;
}

TEST(ButtonSlots, SlotsAreMadeOnFirstUseAndTheFaceFollowsTheState) {
    ButtonHost host;
    ASSERT_EQ(host.all("B = CreateFrame('Button', 'Ok'); B:SetWidth(40); B:SetHeight(20)"), "");
    // A path loses its extension, so 'Up.blp' reads back as "Up", and a number is taken as a path,
    // 42 giving "42". The highlight reports ADD although 'BLEND' was passed. Errors name the
    // button, or <unnamed> when it has no name.
    const Case cases[] = {
        {"return B:GetNormalTexture(), B:GetButtonState()", "nil,NORMAL"},
        {"B:SetNormalTexture('Up.blp'); N = B:GetNormalTexture(); return N:GetTexture(), N:GetDrawLayer(), "
         "N:GetNumPoints()",
         "Up,ARTWORK,2"},
        {"B:SetPushedTexture('Down.blp'); return B:GetPushedTexture():GetBlendMode()", "BLEND"},
        {"B:SetHighlightTexture('Glow.blp', 'BLEND'); H = B:GetHighlightTexture(); "
         "return H:GetDrawLayer(), H:GetBlendMode()",
         "HIGHLIGHT,ADD"},
        // A path never replaces the region; an empty path leaves it without a file.
        {"B:SetNormalTexture(''); return B:GetNormalTexture() == N, N:GetTexture()", "true,nil"},
        {"B:SetNormalTexture(42); return N:GetTexture()", "42"},
        {"B:SetNormalTexture(N); return B:GetNormalTexture() == N", "true"},
        {"return pcall(B.SetNormalTexture, B, true)",
         "false,runtime error: Usage: Ok:SetNormalTexture(texture or \"texture\" or nil)"},
        {"return pcall(B.SetHighlightTexture, CreateFrame('Button'))",
         "false,runtime error: Usage: <unnamed>:SetHighlightTexture(texture or \"texture\" or nil [, \"blendmode\")"},
        {"return pcall(B.SetNormalTexture, CreateFrame('Frame'), 'x.blp')", "false,runtime error: not a Button"},
        {"B:SetText('Go'); return pcall(B.SetNormalTexture, B, B:GetFontString())",
         "false,runtime error: Wrong object type, expected texture"},
        {"return pcall(B.SetNormalTexture, B, B)", "false,runtime error: stale or invalid region handle"},
        {"return pcall(B.GetNormalTexture, 5)", "false,runtime error: bad argument #1 (table expected, got number)"},
    };
    run_cases(host, cases);

    const auto& state = host.state("Ok");
    using BS = widget::kinds::ButtonState;
    // The pushed and highlight slots were filled too, but the button is still NORMAL, so the face
    // is the normal slot's region.
    EXPECT_EQ(state.active_texture, state.texture_slots[BS::normal]);
    // nil empties the slot and destroys the region a script may still hold.
    EXPECT_EQ(host.all("B:SetNormalTexture(nil); return B:GetNormalTexture(), pcall(N.IsShown, N)"),
              "nil,false,runtime error: stale or invalid region handle");
    // The state is NORMAL and its slot was just emptied, so no face remains, although the pushed
    // slot still holds a region.
    EXPECT_FALSE(host.state("Ok").active_texture);
}

TEST(ButtonSlots, AnObjectFromElsewhereTakesTheSlotAndTheOldRegionGoes) {
    ButtonHost host;
    // The adopted texture keeps its own BACKGROUND layer, while a region made from a path is put
    // in ARTWORK. OLD is held by the script on purpose, to show that the replaced region is
    // destroyed and not merely detached.
    const Case cases[] = {
        {"B = CreateFrame('Button', 'Ok'); B:SetNormalTexture('Up.blp'); OLD = B:GetNormalTexture(); "
         "F = CreateFrame('Frame', 'Other'); T = F:CreateTexture(nil, 'BACKGROUND'); B:SetNormalTexture(T); "
         "return B:GetNormalTexture() == T, T:GetDrawLayer(), pcall(OLD.GetTexture, OLD)",
         "true,BACKGROUND,false,runtime error: stale or invalid region handle"},
        // nil empties the slot and destroys its region; the face goes with it while NORMAL.
        {"B:SetNormalTexture(nil); return B:GetNormalTexture(), pcall(T.GetTexture, T)",
         "nil,false,runtime error: stale or invalid region handle"},
        {"B:Disable(); B:SetDisabledTexture('Off.blp'); return B:GetButtonState(), B:IsEnabled()", "DISABLED,0"},
    };
    run_cases(host, cases);
    const auto& state = host.state("Ok");
    using BS = widget::kinds::ButtonState;
    // Checked first because the comparison below would also hold if both were empty. The slot was
    // filled after Disable, so the new region had to become the face at once.
    EXPECT_TRUE(state.texture_slots[BS::disabled].has_value());
    EXPECT_EQ(state.active_texture, state.texture_slots[BS::disabled]);
}

TEST(ButtonLabel, TextMakesTheLabelAndReadsItBack) {
    ButtonHost host;
    ASSERT_EQ(host.all("B = CreateFrame('Button', 'Ok')"), "");
    // nil on a fresh button makes no label, while an empty string makes one whose text reads back
    // as nil. The wrong arguments to SetFontString fail differently: a number gets the usage text,
    // a plain table lacks 'this', and a texture or a button has the wrong object type.
    const Case cases[] = {
        {"B:SetText(nil); return B:GetText(), B:GetFontString(), B:GetTextWidth()", "nil,nil,0"},
        {"B:SetText(''); return B:GetText(), B:GetFontString() ~= nil", "nil,true"},
        {"B:SetText(5); return B:GetText(), B:GetFontString():GetDrawLayer()", "5,OVERLAY"},
        {"return pcall(B.SetText, B, {})", "false,runtime error: string expected, got table"},
        {"B:GetFontString():SetText('Direct'); return B:GetText()", "Direct"},
        {"local point = B:GetFontString():GetPoint(1); return point", "CENTER"},
        {"return pcall(B.SetFontString, 1)", "false,runtime error: expected a button"},
        {"return pcall(B.SetFontString, B, 1)", "false,runtime error: Usage: Ok:SetFontString(fontstring)"},
        {"return pcall(B.SetFontString, B, {})",
         "false,runtime error: Ok:SetFontString(): Couldn't find 'this' in fontstring"},
        {"B:SetNormalTexture('x'); return pcall(B.SetFontString, B, B:GetNormalTexture())",
         "false,runtime error: Ok:SetFontString(): Wrong object type, expected fontstring"},
        {"return pcall(B.SetFontString, B, B)", "false,runtime error: Ok:SetFontString(): Wrong object type, expected fontstring"},
    };
    run_cases(host, cases);
}

TEST(ButtonLabel, AdoptedFontStringMovesToTheButtonAndKeepsItsAnchors) {
    ButtonHost host;
    // FS starts in OVERLAY and ends in ARTWORK, yet keeps its TOPLEFT anchor. Passing the current
    // label again must not destroy it as the replaced one, which the second row checks.
    const Case cases[] = {
        {"B = CreateFrame('Button', 'Ok'); B:SetText('old'); OLD = B:GetFontString(); "
         "F = CreateFrame('Frame'); FS = F:CreateFontString(nil, 'OVERLAY'); FS:SetPoint('TOPLEFT', F, 'TOPLEFT', 3, 4); "
         "B:SetFontString(FS); local point = FS:GetPoint(1); return B:GetFontString() == FS, FS:GetDrawLayer(), "
         "point, pcall(OLD.GetText, OLD)",
         "true,ARTWORK,TOPLEFT,false,runtime error: stale or invalid region handle"},
        {"B:SetFontString(FS); return B:GetFontString() == FS", "true"},
    };
    run_cases(host, cases);
}

TEST(ButtonLabel, FontsAndColoursPerState) {
    ButtonHost host;
    // The four backslashes become two in the Lua source and one in the string, so the font path is
    // Fonts\A.ttf.
    ASSERT_EQ(host.all("R = CreateFont('RightFont'); R:SetJustifyH('RIGHT'); R:SetTextColor(0, 1, 0, 1); "
                       "R:SetFont('Fonts\\\\A.ttf', 14, 'OUTLINE'); B = CreateFrame('Button', 'Ok')"),
              "");
    // A trailing comma in a result is an empty flags string. In SetTextColor(1, 'x', 0) the text
    // that is no number counts as 0 and the missing alpha as 1, giving 1,0,0,1. Argument #5 is the
    // alpha, since the button itself is #1. The highlight and disabled colours leave GetTextColor
    // unchanged.
    const Case cases[] = {
        {"return B:GetFont()", "nil,nil,"},
        {"return B:GetTextColor()", "1,1,1,1"},
        {"B:SetTextFontObject('RightFont'); return B:GetFont()", "Fonts\\A.ttf,14,OUTLINE"},
        {"return B:GetTextColor()", "0,1,0,1"},
        // The first label takes its anchor from the normal font's justification.
        {"B:SetText('x'); local point = B:GetFontString():GetPoint(1); "
         "return point, B:GetFontString():GetFontObject() ~= nil",
         "RIGHT,true"},
        {"B:SetFont('Fonts\\\\B.ttf', '12', 'thickoutline'); return B:GetFont()", "Fonts\\B.ttf,12,THICKOUTLINE"},
        {"B:SetFont(12.5, 9); return B:GetFont()", "12.5,9,"},
        {"return pcall(B.SetFont, B, nil, 12)",
         "false,runtime error: Usage: <Button>:SetFont(\"font\", fontHeight [, flags])"},
        {"return pcall(B.SetFont, B, 'a', 'tall')",
         "false,runtime error: Usage: <Button>:SetFont(\"font\", fontHeight [, flags])"},
        {"B:SetTextColor(1, 'x', 0); return B:GetTextColor()", "1,0,0,1"},
        {"return pcall(B.SetTextColor, B, 1, 1, 1, {})", "false,runtime error: bad argument #5 (number expected, got table)"},
        {"B:SetHighlightTextColor(0, 0, 1); B:SetDisabledTextColor(0.5, 0.5, 0.5); return B:GetTextColor()", "1,0,0,1"},
        {"return pcall(B.SetHighlightFontObject, B, 5)",
         "false,runtime error: SetHighlightFontObject: expected a font object, a font name, or nil, got integer"},
        {"B:SetTextFontObject('NoSuchFont'); return B:GetFontString():GetFontObject() ~= nil", "true"},
        {"B:SetTextFontObject(nil); return B:GetFontString():GetFontObject()", "nil"},
    };
    run_cases(host, cases);
    const auto& state = host.state("Ok");
    using BS = widget::kinds::ButtonState;
    // The colour was given without alpha and is stored with 1. The refused
    // SetHighlightFontObject(5) must not leave a font object behind.
    ASSERT_TRUE(state.looks[BS::look_highlight].color);
    EXPECT_EQ(*state.looks[BS::look_highlight].color, (widget::kinds::Rgba{0, 0, 1, 1}));
    EXPECT_FALSE(state.looks[BS::look_highlight].font_object);
}

TEST(ButtonLabel, LayoutJustificationOfTheNormalFontReachesTheLabel) {
    ButtonHost host;
    ASSERT_EQ(host.all("B = CreateFrame('Button', 'Ok'); B:SetText('x')"), "");
    lua_State* L = host.L();
    ASSERT_EQ(host.all("J = B"), "");
    lua_getglobal(L, "J");
    // The button is passed by its stack index, here the top where lua_getglobal put it. The value
    // 0 on the normal font is what the label later reports as LEFT.
    ASSERT_TRUE(button::set_label_font_justify_h_lua(L, lua_gettop(L), button::kNormalFont, 0));
    // The disabled font gets a different value, 2, to show that it is kept in its own look and
    // does not reach the label of an enabled button.
    ASSERT_TRUE(button::set_label_font_justify_h_lua(L, lua_gettop(L), button::kDisabledFont, 2));
    // Index 3 names no label font and is refused.
    EXPECT_FALSE(button::set_label_font_justify_h_lua(L, lua_gettop(L), 3, 0));
    // Removes the button pushed above, so the stack is level again before more scripts run.
    lua_pop(L, 1);
    EXPECT_EQ(host.first("return B:GetFontString():GetJustifyH()"), "LEFT");
    const auto& state = host.state("Ok");
    using BS = widget::kinds::ButtonState;
    EXPECT_EQ(state.looks[BS::look_disabled].justify_h, uint8_t{2});
    // The label's own justification wins over the layout's.
    EXPECT_EQ(host.first("local fs = B:GetFontString(); fs:SetJustifyH('RIGHT'); B:SetTextFontObject(nil); "
                         "return fs:GetJustifyH()"),
              "RIGHT");
}

TEST(ButtonLabel, TextSizeAsksTheLabelsOwnMethods) {
    ButtonHost host;
    // The height set on the label, 11, comes back through the button. The second row takes the
    // label's methods away, and the error names GetStringWidth: the button calls the label through
    // Lua. It comes last because the label is unusable afterwards.
    const Case cases[] = {
        {"B = CreateFrame('Button'); B:SetText('x'); local fs = B:GetFontString(); fs:SetHeight(11); "
         "return B:GetTextHeight()",
         "11"},
        {"getmetatable(B:GetFontString()).__index = {}; return pcall(B.GetTextWidth, B)",
         "false,runtime error: attempt to call a nil value (function 'GetStringWidth')"},
    };
    run_cases(host, cases);
}

}  // namespace
}  // namespace quarnel_ui::script
