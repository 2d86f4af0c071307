// The arena's panels: the results numbers and sentences, the roots each phase shows, the results
// texts written only when they change, and the bag sheet rebuilt exactly when the bag or its
// cursor moves and removed on leaving the bag.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/hud.hpp"
#include "quarnel_app/arena/skarrow/panels.hpp"
#include "quarnel_app/arena/skarrow/plugin.hpp"
#include "quarnel_app/arena/skarrow/progress.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"

namespace arena_skarrow_panels_test_file {

namespace {

namespace sk = quarnel_app::skarrow;
namespace hud = quarnel_app::skarrow::hud;
using sk::Phase;
using ArenaRun = quarnel_app::skarrow::Run;

// Collects the entities into a list of its own, so a test can still compare or probe them after a
// system has despawned some. The order is the query's, so callers that index it expect a single
// match or don't depend on order.
template <class M>
std::vector<engine::Entity> marked(engine::World& w) {
    std::vector<engine::Entity> out;
    for (auto [e] : w.query<engine::Entity, engine::With<M>>()) out.push_back(e);
    return out;
}

// Joins the spans of a text. An entity without a Text also gives "", so an empty result doesn't
// prove that the component is there.
std::string text_of(engine::World& w, engine::Entity e) {
    const engine::Text* t = w.get<engine::Text>(e);
    std::string s;
    if (t)
        for (const auto& span : t->spans) s += span.text;
    return s;
}

// Every text in the subtree of `root`, in creation order.
std::vector<std::string> texts_under(engine::World& w, engine::Entity root) {
    std::vector<std::string> out;
    for (engine::Entity e : engine::descendants(w, root))
        if (w.get<engine::Text>(e)) out.push_back(text_of(w, e));
    return out;
}

// A world with the hierarchy's hooks and the resources the panel systems read.
struct Screens {
    // One world per test. Progress is not among its resources: the tests of the results panel
    // insert it themselves before refresh_results runs.
    engine::World w;
    hud::HudFont font{std::string(hud::FRIZQT)};

