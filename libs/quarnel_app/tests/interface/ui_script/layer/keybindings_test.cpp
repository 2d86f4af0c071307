// The options window's key-bindings page from the embedded layer, over a small binding store kept
// in Lua with the served game's binding functions: sections, key texts, the key capture and what it
// binds, "Unbind Key", the character-specific set and the reset to the default set.
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/tests/interface/ui_script/layer/kit_layer_host.hpp"
#include "quarnel_app/interface/ui_script/addons/addon.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_script::layer::keybindings_test {
namespace {

using Texts = std::vector<std::string>;

// The binding store as the page sees it: rows in list order (headers are "HEADER_..." texts), the
// keys in binding order, the three sets and every save request.
constexpr std::string_view kBindingStore = R"lua(
KeyStore = { set = 1, saves = {}, refused = {}, shown = nil };
KeyStore.rows = { "HEADER_MOVEMENT", "MOVEFORWARD", "JUMP", "HEADER_BLANK", "SITORSTAND", "HEADER_CHAT",
                  "OPENCHAT", "PETATTACK", "TOGGLEBAG" };
KeyStore.defaults = { { "W", "MOVEFORWARD" }, { "UP", "MOVEFORWARD" }, { "SPACE", "JUMP" }, { "X", "SITORSTAND" },
                      { "ENTER", "OPENCHAT" }, { "CTRL-SHIFT-F", "PETATTACK" }, { "B", "TOGGLEBAG" },
                      { "ALT-F", "TOGGLEBAG" } };
local function copy(keys)
    local out = {};
    for i, pair in ipairs(keys) do out[i] = { pair[1], pair[2] }; end
    return out;
end
KeyStore.account = copy(KeyStore.defaults);
KeyStore.keys = copy(KeyStore.defaults);
local function keys_of(command)
    local out = {};
    for _, pair in ipairs(KeyStore.keys) do
        if ( pair[2] == command ) then table.insert(out, pair[1]); end
    end
    return out;
end
function GetNumBindings() return table.getn(KeyStore.rows); end
function GetBinding(index)
    local command = KeyStore.rows[index];
    if ( not command ) then return; end
    return command, unpack(keys_of(command));
end
function GetBindingKey(command)
    local keys = keys_of(command);
    return keys[1], keys[2];
end
function GetBindingAction(key)
    for _, pair in ipairs(KeyStore.keys) do
        if ( pair[1] == key ) then return pair[2]; end
    end
    return "";
end
function SetBinding(key, command)
    if ( KeyStore.refused[key] ) then return nil; end
    for i, pair in ipairs(KeyStore.keys) do
        if ( pair[1] == key ) then table.remove(KeyStore.keys, i); break; end
    end
    if ( command and command ~= "" ) then table.insert(KeyStore.keys, { key, command }); end
    return 1;
end
-- Loading the defaults keeps the set number; saving the account set drops the character set.
function LoadBindings(set)
    if ( set == 0 ) then KeyStore.keys = copy(KeyStore.defaults); return; end
    if ( set == 1 ) then KeyStore.keys = copy(KeyStore.account);
    elseif ( set == 2 ) then KeyStore.keys = copy(KeyStore.character or KeyStore.account);
    else return; end
    KeyStore.set = set;
end
function SaveBindings(set)
    table.insert(KeyStore.saves, set);
    if ( set == 1 ) then KeyStore.account = copy(KeyStore.keys); KeyStore.character = nil;
    elseif ( set == 2 ) then KeyStore.character = copy(KeyStore.keys);
    else return; end
    KeyStore.set = set;
end
function GetCurrentBindingSet() return KeyStore.set; end
function KeyStore.saved() return table.concat(KeyStore.saves, ","); end
function KeyStore.keys_text(command)
    return table.concat(keys_of(command), " ");
end
-- The served game's popups, reduced to the one last shown.
StaticPopupDialogs = {};
function StaticPopup_Show(which) KeyStore.shown = which; end
function KeyStore.accept() local which = KeyStore.shown; KeyStore.shown = nil; StaticPopupDialogs[which].OnAccept(); end

BINDING_HEADER_MOVEMENT = "Movement Keys";
BINDING_NAME_MOVEFORWARD = "Move Forward";
BINDING_NAME_JUMP = "Jump";
BINDING_NAME_SITORSTAND = "Sit/Move Down";
BINDING_NAME_OPENCHAT = "Open Chat";
BINDING_NAME_PETATTACK = "Pet Attack";
KEY_SPACE = "Spacebar";
KEY_ENTER = "Enter";
)lua";

// The options window's share: the window, the page frame that inherits the page template and one
// search row.
constexpr std::string_view kWindowXml = R"xml(<Ui>
  <Frame name="UIParent" setAllPoints="true"/>
  <Frame name="QuarnelOptionsFrame" parent="UIParent">
    <Size><AbsDimension x="920" y="724"/></Size>
    <Anchors><Anchor point="CENTER"/></Anchors>
    <Frames>
      <Frame name="QuarnelOptionsFrameContainerBodyKeybindings" inherits="QuarnelKeyBindingsPageTemplate">
        <Anchors><Anchor point="TOPLEFT"/></Anchors>
      </Frame>
      <Frame name="QuarnelOptionsFrameContainerBodyKeybindSearch1" inherits="QuarnelKeyBindingRowTemplate" hidden="true">
        <Anchors><Anchor point="BOTTOMLEFT"/></Anchors>
      </Frame>
    </Frames>
  </Frame>
