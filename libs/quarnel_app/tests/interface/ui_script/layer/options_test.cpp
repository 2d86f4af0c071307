// The layer's options window over the fixture core: its rows' stores, the staged sliders and the
// Apply button, the read-outs, the drop-downs' shown values, the search and the dependencies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/interface/ui_script/addons/addon.hpp"
#include "quarnel_formats/data_names.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cvars/state.hpp"
#include "quarnel_ui/source.hpp"
#include "quarnel_ui/status.hpp"
#include "quarnel_ui/toc.hpp"
#include "tests/fixtures/installation/global_strings_files.hpp"
#include "tests/fixtures/installation/interface_files.hpp"

namespace interface_ui_script_layer_options_test_file {

namespace {

using quarnel_ui::script::UiScript;
namespace inst = quarnel_fixtures::installation;
namespace addons = quarnel_app::ui_script::addons;

std::string options_test_lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::ranges::replace(out, '/', '\\');
    return out;
}

// The fixture core's files by lower-cased archive path.
std::map<std::string, std::string> options_test_core_files() {
    std::map<std::string, std::string> files;
    for (auto& [path, bytes] : inst::global_string_files()) files[options_test_lower(path)] = {bytes.begin(), bytes.end()};
    for (auto& [path, bytes] : inst::framexml_files()) files[options_test_lower(path)] = {bytes.begin(), bytes.end()};
    return files;
}

// Every problem of the files loaded, in load order.
struct OptionsLoad {
    std::vector<std::string> problems;
};

void options_test_load_file(UiScript& host, const std::string& path, const std::optional<std::string>& bytes,
                            const quarnel_ui::loader::Provider& provider, OptionsLoad& out) {
    if (!bytes) {
        out.problems.push_back(path + ": not found");
        return;
    }
    if (quarnel_ui::status::runs_as_lua(path)) {
        const std::string_view code = quarnel_ui::source::chunk(*bytes);
        const auto ran = host.run_chunk_named(
            std::span(reinterpret_cast<const uint8_t*>(code.data()), code.size()), "@" + path);
        if (!ran) out.problems.push_back(path + ": " + ran.error().message);
        return;
    }
    auto parsed = quarnel_ui::framexml::parse(quarnel_ui::source::decode(std::string_view(*bytes)));
    if (!parsed) {
        out.problems.push_back(path + ": " + parsed.error().message());
        return;
    }
    auto report = quarnel_ui::loader::load_in(host, *parsed, path, provider);
    for (auto& e : report.errors) out.problems.push_back(path + ": " + e);
    for (auto& e : report.missing) out.problems.push_back(path + ": missing " + e);
}

// A host with the program's settings, the fixture core and the embedded layer.
struct OptionsWindow : ::testing::Test {
    UiScript host{std::move(*UiScript::create())};
    OptionsLoad load;

    void SetUp() override {
        const auto core = options_test_core_files();
        const quarnel_ui::loader::Provider provider = [&core](std::string_view path) -> std::optional<std::string> {
            auto it = core.find(options_test_lower(path));
            if (it == core.end()) it = core.find(options_test_lower("Interface\\FrameXML\\" + std::string(path)));
            if (it == core.end()) return std::nullopt;
            return it->second;
        };
        // The program's settings, as the game side seeds every new interpreter.
        std::vector<quarnel_ui::script::cvars::SeededCvar> seeded;
        for (const auto& [name, value] : quarnel_app::cvars::registered_pairs()) seeded.push_back({name, value, value});
        host.seed_cvars(seeded);
        const auto toc = quarnel_ui::toc::Toc::parse(*provider(inst::kFrameXmlToc));
        for (const std::string& file : toc.files()) {
            const std::string path = "Interface\\FrameXML\\" + file;
            options_test_load_file(host, path, provider(path), provider, load);
        }
        // The embedded layer, whole, as an interface build loads it after the core.
        const addons::Addon layer = addons::Addon::layer();
        for (std::string& problem : layer.load_files(host, layer.toc.files())) load.problems.push_back(std::move(problem));
        load_errors = host.take_errors();
    }
    std::vector<std::string> load_errors;