    Screens() {
        engine::install_hierarchy_hooks(w);
        w.insert_resource(engine::State<Phase>{Phase::Menu});
        w.insert_resource(ArenaRun{});
        w.insert_resource(sk::Selection{});
        w.insert_resource(hud::BagCursor{});
        w.insert_resource(font);
    }
    template <class F>
    void run(F f) {
        // A failed ASSERT leaves only this helper, not the test that called it. What a system
        // queues through Commands is in place when run returns, and the tests look up the built
        // entities right after it.
        ASSERT_TRUE(w.run_system(w.register_system("step", f)));
    }
    // Runs `system` between two probes; the entities marked M whose C the system changed.
    template <class C, class M, class S>
    std::size_t changes(S system) {
        // Both probe runs use the same registered system, because Changed is measured from that
        // system's previous run. The first run absorbs earlier writes, such as the spawns, and the
        // second overwrites n with what the system under test wrote. Registering a new probe for
        // the second run would count the old writes too.
        std::size_t n = 0;
        const auto probe = w.register_system(
            "probe", [&n](engine::Query<engine::Entity, engine::With<M>, engine::Changed<C>> q) { n = q.count(); });
        // EXPECT rather than ASSERT, since gtest's fatal assertions can't be used in a function
        // that returns a value.
        EXPECT_TRUE(w.run_system(probe));
        EXPECT_TRUE(w.run_system(w.register_system("system", system)));
        EXPECT_TRUE(w.run_system(probe));
        return n;
    }
    ArenaRun& the_run() { return *w.res_mut<ArenaRun>(); }
};

TEST(PanelsResults, StatisticsAsTheCardsShowThem) {
    struct Case {
        double damage;
        const char* shown;
    };
    // The unit is chosen from the raw value, before rounding: 9999.6 is below 10000, so it is
    // rounded as a plain number to "10000", while 10000 itself becomes "10.0k". In the same way
    // 999999 stays in thousands as "1000.0k". A small negative value shows "0", without a minus
    // sign.
    const Case cases[] = {{0, "0"},           {12.4, "12"},           {9999.4, "9999"},
                          {9999.6, "10000"},  {10000, "10.0k"},       {999999, "1000.0k"},
                          {1000000, "1.0M"},  {1234567, "1.2M"},      {-0.3, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        EXPECT_EQ(hud::damage_text(c.damage), c.shown);
    }

    ArenaRun run;
    // 3725.9 s drops its fraction to 3725, which is 62 minutes and 5 seconds.
    run.clock = 3725.9f;  // whole seconds, minutes uncapped
    run.level = 12;
    run.kills = 4321;
    run.damage_dealt = 15'260;
    run.bosses = 3;
    // The position in this list is the index of the statistic: time, level, kills, damage, bosses.
    // Index 5 is past the last one and gives an empty string.
    const std::vector<std::string> want{"62:05", "12", "4321", "15.3k", "3", ""};
    for (std::size_t p = 0; p < want.size(); ++p) EXPECT_EQ(hud::result_stat(run, p), want[p]) << p;
    // A clock below zero is shown as zero.
    run.clock = -2.0f;
    EXPECT_EQ(hud::result_stat(run, 0), "00:00");
}

TEST(PanelsResults, ResultLineByHowTheRunEnded) {
    const std::string horde = "The horde was too much this time.";
    // Builds the expected sentence for a given number of whole seconds, so the cases below differ
    // only in that number.
    auto ring = [](int s) {
        return "Fell " + std::to_string(s) +
               " s after the ring closed: its enemies are faster than you and stay until killed. Cut through where it "
               "is thinnest.";
    };
    // The victory sentence belongs to the selected map, so the won case reads it through the same
    // selection that result_line receives.
    sk::Selection selection;
    selection.map = 2;
    struct Case {
        const char* name;
        std::uint32_t wave;
        float clock;
        bool won;
        std::string line;
    };
    // Ring n arrives at 135 n − 67.5 s.
    const Case cases[] = {
        {"0.3 s after the first ring", 1, 67.8f, false, ring(1)},
        {"12.6 s after the second ring", 2, 215.1f, false, ring(13)},
        {"30 s after", 1, 97.5f, false, ring(30)},
        {"31 s after", 1, 98.5f, false, horde},
        {"before the first ring", 0, 40.0f, false, horde},
        {"clock before the counted ring", 3, 300.0f, false, horde},
        {"won, just after a ring", 7, 878.0f, true, std::string(selection.map_def().victory)},
    };
    // By the formula above, ring 1 arrives at 67.5 s and ring 2 at 202.5 s. A clock of 67.8 is 0.3
    // s late and reads 1, and 215.1 is 12.6 s late and reads 13. At 97.5 the gap is exactly 30 s
    // and still counts, but 31 s does not. Wave 3 is due at 337.5 s, so a clock of 300 gives a
    // negative gap and the horde line. Wave 7 came 0.5 s before 878, yet winning takes precedence.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArenaRun run;
        run.wave = c.wave;
        run.clock = c.clock;
        run.won = c.won;
        EXPECT_EQ(hud::result_line(run, selection), c.line);
    }
}

TEST(PanelsResults, OnlyTheFirstProgressNoticeJoinsTheLine) {
    const std::string newer = "A newer build's progress is kept; this build did not write over it.";
    // The flags rank in argument order: progress kept from a newer build, then a failed save, then
    // a file set aside. Each call clears the flag that won the call before, so the next in rank
    // comes through.
    EXPECT_EQ(hud::progress_notice(true, true, true), newer);
    EXPECT_EQ(hud::progress_notice(false, true, true), "Progress could not be saved.");
    EXPECT_EQ(hud::progress_notice(false, false, true), "An unreadable progress file was set aside.");
    EXPECT_EQ(hud::progress_notice(false, false, false), "");
    // The notice is joined with one space, and an empty notice leaves no trailing space.
    EXPECT_EQ(hud::over_line("Won.", newer), "Won. " + newer);
    EXPECT_EQ(hud::over_line("Won.", ""), "Won.");
}

TEST(PanelsShow, EachPhaseShowsItsRootsAndQuietFramesWriteNothing) {
    Screens s;
    // The roots start as the menu phase wants them: the menu shown, the other four hidden and out
    // of the layout.
    engine::Node hidden_node;
    hidden_node.display = engine::Display::None;
    const engine::Entity menu = s.w.spawn(hud::MenuRoot{}, engine::Node{}, engine::Visibility::Inherited);
    const engine::Entity hud_root = s.w.spawn(hud::HudRoot{}, hidden_node, engine::Visibility::Hidden);
    const engine::Entity level = s.w.spawn(hud::LevelUpRoot{}, hidden_node, engine::Visibility::Hidden);
    const engine::Entity pause = s.w.spawn(hud::PauseRoot{}, hidden_node, engine::Visibility::Hidden);
    const engine::Entity over = s.w.spawn(hud::OverRoot{}, hidden_node, engine::Visibility::Hidden);
    // The order must match the columns of Case::shown, as both are read with the same index.
    const engine::Entity roots[] = {menu, hud_root, level, pause, over};

    struct Case {
        Phase phase;
        std::array<bool, 5> shown;  // menu, HUD, level-up, pause, results
    };
    // Level-up and pause lie over the HUD, so it stays shown with them. The bag phase shows the
    // HUD alone among these roots, since the bag sheet is a panel of its own, made by
    // refresh_loadout. Menu comes last because the quiet-frame checks below start from it.
    const Case cases[] = {
        {Phase::Playing, {false, true, false, false, false}}, {Phase::LevelUp, {false, true, true, false, false}},
        {Phase::Bag, {false, true, false, false, false}},     {Phase::Paused, {false, true, false, true, false}},
        {Phase::GameOver, {false, false, false, false, true}}, {Phase::Menu, {true, false, false, false, false}},
    };
    // The same world goes through all the cases, so each one also tests hiding what the previous
    // phase had shown.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.phase));
        s.w.res_mut<engine::State<Phase>>()->current = c.phase;
        s.run(&hud::show_panels);
        for (std::size_t i = 0; i < 5; ++i) {
            // Visibility and display must switch together: a root that is merely invisible would
            // still take up room in the layout.
            EXPECT_EQ(*s.w.get<engine::Visibility>(roots[i]),
                      c.shown[i] ? engine::Visibility::Inherited : engine::Visibility::Hidden)
                << i;
            EXPECT_EQ(s.w.get<engine::Node>(roots[i])->display, c.shown[i] ? engine::Display::Flex : engine::Display::None)
                << i;
        }
    }
    // In the menu again: a second frame changes no root.
    EXPECT_EQ((s.changes<engine::Visibility, engine::Node>(&hud::show_panels)), 0u);
    // Node is probed separately, because assigning the same display again would still mark it
    // changed. The extra parentheses keep the macro from splitting its arguments at the comma in
    // the template list.
    EXPECT_EQ((s.changes<engine::Node, engine::Node>(&hud::show_panels)), 0u);
    s.w.res_mut<engine::State<Phase>>()->current = Phase::Paused;
    // The level-up and results roots are hidden in both phases, so they must not be written.
    EXPECT_EQ((s.changes<engine::Visibility, engine::Node>(&hud::show_panels)), 3u);  // menu, HUD, pause
}

TEST(PanelsResults, PanelTextsFollowTheRunAndAreWrittenOnlyOnChange) {
    Screens s;
    const engine::Entity root = s.w.spawn(hud::OverRoot{}, engine::Node{});
    s.run([&](engine::Commands c) { hud::build_results_panel(c, root, s.font); });
    ArenaRun& run = s.the_run();
    // Level and bosses are left at their starting values, which the cards below show as 1 and 0.
    run.damage_dealt = 1'234'567;
    run.kills = 10'000;
    run.wave = 1;
    run.clock = 70.0f;
    sk::progress::Progress progress;
    // Both flags are set, but only the failed save may appear in the line, as it outranks the file
    // set aside.
    progress.save_failed = true;
    progress.set_aside = true;
    s.w.insert_resource(progress);

    // The first refresh only has to write something; the checks below settle what.
    EXPECT_GT((s.changes<engine::Text, hud::OverStat>(&hud::refresh_results)), 0u);
    std::vector<std::string> values(5);
    // Each text is placed by its marker's index, so the order in which the query visits the cards
    // doesn't matter. An index beyond the five cards throws.
    for (auto [e, stat] : s.w.query<engine::Entity, const hud::OverStat&>()) values.at(stat.index) = text_of(s.w, e);
    EXPECT_EQ(values, (std::vector<std::string>{"01:10", "1", "10000", "1.2M", "0"}));
    // The clock of 70 s is 2.5 s after the first ring at 67.5 s, which the sentence gives as 3 s.
    const engine::Entity line = marked<hud::OverLine>(s.w).at(0);
    EXPECT_EQ(text_of(s.w, line),
              "Fell 3 s after the ring closed: its enemies are faster than you and stay until killed. Cut through "
              "where it is thinnest. Progress could not be saved.");

    // Nothing moved: nothing is written.
    EXPECT_EQ((s.changes<engine::Text, engine::Text>(&hud::refresh_results)), 0u);
    // One number moved: only its card is written.
    s.the_run().kills += 1;
    // The kills go from 10000 to 10001. The time, the damage and the sentence under the title come
    // out the same and must be left alone.
    EXPECT_EQ((s.changes<engine::Text, engine::Text>(&hud::refresh_results)), 1u);
}

TEST(PanelsResults, TheTaskTextShowsOnlyWithATaskLine) {
    Screens s;
    const engine::Entity root = s.w.spawn(hud::OverRoot{}, engine::Node{});
    s.run([&](engine::Commands c) { hud::build_results_panel(c, root, s.font); });
    const engine::Entity tasks = marked<hud::OverTasks>(s.w).at(0);
    // The text is built hidden, so nothing shows before the first refresh.
    EXPECT_EQ(*s.w.get<engine::Visibility>(tasks), engine::Visibility::Hidden);

    sk::progress::Progress progress;
    progress.last = sk::progress::LastRun{sk::progress::Outcome{}, {0}};
    const std::string line = progress.line();
    // The rest of the test depends on a last run giving a line at all, so that is settled first.
    ASSERT_FALSE(line.empty());
    s.w.insert_resource(progress);
    s.run(&hud::refresh_results);
    EXPECT_EQ(text_of(s.w, tasks), line);
    EXPECT_EQ(*s.w.get<engine::Visibility>(tasks), engine::Visibility::Visible) << "shown outright, not inherited";
    EXPECT_EQ(s.w.get<engine::Node>(tasks)->display, engine::Display::Flex);

    // An empty line hides the text and takes it out of the layout, so "Play again" follows the
    // statistics line.
    s.w.res_mut<sk::progress::Progress>()->last.reset();
    // Without a last run the line is empty, which is the condition for hiding the text again.
    ASSERT_TRUE(s.w.res<sk::progress::Progress>()->line().empty());
    s.run(&hud::refresh_results);
    EXPECT_EQ(text_of(s.w, tasks), "");
    EXPECT_EQ(*s.w.get<engine::Visibility>(tasks), engine::Visibility::Hidden);
    EXPECT_EQ(s.w.get<engine::Node>(tasks)->display, engine::Display::None);
}

// The texts of the one bag panel, or nothing when there is none.
std::vector<std::string> sheet(Screens& s) {
    // No panel and several panels both give an empty list. A duplicate sheet therefore fails the
    // comparisons in the callers instead of passing on its first copy.
    const auto panels = marked<hud::LoadoutPanel>(s.w);
    if (panels.size() != 1) return {};
    return texts_under(s.w, panels[0]);
}

TEST(PanelsBag, SheetListsTheBagWithTheCursorInGold) {
    Screens s;
    // With nothing stashed the sheet still gets its heading, a line for each hand, the empty-bag
    // sentence and the key hint: five texts.
    s.run(&hud::refresh_loadout);
    EXPECT_EQ(sheet(s), (std::vector<std::string>{
                            "Loadout", "Wielded: your class's first weapon", "Carried: nothing",
                            "The bag is empty. Kills leave finds; walk over them.",
                            "Press a find's number to equip it, or choose one with the directions and confirm. B returns."}));

    ArenaRun& run = s.the_run();
    const sk::data::WeaponDef& a = sk::data::WEAPONS[0];
    const sk::data::WeaponDef& b = sk::data::WEAPONS[5];
    run.stash(a);
    run.stash(b);
    // The cursor counts from 0 and the sheet numbers from 1, so index 1 is the find listed as "2".
    s.w.res_mut<hud::BagCursor>()->index = 1;
    s.run(&hud::refresh_loadout);
    const auto texts = sheet(s);
    // The heading and the two hands come first, then two texts for each find, then the hint: 3 + 2
    // * 2 + 1 = 8. The names are therefore at 3 and 5 and the hint at 7.
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts[3], "1  " + std::string(a.name));
    EXPECT_EQ(texts[5], "2  " + std::string(b.name));
    EXPECT_EQ(texts[7].rfind("Press a find's number", 0), 0u) << "no empty-bag sentence with finds";

