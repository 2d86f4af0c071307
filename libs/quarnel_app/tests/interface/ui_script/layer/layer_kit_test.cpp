// The layer's scroll kit, Escape menu, bag and spellbook adapters and script fixes over the fixture
// core's stand-ins of the served game's frames, and the layer without any core.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/tests/interface/ui_script/layer/kit_layer_host.hpp"

namespace quarnel_app::ui_script::kit_test {
namespace {

using quarnel_ui::script::UiScript;

// Loads the layer into a host that has no core frames and reduces the reported problems to file
// names. The comparison is exact and ordered, so a third failing file, or the same two in the
// other order, fails the test along with a clean load.
TEST(LayerKit, WithoutTheCoreOnlyTheAdaptersOfMissingFramesFail) {
    auto host = kit_bare_host();
    const auto problems = kit_load_layer(host);
    std::vector<std::string> failing_files;
    for (const auto& problem : problems) {
        // Problems that start with "warning " are tolerated here; the rest count as failures of
        // the file named before the first colon.
        if (problem.starts_with("warning ")) continue;
        const std::string file = problem.substr(0, problem.find(':'));
        // Only a repeat of the last name is dropped, so several errors in a row from one file give
        // one entry. A file that fails, then another, then the first again would be listed twice
        // and break the comparison.
        if (failing_files.empty() || failing_files.back() != file) failing_files.push_back(file);
    }
    EXPECT_EQ(failing_files, (std::vector<std::string>{"quarnel/GameMenuAdapters.xml", "quarnel/SpellBookAdapters.xml"}))
        << kit_joined(problems);
    // The guarded replacements still work with nothing to wrap and no options window.
    kit_run(host, "ToggleGameMenu(); ToggleGameMenu(1); UpdateMicroButtons(); OpenBackpack(); CloseBackpack()");
    // A nil result goes through tostring so that it can be compared as the text "nil"; the same
    // wrapping is used below wherever a Lua value may be nil.
    EXPECT_EQ(kit_eval1(host, "tostring(IsOptionFrameOpen())"), "nil");
    EXPECT_EQ(kit_eval1(host, "type(QuarnelScriptLog_Record)"), "function");
}

// Compares the set of open bags at three moments: after the setup, after OpenBackpack and after
// CloseBackpack. With bag 3 open first, opening gives "0 1 3" and closing leaves "3", so the close
// has to undo just what the open added.
TEST(LayerKit, BagsOpenForTheVendorCloseAgainAndABagOpenBeforeStaysOpen) {
    struct Case {
        std::string_view name;
        std::string_view setup;
        // Both expectations are bag numbers in ascending order joined by spaces, with an empty
        // text when no bag is open.
        std::string_view open_at_vendor;
        std::string_view open_after;
    };
    // Bags 2 and 4 hold no slots; bag 3 was open before the visit.
    const std::vector<Case> cases = {
        {"every equipped bag", "OpenBag(3)", "0 1 3", "3"},
        {"nothing open before", "", "0 1 3", ""},
        {"no bag count", "NUM_BAG_FRAMES = nil; OpenBag(3)", "0 3", "3"},
    };
    // Each case gets a new host, because open bags and a cleared NUM_BAG_FRAMES would otherwise
    // carry over. With the count nil only the backpack opens, so bag 1 is absent and bag 3 shows
    // just because the setup opened it: "0 3".
    for (const Case& c : cases) {
        auto host = kit_layer_host();
        // The helper asks IsBagOpen for bags 0 to 4 in turn, so the list does not depend on the
        // order in which the bags were opened.
        kit_run(host, R"lua(
            function KitOpenBags()
                local list = {};
                for bag = 0, 4 do if ( IsBagOpen(bag) ) then tinsert(list, bag); end end
                return table.concat(list, " ");
            end
        )lua");
        if (!c.setup.empty()) kit_run(host, c.setup);
        kit_run(host, "OpenBackpack()");
        EXPECT_EQ(kit_eval1(host, "KitOpenBags()"), c.open_at_vendor) << c.name;
        kit_run(host, "CloseBackpack()");
        EXPECT_EQ(kit_eval1(host, "KitOpenBags()"), c.open_after) << c.name;
    }
}

// A scroll frame 100 high whose child starts 50 high, with two widgets in it.
constexpr std::string_view kResizeScene = R"lua(
    local scroll = CreateFrame("ScrollFrame", "KitScroll", UIParent);
    scroll:SetWidth(100); scroll:SetHeight(100);
    scroll:SetPoint("TOPLEFT", UIParent, "TOPLEFT", 10, -10);
    local child = CreateFrame("Frame", "KitScrollChild", scroll);
    child:SetWidth(100); child:SetHeight(50);
    scroll:SetScrollChild(child);
    local block = CreateFrame("Frame", "KitBlock", child);
    block:SetWidth(10); block:SetHeight(40);
    block:SetPoint("TOPLEFT", child, "TOPLEFT", 0, -30);
    local label = child:CreateFontString("KitLabel", "ARTWORK", "GameFontNormal");
    label:SetPoint("TOPLEFT", child, "TOPLEFT", 0, -200);
)lua";

// QuarnelScroll_ResizeChild sets the child's height from the lowest named widget that is shown and
// takes room, plus 20, and returns whether the height changed. The block starts 30 below the
// child's top and is 40 high, so its bottom is 70 down and the height becomes 90.
TEST(LayerKit, ResizeChildFollowsTheLowestWidgetThatTakesRoom) {
    struct Case {
        std::string_view name;
        std::string_view setup;
        std::string_view changed;
        // An empty height means the case checks only the return value: the label's height depends
        // on its font, so its result is checked by formula after the loop.
        std::string_view height;
    };
    // The child's top is 10 below the screen's top; the block's bottom 80, so 70 + 20 of room.
    const std::vector<Case> cases = {
        {"the block", "", "true", "90"},
        {"unchanged", "", "false", "90"},
        {"a label without text takes no room", "KitLabel:Show()", "false", "90"},
        {"all hidden", "KitBlock:Hide(); KitLabel:Hide()", "true", "1"},
        {"a label with text", "KitLabel:SetText('x'); KitLabel:Show()", "true", ""},
    };
    // One host serves all the cases and their setups add up, so their order matters. The second
    // case expects "false" because the first already set 90, and in the last case the block is
    // still hidden from the case before, leaving the label alone to decide.
    auto host = kit_layer_host();
    kit_run(host, kResizeScene);
    kit_frame(host);
    for (const Case& c : cases) {
        if (!c.setup.empty()) kit_run(host, c.setup);
        kit_frame(host);
        // The list names a widget that does not exist on purpose: it must be passed over without
        // stopping the others from being measured. With everything hidden the height falls to 1,
        // not to 0 or 20.
        EXPECT_EQ(kit_eval1(host, "tostring(QuarnelScroll_ResizeChild('KitScroll', { 'KitBlock', 'KitLabel', 'KitNoSuchWidget' }))"),
                  c.changed)
            << c.name;
        kit_frame(host);
        if (!c.height.empty()) {
            EXPECT_EQ(kit_eval1(host, "KitScrollChild:GetHeight()"), c.height) << c.name;
        }
    }
    // The label hangs 200 below the child's top, and the height must equal the distance from the
    // child's top to the label's bottom plus the same 20 of room, whatever the font's line height
    // is.
    EXPECT_EQ(kit_eval1(host, "tostring(KitScrollChild:GetHeight() == KitScrollChild:GetTop() - KitLabel:GetBottom() + 20)"), "true");
    // An unknown scroll frame gives false, the same answer as an unchanged height.
    EXPECT_EQ(kit_eval1(host, "tostring(QuarnelScroll_ResizeChild('KitNoSuchScroll', {}))"), "false");
}

// A faux list of 30 rows under a kit bar, and a real scroll frame with its synced bar.
constexpr std::string_view kScrollScene = R"lua(
    local list = CreateFrame("Frame", "KitList", UIParent);
    list:SetWidth(100); list:SetHeight(100); list:SetPoint("CENTER", UIParent, "CENTER", 0, 0);
    CreateFrame("Frame", "KitListScrollBarTrough", list, "QuarnelScrollTroughTemplate");
    local bar = CreateFrame("Slider", "KitListScrollBar", list, "QuarnelScrollBarTemplate");
    bar:SetPoint("TOPLEFT", list, "TOPRIGHT", 0, -16); bar:SetPoint("BOTTOMLEFT", list, "BOTTOMRIGHT", 0, 16);
    list.offset = 0;
    KitRepaints = 0;
    list.updateFunc = function() KitRepaints = KitRepaints + 1; end;
    bar:SetValueStep(16);
    bar:SetMinMaxValues(0, 20 * 16);
    bar:SetValue(0);
)lua";