    std::string eval(std::string_view expression) {
        auto results = host.eval(expression);
        if (!results) return "error: " + results.error().message;
        std::string joined;
        for (size_t i = 0; i < results->size(); ++i) joined += (i ? "|" : "") + (*results)[i];
        return joined;
    }
    void run(std::string_view code) {
        const auto ran = host.run(code);
        ASSERT_TRUE(ran) << ran.error().message;
    }

};

constexpr std::string_view kBody = "QuarnelOptionsFrameContainerBody";

// A row's frame name: the page frame's name followed by the row key.
std::string row_name(std::string_view category, std::string_view row) {
    return std::string(kBody) + std::string(category) + std::string(row);
}

TEST_F(OptionsWindow, LoadsHiddenWithEveryPage) {
    EXPECT_EQ(load.problems, std::vector<std::string>{});
    EXPECT_EQ(load_errors, std::vector<std::string>{});
    EXPECT_EQ(eval("QuarnelOptionsFrame:IsShown() and 1 or 0"), "0");
    EXPECT_EQ(eval("UIPanelWindows and UIPanelWindows.QuarnelOptionsFrame and UIPanelWindows.QuarnelOptionsFrame.area or 'none'"),
              eval("UIPanelWindows and 'center' or 'none'"));
    // Every category but the key bindings has its rows, each a frame under its page.
    EXPECT_EQ(eval("table.getn(QUARNEL_OPTIONS_PAGE_ROWS.Controls), table.getn(QUARNEL_OPTIONS_PAGE_ROWS.Interface), "
                   "table.getn(QUARNEL_OPTIONS_PAGE_ROWS.Combat), table.getn(QUARNEL_OPTIONS_PAGE_ROWS.Graphics), "
                   "QUARNEL_OPTIONS_PAGE_ROWS.Keybindings == nil and 'none' or 'some'"),
              "17|13|17|9|none");
    EXPECT_EQ(eval("QuarnelOptionsFrameContainerBodyAudioRowEnableAll:GetParent():GetName()"), row_name("Audio", ""));
    // Loaded before the saved variables, the quest-tracking switch reads "1" and is saved.
    EXPECT_EQ(eval("AUTO_QUEST_WATCH, QUARNEL_ERA_WINDOW_SCALE"), "1|0.78");
}

// Shows the window on a category and reports the script errors raised meanwhile.
struct OptionsOpen : OptionsWindow {
    void open(std::string_view category) {
        run("QuarnelOptionsFrame:Show()");
        run("QuarnelOptionsFrame_SelectCategory('" + std::string(category) + "')");
    }
    void TearDown() override {
        EXPECT_EQ(host.take_errors(), std::vector<std::string>{});
        EXPECT_EQ(host.take_warnings(), std::vector<std::string>{});
    }
};

TEST_F(OptionsOpen, CheckboxClicksWriteTheirStores) {
    struct Case {
        std::string_view category, row, store;  // the store as an expression
        std::string before, after_click, after_second;
    };
    const std::vector<Case> cases = {
        // Inverted: checked means the setting is off.
        {"Controls", "RowStickyTarget", "GetCVar('deselectOnClick')", "1", "0", "1"},
        {"Chat", "RowSpamFilter", "GetCVar('spamFilter')", "1", "0", "1"},
        {"Controls", "RowAutoLoot", "GetCVar('autoLootDefault')", "0", "1", "0"},
        // A global and the setting-changed argument of a setting.
        {"Interface", "RowTargetOfTarget", "SHOW_TARGET_OF_TARGET", "0", "1", "0"},
        // A function row: the getter's truth, the setter given the text.
        {"Interface", "RowShowCloak", "ShowingCloak() and 'on' or 'off'", "on", "off", "on"},
        // The multi-bar setter stores 1 or nil.
        {"ActionBars", "RowMultiBar3", "tostring(SHOW_MULTI_ACTIONBAR_3)", "nil", "1", "nil"},
        // The partner is written with the same value.
        {"Combat", "RowPetDamage", "GetCVar('PetMeleeDamage') .. GetCVar('PetSpellDamage')", "11", "00", "11"},
        {"Nameplates", "RowEnemyPlates", "tostring(NAMEPLATES_ON)", "nil", "1", "nil"},
        // A setting written with its setting-changed argument.
        {"Interface", "RowStatusText", "GetCVar('statusBarText')", "0", "1", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row));
        open(c.category);
        const std::string check = row_name(c.category, c.row) + "Check";
        EXPECT_EQ(eval(c.store), c.before);
        run(check + ":Click()");
        EXPECT_EQ(eval(c.store), c.after_click);
        run(check + ":Click()");
        EXPECT_EQ(eval(c.store), c.after_second);
    }
    // The sound follows the box, the other way round on the Audio page.
    run("OptionsSounds = {} PlaySound = function(name) table.insert(OptionsSounds, name) end");
    open("Controls");
    run(row_name("Controls", "RowAutoLoot") + "Check:Click()");
    open("Audio");
    run(row_name("Audio", "RowEnableMusic") + "Check:Click()");
    EXPECT_EQ(eval("OptionsSounds[1], OptionsSounds[2]"), "igMainMenuOptionCheckBoxOn|igMainMenuOptionCheckBoxOn");
    // Shown state follows the store: an inverted row is checked exactly on "0".
    run("SetCVar('deselectOnClick', '0')");
    open("Controls");
    EXPECT_EQ(eval(row_name("Controls", "RowStickyTarget") + "Check:GetChecked() and 1 or 0"), "1");
}