    // The name line under the cursor is gold whatever its quality; the other keeps its quality colour.
    std::vector<glm::vec4> colours;
    // Name lines are recognised by the double space right after a one-digit number, as in "1
    // name". No other text on the sheet has one at that position. With the cursor on index 1, the
    // second colour is the gold one.
    for (engine::Entity e : engine::descendants(s.w, marked<hud::LoadoutPanel>(s.w).at(0)))
        if (const auto* t = s.w.get<engine::Text>(e); t && t->spans.at(0).text.find("  ") == 1)
            colours.push_back(t->spans.at(0).colour);
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[1], quarnel_app::glue::widgets::srgb(1.0f, 0.82f, 0.0f));
    EXPECT_NE(colours[0], colours[1]);

    // Equipping the first find names it in its hand and rebuilds the sheet.
    ASSERT_TRUE(s.the_run().equip(0));
    s.run(&hud::refresh_loadout);
    const auto after = sheet(s);
    // sheet() returns an empty list unless there is exactly one panel, so this guards the indexing
    // below.
    ASSERT_FALSE(after.empty());
    const std::string hand = a.slot == 0 ? "Wielded: " : "Carried: ";
    EXPECT_EQ(after[a.slot == 0 ? 1 : 2], hand + std::string(a.name));
}