// Drives one bar in four ways, by value, by step, by wheel and by arrow click, and counts calls of
// the list's updateFunc. Setting the starting value 0 in the scene must not repaint, since the
// offset is already 0.
TEST(LayerKit, AFauxBarRepaintsOnlyWhenItsRowOffsetMovesAndDisablesItsArrowsAtTheEnds) {
    auto host = kit_layer_host();
    kit_run(host, kScrollScene);
    struct Case {
        std::string_view step;
        std::string_view offset;
        std::string_view repaints;
        std::string_view up_enabled;
        std::string_view down_enabled;
    };
    // The steps run in order on one list. A row is 16 units, so value 9 lies nearer to row 1 than
    // to row 0 and gives offset 1. The jump from row 3 to row 20 is one repaint, not seventeen. At
    // 20 * 16 = 320, the maximum, the down arrow goes off, and the click back to 19 turns it on
    // again.
    const std::vector<Case> cases = {
        {"", "0", "0", "0", "1"},
        {"KitListScrollBar:SetValue(9)", "1", "1", "1", "1"},
        {"QuarnelScrollBar_Step(KitListScrollBar, 1)", "2", "2", "1", "1"},
        {"this = KitList; QuarnelFauxScrollFrame_OnMouseWheel(KitList, -1)", "3", "3", "1", "1"},
        {"KitListScrollBar:SetValue(20 * 16)", "20", "4", "1", "0"},
        {"KitListScrollBarScrollUpButton:Click()", "19", "5", "1", "1"},
    };
    for (const Case& c : cases) {
        if (!c.step.empty()) kit_run(host, c.step);
        EXPECT_EQ(kit_eval(host, "KitList.offset, KitRepaints, "
                                 "KitListScrollBarScrollUpButton:IsEnabled(), KitListScrollBarScrollDownButton:IsEnabled()"),
                  (std::vector<std::string>{std::string(c.offset), std::string(c.repaints), std::string(c.up_enabled),
                                            std::string(c.down_enabled)}))
            << c.step;
    }
}