TEST_F(OptionsOpen, SlidersSnapWriteAndReadOut) {
    const std::string look = "GetCVar('cameraYawMoveSpeed') .. ' ' .. GetCVar('cameraPitchMoveSpeed')";
    struct Case {
        std::string_view category, row;
        std::string value, readout, store, stored;  // the store as an expression
    };
    const std::vector<Case> cases = {
        // The partner takes half the value.
        {"Controls", "RowMouseLookSpeed", "180", "180", look, "180 90"},
        // Snapped to the step's grid from the minimum.
        {"Controls", "RowMouseLookSpeed", "213", "210", look, "210 105"},
        {"Controls", "RowMaxCameraDistance", "1.7", "26 yd", "GetCVar('cameraDistanceMaxFactor')", "1.7"},
        {"Controls", "RowMaxCameraDistance", "2.0", "30 yd", "GetCVar('cameraDistanceMaxFactor')", "2"},
        {"Controls", "RowMaxCameraDistance", "1.73", "26 yd", "GetCVar('cameraDistanceMaxFactor')", "1.7"},
        {"Controls", "RowMouseSpeed", "1.25", "125%", "GetCVar('mousespeed')", "1.25"},
        {"Graphics", "RowWorldDetail", "1", "Medium", "GetCVar('WorldDetail')", "1"},
        {"Graphics", "RowWeatherDensity", "3", "Full", "GetCVar('weatherDensity')", "3"},
        {"Graphics", "RowFarclip", "477", "477", "GetCVar('farclip')", "477"},
        {"Audio", "RowMusic", "0.4", "40%", "GetCVar('MusicVolume')", "0.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.value);
        open(c.category);
        const std::string control = row_name(c.category, c.row) + "Control";
        run(control + "Slider:SetValue(" + c.value + ")");
        EXPECT_EQ(eval(control + "Value:GetText()"), c.readout);
        EXPECT_EQ(eval(c.store), c.stored);
    }
}

TEST_F(OptionsOpen, GraphicsSlidersTakeTheServedTableOnShow) {
    open("Graphics");
    const std::string brightness = row_name("Graphics", "RowBrightness") + "Control";
    // The fixture's table gives the range -0.5 to 0.5: -0.2 is 30% of the travel, written as a number.
    run(brightness + "Slider:SetValue(-0.2)");
    EXPECT_EQ(eval(brightness + "Value:GetText()"), "30%");
    EXPECT_EQ(eval("GetCVar('gamma')"), "1.200000");
    EXPECT_EQ(eval("QuarnelOptionsFrame_ReadRow(" + row_name("Graphics", "RowBrightness") + ")"), "-0.2");
    // Its default is 1 minus the gamma setting's default.
    run("QuarnelOptionsFrameContainerDefaultsButton:Click()");
    EXPECT_EQ(eval("GetCVar('gamma'), " + brightness + "Value:GetText()"), "1.000000|50%");
    // An addon's change to the table reaches the row the next time the page shows.
    run("OptionsFrameSliders[2].maxValue = 1277 OptionsFrameSliders[2].valueStep = 50");
    open("Controls");
    open("Graphics");
    const std::string farclip = row_name("Graphics", "RowFarclip") + "ControlSlider";
    EXPECT_EQ(eval("string.format('%d %d', " + farclip + ":GetMinMaxValues()) .. ' ' .. " + farclip + ":GetValueStep()"),
              "177 1277 50");
}

TEST_F(OptionsOpen, UiScaleIsStagedUntilApply) {
    run("SetCVar('uiScale', '0.9')");
    open("Graphics");
    const std::string slider = row_name("Graphics", "RowUiScale") + "ControlSlider";
    const auto apply_shown = [this] { return eval("QuarnelOptionsFrameApplyButton:IsShown() and 1 or 0"); };
    EXPECT_EQ(apply_shown(), "0");
    run(slider + ":SetValue(0.75)");
    EXPECT_EQ(apply_shown(), "1");
    EXPECT_EQ(eval("GetCVar('uiScale')"), "0.9");
    // Back to the stored value: nothing staged.
    run(slider + ":SetValue(0.9)");
    EXPECT_EQ(apply_shown(), "0");
    // A staged value survives a category switch, and closing the window forgets it.
    run(slider + ":SetValue(0.8)");
    open("Controls");
    EXPECT_EQ(apply_shown(), "1");
    run("QuarnelOptionsFrameCloseButton:Click()");
    open("Graphics");
    EXPECT_EQ(apply_shown(), "0");
    EXPECT_EQ(eval("string.format('%.2f', " + slider + ":GetValue())"), "0.90");
    EXPECT_EQ(eval("GetCVar('uiScale')"), "0.9");
    // Apply writes it.
    run(slider + ":SetValue(0.8)");
    run("QuarnelOptionsFrameApplyButton:Click()");
    EXPECT_EQ(eval("GetCVar('uiScale')"), "0.8");
    EXPECT_EQ(apply_shown(), "0");
}

TEST_F(OptionsOpen, DropDownsShowTheNearestEntry) {
    const std::string text = row_name("Controls", "RowCameraFollowStyle") + "DropDownText:GetText()";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1", "Smart"}, {"2", "Always"}, {"0", "Never"}, {"3", "Never"}, {"1.2", "Smart"}, {"1.6", "Always"}, {"-4", "Never"}};
    for (const auto& [stored, shown] : cases) {
        SCOPED_TRACE(stored);
        run("SetCVar('cameraSmoothStyle', '" + stored + "')");
        open("Controls");
        EXPECT_EQ(eval(text), shown);
    }
    // Picking an entry writes its value; "Never" turns the follow speed off.
    run(row_name("Controls", "RowCameraFollowStyle") + "DropDownButton:Click()");
    run("FixtureDropDown_Pick(2)");
    EXPECT_EQ(eval("GetCVar('cameraSmoothStyle')"), "2");
    EXPECT_EQ(eval(text), "Always");
    const std::string follow = row_name("Controls", "RowAutoFollowSpeed");
    EXPECT_EQ(eval(follow + ".disabled and 1 or 0"), "0");
    run(row_name("Controls", "RowCameraFollowStyle") + "DropDownButton:Click()");
    run("FixtureDropDown_Pick(3)");
    EXPECT_EQ(eval("GetCVar('cameraSmoothStyle')"), "0");
    EXPECT_EQ(eval(follow + ".disabled and 1 or 0"), "1");
    // A global that is no entry's value shows as it is.
    run("SHOW_TARGET_OF_TARGET_STATE = 'odd'");
    open("Interface");
    EXPECT_EQ(eval(row_name("Interface", "RowTargetOfTargetMode") + "DropDownText:GetText()"), "odd");
}

TEST_F(OptionsOpen, HoverShowsTheRowsTooltip) {
    open("Interface");
    const std::string mode = row_name("Interface", "RowTargetOfTargetMode");
    // The matched entry's own tooltip takes the row's place.
    run("SHOW_TARGET_OF_TARGET_STATE = '2'");
    open("Interface");
    run("QuarnelOptionsFrame_RowOnEnter(" + mode + ")");
    EXPECT_EQ(eval("GameTooltip:IsShown() and GameTooltipTextLeft1:GetText()"), "Shows your target's target while you are in a party.");
    EXPECT_EQ(eval(mode + "Hover:IsShown() and 1 or 0"), "1");
    run("QuarnelOptionsFrame_RowOnLeave(" + mode + ")");
    EXPECT_EQ(eval("GameTooltip:IsShown() and 1 or 0"), "0");
    EXPECT_EQ(eval(mode + "Hover:IsShown() and 1 or 0"), "0");
    // A row whose tooltip global does not exist shows none.
    open("Controls");
    run("GameTooltip:Show()");
    run("QuarnelOptionsFrame_RowOnEnter(" + row_name("Controls", "RowAutoLoot") + ")");
    EXPECT_EQ(eval("GameTooltip:IsShown() and 1 or 0"), "0");
}

TEST_F(OptionsOpen, CombatTextRowsFollowTheMasterAndTheClass) {
    const std::vector<std::string> text_rows = {
        "RowFloatMode", "RowLowHealthMana", "RowAuras", "RowAuraFade", "RowCombatState", "RowDodgeParryMiss",
        "RowResistances", "RowReputation", "RowReactives", "RowFriendlyNames", "RowComboPoints", "RowEnergyGains",
        "RowHonorGained"};
    const auto disabled = [&](std::string_view row) { return eval(row_name("Combat", row) + ".disabled and 1 or 0"); };
    struct Case {
        std::string master, token;
        std::string text_rows, combo;
    };
    for (const Case& c : std::vector<Case>{{"0", "WARRIOR", "1", "1"}, {"1", "WARRIOR", "0", "1"}, {"1", "ROGUE", "0", "0"},
                                           {"1", "DRUID", "0", "0"}, {"0", "ROGUE", "1", "1"}}) {
        SCOPED_TRACE(c.master + " " + c.token);
        run("SHOW_COMBAT_TEXT = '" + c.master + "' UnitClass = function() return 'Someone', '" + c.token + "' end");
        open("Combat");
        for (const std::string& row : text_rows)
            if (row != "RowComboPoints") {
                EXPECT_EQ(disabled(row), c.text_rows) << row;
            }
        EXPECT_EQ(disabled("RowComboPoints"), c.combo);
        for (std::string_view row : {"RowCombatText", "RowShowDamage", "RowPeriodicDamage", "RowPetDamage"})
            EXPECT_EQ(disabled(row), "0") << row;
    }
    // A greyed checkbox is disabled; the damage children follow "CombatDamage".
    EXPECT_EQ(eval(row_name("Combat", "RowAuras") + "Check:IsEnabled()"), "0");
    run(row_name("Combat", "RowShowDamage") + "Check:Click()");
    EXPECT_EQ(eval("GetCVar('CombatDamage')"), "0");
    EXPECT_EQ(disabled("RowPetDamage"), "1");
    EXPECT_EQ(disabled("RowPeriodicDamage"), "1");
    // Turning the master on from its checkbox enables the rows at once.
    run(row_name("Combat", "RowCombatText") + "Check:Click()");
    EXPECT_EQ(eval("SHOW_COMBAT_TEXT"), "1");
    EXPECT_EQ(disabled("RowAuras"), "0");
}

TEST_F(OptionsOpen, EachPagesDependentRowsFollowTheirStore) {
    struct Case {
        std::string_view category;
        std::string store_off, store_on;  // chunks turning the store off and on
        std::vector<std::string_view> dependent, independent;
    };
    const std::vector<Case> cases = {
        {"Controls", "SetCVar('cameraSmoothStyle', '3')", "SetCVar('cameraSmoothStyle', '2')", {"RowAutoFollowSpeed"},
         {"RowMouseLookSpeed"}},
        {"Nameplates", "SetCVar('UnitNamePlayer', '0')", "SetCVar('UnitNamePlayer', '1')", {"RowGuildNames"},
         {"RowNpcNames"}},
        {"Interface", "SHOW_TARGET_OF_TARGET = '0'", "SHOW_TARGET_OF_TARGET = '1'", {"RowTargetOfTargetMode"},
         {"RowTargetOfTarget"}},
        {"ActionBars", "SHOW_MULTI_ACTIONBAR_3 = nil", "SHOW_MULTI_ACTIONBAR_3 = 1", {"RowMultiBar4"}, {"RowMultiBar1"}},
        {"Audio", "SetCVar('MasterSoundEffects', '0')", "SetCVar('MasterSoundEffects', '1')",
         {"RowEnableAmbience", "RowEnableErrorSpeech"}, {"RowEnableMusic", "RowMaster"}},
    };
    const auto disabled = [this](std::string_view category, std::string_view row) {
        return eval(row_name(category, row) + ".disabled and 1 or 0");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category));
        for (const auto& [chunk, expected] : {std::pair{c.store_off, "1"}, std::pair{c.store_on, "0"}}) {
            run(chunk);
            open(c.category);
            for (std::string_view row : c.dependent) EXPECT_EQ(disabled(c.category, row), expected) << row;
            for (std::string_view row : c.independent) EXPECT_EQ(disabled(c.category, row), "0") << row;
        }
    }
    // A greyed slider takes no pointer and hides its thumb.
    run("SetCVar('cameraSmoothStyle', '0')");
    open("Controls");
    const std::string slider = row_name("Controls", "RowAutoFollowSpeed") + "ControlSlider";
    EXPECT_EQ(eval(slider + ":IsMouseEnabled() and 1 or 0, " + slider + ":GetThumbTexture():IsShown() and 1 or 0"), "0|0");
}