TEST(PanelsBag, PanelIsRebuiltOnlyWhenTheBagOrCursorChangesAndGoesWithTheBag) {
    Screens s;
    s.the_run().stash(sk::data::WEAPONS[0]);
    s.the_run().stash(sk::data::WEAPONS[1]);
    s.run(&hud::refresh_loadout);
    const auto first = marked<hud::LoadoutPanel>(s.w);
    ASSERT_EQ(first.size(), 1u);
    // The old tree is recorded while its panel is alive; after a rebuild it could no longer be
    // walked from the panel.
    const auto first_tree = engine::descendants(s.w, first[0]);
    // The panel carries the bag revision and cursor index it was drawn for. refresh_loadout can
    // keep it as long as both still match.
    EXPECT_EQ(*s.w.get<hud::LoadoutPanel>(first[0]), (hud::LoadoutPanel{s.the_run().bag_rev, 0}));
    EXPECT_EQ(s.w.get<engine::GlobalZIndex>(first[0])->v, 50);

    s.run(&hud::refresh_loadout);
    EXPECT_EQ(marked<hud::LoadoutPanel>(s.w), first) << "same bag, same cursor: kept";

    // The changes add up in one world: the cursor stays at 1 when the third weapon is stashed, so
    // each step alters just one half of what the panel was drawn for.
    struct Change {
        const char* name;
        void (*apply)(Screens&);
    };
    const Change changes[] = {
        {"cursor", [](Screens& t) { t.w.res_mut<hud::BagCursor>()->index = 1; }},
        {"bag", [](Screens& t) { t.the_run().stash(sk::data::WEAPONS[2]); }},
    };
    engine::Entity before = first[0];
    std::vector<engine::Entity> before_tree = first_tree;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply(s);
        s.run(&hud::refresh_loadout);
        const auto now = marked<hud::LoadoutPanel>(s.w);
        ASSERT_EQ(now.size(), 1u);
        // The rebuild replaces the panel with a new entity rather than refilling the old one, so
        // an entity kept from an earlier sheet must not be used after a refresh.
        EXPECT_NE(now[0], before);
        EXPECT_FALSE(s.w.alive(before));
        for (engine::Entity e : before_tree) EXPECT_FALSE(s.w.alive(e)) << "the old sheet goes with its panel";
        before = now[0];
        // The tree is taken again for the next step, and the last one serves the check after
        // dismissal.
        before_tree = engine::descendants(s.w, before);
    }

    // Leaving the bag must remove the children along with the panel, or their texts would stay
    // behind in the world.
    s.run(&hud::dismiss_loadout);
    EXPECT_TRUE(marked<hud::LoadoutPanel>(s.w).empty());
    for (engine::Entity e : before_tree) EXPECT_FALSE(s.w.alive(e));
}