// Checks both directions of the link: QuarnelScroll_SyncBar and the scroll functions move the bar
// after the frame, and the bar's OnValueChanged handler, set in this scene, moves the frame after
// the bar.
TEST(LayerKit, ARealScrollBarMirrorsItsFrameAndHidesWithItsTroughWhenNothingScrolls) {
    auto host = kit_layer_host();
    kit_run(host, R"lua(
        local scroll = CreateFrame("ScrollFrame", "KitPane", UIParent);
        scroll:SetWidth(100); scroll:SetHeight(100); scroll:SetPoint("CENTER", UIParent, "CENTER", 0, 0);
        local child = CreateFrame("Frame", "KitPaneChild", scroll);
        child:SetWidth(100); child:SetHeight(100);
        scroll:SetScrollChild(child);
        CreateFrame("Frame", "KitPaneBarTrough", scroll, "QuarnelScrollTroughTemplate");
        local bar = CreateFrame("Slider", "KitPaneBar", scroll, "QuarnelScrollBarTemplate");
        bar:SetPoint("TOPLEFT", scroll, "TOPRIGHT", 0, -16); bar:SetPoint("BOTTOMLEFT", scroll, "BOTTOMRIGHT", 0, 16);
        bar:SetScript("OnValueChanged", function() QuarnelScrollBar_OnValueChanged(this, arg1); end);
    )lua");
    kit_frame(host);
    // Child and frame are both 100 high here, so there is nothing to scroll and the sync must hide
    // the bar and its trough.
    kit_run(host, "KitPane:UpdateScrollChildRect(); QuarnelScroll_SyncBar(KitPane)");
    EXPECT_EQ(kit_eval(host, "tostring(KitPaneBar:IsShown()), tostring(KitPaneBarTrough:IsShown())"),
              (std::vector<std::string>{"nil", "nil"}));

    // A child 250 high in a frame 100 high leaves a range of 250 - 100 = 150. The scroll rectangle
    // is updated before the bar is synced, because the sync depends on the range.
    kit_run(host, "KitPaneChild:SetHeight(250)");
    kit_frame(host);
    kit_run(host, "KitPane:UpdateScrollChildRect(); QuarnelScroll_SyncBar(KitPane)");
    EXPECT_EQ(kit_eval(host, "KitPaneBar:IsShown(), KitPaneBarTrough:IsShown(), KitPane:GetVerticalScrollRange()"),
              (std::vector<std::string>{"1", "1", "150"}));
    // The trough is seated around the bar and its arrows.
    EXPECT_EQ(kit_eval(host, "KitPaneBarTrough:GetTop() - KitPaneBar:GetTop(), KitPaneBar:GetBottom() - KitPaneBarTrough:GetBottom()"),
              (std::vector<std::string>{"21", "20"}));

    struct Case {
        std::string_view step;
        std::string_view scroll;
    };
    // The bar snaps to whole steps of 20, so at 150 and 130 it shows the nearest step; the frame's
    // scroll is never moved by that.
    struct Scroll {
        std::string_view step;
        std::string_view scroll;
        std::string_view bar;
    };
    // Each step continues from the scroll the last one left. From 150 a notch up gives 130, worked
    // out from the frame's own scroll and not from the 160 the bar shows. The bar shows 130 / 20 =
    // 6.5 as step 7, which is 140. If that rounded value were written back, the frame would land
    // on 140 and the third row would fail.
    const std::vector<Scroll> scrolls = {
        {"QuarnelScroll_OnMouseWheel(KitPane, -1)", "20", "20"},  // a notch down
        {"QuarnelScroll_Step(KitPane, 500)", "150", "160"},       // clamped to the range
        {"QuarnelScroll_OnMouseWheel(KitPane, 1)", "130", "140"},
        {"QuarnelScroll_Step(KitPane, -500)", "0", "0"},
        {"KitPaneBar:SetValue(60)", "60", "60"},  // the bar drives the frame
        {"KitPaneBar:SetValue(400)", "150", "160"},
    };
    for (const Scroll& c : scrolls) {
        kit_run(host, c.step);
        EXPECT_EQ(kit_eval(host, "KitPane:GetVerticalScroll(), KitPaneBar:GetValue()"),
                  (std::vector<std::string>{std::string(c.scroll), std::string(c.bar)}))
            << c.step;
    }
}