</Ui>
)xml";

// Runs the page with no options window script behind it: the window is the small XML above, so the
// tests call the page's Lua handlers themselves instead of sending input through the window. The
// Lua store stands on the other side, and a test can read what the page did from KeyStore.
// googletest builds a new fixture object for each test, so bindings, saves and expanded sections
// don't carry over from one test to the next.
class KeyBindingsPage : public ::testing::Test {
protected:
    // The order matters. The store comes first so that its binding functions, its BINDING_ strings
    // and the StaticPopupDialogs table exist when the page's files run. The window comes last
    // because its frames inherit templates that must be registered by then.
    void SetUp() override {
        auto created = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(created) << created.error().message;
        host_.emplace(std::move(*created));
        run(kBindingStore);
        for (const std::string_view file : {"ScrollTemplates.xml", "KeyBindingsPage.xml"}) {
            const auto bytes = addons::read_layer_file(addons::layer_files(), file);
            ASSERT_TRUE(bytes) << file;
            load(std::string(bytes->begin(), bytes->end()), file);
        }
        load(std::string(kWindowXml), "Window.xml");
        // The first paint is asked for by hand, since no window script shows the page here. It
        // reads the rows from the store, so a test that replaces KeyStore.rows has to refresh
        // again.
        run("QuarnelKeyBindingsPage_Refresh()");
    }

    quarnel_ui::script::UiScript& host() { return *host_; }

    // Parses one XML text and builds its frames in the host. Warnings count as failures just like
    // errors. The ASSERT_ returns from this helper alone, so the caller goes on after a parse
    // failure.
    void load(const std::string& text, std::string_view name) {
        auto parsed = quarnel_ui::framexml::parse(text);
        ASSERT_TRUE(parsed) << name << ": " << parsed.error().message();
        // The lambda answers each request for an included file with nothing, so the texts loaded
        // this way have to stand on their own.
        const auto report = quarnel_ui::loader::load_in(host(), *parsed, name, [](std::string_view) { return std::nullopt; });
        EXPECT_EQ(report.errors, Texts{}) << name;
        EXPECT_EQ(report.warnings, Texts{}) << name;
    }

    // A chunk can finish normally although a handler it set off has raised. The host collects such
    // errors, so they are taken and compared after each run and a broken handler fails the step
    // that caused it.
    void run(std::string_view code) {
        // In Lua a leading "=" makes the rest of the chunk name appear as it stands in messages,
        // so an error here is reported against "test".
        const auto ran = host().run_chunk_named(
            std::span(reinterpret_cast<const uint8_t*>(code.data()), code.size()), "=test");
        ASSERT_TRUE(ran) << ran.error().message;
        EXPECT_EQ(host().take_errors(), Texts{});
    }

    // Every result as `tostring` prints it (nil included).
    Texts eval(std::string_view expression) {
        // The expression's results arrive as varargs, and arg.n counts them with nils included, so
        // a trailing nil isn't lost: "f(), nil" gives two texts. A call at the end of the
        // expression spreads all its results. A failing expression yields one "error: ..." text,
        // which then shows up in the comparison that follows.
        auto results = host().eval(
            "(function(...) local t = {} for i = 1, arg.n do t[i] = tostring(arg[i]) end "
            "return unpack(t, 1, arg.n) end)(" + std::string(expression) + ")");
        return results ? *results : Texts{"error: " + results.error().message};
    }

    std::string text(std::string_view expression) {
        const Texts results = eval(expression);
        return results.empty() ? "<none>" : results.front();
    }

    // What row N of the list shows: its header title ("+ title" or "- title" by its icon), its
    // binding's description with both key texts, or "-" when hidden.
    std::string row(int n) {
        // The header is looked at first, because header and binding share the same row frame. A
        // texture path containing "Minus" gives "- " and any other gives "+ ". If one of the texts
        // is nil, the concatenation raises and the row reads as "error: ...", so it can't pass for
        // a real row.
        const std::string name = "QuarnelOptionsFrameContainerBodyKeybindingsRow" + std::to_string(n);
        return text("(function(r) if not r:IsShown() then return '-' end "
                    "local h = getglobal(r:GetName()..'Header') "
                    "if h:IsShown() then "
                    "  local icon = string.find(getglobal(h:GetName()..'Icon'):GetTexture(), 'Minus') and '- ' or '+ ' "
                    "  return icon .. getglobal(h:GetName()..'Text'):GetText() end "
                    "return getglobal(r:GetName()..'Description'):GetText() .. ' | ' .. "
                    "getglobal(r:GetName()..'Key1Button'):GetText() .. ' | ' .. getglobal(r:GetName()..'Key2Button'):GetText() "
                    "end)(" + name + ")");
    }

    // Rows count from 1. Asking for one more than expected shows where the list ends: with two
    // headers, rows(3) must finish with "-".
    Texts rows(int count) {
        Texts out;
        for (int n = 1; n <= count; ++n) out.push_back(row(n));
        return out;
    }