TEST(PanelsLayout, PanelsCarryTheirMarkersAndButtons) {
    Screens s;
    const engine::Entity level = s.w.spawn(hud::LevelUpRoot{}, engine::Node{});
    const engine::Entity pause = s.w.spawn(hud::PauseRoot{}, engine::Node{});
    const engine::Entity over = s.w.spawn(hud::OverRoot{}, engine::Node{});
    s.run([&](engine::Commands c) {
        hud::build_level_up_panel(c, level, s.font);
        hud::build_pause_panel(c, pause, s.font);
        hud::build_results_panel(c, over, s.font);
    });
    // Only the heading, the subtitle and the hint have text at this point: the offer row is built
    // without any cards.
    EXPECT_EQ(texts_under(s.w, level), (std::vector<std::string>{"LEVEL UP", "Choose your power",
                                                                  "Click a card, or press 1, 2 or 3"}));
    EXPECT_EQ(marked<hud::LevelUpSub>(s.w).size(), 1u);
    EXPECT_EQ(marked<hud::OfferRow>(s.w).size(), 1u);
    const auto rays = marked<sk::cards::Rays>(s.w);
    ASSERT_EQ(rays.size(), 1u);
    // The rays are decoration around the cards, so they let the pointer pass through.
    EXPECT_EQ(*s.w.get<engine::FocusPolicy>(rays[0]), engine::FocusPolicy::Pass);
    // One marker for each index that result_stat has a text for.
    EXPECT_EQ(marked<hud::OverStat>(s.w).size(), 5u);

    // Buttons by panel and action, in creation order.
    struct Pressable {
        engine::Entity panel;
        std::vector<hud::UiAction> actions;
    };
    // The same action serves two labels: ToMenu is "Abandon run" on the pause panel and "Play
    // again" on the results. The order of actions here is the order of the buttons on the panel.
    const Pressable panels[] = {{pause, {hud::UiAction::Resume, hud::UiAction::ToMenu, hud::UiAction::Quit}},
                                {over, {hud::UiAction::ToMenu, hud::UiAction::Quit}}};
    for (const Pressable& p : panels) {
        std::vector<hud::UiAction> found;
        for (engine::Entity e : engine::descendants(s.w, p.panel))
            if (const auto* a = s.w.get<hud::UiAction>(e)) {
                found.push_back(*a);
                EXPECT_TRUE(s.w.has<engine::Button>(e));
                // A new button starts in its own base colour, not in a highlighted one.
                EXPECT_EQ(s.w.get<hud::BaseColor>(e)->colour, s.w.get<engine::BackgroundColor>(e)->colour);
            }
        EXPECT_EQ(found, p.actions);
    }
    EXPECT_EQ(texts_under(s.w, pause), (std::vector<std::string>{"Paused", "Resume", "Abandon run", "Quit game"}));
}