// The trough is a child of UIParent, not of the scroll frame, so hiding the frame does not hide it
// by itself; QuarnelScrollTrough_Follow has to tie the two together. It is called twice for one
// frame, and once for a name that does not exist, which must do no harm.
TEST(LayerKit, AServedGameFauxFramesTroughFollowsItsFrameAndKeepsItsHandlers) {
    auto host = kit_layer_host();
    kit_run(host, R"lua(
        local frame = CreateFrame("ScrollFrame", "KitFaux", UIParent);
        frame:SetWidth(100); frame:SetHeight(100); frame:SetPoint("CENTER", UIParent, "CENTER", 0, 0);
        KitShows = 0;
        frame:SetScript("OnShow", function() KitShows = KitShows + 1; end);
        CreateFrame("Frame", "KitFauxScrollBarTrough", UIParent, "QuarnelScrollTroughTemplate");
        local bar = CreateFrame("Slider", "KitFauxScrollBar", frame, "QuarnelScrollBarTemplate");
        bar:SetPoint("TOPLEFT", frame, "TOPRIGHT", 6, -16); bar:SetPoint("BOTTOMLEFT", frame, "BOTTOMRIGHT", 6, 16);
        QuarnelScrollTrough_Follow("KitFaux");
        QuarnelScrollTrough_Follow("KitFaux");
        QuarnelScrollTrough_Follow("KitNoSuchFrame");
    )lua");
    EXPECT_EQ(kit_eval1(host, "tostring(KitFauxScrollBarTrough:IsShown())"), "1");
    kit_run(host, "KitFaux:Hide()");
    EXPECT_EQ(kit_eval1(host, "tostring(KitFauxScrollBarTrough:IsShown())"), "nil");
    kit_run(host, "KitFaux:Show()");
    // KitShows is 1 after one hide and one show. A follow that replaced the frame's OnShow handler
    // would leave 0, and one that chained it again on the second call could give 2.
    EXPECT_EQ(kit_eval(host, "tostring(KitFauxScrollBarTrough:IsShown()), KitShows"),
              (std::vector<std::string>{"1", "1"}))
        << "the frame's own show handler runs once, however often the trough was told to follow";
    kit_frame(host);
    // Positions are read after a frame has run. The trough reaches 8 past the bar on the left and
    // 7 on the right, so it is 15 wider than the bar.
    EXPECT_EQ(kit_eval(host, "KitFauxScrollBarTrough:GetLeft() - KitFauxScrollBar:GetLeft(), "
                             "KitFauxScrollBarTrough:GetRight() - KitFauxScrollBar:GetRight()"),
              (std::vector<std::string>{"-8", "7"}));
}