    // Clicks a capsule of list row N with a mouse button.
    void click_key(int n, int slot, std::string_view button = "LeftButton") {
        // Builds a frame name and clicks it through Lua, so neither layout nor a pointer position
        // is needed. For n 3 and slot 1 it runs "...Row3Key1Button:Click('LeftButton')".
        run("QuarnelOptionsFrameContainerBodyKeybindingsRow" + std::to_string(n) + "Key" + std::to_string(slot) +
            "Button:Click('" + std::string(button) + "')");
    }

    // Clicks the header in row 1, so it is a toggle: a second call collapses the section again. It
    // reaches the first section only while the list is scrolled to the top.
    void expand_movement() { run("QuarnelOptionsFrameContainerBodyKeybindingsRow1Header:Click()"); }

    // A cleared message may be nil or an empty text; both read as "".
    std::string output() { return text("QuarnelOptionsFrameContainerBodyKeybindingsOutputText:GetText() or ''"); }
    // The keys come in the store's order, not sorted. SetBinding drops a key and appends it at the
    // end, so binding W again turns "W UP" into "UP W".
    std::string keys(std::string_view command) { return text("KeyStore.keys_text('" + std::string(command) + "')"); }
    // Lists the set number of each SaveBindings call in order, as in "2,2,1", and is "" when
    // nothing was saved. It therefore shows how often the page saved as well as where.
    std::string saved() { return text("KeyStore.saved()"); }

    // Empty until SetUp fills it, because creating a host can fail and the constructor couldn't
    // report that with an assertion.
    std::optional<quarnel_ui::script::UiScript> host_;
};

// Row numbers shift as sections open and close, so the steps depend on each other. With Movement
// open, its header and three bindings fill rows 1 to 4 and the CHAT header lands in row 5, which
// is the row clicked below.
TEST_F(KeyBindingsPage, SectionsStartCollapsedToggleOnClickAndKeepTheirStateAcrossRefreshes) {
    // The spacer header continues Movement; the header without a BINDING_ string shows its own name.
    EXPECT_EQ(rows(3), (Texts{"+ Movement Keys", "+ CHAT", "-"}));
    expand_movement();
    EXPECT_EQ(rows(6), (Texts{"- Movement Keys", "Move Forward | W | UP", "Jump | Spacebar | Not Bound",
                              "Sit/Move Down | X | Not Bound", "+ CHAT", "-"}));
    run("QuarnelKeyBindingsPage_Refresh()");
    EXPECT_EQ(row(1), "- Movement Keys") << "a rebuild keeps the expanded section";
    run("QuarnelOptionsFrameContainerBodyKeybindingsRow5Header:Click()");
    // With both sections open the CHAT bindings take rows 6 to 8, so index 7 of the zero-based
    // vector is row 8.
    EXPECT_EQ(rows(9)[7], "TOGGLEBAG | B | ALT-F") << "a binding without a BINDING_NAME_ string shows its command";
    // This second click closes Movement, and CHAT, still open, moves up from row 5 to row 2.
    expand_movement();
    EXPECT_EQ(rows(5), (Texts{"+ Movement Keys", "- CHAT", "Open Chat | Enter | Not Bound",
                              "Pet Attack | CTRL-SHIFT-F | Not Bound", "TOGGLEBAG | B | ALT-F"}));
}

TEST_F(KeyBindingsPage, KeyTextsKeepLeadingModifiersAndNameTheRestByItsKeyString) {
    struct Case {
        std::string key, shown;
    };
    // The key is a Lua expression, so nil and the quoted empty string are separate inputs with the
    // same answer. SPACE is looked up as KEY_SPACE. The store defines no KEY_UP, so UP stays as it
    // is, and "ALT-" has nothing left after its modifier to look up.
    const Case cases[] = {
        {"nil", "Not Bound"},
        {"''", "Not Bound"},
        {"'SPACE'", "Spacebar"},
        {"'ALT-CTRL-SHIFT-SPACE'", "ALT-CTRL-SHIFT-Spacebar"},
        {"'SHIFT-UP'", "SHIFT-UP"},
        {"'ALT-'", "ALT-"},
    };
    for (const auto& c : cases) EXPECT_EQ(text("QuarnelKeyBindings_KeyText(" + c.key + ")"), c.shown) << c.key;
    run("NOT_BOUND = 'Unassigned'");
    EXPECT_EQ(text("QuarnelKeyBindings_KeyText(nil)"), "Unassigned") << "the served game's string wins when it exists";
    // Cleared again so that rows painted from here on fall back to the page's own text.
    run("NOT_BOUND = nil");

    expand_movement();
    // An unbound capsule is dimmed and in the normal (gold) colour; a bound one is opaque and white.
    const std::string jump = "QuarnelOptionsFrameContainerBodyKeybindingsRow3";
    // Rounding to whole percent keeps floating-point noise out of the text: an alpha near 0.8
    // becomes 80.5 before the floor and so "80".
    EXPECT_EQ(eval("math.floor(" + jump + "Key2Button:GetAlpha() * 100 + 0.5), math.floor(" + jump +
                   "Key1Button:GetAlpha() * 100 + 0.5)"),
              (Texts{"80", "100"}));
}