TEST_F(OptionsOpen, DefaultsWriteThePagesDefaults) {
    run("SetCVar('deselectOnClick', '0') SetCVar('cameraYawMoveSpeed', '250') SetCVar('cameraSmoothStyle', '0')");
    open("Controls");
    run("QuarnelOptionsFrameContainerDefaultsButton:Click()");
    EXPECT_EQ(eval("GetCVar('deselectOnClick'), GetCVar('cameraYawMoveSpeed'), GetCVar('cameraSmoothStyle')"),
              eval("GetCVarDefault('deselectOnClick'), GetCVarDefault('cameraYawMoveSpeed'), GetCVarDefault('cameraSmoothStyle')"));
    EXPECT_EQ(eval(row_name("Controls", "RowStickyTarget") + "Check:GetChecked() and 1 or 0"), "0");
    // A global row's default is its value when the window loaded; a function row's its stated one.
    run("SHOW_NEWBIE_TIPS = '0' FixtureShowingHelm = nil");
    open("Interface");
    run("QuarnelOptionsFrameContainerDefaultsButton:Click()");
    EXPECT_EQ(eval("SHOW_NEWBIE_TIPS, ShowingHelm()"), "1|1");
}

// Types a search text: the box reports its change at the next tick.
void search(OptionsWindow& w, std::string_view text) {
    w.run("QuarnelOptionsFrameSearchBox:SetText('" + std::string(text) + "')");
    w.host.tick(0.02f);
}

