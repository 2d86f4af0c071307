// The loading-screen tip: a tip's text cut into coloured runs, the two settings read, and the plug-in
// over a GameTips table: the rotation through "gameTip" across world entries, the switch, the fresh
// character, the cover's drop, the missing node and the tip's size against the window.
#include "quarnel_app/screens/game_tip/game_tip.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/installation/game_tips_table.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace screens_game_tip_game_tip_test_file {

namespace {

namespace tip = quarnel_app::game_tip;
using quarnel_app::cvars::CvarChanged;
using quarnel_app::loading_screen::LoadingScreen;
using quarnel_app::loading_screen::LoadingTip;
using quarnel_fixtures::log_lines_with;

// The colour code ffd200 as a colour: 0xd2 is 210, hence 210/255 for green. The span comparisons
// below are exact, so the divisor matters.
glm::vec4 gold() { return quarnel_app::glue::widgets::srgb(1.0f, 210.0f / 255, 0.0f, 1.0f); }

// Text outside a colour code takes the default grey, and runs that end up without text are
// dropped, so a lone break or an empty coloured stretch gives no span at all. A carriage return
// followed by a newline counts as one break, a doubled bar stands for one bar, and an item link
// keeps just its bracketed name in the colour around it.
TEST(GameTipSpans, ColourCodesCutTheTipIntoRuns) {
    const glm::vec4 grey = tip::default_span_colour();
    struct Case {
        const char* text;
        std::vector<tip::TipSpan> want;
    };
    const Case cases[] = {
        {"Press |cffffd200Enter|r to chat", {{"Press ", grey}, {"Enter", gold()}, {" to chat", grey}}},
        // The alpha digits are ignored: a colour code is opaque.
        {"|c00ffd200Enter", {{"Enter", gold()}}},
        {"|CFFFFD200Enter|R!", {{"Enter", gold()}, {"!", grey}}},
        {"one|ntwo\r\nthree\rfour\nfive", {{"one\ntwo\nthree\nfour\nfive", grey}}},
        {"Ends in two breaks|n|n", {{"Ends in two breaks", grey}}},
        {"|n", {}},
        {"", {}},
        {"|cffffd200|r", {}},
        {"a || b", {{"a | b", grey}}},
        {"Use |cffffd200|Hitem:6948|h[Hearthstone]|h|r now", {{"Use ", grey}, {"[Hearthstone]", gold()}, {" now", grey}}},
        // Not a colour code: its characters stand as text.
        {"|cffzzd200x", {{"|cffzzd200x", grey}}},
        {"Grün |cff00ff00grün", {{"Grün ", grey}, {"grün", quarnel_app::glue::widgets::srgb(0, 1, 0, 1)}}},
        // Only the last run loses its trailing breaks.
        {"a|n|cffffd200b|n", {{"a\n", grey}, {"b", gold()}}},
    };
    for (const Case& c : cases) EXPECT_EQ(tip::spans(c.text), c.want) << c.text;
}

// The whole value must be a number, apart from blanks around it: "9x" and "0x10" give 0 just as
// "abc" does. Fractions are cut towards zero, so "-2.9" is -2, and values too large for 64 bits
// stop at the limits. The last case shows that the value passes through a double: 9007199254740993
// is 2^53 + 1, which a double cannot hold, so it comes out one lower.
TEST(GameTipSettings, TheTipIndexIsTheValueTruncatedAndHeldInRange) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
    const std::pair<const char*, int64_t> cases[] = {
        {"9", 9},        {" 9 ", 9},      {"-3", -3},        {"+4", 4},       {"2.9", 2},   {"-2.9", -2},
        {"1e3", 1000},   {"1e30", kMax},  {"-1e30", kMin},   {"1e400", kMax}, {"-1e400", kMin},
        {"1e-400", 0},   {"nan", 0},      {"abc", 0},        {"", 0},         {"9x", 0},    {"0x10", 0},
        {"9007199254740993", 9007199254740992},
    };
    for (const auto& [value, want] : cases) EXPECT_EQ(tip::tip_index_of(value), want) << value;