// Follows one capture from arming to the repaint, then a second one whose chord also belongs to
// another command. The two outcomes differ in what the previous owner has left: Pet Attack had a
// single key, TOGGLEBAG had two.
TEST_F(KeyBindingsPage, ShiftControlFBindsTheArmedSlotSavesAtOnceAndReportsTheUnboundOwner) {
    expand_movement();
    click_key(3, 1);
    EXPECT_EQ(output(), "Press Key to Bind to Command -> Jump");
    EXPECT_EQ(eval("QuarnelKeyBindings_IsArmed(), QuarnelOptionsFrame:IsKeyboardEnabled(), "
                   "QuarnelOptionsFrame:IsMouseWheelEnabled()"),
              (Texts{"1", "1", "1"}));
    // Modifiers are state of the host, and the key handler gets just the bare "F". The first two
    // arguments are shift and control, the third is alt. They are released after the key, or later
    // keys would carry the prefix too.
    host().set_modifiers(true, true, false);
    run("QuarnelKeyBindings_OnKeyDown('F')");
    host().set_modifiers(false, false, false);
    // The chord must be spelled exactly as in the defaults. The store compares whole texts, so
    // "SHIFT-CTRL-F" would count as another key and Pet Attack would keep its own. Jump's former
    // SPACE is gone because the chord took slot 1.
    EXPECT_EQ(keys("JUMP"), "CTRL-SHIFT-F");
    EXPECT_EQ(keys("PETATTACK"), "");
    EXPECT_EQ(output(), "|cffff0000Pet Attack Function is Now Unbound!|r");
    EXPECT_EQ(saved(), "1");
    // The capture ends with the bind: the window gives up keyboard and wheel in the same step.
    EXPECT_EQ(eval("QuarnelKeyBindings_IsArmed(), QuarnelOptionsFrame:IsKeyboardEnabled(), "
                   "QuarnelOptionsFrame:IsMouseWheelEnabled()"),
              (Texts{"nil", "nil", "nil"}));
    EXPECT_EQ(row(3), "Jump | CTRL-SHIFT-F | Not Bound") << "the visible rows are repainted";

    // Taking a key from a command that keeps another one is a plain success.
    click_key(2, 2);
    host().set_modifiers(false, false, true);
    run("QuarnelKeyBindings_OnKeyDown('F')");
    host().set_modifiers(false, false, false);
    EXPECT_EQ(output(), "Key Bound Successfully");
    // Slot 2 held UP, which ALT-F replaces, while W in slot 1 stays first.
    EXPECT_EQ(keys("MOVEFORWARD"), "W ALT-F");
    EXPECT_EQ(keys("TOGGLEBAG"), "B");
    EXPECT_EQ(saved(), "1,1");
}

TEST_F(KeyBindingsPage, OnlyRealKeysBindWhileArmedAndTheWheelBindsItsDirection) {
    expand_movement();
    click_key(2, 2);
    // None of these may end the capture. Left and right are the buttons that arm a capsule, so
    // binding their release would fill the slot with the very click that armed it. A bare modifier
    // has to wait for the key it goes with.
    for (const std::string_view ignored :
         {"QuarnelKeyBindings_OnMouseUp('LeftButton')", "QuarnelKeyBindings_OnMouseUp('RightButton')",
          "QuarnelKeyBindings_OnKeyDown('SHIFT')", "QuarnelKeyBindings_OnKeyDown('CTRL')",
          "QuarnelKeyBindings_OnKeyDown('ALT')", "QuarnelKeyBindings_OnKeyDown('UNKNOWN')"}) {
        run(ignored);
        EXPECT_EQ(text("QuarnelKeyBindings_IsArmed()"), "1") << ignored;
    }
    EXPECT_EQ(keys("MOVEFORWARD"), "W UP");
    EXPECT_EQ(saved(), "");

    // The wheel over the list binds while armed; unarmed it only scrolls.
    run("QuarnelKeyBindingsScroll_OnMouseWheel(QuarnelOptionsFrameContainerBodyKeybindingsScrollFrame, 1)");
    // The slot armed before the loop is still waiting here, and UP in slot 2 gives way to the
    // wheel.
    EXPECT_EQ(keys("MOVEFORWARD"), "W MOUSEWHEELUP");
    run("QuarnelKeyBindings_OnMouseWheel(-1)");
    EXPECT_EQ(keys("MOVEFORWARD"), "W MOUSEWHEELUP") << "unarmed, the wheel binds nothing";

    struct Case {
        std::string arm, bind, keys;
    };
    // The cases build on one another and on the wheel bind above, so their order can't be changed
    // freely. The first replaces W while MOUSEWHEELUP must stay second; as the store appends new
    // keys, that order holds only if the second key is bound again after the first. The third
    // expects BUTTON4 because the second case put it there.
    const Case cases[] = {
        {"Row2Key1Button:Click('LeftButton')", "QuarnelKeyBindings_OnMouseWheel(-1)", "MOUSEWHEELDOWN MOUSEWHEELUP"},
        {"Row3Key2Button:Click('RightButton')", "QuarnelKeyBindings_OnMouseUp('Button4')", "SPACE BUTTON4"},
        // While armed, a middle click on any capsule binds the middle button to the armed slot.
        {"Row3Key1Button:Click('LeftButton')", "QuarnelOptionsFrameContainerBodyKeybindingsRow2Key1Button:Click('MiddleButton')",
         "BUTTON3 BUTTON4"},
        {"Row4Key1Button:Click('LeftButton')", "QuarnelKeyBindings_OnMouseUp('Button5')", "BUTTON5"},
    };
    // Runs parallel to the cases: entry i names the command whose keys case i compares, so a new
    // case needs a command at the same index.
    const char* commands[] = {"MOVEFORWARD", "JUMP", "JUMP", "SITORSTAND"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        run("QuarnelOptionsFrameContainerBodyKeybindings" + cases[i].arm);
        run(cases[i].bind);
        EXPECT_EQ(keys(commands[i]), cases[i].keys) << cases[i].bind;
        EXPECT_EQ(text("QuarnelKeyBindings_IsArmed()"), "nil") << cases[i].bind;
    }
}