// The rows, heads and binding rows a search shows, in order.
std::string shown_items(OptionsWindow& w) {
    return w.eval("table.concat(QuarnelOptionsFrame_State.searchShown, ' ')");
}

TEST_F(OptionsOpen, SearchScoresAndGroups) {
    struct Score {
        std::string_view text, tag;
        std::string score;
    };
    for (const Score& c : std::vector<Score>{{"PET", "PET DAMAGE", "2"},
                                             {"damage,loot", "SHOW TARGET DAMAGE", "5"},
                                             {"damage,loot", "DETAILED LOOT INFORMATION", "3"},
                                             {"loot, damage", "SHOW TARGET DAMAGE", "5"},
                                             {"pet damage", "PET DAMAGE", "9"},
                                             {"zzz", "PET DAMAGE", "none"}}) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.tag));
        EXPECT_EQ(eval("QuarnelOptionsFrame_SearchScore(QuarnelOptionsFrame_SearchWords('" + std::string(c.text) + "'), '" +
                       std::string(c.tag) + "') or 'none'"),
                  c.score);
    }

    open("Controls");
    search(*this, "PET");
    const std::string combat_head = std::string(kBody) + "SearchHeadCombat";
    // The parent row is shown before its child.
    EXPECT_EQ(shown_items(*this).rfind(combat_head + " " + row_name("Combat", "RowShowDamage") + " " +
                                           row_name("Combat", "RowPetDamage"), 0),
              0u)
        << shown_items(*this);
    EXPECT_EQ(eval("QuarnelOptionsFrameContainerTitle:GetText()"), "Search Results");
    EXPECT_EQ(eval("QuarnelOptionsFrameContainerDefaultsButton:IsShown() and 1 or 0"), "0");
    // The remembered category stays marked while the results show.
    EXPECT_EQ(eval("local n = 0 for _, k in ipairs(QUARNEL_OPTIONS_CATEGORY_KEYS) do "
                   "if getglobal('QuarnelOptionsFrameCategory'..k).selected then n = n + 1 end end return n"),
              "1");
    EXPECT_EQ(eval(row_name("Combat", "RowAuras") + ":IsShown() and 1 or 0"), "0");
    // The first result hangs from the body's top.
    EXPECT_EQ(eval("(" + combat_head + ":GetPoint(1))"), "TOPLEFT");

    // "DAMAGE" (5) outranks "LOOT" (3): the Combat group comes first, then Chat.
    search(*this, "damage,loot");
    const std::string items = shown_items(*this);
    const auto combat = items.find(combat_head);
    const auto chat = items.find(std::string(kBody) + "SearchHeadChat");
    ASSERT_NE(combat, std::string::npos) << items;
    ASSERT_NE(chat, std::string::npos) << items;
    EXPECT_LT(combat, chat);
    EXPECT_NE(items.find(row_name("Chat", "RowLootSpam")), std::string::npos);
    EXPECT_NE(items.find(row_name("Controls", "RowAutoLoot")), std::string::npos);

    // Nothing found.
    search(*this, "zzqq");
    EXPECT_EQ(eval("QuarnelOptionsFrameContainerBodyNoResults:IsShown() and 1 or 0"), "1");
    EXPECT_EQ(shown_items(*this), "");

    // A head click ends the search on its category.
    search(*this, "PET");
    run(combat_head + ":Click()");
    EXPECT_EQ(eval("QuarnelOptionsFrameSearchBox:GetText()"), "");
    EXPECT_EQ(eval("QuarnelOptionsFrameContainerTitle:GetText()"), "Combat");
    EXPECT_EQ(eval(row_name("Combat", "RowAuras") + ":IsShown() and 1 or 0"), "1");
    EXPECT_EQ(eval(combat_head + ":IsShown() and 1 or 0"), "0");
    EXPECT_EQ(eval("QuarnelOptionsFrameContainerDefaultsButton:IsShown() and 1 or 0"), "1");
    // Hiding the window clears a search.
    search(*this, "PET");
    run("QuarnelOptionsFrame:Hide()");
    EXPECT_EQ(eval("QuarnelOptionsFrameSearchBox:GetText()"), "");
}