    // An index outside the table starts again at 0 instead of wrapping. The kMax case tells the
    // two apart: with three tips its remainder would be 1, yet 0 is wanted.
    const std::tuple<int64_t, size_t, size_t> choices[] = {{9, 10, 9}, {10, 10, 0}, {-3, 10, 0}, {0, 1, 0}, {kMax, 3, 0}};
    for (const auto& [t, count, want] : choices) EXPECT_EQ(tip::chosen_index(t, count), want) << t;
}

// No frame is run and no settings store is inserted here: the observer works from the event alone,
// and the setting has changed by the time trigger returns.
TEST(GameTipSettings, TheObserverReadsBothSettingsWhateverTheirCase) {
    engine::App app;
    app.add_plugin(tip::GameTipPlugin{});
    auto& w = app.world();
    const auto setting = [&] { return *w.res<tip::GameTipSetting>(); };
    EXPECT_EQ(setting().tip, 0);
    EXPECT_TRUE(setting().show);
    struct Case {
        const char* name;
        const char* value;
        int64_t tip;
        bool show;
    };
    // The cases share one app, so each row also expects what earlier rows left behind: the tip
    // stays 0 once "words" has reset it. The switch is on for any number but zero, untruncated, so
    // "0.5" is on while "-0" and "off" are off. The last name matches neither setting and changes
    // nothing.
    const Case cases[] = {
        {"gameTip", "7", 7, true},        {"GAMETIP", " -2 ", -2, true},  {"gametip", "words", 0, true},
        {"showGameTips", "0", 0, false},  {"SHOWGAMETIPS", "1", 0, true}, {"showgametips", "off", 0, false},
        {"showGameTips", " 0.5 ", 0, true}, {"showGameTips", "-0", 0, false}, {"gameTips", "5", 0, false},
    };
    for (const Case& c : cases) {
        w.trigger(CvarChanged{c.name, "", c.value});
        EXPECT_EQ(setting().tip, c.tip) << c.name << "=" << c.value;
        EXPECT_EQ(setting().show, c.show) << c.name << "=" << c.value;
    }
}

// The plug-in over a GameTips table of `count` tips named "Tip 0", "Tip 1", ..., with the loading
// screen, the settings store and the tip node as the loading screen spawns it.
struct TipApp {
    quarnel_fixtures::MemoryChain data;
    engine::App app;
    // Bound to the app's world, so app has to be declared before it, and a copied TipApp would
    // still point into the first one's world.
    engine::World& w = app.world();
    engine::Entity node;

    // Ids start at 1 while the texts count from 0, so the number in "Tip 3" is the row's position,
    // which is what gameTip selects, and not its id.
    static std::vector<std::pair<std::string, std::vector<uint8_t>>> table(uint32_t count) {
        quarnel_fixtures::DbcWriter t(10);
        for (uint32_t i = 0; i < count; ++i) t.row({i + 1, quarnel_fixtures::loc(fmt::format("Tip {}", i))});
        return {{"DBFilesClient\\GameTips.dbc", t.bytes()}};
    }
    // The recent log is emptied first, so that the line counts in the tests cover this instance
    // alone. With with_node false the node stays a default entity, and text() and visibility()
    // must not be called.
    explicit TipApp(std::vector<std::pair<std::string, std::vector<uint8_t>>> files, bool with_node = true)
        : data(std::move(files)) {
        engine::log::clear_recent();
        w.insert_resource(quarnel_assets::WorldAssets(data.shared()));
        w.insert_resource(LoadingScreen{});
        w.insert_resource(quarnel_app::cvars::Cvars{});
        app.add_plugin(tip::GameTipPlugin{});
        engine::TextFont font;
        if (with_node)
            node = w.spawn(LoadingTip{}, engine::Node{}, engine::Text::plain(""), font, engine::TextShadow{},
                           engine::Visibility::Hidden);
    }
    explicit TipApp(uint32_t count = 10) : TipApp(table(count)) {}