// Either mouse button arms a capsule. Clicking a different capsule moves the capture there, and
// clicking the armed one again ends it.
TEST_F(KeyBindingsPage, CapsuleClicksArmDisarmAndRearm) {
    expand_movement();
    click_key(2, 1);
    // The armed slot is kept on the page as a command and a slot number, so it doesn't depend on
    // which row shows the command.
    EXPECT_EQ(eval("QuarnelKeyBindingsPage.selected, QuarnelKeyBindingsPage.keyID"), (Texts{"MOVEFORWARD", "1"}));
    click_key(3, 2, "RightButton");
    EXPECT_EQ(eval("QuarnelKeyBindingsPage.selected, QuarnelKeyBindingsPage.keyID"), (Texts{"JUMP", "2"}));
    EXPECT_EQ(output(), "Press Key to Bind to Command -> Jump");
    click_key(3, 2);
    EXPECT_EQ(eval("QuarnelKeyBindings_IsArmed(), QuarnelOptionsFrame:IsKeyboardEnabled()"), (Texts{"nil", "nil"}));
    EXPECT_EQ(output(), "") << "disarming clears the capture's message";
    EXPECT_EQ(saved(), "") << "arming and disarming change nothing";

    // Disarming by function call has to leave the same state as clicking the armed capsule a
    // second time.
    click_key(2, 2);
    run("QuarnelKeyBindings_Disarm()");
    EXPECT_EQ(eval("QuarnelKeyBindings_IsArmed(), QuarnelOptionsFrame:IsMouseWheelEnabled()"), (Texts{"nil", "nil"}));
    EXPECT_EQ(output(), "");
}

TEST_F(KeyBindingsPage, ARefusedChordRestoresTheSlotsOldKey) {
    // The store refuses by the full chord text and returns nil before changing anything, so
    // whatever the page has already removed from the slot is for the page to put back.
    run("KeyStore.refused['MOUSEWHEELDOWN'] = 1");
    expand_movement();
    click_key(2, 1);
    run("QuarnelKeyBindings_OnMouseWheel(-1)");
    // W has to return to the first place, not merely return. Appending it alone would give "UP W"
    // and swap the two capsules.
    EXPECT_EQ(keys("MOVEFORWARD"), "W UP");
    EXPECT_EQ(output(), "|cffff0000Cannot bind mousewheel to that action|r");
    EXPECT_EQ(text("QuarnelKeyBindings_IsArmed()"), "nil");
    // The refusal ended the capture, so the slot is armed anew. Slot 2 is tried as well, since
    // restoring the last key is a different case from restoring the first.
    click_key(2, 2);
    run("QuarnelKeyBindings_OnMouseWheel(-1)");
    EXPECT_EQ(keys("MOVEFORWARD"), "W UP");
}

TEST_F(KeyBindingsPage, UnbindKeyRemovesOnlyTheArmedSlotsKey) {
    expand_movement();
    run("QuarnelKeyBindings_Unbind()");
    EXPECT_EQ(saved(), "") << "unarmed, Unbind Key does nothing";
    click_key(2, 1);
    run("QuarnelKeyBindings_Unbind()");
    EXPECT_EQ(keys("MOVEFORWARD"), "UP");
    EXPECT_EQ(saved(), "1");
    EXPECT_EQ(text("QuarnelKeyBindings_IsArmed()"), "nil");
    // The store keeps no empty first slot: once W is gone, UP moves up from the second capsule to
    // the first.
    EXPECT_EQ(row(2), "Move Forward | UP | Not Bound");
    // Bound directly in the store, W is appended, so the order is now "UP W" and slot 2 holds W.
    // Unbinding slot 2 must therefore take W and leave UP.
    run("SetBinding('W', 'MOVEFORWARD')");
    click_key(2, 2);
    run("QuarnelKeyBindings_Unbind()");
    EXPECT_EQ(keys("MOVEFORWARD"), "UP");
}