// The options window when the layer has none yet: a frame with a close button. Either way, the close
// button's clicks are counted.
constexpr std::string_view kOptionsStandIn = R"lua(
    if ( not QuarnelOptionsFrame ) then
        local options = CreateFrame("Frame", "QuarnelOptionsFrame", UIParent);
        options:Hide();
        local close = CreateFrame("Button", "QuarnelOptionsFrameCloseButton", options);
        close:SetScript("OnClick", function() QuarnelOptionsFrame:Hide(); end);
    end
    KitOptionCloses = 0;
    local onClick = QuarnelOptionsFrameCloseButton:GetScript("OnClick");
    QuarnelOptionsFrameCloseButton:SetScript("OnClick", function()
        KitOptionCloses = KitOptionCloses + 1;
        onClick();
    end);
)lua";

// Each ToggleGameMenu call may undo one layer only: popup first, then options window, then the
// menu itself. The click counter shows that the window is closed through its close button, so
// whatever that button's handler does also runs on Escape.
TEST(LayerKit, EscapeClosesAPopupThenTheOptionsWindowBeforeTheMenuOpens) {
    auto host = kit_layer_host();
    kit_run(host, kOptionsStandIn);
    const std::string state = "tostring(FixturePopup:IsShown()), tostring(QuarnelOptionsFrame:IsShown()), "
                              "tostring(GameMenuFrame:IsShown()), KitOptionCloses";
    struct Case {
        std::string_view step;
        std::vector<std::string> after;  // popup, options, menu, close-button clicks
    };
    // The steps share one host and build on each other. The first shows popup and window together
    // and must close just the popup; the fourth closes the menu again, so that the micro button's
    // step starts with it hidden.
    const std::vector<Case> cases = {
        {"FixturePopup:Show(); QuarnelOptionsFrame:Show(); ToggleGameMenu()", {"nil", "1", "nil", "0"}},
        {"ToggleGameMenu()", {"nil", "nil", "nil", "1"}},
        {"ToggleGameMenu()", {"nil", "nil", "1", "1"}},
        {"ToggleGameMenu()", {"nil", "nil", "nil", "1"}},
        // The micro button's click closes the window and toggles the menu at once.
        {"QuarnelOptionsFrame:Show(); MainMenuMicroButton:Click()", {"nil", "nil", "1", "2"}},
    };
    for (const Case& c : cases) {
        kit_run(host, c.step);
        EXPECT_EQ(kit_eval(host, state), c.after) << c.step;
    }
}

// IsOptionFrameOpen has to report the layer's window, and UpdateMicroButtons has to keep the menu
// button pushed while that window is shown and release it once it is hidden. The button is read
// after an explicit update each time.
TEST(LayerKit, TheOptionsWindowAnswersForTheServedGamesOptionWindowsAndHoldsTheMicroButton) {
    auto host = kit_layer_host();
    kit_run(host, kOptionsStandIn);
    EXPECT_EQ(kit_eval1(host, "tostring(IsOptionFrameOpen())"), "nil");
    kit_run(host, "QuarnelOptionsFrame:Show(); UpdateMicroButtons()");
    EXPECT_EQ(kit_eval(host, "IsOptionFrameOpen(), MainMenuMicroButton:GetButtonState()"),
              (std::vector<std::string>{"1", "PUSHED"}));
    kit_run(host, "QuarnelOptionsFrame:Hide(); UpdateMicroButtons()");
    EXPECT_EQ(kit_eval1(host, "MainMenuMicroButton:GetButtonState()"), "NORMAL");
}