    // Both steps are needed: the plug-in takes its setting from the event, while the tests read
    // the rotation back from the store.
    void set(const char* name, const char* value) {
        (void)w.res_mut<quarnel_app::cvars::Cvars>()->set(name, value);
        w.trigger(CvarChanged{name, "", value});
    }
    // The result of get is dereferenced unchecked, so the name must be one the store knows. A
    // fresh store already holds gameTip as "0", which the last test relies on.
    std::string stored(const char* name) { return *w.res<quarnel_app::cvars::Cvars>()->get(name); }
    // One frame with the cover's cue: raised for a world entry (false) or dropped (true).
    void frame(std::optional<bool> cue) {
        w.res_mut<LoadingScreen>()->transition = cue;
        app.update();
    }
    // Joins the runs, so the colours are lost; a hidden tip reads as "".
    std::string text() {
        std::string out;
        for (const auto& s : w.get<engine::Text>(node)->spans) out += s.text;
        return out;
    }
    engine::Visibility visibility() { return *w.get<engine::Visibility>(node); }
};

// The stored value is the shown index plus one, without wrapping: after tip 9 of 10 the store
// holds "10", and the next entry finds that out of range, shows tip 0 and stores "1". A frame
// without a cue leaves both the tip and the store alone.
TEST(GameTipPlugin, EachWorldEntryShowsTheNextTipAndTheRotationIsStored) {
    TipApp t;
    t.set("gameTip", "9");
    struct Step {
        std::optional<bool> cue;
        const char* shown;  // nullptr: hidden
        const char* stored;
    };
    const Step steps[] = {
        {false, "Tip 9", "10"}, {std::nullopt, "Tip 9", "10"}, {true, nullptr, "10"},
        {false, "Tip 0", "1"},  {true, nullptr, "1"},          {false, "Tip 1", "2"},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        t.frame(s.cue);
        SCOPED_TRACE(i);
        EXPECT_EQ(t.w.res<LoadingScreen>()->transition, std::nullopt) << "the cue is taken";
        EXPECT_EQ(t.stored("gameTip"), s.stored);
        if (s.shown) {
            EXPECT_EQ(t.text(), s.shown);
            EXPECT_EQ(t.visibility(), engine::Visibility::Inherited);
            EXPECT_EQ(*t.w.res<tip::GameTips>()->current, s.shown);
        } else {
            EXPECT_EQ(t.text(), "");
            EXPECT_EQ(t.visibility(), engine::Visibility::Hidden);
            EXPECT_FALSE(t.w.res<tip::GameTips>()->current);
        }
    }
    // Counted over all six frames: the table is reported once despite three world entries, and tip
    // 9 once although it stayed up for two frames.
    EXPECT_EQ(log_lines_with("loading screen: 10 game tips"), 1u);
    EXPECT_EQ(log_lines_with("loading screen: tip 9 of 10 on screen"), 1u);
    EXPECT_EQ(log_lines_with("loading screen: tip 0 of 10 on screen"), 1u);
}