TEST_F(KeyBindingsPage, TheCharacterSetIsTakenAtOnceAndLeftOnlyAfterConfirmation) {
    const std::string check = "QuarnelOptionsFrameContainerBodyKeybindingsCharacterButton";
    EXPECT_EQ(text(check + "Text:GetText()"), "Character Specific Key Bindings");
    EXPECT_EQ(text(check + ":GetChecked()"), "nil");
    run(check + ":Click()");
    // Ticking the box saves the keys in use as set 2 straight away, which is the single save so
    // far.
    EXPECT_EQ(eval("GetCurrentBindingSet(), KeyStore.saved(), " + check + ":GetChecked()"), (Texts{"2", "2", "1"}));
    // Makes the two sets differ: W is gone from the character set but still in the account set.
    // Without this the final key check would pass whichever set was loaded.
    run("SetBinding('W'); SaveBindings(GetCurrentBindingSet())");

    // Unchecking asks first; the box stays checked and set 2 stays in use until the answer.
    run(check + ":Click()");
    EXPECT_EQ(eval("KeyStore.shown, GetCurrentBindingSet(), " + check + ":GetChecked()"),
              (Texts{"QUARNEL_CONFIRM_DELETING_CHARACTER_SPECIFIC_BINDINGS", "2", "1"}));
    EXPECT_EQ(eval("StaticPopupDialogs.QUARNEL_CONFIRM_DELETING_CHARACTER_SPECIFIC_BINDINGS.button1, "
                   "StaticPopupDialogs.QUARNEL_CONFIRM_DELETING_CHARACTER_SPECIFIC_BINDINGS.button2"),
              (Texts{"Okay", "Cancel"}));
    run("KeyStore.accept()");
    // The closing 1 in "2,2,1" is the save that drops the character set. The account set has to be
    // loaded before that save, because saving set 1 stores whatever keys are in use, and here
    // those lack W.
    EXPECT_EQ(eval("GetCurrentBindingSet(), KeyStore.saved(), " + check + ":GetChecked(), KeyStore.character"),
              (Texts{"1", "2,2,1", "nil", "nil"}));
    EXPECT_EQ(keys("MOVEFORWARD"), "W UP") << "the account set is back in use";
}

TEST_F(KeyBindingsPage, DefaultsAskFirstThenLoadTheDefaultSetIntoTheSetInUse) {
    expand_movement();
    // Saves an account set that differs from the defaults, so the reset has something to undo both
    // in the keys in use and in the saved set.
    run("SetBinding('W'); SaveBindings(1)");
    run("QuarnelKeyBindings_ResetDefaults()");
    EXPECT_EQ(text("KeyStore.shown"), "QUARNEL_CONFIRM_RESET_KEYBINDINGS");
    EXPECT_EQ(text("StaticPopupDialogs.QUARNEL_CONFIRM_RESET_KEYBINDINGS.text"),
              "Are you sure you want to reset all keybindings to their defaults?");
    EXPECT_EQ(keys("MOVEFORWARD"), "UP") << "nothing changes before the answer";
    run("KeyStore.accept()");
    EXPECT_EQ(keys("MOVEFORWARD"), "W UP");
    // The second save shows that the defaults were stored, not just loaded: the account copy
    // begins with W again. Loading set 0 leaves the set number alone, so it still tells which set
    // to save into.
    EXPECT_EQ(eval("KeyStore.saved(), GetCurrentBindingSet(), KeyStore.account[1][1]"), (Texts{"1,1", "1", "W"}));
    EXPECT_EQ(row(2), "Move Forward | W | UP") << "the page is refreshed";

    // With the character set in use, the defaults are saved as the character set.
    run("LoadBindings(2); SetBinding('X'); QuarnelKeyBindings_ResetDefaults(); KeyStore.accept()");
    // No character set was saved before, so loading set 2 starts from a copy of the account set. X
    // was unbound but never saved; the reset brings it back and adds a save to 2.
    EXPECT_EQ(eval("KeyStore.saved(), GetCurrentBindingSet(), KeyStore.keys_text('SITORSTAND')"),
              (Texts{"1,1,2", "2", "X"}));
}

TEST_F(KeyBindingsPage, SearchItemsListEveryBindingAndSearchRowsCaptureKeysLikeListRows) {
    // The index is the binding's place in the store's list, headers counted but left out, hence
    // the gaps at 1, 4 and 6. The tag is the shown name in capitals, or the command where no name
    // exists.
    EXPECT_EQ(eval("(function() local t = {} for _, item in ipairs(QuarnelKeyBindings_SearchItems()) do "
                   "table.insert(t, item.index .. '=' .. item.tag) end return unpack(t) end)()"),
              (Texts{"2=MOVE FORWARD", "3=JUMP", "5=SIT/MOVE DOWN", "7=OPEN CHAT", "8=PET ATTACK", "9=TOGGLEBAG"}));
    const std::string search = "QuarnelOptionsFrameContainerBodyKeybindSearch1";
    // The search row starts hidden in the window XML and is painted by list index; 8 is PETATTACK.
    run(search + ":Show(); QuarnelKeyBindings_PaintSearchRow(" + search + ", 8)");
    EXPECT_EQ(eval(search + "Description:GetText(), " + search + "Key1Button:GetText(), " + search + "Header:IsShown()"),
              (Texts{"Pet Attack", "CTRL-SHIFT-F", "nil"}));
    run(search + "Key2Button:Click()");
    EXPECT_EQ(eval("QuarnelKeyBindingsPage.selected, QuarnelKeyBindingsPage.keyID"), (Texts{"PETATTACK", "2"}));
    run("QuarnelKeyBindings_OnKeyDown('P')");
    EXPECT_EQ(keys("PETATTACK"), "CTRL-SHIFT-F P");
    // Both sections are collapsed in this test, so no list row shows Pet Attack and the new text
    // can come only from repainting the search row.
    EXPECT_EQ(text(search + "Key2Button:GetText()"), "P") << "painted search rows are repainted too";
}