TEST(PanelsLooks, RaysStatCardsAndPlayAgainCarryTheirGradientsAndGlow) {
    using quarnel_app::glue::widgets::srgb;
    Screens s;
    const engine::Entity level = s.w.spawn(hud::LevelUpRoot{}, engine::Node{});
    const engine::Entity over = s.w.spawn(hud::OverRoot{}, engine::Node{});
    s.run([&](engine::Commands c) {
        hud::build_level_up_panel(c, level, s.font);
        hud::build_results_panel(c, over, s.font);
    });

    // The rays: twelve soft golden wedges around the centre, untransformed until the cards turn them.
    const engine::Entity rays = marked<sk::cards::Rays>(s.w).at(0);
    EXPECT_EQ(*s.w.get<engine::UiTransform>(rays), engine::UiTransform{});
    const auto& rays_look = s.w.get<engine::BackgroundGradient>(rays)->gradients;
    ASSERT_EQ(rays_look.size(), 1u);
    const auto& cone = std::get<engine::ConicGradient>(rays_look[0]);
    EXPECT_EQ(cone.center, glm::vec2(0.5f));
    EXPECT_EQ(cone.start, 0.0f);
    // Each wedge takes two stops, one faintly gold and one fully transparent, so twelve wedges
    // need 24.
    ASSERT_EQ(cone.stops.size(), 24u);
    for (std::size_t i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const auto& stop = cone.stops[i];
        ASSERT_TRUE(stop.angle);
        // The stops are 1/24 of a turn apart, 15 degrees: bright at 0, clear at 15, bright again
        // at 30. The last one, at 345 degrees, is clear and leads back to the bright first stop.
        EXPECT_FLOAT_EQ(*stop.angle, static_cast<float>(i) * std::numbers::pi_v<float> / 12.0f);
        // The transparent stops keep the same gold with zero alpha, so between two stops only the
        // strength changes, not the hue.
        EXPECT_EQ(stop.colour, srgb(1.0f, 0.8f, 0.3f, i % 2 == 0 ? 0.07f : 0.0f));
        EXPECT_EQ(stop.hint, 0.5f);
    }

    // Each stat card darkens from its top edge to its bottom edge.
    const engine::BackgroundGradient ramp{{engine::LinearGradient{
        std::numbers::pi_v<float>, {{srgb(0.2f, 0.14f, 0.05f, 0.92f), engine::Val::percent(0), 0.5f},
                                    {srgb(0.04f, 0.03f, 0.02f, 0.94f), engine::Val::percent(100), 0.5f}}}}};
    // The marker sits on the number, and the gradient belongs to its parent, the card.
    const auto values = marked<hud::OverStat>(s.w);
    ASSERT_EQ(values.size(), 5u);
    for (engine::Entity v : values) {
        const engine::Entity card = s.w.get<engine::ChildOf>(v)->parent;
        ASSERT_NE(s.w.get<engine::BackgroundGradient>(card), nullptr);
        EXPECT_EQ(*s.w.get<engine::BackgroundGradient>(card), ramp);
        // The gradient is the card's whole background; there is no flat colour besides it.
        EXPECT_FALSE(s.w.has<engine::BackgroundColor>(card));
    }

    // Only "Play again" glows.
    std::vector<engine::BoxShadow> glows;
    for (engine::Entity e : engine::descendants(s.w, over))
        if (const auto* a = s.w.get<hud::UiAction>(e)) {
            const auto* glow = s.w.get<engine::BoxShadow>(e);
            // Checked in both directions: the ToMenu button must have a shadow and the quit button
            // must have none.
            EXPECT_EQ(glow != nullptr, *a == hud::UiAction::ToMenu);
            if (glow) glows.push_back(*glow);
        }
    // Comparing the whole list also proves that exactly one button glows, with a single shadow.
    EXPECT_EQ(glows, (std::vector<engine::BoxShadow>{{{engine::ShadowStyle{srgb(1.0f, 0.7f, 0.2f, 0.35f), 0, 0, 0, 16}}}}));
}

}  // namespace
}  // namespace arena_skarrow_panels_test_file