TEST_F(OptionsOpen, ShowingRemembersTheCategoryAndScales) {
    run("QuarnelOptionsFrame:Show()");
    EXPECT_EQ(eval("QuarnelOptionsFrameContainerTitle:GetText()"), "Controls");
    run("QuarnelOptionsFrameCategoryAudio:Click()");
    EXPECT_EQ(eval("QuarnelOptionsFrameContainerTitle:GetText()"), "Audio");
    EXPECT_EQ(eval("QuarnelOptionsFrameContainerBodyControls:IsShown() and 1 or 0"), "0");
    run("QuarnelOptionsFrame:Hide() QuarnelOptionsFrame:Show()");
    EXPECT_EQ(eval("QuarnelOptionsFrameContainerTitle:GetText()"), "Audio");
    EXPECT_EQ(eval("QuarnelOptionsFrameCategoryAudioWash:IsShown() and 1 or 0"), "1");
    EXPECT_EQ(eval("QuarnelOptionsFrameCategoryControlsWash:IsShown() and 1 or 0"), "0");
    EXPECT_EQ(eval("string.format('%.4f', QuarnelOptionsFrame:GetScale())"),
              eval("string.format('%.4f', math.min(0.78, GetScreenWidth() / 940, GetScreenHeight() / 744))"));
}

// A small binding store in place of the host's: a movement section and a pet attack.
constexpr std::string_view kOptionsBindingStore = R"lua(
OptionsKeys = { rows = { "HEADER_MOVEMENT", "MOVEFORWARD", "JUMP", "HEADER_PET", "PETATTACK" },
                keys = { MOVEFORWARD = { "W" }, JUMP = { "SPACE" }, PETATTACK = { "CTRL-SHIFT-F" } }, saves = 0 };
BINDING_NAME_PETATTACK = "Pet Attack";
BINDING_NAME_JUMP = "Jump";
BINDING_NAME_MOVEFORWARD = "Move Forward";
function GetNumBindings() return table.getn(OptionsKeys.rows); end
function GetBinding(index)
    local command = OptionsKeys.rows[index];
    if ( not command ) then return; end
    return command, unpack(OptionsKeys.keys[command] or {});
end
function GetBindingKey(command) return unpack(OptionsKeys.keys[command] or {}); end
function GetBindingAction(key)
    for command, keys in pairs(OptionsKeys.keys) do
        for _, k in ipairs(keys) do if ( k == key ) then return command; end end
    end
    return "";