TEST_F(KeyBindingsPage, ALongListScrollsByRowsAndItsBarShowsOnlyWhileRowsAreHidden) {
    // One header and thirty commands without keys replace the store's rows, which makes 31 items
    // once the section is open.
    run("KeyStore.rows = { 'HEADER_MANY' } for i = 1, 30 do table.insert(KeyStore.rows, 'CMD' .. i) end");
    run("QuarnelKeyBindingsPage_Refresh()");
    const std::string frame = "QuarnelOptionsFrameContainerBodyKeybindingsScrollFrame";
    const std::string bar = frame + "ScrollBar";
    EXPECT_EQ(text(bar + ":IsShown()"), "nil") << "one header fits";
    expand_movement();  // the first row's header, here "MANY"
    // 31 items in 19 rows: 12 hidden, 25 a row.
    EXPECT_EQ(eval(bar + ":IsShown(), " + bar + "Trough:IsShown(), " + bar + ":GetMinMaxValues()"),
              (Texts{"1", "1", "0", "300"}));
    // With the offset at 0, row 19 shows item 19. The header is item 1, so that is CMD18.
    EXPECT_EQ(row(19), "CMD18 | Not Bound | Not Bound");
    run("QuarnelKeyBindingsScroll_OnMouseWheel(" + frame + ", -1)");
    EXPECT_EQ(eval(frame + ".offset, " + bar + ":GetValue()"), (Texts{"1", "25"}));
    EXPECT_EQ(row(1), "CMD1 | Not Bound | Not Bound");
    // 300 at 25 a row is offset 12, so row 19 shows item 31, the last one.
    run(bar + ":SetValue(300)");
    EXPECT_EQ(row(19), "CMD30 | Not Bound | Not Bound");

    // Collapsing (through a rebuild) brings the list back to the top and hides the bar.
    run("QuarnelKeyBindingsPage.sections.HEADER_MANY.expanded = nil; QuarnelKeyBindingsPage_Refresh()");
    // The offset was 12 and a single item is left. Kept as it was, it would point past the end and
    // the list would look empty.
    EXPECT_EQ(eval(frame + ".offset, " + bar + ":IsShown()"), (Texts{"0", "nil"}));
    EXPECT_EQ(rows(2), (Texts{"+ MANY", "-"}));
}

// The page inside the layer's own options window, over the fixture core: the window's keyboard
// follows the capture, its key-down and wheel bind, and leaving the page or hiding the window disarms.
class KeyBindingsInWindow : public ::testing::Test {
protected:
    // The store runs after the fixture core and before the layer. Its popup table and functions
    // thus replace any of the same name in the core, and the layer registers its dialogs in the
    // store's table.
    void SetUp() override { host_.emplace(kit_test::kit_layer_host(kBindingStore)); }
    quarnel_ui::script::UiScript& host() { return *host_; }
    std::string text(std::string_view expression) {
        return kit_test::kit_eval1(host(), "tostring(" + std::string(expression) + ")");
    }
    void run(std::string_view chunk) {
        kit_test::kit_run(host(), chunk);
        EXPECT_EQ(host().take_errors(), Texts{}) << chunk;
    }
    // Reads three things that must change together: the capture, the window's keyboard and the
    // Unbind Key button. IsEnabled answers 1 or 0 while the other two answer 1 or nil, so the two
    // states read "1 1 1" and "nil nil 0".
    std::string armed() {
        return text("QuarnelKeyBindings_IsArmed()") + " " + text("QuarnelOptionsFrame:IsKeyboardEnabled()") + " " +
               text("QuarnelOptionsFrameContainerUnbindButton:IsEnabled()");
    }
    std::optional<quarnel_ui::script::UiScript> host_;
};