// A tip that is held back does not use up its turn: the store stays at "3", where a shown tip
// moves it to "4". Level 0 marks the character that has not been in the world, and without a
// roster the tip shows.
TEST(GameTipPlugin, NoTipShowsWhileTipsAreOffOrForACharacterNeverInTheWorld) {
    struct Case {
        const char* name;
        const char* show;
        std::optional<uint8_t> level;  // of the selected character; none: no roster
        const char* shown;
        const char* stored;
    };
    const Case cases[] = {
        {"tips on", "1", std::nullopt, "Tip 3", "4"},
        {"tips off", "0", std::nullopt, nullptr, "3"},
        {"a word turns tips off", "never", std::nullopt, nullptr, "3"},
        {"a new character", "1", 0, nullptr, "3"},
        {"a seasoned character", "1", 12, "Tip 3", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TipApp t;
        t.set("gameTip", "3");
        t.set("showGameTips", c.show);
        if (c.level) {
            quarnel_app::char_select::Roster roster;
            roster.characters.resize(2);
            // The character under test is the second one, so its level has to be found through the
            // selected index and not by taking the first entry.
            roster.characters[1].level = *c.level;
            roster.selected = 1;
            t.w.insert_resource(std::move(roster));
        }
        t.frame(false);
        EXPECT_EQ(t.text(), c.shown ? c.shown : "");
        EXPECT_EQ(t.visibility(), c.shown ? engine::Visibility::Inherited : engine::Visibility::Hidden);
        EXPECT_EQ(t.stored("gameTip"), c.stored);
    }
}

// Font and shadow follow the window's logical height: 0.018 × 720 is 12.96, and the 2560 × 1440
// window at scale 2 has the same logical height. Without a window the figures fit a height of 768,
// since 0.018 × 768 is 13.824.
TEST(GameTipPlugin, TheTipIsSizedAgainstTheWindowAndCarriesItsColours) {
    struct Case {
        std::optional<glm::uvec2> window;
        float scale;
        float font;
        glm::vec2 shadow;
    };
    const Case cases[] = {
        {glm::uvec2{1280, 720}, 1.0f, 12.96f, {0.96f, 0.72f}},
        {glm::uvec2{2560, 1440}, 2.0f, 12.96f, {0.96f, 0.72f}},
        {std::nullopt, 1.0f, 13.824f, {1.024f, 0.768f}},
    };
    for (const Case& c : cases) {
        TipApp t(std::vector{quarnel_fixtures::installation::game_tips_file()});
        if (c.window) {
            engine::platform::Window window;
            window.physical = *c.window;
            window.scale_override = c.scale;
            t.w.spawn(window);
        }
        t.set("gameTip", "1");
        t.frame(false);
        const auto& font = *t.w.get<engine::TextFont>(t.node);
        EXPECT_EQ(font.font, "mpq://Fonts/FRIZQT__.ttf");
        EXPECT_NEAR(font.font_size, c.font, 1e-4);
        const auto& shadow = *t.w.get<engine::TextShadow>(t.node);
        EXPECT_NEAR(shadow.offset.x, c.shadow.x, 1e-5);
        EXPECT_NEAR(shadow.offset.y, c.shadow.y, 1e-5);
        EXPECT_EQ(shadow.colour, glm::vec4(0, 0, 0, 1));
        const auto& node = *t.w.get<engine::Node>(t.node);
        EXPECT_EQ(node.left, engine::Val::percent(tip::kTipLeft));
        EXPECT_EQ(node.bottom, engine::Val::percent(tip::kTipBottom));
        EXPECT_EQ(node.width, engine::Val::percent(tip::kTipWidth));
        const glm::vec4 grey = tip::default_span_colour();
        EXPECT_EQ(t.w.get<engine::Text>(t.node)->spans,
                  (std::vector<engine::TextSpan>{{"Press ", grey}, {"Enter", gold()}, {" to chat.", grey}}));
    }
}

// Choosing a tip does not depend on being able to draw it: without the node the rotation still
// moves from "0" to "1", and the warning comes once over two frames. Without a readable table
// there is nothing to choose, so the store keeps "0".
TEST(GameTipPlugin, WithoutTheTipNodeOrTheTableNothingDraws) {
    {
        TipApp t(TipApp::table(3), false);
        t.frame(false);
        t.frame(std::nullopt);
        EXPECT_EQ(log_lines_with("loading screen: the tip node is missing — no tip can draw"), 1u);
        EXPECT_EQ(t.stored("gameTip"), "1") << "the tip was chosen all the same";
    }
    {
        // The file has the right signature but ends after five bytes, before its header is
        // complete, so it is found and then fails to read.
        TipApp t({{"DBFilesClient\\GameTips.dbc", {'W', 'D', 'B', 'C', 1}}});
        t.frame(false);
        EXPECT_EQ(log_lines_with("GameTips.dbc unavailable — loading screens carry no tip: "), 1u);
        EXPECT_EQ(t.visibility(), engine::Visibility::Hidden);
        EXPECT_EQ(t.stored("gameTip"), "0");
    }
}

}  // namespace
}  // namespace screens_game_tip_game_tip_test_file