end
function SetBinding(key, command)
    for _, keys in pairs(OptionsKeys.keys) do
        for i, k in ipairs(keys) do if ( k == key ) then table.remove(keys, i); break; end end
    end
    if ( command and command ~= "" ) then
        OptionsKeys.keys[command] = OptionsKeys.keys[command] or {};
        table.insert(OptionsKeys.keys[command], key);
    end
    return 1;
end
function SaveBindings() OptionsKeys.saves = OptionsKeys.saves + 1; end
function LoadBindings() end
function GetCurrentBindingSet() return 1; end
)lua";

TEST_F(OptionsOpen, BindingsJoinTheSearchAndTakeKeysWhileArmed) {
    run(kOptionsBindingStore);
    open("Controls");
    // Rows and bindings score alike; the rows come first in category order.
    search(*this, "PET");
    EXPECT_EQ(shown_items(*this), std::string(kBody) + "SearchHeadCombat " + row_name("Combat", "RowShowDamage") + " " +
                                      row_name("Combat", "RowPetDamage") + " " + std::string(kBody) +
                                      "SearchHeadKeybindings " + std::string(kBody) + "KeybindSearch1");
    EXPECT_EQ(eval("QuarnelKeyBindingsPage.searchPainted['" + std::string(kBody) + "KeybindSearch1']"), "5");
    EXPECT_EQ(eval("QuarnelOptionsFrameContainerBodyKeybindings:IsShown() and 1 or 0"), "0");

    // The key-bindings page: "Unbind Key" shown, usable only while a capsule is armed.
    run("QuarnelOptionsFrameCategoryKeybindings:Click()");
    EXPECT_EQ(eval("QuarnelOptionsFrameSearchBox:GetText()"), "");
    EXPECT_EQ(eval("QuarnelOptionsFrameContainerBodyKeybindings:IsShown() and 1 or 0, "
                   "QuarnelOptionsFrameContainerUnbindButton:IsShown() and 1 or 0, "
                   "QuarnelOptionsFrameContainerUnbindButton:IsEnabled()"),
              "1|1|0");
    const std::string rows = std::string(kBody) + "KeybindingsRow";
    run(rows + "1Header:Click()");
    run(rows + "3Key1Button:Click()");
    EXPECT_EQ(eval("QuarnelKeyBindings_IsArmed() and 1 or 0, QuarnelOptionsFrameContainerUnbindButton:IsEnabled()"), "1|1");
    // Armed, the window takes the keys: Shift+Control+F binds the chord and saves at once.
    host.set_modifiers(true, true, false);
    host.key_input("F");
    host.set_modifiers(false, false, false);
    EXPECT_EQ(eval("table.concat(OptionsKeys.keys.JUMP, ' '), table.getn(OptionsKeys.keys.PETATTACK), OptionsKeys.saves"),
              "CTRL-SHIFT-F|0|1");
    EXPECT_EQ(eval("QuarnelKeyBindings_IsArmed() and 1 or 0, QuarnelOptionsFrame:IsKeyboardEnabled() and 1 or 0"), "0|0");

    // Leaving the page, or hiding the window, disarms a capture.
    run(rows + "3Key1Button:Click()");
    run("QuarnelOptionsFrameCategoryControls:Click()");
    EXPECT_EQ(eval("QuarnelKeyBindings_IsArmed() and 1 or 0"), "0");
    run("QuarnelOptionsFrameCategoryKeybindings:Click()");
    run(rows + "3Key1Button:Click()");
    run("QuarnelOptionsFrame:Hide()");
    EXPECT_EQ(eval("QuarnelKeyBindings_IsArmed() and 1 or 0, QuarnelOptionsFrame:IsKeyboardEnabled() and 1 or 0"), "0|0");
}

TEST_F(OptionsOpen, EscapeMenuOpensTheWindowAndEscapeClosesOnlyIt) {
    run("ToggleGameMenu()");
    EXPECT_EQ(eval("GameMenuFrame:IsShown() and 1 or 0"), "1");
    run("GameMenuButtonOptions:Click()");
    EXPECT_EQ(eval("GameMenuFrame:IsShown() and 1 or 0, QuarnelOptionsFrame:IsShown() and 1 or 0, IsOptionFrameOpen()"),
              "0|1|1");
    // Escape in the search box only lets go of the focus: later letters go elsewhere.
    run("QuarnelOptionsFrameSearchBox:SetFocus()");
    host.char_input("p");
    host.key_input("ESCAPE");
    host.char_input("q");
    EXPECT_EQ(eval("QuarnelOptionsFrameSearchBox:GetText(), QuarnelOptionsFrame:IsShown() and 1 or 0"), "p|1");
    run("ToggleGameMenu()");
    EXPECT_EQ(eval("GameMenuFrame:IsShown() and 1 or 0, QuarnelOptionsFrame:IsShown() and 1 or 0"), "0|0");
    run("ToggleGameMenu()");
    EXPECT_EQ(eval("GameMenuFrame:IsShown() and 1 or 0"), "1");
}