TEST(LayerKit, TheEscapeMenuIsReshapedInItsColumnAndItsOptionsButtonOpensTheWindow) {
    auto host = kit_layer_host();
    kit_run(host, kOptionsStandIn);
    // The scale is set before the menu opens, so the frame's scale of 0.75 shows that the value is
    // picked up from the global and not fixed at load.
    kit_run(host, "QUARNEL_ERA_WINDOW_SCALE = 0.75; ToggleGameMenu()");
    kit_frame(host);
    EXPECT_EQ(kit_eval(host, "GameMenuFrame:GetWidth(), GameMenuFrame:GetHeight(), GameMenuFrame:GetScale()"),
              (std::vector<std::string>{"200", "267", "0.75"}));
    EXPECT_EQ(kit_eval1(host, "FixtureMenus.menuShows"), "1") << "the wrapped show handler still runs";
    // Each button's top below the frame's top, in the frame's own units.
    const auto below = [&](std::string_view name) {
        // Adding 0.5 before the floor rounds to the nearest whole unit, so small fractions from
        // layout or scaling do not matter: 31.6 and 32.4 both read as 32.
        return kit_eval1(host, "math.floor(GameMenuFrame:GetTop() - " + std::string(name) + ":GetTop() + 0.5)");
    };
    EXPECT_EQ(below("GameMenuButtonOptions"), "32");
    EXPECT_EQ(kit_eval1(host, "GameMenuButtonOptions:GetText()"), "Options");
    EXPECT_EQ(kit_eval(host, "tostring(GameMenuButtonSoundOptions:IsShown()), tostring(GameMenuButtonUIOptions:IsShown()), "
                             "tostring(GameMenuButtonKeybindings:IsShown())"),
              (std::vector<std::string>{"nil", "nil", "nil"}));
    // 21-high buttons: the folded ones take no room; the new ones are disabled.
    struct Row {
        std::string_view name;
        std::string_view top;
    };
    // Neighbours in a group are 22 apart, a height of 21 and a gap of 1: 73, 95, 117. A new group
    // starts 41 further down, a height of 21 and a gap of 20: 117 to 158, and 180 to 221. Options
    // at 32 to Edit Mode at 73 is also 41, which shows that the three hidden buttons between them
    // add nothing.
    const std::vector<Row> rows = {
        {"GameMenuButtonKeybindings", "54"},   {"QuarnelGameMenuButtonEditMode", "73"},
        {"QuarnelGameMenuButtonSupport", "95"}, {"GameMenuButtonMacros", "117"},
        {"GameMenuButtonLogout", "158"},       {"GameMenuButtonQuit", "180"},
        {"GameMenuButtonContinue", "221"},
    };
    for (const Row& row : rows) EXPECT_EQ(below(row.name), row.top) << row.name;
    EXPECT_EQ(kit_eval(host, "QuarnelGameMenuButtonEditMode:GetText(), tostring(QuarnelGameMenuButtonEditMode:IsEnabled()), "
                             "QuarnelGameMenuButtonSupport:GetText(), tostring(QuarnelGameMenuButtonSupport:IsEnabled())"),
              (std::vector<std::string>{"Edit Mode", "0", "Support", "0"}));
    // The title took the menu's font.
    EXPECT_EQ(kit_eval1(host, R"lua(
        local regions = { GameMenuFrame:GetRegions() };
        for i = 1, table.getn(regions) do
            local r = regions[i];
            if ( r:IsObjectType("FontString") and r:GetText() == MAIN_MENU ) then return r:GetFontObject():GetName(); end
        end
        return "no title")lua"),
              "QuarnelGameFontNormalMed1");

    kit_run(host, "GameMenuButtonOptions:Click()");
    EXPECT_EQ(kit_eval(host, "tostring(GameMenuFrame:IsShown()), tostring(QuarnelOptionsFrame:IsShown())"),
              (std::vector<std::string>{"nil", "1"}));
}