TEST_F(KeyBindingsInWindow, TheWindowTakesKeysOnlyWhileArmedAndLeavingThePageDisarms) {
    const std::string row = "QuarnelOptionsFrameContainerBodyKeybindingsRow";
    run("QuarnelOptionsFrame:Show(); QuarnelOptionsFrame_SelectCategory('Keybindings')");
    EXPECT_EQ(text(row + "1HeaderText:GetText()"), "Movement Keys");
    EXPECT_EQ(armed(), "nil nil 0") << "unarmed, keys reach the game and Unbind Key is off";
    run(row + "1Header:Click(); " + row + "3Key1Button:Click()");
    EXPECT_EQ(armed(), "1 1 1");
    // The key enters through the host as a real press would, so the window's own key handler is
    // part of the test. The result tells whether the interface took the key.
    EXPECT_TRUE(host().frame_key_input("J")) << "the armed window takes the key";
    EXPECT_EQ(kit_test::kit_eval1(host(), "KeyStore.keys_text('JUMP')"), "J");
    EXPECT_EQ(armed(), "nil nil 0");
    EXPECT_FALSE(host().frame_key_input("K")) << "unarmed, the key passes";

    // Leaving the page, and hiding the window, each disarm and clear the message.
    run(row + "3Key2Button:Click(); QuarnelOptionsFrame_SelectCategory('Controls')");
    EXPECT_EQ(armed(), "nil nil 0");
    // Movement stays open across the change of category, so row 3 is still Jump when its second
    // capsule is armed again.
    run("QuarnelOptionsFrame_SelectCategory('Keybindings'); " + row + "3Key2Button:Click(); QuarnelOptionsFrame:Hide()");
    EXPECT_EQ(armed(), "nil nil 0");
    EXPECT_EQ(text("QuarnelOptionsFrameContainerBodyKeybindingsOutputText:GetText() or ''"), "");
    EXPECT_EQ(kit_test::kit_eval1(host(), "KeyStore.saved()"), "1") << "only the one key was bound";
}

TEST_F(KeyBindingsInWindow, SearchRowsCaptureKeysAndTheCharacterRowExplainsItself) {
    run("QuarnelOptionsFrame:Show(); QuarnelOptionsFrameSearchBox:SetText('jump')");
    // The results are read after a tick, so that anything the window leaves to its next frame
    // update has run.
    host().tick(0.02f);
    const std::string search = "QuarnelOptionsFrameContainerBodyKeybindSearch1";
    EXPECT_EQ(text(search + ":IsShown()") + " " + text(search + "Description:GetText()") + " " +
                  text(search + "Key1Button:GetText()"),
              "1 Jump Spacebar");
    run(search + "Key2Button:Click()");
    EXPECT_EQ(text("QuarnelOptionsFrameContainerBodyKeybindingsOutputText:GetText()"),
              "Press Key to Bind to Command -> Jump");
    EXPECT_TRUE(host().frame_key_input("J"));
    // The second slot was empty, so J is added and SPACE keeps the first.
    EXPECT_EQ(kit_test::kit_eval1(host(), "KeyStore.keys_text('JUMP')"), "SPACE J");
    EXPECT_EQ(text(search + "Key2Button:GetText()"), "J");

    // Emptying the box ends the search before the character row's tooltip is tried.
    run("QuarnelOptionsFrameSearchBox:SetText('')");
    host().tick(0.02f);
    const std::string check = "QuarnelOptionsFrameContainerBodyKeybindingsCharacterButton";
    run("QuarnelKeyBindings_CharacterButton_OnEnter(" + check + ")");
    EXPECT_EQ(text("GameTooltip:IsShown()") + " " + text("GameTooltipTextLeft1:GetText()"),
              "1 If checked, your key bindings will be specific to this character.");
    run("QuarnelKeyBindings_CharacterButton_OnLeave()");
    EXPECT_EQ(text("GameTooltip:IsShown()"), "nil");
}

// Uses real pointer input, because a Click() call from Lua would succeed even if another frame
// over the rows took the mouse.
TEST_F(KeyBindingsInWindow, APointerClickOnACapsuleArmsItThroughTheListsWheelFrame) {
    const std::string capsule = "QuarnelOptionsFrameContainerBodyKeybindingsRow2Key1Button";
    run("QuarnelOptionsFrame:Show(); QuarnelOptionsFrame_SelectCategory('Keybindings'); "
        "QuarnelOptionsFrameContainerBodyKeybindingsRow1Header:Click()");
    host().tick(0.02f);
    // GetCenter answers in the frame's own scaled units, while the host's pointer works in screen
    // units, so both coordinates are multiplied by the effective scale.
    const auto at = kit_test::kit_eval(host(), "(function() local x, y = " + capsule + ":GetCenter() local s = " + capsule +
                                                   ":GetEffectiveScale() return x * s, y * s end)()");
    // A failed expression comes back as one error text. Stopping here prints it, where std::stof
    // would throw on it.
    ASSERT_EQ(at.size(), 2u) << (at.empty() ? "" : at.front());
    const float x = std::stof(at[0]), y = std::stof(at[1]);
    host().mouse_move(x, y);
    host().mouse_button(x, y, "LeftButton", true);
    host().mouse_button(x, y, "LeftButton", false);
    EXPECT_EQ(text("QuarnelKeyBindingsPage.selected"), "MOVEFORWARD");
    // The wheel turns over the same point while slot 1 is armed, so W gives way to MOUSEWHEELUP
    // and UP stays second.
    host().mouse_wheel(x, y, 1.0f);
    EXPECT_EQ(kit_test::kit_eval1(host(), "KeyStore.keys_text('MOVEFORWARD')"), "MOUSEWHEELUP UP")
        << "armed, the wheel over the list binds";
}

}  // namespace
}  // namespace quarnel_app::ui_script::layer::keybindings_test