TEST_F(OptionsOpen, TheRowsSettersCallTheServedGameOnlyWhenItHasTheFunction) {
    run(R"lua(
        OptionsCalls = {};
        local function note(text) table.insert(OptionsCalls, text); end
        UIParentLoadAddOn = function(name) note("load " .. name); end
        SetChatMouseOverDelay = function(value) note("delay " .. tostring(value)); end
        FixtureTutorials = 1;
        TutorialsEnabled = function() return FixtureTutorials; end
        ResetTutorials = function() FixtureTutorials = 1; note("reset"); end
        ClearTutorials = function() FixtureTutorials = nil; note("clear"); end
        TutorialFrame_HideAllAlerts = function() note("alerts"); end
        ShowFriendNameplates = function() note("friends shown"); end
        HideFriendNameplates = function() note("friends hidden"); end
    )lua");
    const auto calls = [this] {
        const std::string out = eval("table.concat(OptionsCalls, ', ')");
        run("OptionsCalls = {}");
        return out;
    };
    // The combat-text addon loads only while the switch is "1"; its refresh runs only when it exists.
    open("Combat");
    run(row_name("Combat", "RowCombatText") + "Check:Click()");
    EXPECT_EQ(calls(), "load " + quarnel_formats::data_names::stock_addon("CombatText"));
    run("CombatText_UpdateDisplayedMessages = function() table.insert(OptionsCalls, 'refresh') end");
    run(row_name("Combat", "RowCombatText") + "Check:Click()");
    EXPECT_EQ(calls(), "refresh");
    open("Chat");
    run(row_name("Chat", "RowRemoveChatDelay") + "Check:Click()");
    EXPECT_EQ(calls(), "delay 1");
    // The tutorials change only when the value differs from the state they are in.
    open("Interface");
    run(row_name("Interface", "RowShowTutorials") + "Check:Click()");
    EXPECT_EQ(calls(), "clear, alerts");
    run("QuarnelOptionsFrame_SetTutorialsEnabled('0')");
    EXPECT_EQ(calls(), "");
    run(row_name("Interface", "RowShowTutorials") + "Check:Click()");
    EXPECT_EQ(calls(), "reset, alerts");
    open("Nameplates");
    run(row_name("Nameplates", "RowFriendlyPlates") + "Check:Click()");
    run(row_name("Nameplates", "RowFriendlyPlates") + "Check:Click()");
    EXPECT_EQ(calls(), "friends shown, friends hidden");
    EXPECT_EQ(eval("tostring(FRIENDNAMEPLATES_ON)"), "nil");
}

TEST_F(OptionsOpen, PageBodyGrowsWithItsRowsAndScrolls) {
    open("Combat");
    // Rectangles are known after a layout pass; the body follows them at the next update.
    for (int i = 0; i < 3; ++i) {
        host.resolve();
        host.tick(0.02f);
    }
    host.resolve();
    const std::string body = std::string(kBody);
    const std::string last = row_name("Combat", "RowPetDamage");
    EXPECT_EQ(eval("string.format('%.1f', " + body + ":GetHeight())"),
              eval("string.format('%.1f', math.max(QuarnelOptionsFrameContainerScroll:GetHeight(), " + body +
                   ":GetTop() - " + last + ":GetBottom() + 20))"));
    EXPECT_EQ(eval("QuarnelOptionsFrameContainerScroll:GetVerticalScrollRange() > 0 and 1 or 0"), "1");
    // A wheel notch down scrolls 20 (up to the range); selecting a category scrolls back to the top.
    run("QuarnelOptionsFrame_ScrollOnMouseWheel(QuarnelOptionsFrameContainerScroll, -1)");
    EXPECT_EQ(eval("QuarnelOptionsFrameContainerScroll:GetVerticalScroll()"), "20");
    open("Combat");
    EXPECT_EQ(eval("QuarnelOptionsFrameContainerScroll:GetVerticalScroll()"), "0");
}

// Without the core (no drop-down menus, no tooltip, no panel manager) the window still loads and
// works; only the other layer files' problems are reported.
TEST(OptionsWithoutCore, LoadsAndRefreshesItsPages) {
    UiScript host{std::move(*UiScript::create())};
    const addons::Addon layer = addons::Addon::layer();
    std::vector<std::string> mine;
    for (const std::string& problem : layer.load_files(host, layer.toc.files()))
        if (problem.find("OptionsFrame.xml") != std::string::npos) mine.push_back(problem);
    EXPECT_EQ(mine, std::vector<std::string>{});
    host.take_errors();
    for (std::string_view category : {"Controls", "Interface", "Combat", "Graphics", "Keybindings", "Audio"}) {
        SCOPED_TRACE(std::string(category));
        ASSERT_TRUE(host.run("QuarnelOptionsFrame:Show() QuarnelOptionsFrame_SelectCategory('" + std::string(category) +
                             "') QuarnelOptionsFrame_RowOnEnter(QuarnelOptionsFrame_State.rows[1])"));
        EXPECT_EQ(host.take_errors(), std::vector<std::string>{});
    }
    ASSERT_TRUE(host.run("QuarnelOptionsFrame:Hide()"));
    EXPECT_EQ(host.take_errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace interface_ui_script_layer_options_test_file