// Samples the first, a middle and the last of the twelve spell buttons; each must give the same
// sizes and model scale.
TEST(LayerKit, PetSpellbookAutocastWidgetsTakeThePetBarProportions) {
    auto host = kit_layer_host();
    kit_run(host, "SpellBookFrame:Show(); for i = 1, 12 do getglobal('SpellButton'..i..'AutoCast'):Show() end");
    kit_frame(host);
    for (int i : {1, 7, 12}) {
        const std::string name = "SpellButton" + std::to_string(i);
        EXPECT_EQ(kit_eval(host, "string.format('%.2f %.2f %.2f %.2f %.2f', " + name + "AutoCastable:GetWidth(), " + name +
                                     "AutoCastable:GetHeight(), " + name + "AutoCast:GetWidth(), " + name +
                                     "AutoCast:GetHeight(), " + name + "AutoCast:GetModelScale())"),
                  (std::vector<std::string>{"71.53 71.53 37.00 37.00 1.48"}))
            << name;
        // Compares the midpoints of the left and right edges exactly, without rounding, and covers
        // the horizontal direction only.
        EXPECT_EQ(kit_eval(host, "tostring((" + name + "AutoCast:GetLeft() + " + name + "AutoCast:GetRight()) / 2 == (" + name +
                                     ":GetLeft() + " + name + ":GetRight()) / 2)"),
                  (std::vector<std::string>{"true"}))
            << name << " is centred on its button";
    }
}

TEST(LayerKit, FixesSwitchFriendlyPlatesApartKeepAHoveredChatAndReseatTheDurabilityFrame) {
    auto host = kit_layer_host();
    // The four nameplate functions are replaced after the layer has loaded, so UpdateNameplates
    // must look them up when it runs. Each replacement appends a mark, which records both the
    // calls and their order.
    kit_run(host, R"lua(
        KitPlates = "";
        ShowNameplates = function() KitPlates = KitPlates .. "E+" end;
        HideNameplates = function() KitPlates = KitPlates .. "E-" end;
        ShowFriendNameplates = function() KitPlates = KitPlates .. "F+" end;
        HideFriendNameplates = function() KitPlates = KitPlates .. "F-" end;
    )lua");
    struct Plates {
        std::string_view enemy;
        std::string_view friendly;
        std::string_view calls;
    };
    // All four combinations of the two switches are covered. Every update makes one enemy call and
    // then one friendly call, and neither switch affects the other's call: friendly on alone gives
    // "E-F+".
    const std::vector<Plates> plates = {
        {"nil", "nil", "E-F-"}, {"1", "nil", "E+F-"}, {"nil", "1", "E-F+"}, {"1", "1", "E+F+"}};
    for (const Plates& p : plates) {
        kit_run(host, "KitPlates = ''; NAMEPLATES_ON = " + std::string(p.enemy) + "; FRIENDNAMEPLATES_ON = " +
                          std::string(p.friendly) + "; UpdateNameplates()");
        EXPECT_EQ(kit_eval1(host, "KitPlates"), p.calls);
    }
    // The friendly switch must be among the host's saved variables, or the choice would not be
    // kept between sessions.
    const auto names = host.saved_variable_names();
    EXPECT_NE(std::find(names.begin(), names.end(), "FRIENDNAMEPLATES_ON"), names.end());

    // The chat tab's fade keeps the frame's faded alpha only while the pointer is over the frame.
    kit_run(host, "ChatFrame1.oldAlpha = 0.4; FixtureMenus.hovered = ChatFrame1; FCF_ChatTabFadeFinished(ChatFrame1Tab, ChatFrame1)");
    EXPECT_EQ(kit_eval(host, "ChatFrame1.oldAlpha, tostring(ChatFrame1Tab:IsShown())"),
              (std::vector<std::string>{"0.4", "nil"}));
    // With nothing hovered the same call clears oldAlpha to nil, where the hovered call before it
    // kept 0.4.
    kit_run(host, "FixtureMenus.hovered = nil; FCF_ChatTabFadeFinished(ChatFrame1Tab, ChatFrame1)");
    EXPECT_EQ(kit_eval1(host, "tostring(ChatFrame1.oldAlpha)"), "nil");

    // The durability frame's own handler runs, then the managed frames are placed again.
    const std::string before = kit_eval1(host, "FixtureMenus.managed");
    host.fire_event("UPDATE_INVENTORY_ALERTS", {});
    EXPECT_EQ(kit_eval1(host, "FixtureMenus.durabilityEvents"), "1");
    EXPECT_EQ(kit_eval1(host, "FixtureMenus.managed - " + before), "1");
}

}  // namespace
}  // namespace quarnel_app::ui_script::kit_test
