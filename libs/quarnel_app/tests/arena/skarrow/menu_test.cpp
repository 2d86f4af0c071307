// The start menu's rules over a small creature catalog: the looks of a class, every menu action
// and what it writes to the pick file, the key commands and clicks on a headless app, the pick
// file's line and its restoring, the run start, and the preview hero.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/state.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/arena/skarrow/hero.hpp"
#include "quarnel_app/arena/skarrow/menu.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"

namespace arena_skarrow_menu_test_file {

namespace {

namespace sk = quarnel_app::skarrow;
namespace menu = quarnel_app::skarrow::menu;
namespace hud = quarnel_app::skarrow::hud;
using quarnel_app::entities::Creatures;
using quarnel_app_test::TempDir;
using sk::Look;
using sk::MenuAction;
using sk::Phase;
using sk::Selection;
using ArenaRun = quarnel_app::skarrow::Run;

// The catalog the tests share, by class (index into CLASSES) and position in its display list:
//   Warrior  orc male, human female, human male, a second human male, one that does not resolve,
//            undead male
//   Paladin  human female, dwarf male
//   Hunter   tauren male, tauren female
//   Rogue    human male, night elf female
//   Druid    troll male
// and nothing for the others.
Creatures catalog() {
    // Each entry uses the display id as its extended id too, so one number leads from display to
    // appearance. The class lists come from the real CLASSES table, and only the first few
    // positions get an entry. Ids further down a list have none and give no look.
    Creatures c;
    auto add = [&](std::size_t cls, std::size_t at, std::uint8_t race, std::uint8_t sex) {
        const std::uint32_t id = sk::data::CLASSES[cls].looks[at];
        c.catalog.displays[id].extended_display_info_id = id;
        c.catalog.appearances[id].race = race;
        c.catalog.appearances[id].sex = sex;
    };
    // Warrior positions are deliberately out of race and sex order, with human male twice, so the
    // sorting and the dropping of duplicates both show in the results.
    add(0, 0, 2, 0);
    add(0, 1, 1, 1);
    add(0, 2, 1, 0);
    add(0, 3, 1, 0);
    c.catalog.displays[sk::data::CLASSES[0].looks[4]];  // a display without appearance
    add(0, 5, 5, 0);
    add(1, 0, 1, 1);
    add(1, 1, 3, 0);
    add(2, 0, 6, 0);
    add(2, 1, 6, 1);
    add(3, 0, 1, 0);
    add(3, 1, 4, 1);
    add(8, 0, 8, 0);
    return c;
}

// A pick: class index and the race and sex of its look; none for no class.
struct Pick {
    std::size_t class_;
    std::uint8_t race, sex;
    bool operator==(const Pick&) const = default;
};
// A null from chosen_look covers both no class and a look index past the list. The class is
// dereferenced only after that check, so a look found here implies that a class is set.
std::optional<Pick> pick_of(const Selection& s) {
    const Look* l = menu::chosen_look(s);
    if (!l) return std::nullopt;
    return Pick{*s.class_, l->race, l->sex};
}
// Builds a selection through menu::find and menu::set, so its class, look list and look index
// agree as they do in the menu. Passing nullopt gives a default selection without a class.
Selection with(std::optional<Pick> p, const menu::AllLooks& looks) {
    Selection s;
    if (p) {
        const auto i = menu::find(looks[p->class_], p->race, p->sex);
        EXPECT_TRUE(i) << "no such look in the catalog";
        // The fallback to 0 only keeps a failed lookup from dereferencing an empty optional, as
        // EXPECT_TRUE does not stop the function.
        menu::set(s, looks, p->class_, i.value_or(0));
    }
    // Set last, over whatever menu::set left there, so tests start from a known revision: 10 means
    // untouched and 11 means one change.
    s.revision = 10;
    return s;
}

// The per-user folder of one test.
struct Home {
    // Must stay declared before env, whose initializer reads dir.str(). Destruction runs in
    // reverse, so the variable's scope ends while the folder still exists.
    TempDir dir;
    engine::env::ScopedEnv env{{{"QUARNEL_HOME", dir.str()}}};
    std::filesystem::path pick() const { return dir.path() / "skarrow-pick.txt"; }
    std::string read() const { return quarnel_app_test::slurp(pick()); }
    void write(const std::string& text) const { quarnel_app_test::spit(pick(), text); }
};

TEST(MenuLooks, KeepTheFirstDisplayOfEachRaceAndSexSortedByRaceThenSex) {
    const Creatures c = catalog();
    const auto& ids = sk::data::CLASSES[0].looks;
    // Expected order after sorting: human male, human female, orc male, undead male. The human
    // male is ids[2], not ids[3], because the earlier display wins, and ids[4] drops out for want
    // of an appearance.
    const std::vector<Look> want = {{ids[2], 1, 0}, {ids[1], 1, 1}, {ids[0], 2, 0}, {ids[5], 5, 0}};
    const auto got = hud::looks_for(sk::data::CLASSES[0], c.catalog);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].display, want[i].display) << i;
        EXPECT_EQ(got[i].race, want[i].race) << i;
        EXPECT_EQ(got[i].sex, want[i].sex) << i;
    }
    const auto all = menu::all_looks(c.catalog);
    ASSERT_EQ(all.size(), sk::data::CLASSES.size());
    // A class without looks keeps an empty slot, so the outer index stays the class index.
    EXPECT_TRUE(all[4].empty());
}

TEST(MenuActions, ChangeThePickAsTheLookRulesSay) {
    const Creatures c = catalog();
    const auto looks = menu::all_looks(c.catalog);
    using P = std::optional<Pick>;
    struct Case {
        const char* name;
        P before;
        MenuAction action;
        P after;  // the same as before: nothing changes, the revision neither
    };
    // The fallbacks, traced. Race 3 from a human female Warrior: class 0 has no dwarf, class 1 is
    // the first that does, and as its dwarf is male only, the sex falls back to 0. Class 1 from an
    // orc male: Paladin has no orc, so the sex decides and gives {3, 0}, although {1, 1} sorts
    // first. Class 3 from a human female: Rogue offers human male and night elf female, and the
    // race outranks the sex, giving {1, 0}.
    const Case cases[] = {
        {"race without a pick takes the first class's male look", std::nullopt, MenuAction::race(2), Pick{0, 2, 0}},
        {"race the class lacks moves to the first class offering it", Pick{0, 1, 1}, MenuAction::race(3), Pick{1, 3, 0}},
        {"race keeps the sex where the class has it", Pick{2, 6, 1}, MenuAction::race(1), Pick{0, 1, 1}},
        {"race nobody offers", Pick{0, 1, 0}, MenuAction::race(7), Pick{0, 1, 0}},
        {"female where the race has none", Pick{0, 2, 0}, MenuAction::sex(1), Pick{0, 2, 0}},
        {"female of the same race", Pick{0, 1, 0}, MenuAction::sex(1), Pick{0, 1, 1}},
        {"sex without a class", std::nullopt, MenuAction::sex(1), std::nullopt},
        {"class without the race keeps the sex", Pick{0, 2, 0}, MenuAction::class_(1), Pick{1, 3, 0}},
        {"class without the race keeps a female sex", Pick{0, 1, 1}, MenuAction::class_(2), Pick{2, 6, 1}},
        {"class with the race but not the sex keeps the race", Pick{1, 1, 1}, MenuAction::class_(3), Pick{3, 1, 0}},
        {"class without looks", Pick{0, 1, 0}, MenuAction::class_(4), Pick{0, 1, 0}},
        {"class past the table", Pick{0, 1, 0}, MenuAction::class_(9), Pick{0, 1, 0}},
        {"class without a pick takes its first male look", std::nullopt, MenuAction::class_(1), Pick{1, 3, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new folder for each case, so a file found below was written by this case's action.
        Home home;
        Selection s = with(k.before, looks);
        ArenaRun run;
        sk::Rng rng;
        engine::NextState<Phase> next;
        menu::act(k.action, &c, s, run, rng, next);
        EXPECT_EQ(pick_of(s), k.after);
        // Compares the picks rather than the action kind: an action that ends on the same look
        // must not count as a change.
        EXPECT_EQ(s.revision, k.after == k.before ? 10u : 11u);
        if (k.after) {
            EXPECT_EQ(s.looks.size(), looks[k.after->class_].size());
            // Holds for the unchanged cases too. The folder starts empty, so with the catalog at
            // hand an action that leaves the pick as it was still writes the line.
            EXPECT_EQ(home.read(), menu::pick_line(s).value());
        } else {
            EXPECT_FALSE(std::filesystem::exists(home.pick()));
        }
        // Look actions never ask for a phase change; that is left to the start action.
        EXPECT_FALSE(next.pending);
    }
}

TEST(MenuActions, ZoneRungAndStartWorkWithoutTheCatalogAndLookActionsDoNot) {
    const Creatures c = catalog();
    const auto looks = menu::all_looks(c.catalog);
    Home home;
    Selection s = with(Pick{0, 1, 0}, looks);
    ArenaRun run;
    sk::Rng rng;
    engine::NextState<Phase> next;

    // A null catalog turns a look action away before it touches the selection or the file. The
    // zone, rung and start actions below pass the same null and still work.
    menu::act(MenuAction::race(2), nullptr, s, run, rng, next);
    EXPECT_EQ(pick_of(s), (Pick{0, 1, 0}));
    EXPECT_FALSE(std::filesystem::exists(home.pick())) << "an ignored look action writes nothing";

    // Zone 5 changes map but not stage. The two differ until start copies map into stage, checked
    // at the end of the sequence.
    menu::act(MenuAction::zone(5), nullptr, s, run, rng, next);
    EXPECT_EQ(s.map, 5u);
    EXPECT_EQ(s.stage, 0u) << "the world keeps the stage until a run starts";
    EXPECT_EQ(s.revision, 11u);
    EXPECT_EQ(home.read(), "0 1 0 5 Normal");
    // Choosing the current zone again is no change, so the revision stays at 11.
    menu::act(MenuAction::zone(5), nullptr, s, run, rng, next);
    EXPECT_EQ(s.revision, 11u);

    menu::act(MenuAction::rung(3), nullptr, s, run, rng, next);
    EXPECT_EQ(s.difficulty, 3u);
    // The rungs run from 0 to 3. Index 4 is ignored rather than clamped, and the revision counts
    // only the accepted rung: 10, then 11 for the zone, then 12.
    menu::act(MenuAction::rung(4), nullptr, s, run, rng, next);
    EXPECT_EQ(s.difficulty, 3u);
    EXPECT_EQ(s.revision, 12u);
    EXPECT_EQ(home.read(), "0 1 0 5 Impossible");

    menu::act(MenuAction::start(), nullptr, s, run, rng, next);
    EXPECT_EQ(next.pending, Phase::Playing);
    EXPECT_EQ(s.stage, 5u);

    // A separate NextState is needed, because next already holds Playing from the start above and
    // would hide a wrong request.
    Selection none;
    engine::NextState<Phase> idle;
    menu::act(MenuAction::start(), nullptr, none, run, rng, idle);
    EXPECT_FALSE(idle.pending) << "no built-in pick";
}

TEST(MenuActions, RandomizeTakesOneDrawOverEveryClassAndLook) {
    const Creatures c = catalog();
    const auto looks = menu::all_looks(c.catalog);
    // The flat list in class order, then look order, has 4 + 2 + 2 + 2 + 1 = 11 entries. The draw
    // is taken modulo that size, so a class with more looks comes up more often, and classes
    // without looks cannot come up.
    std::vector<Pick> pairs;
    for (std::size_t n = 0; n < looks.size(); ++n)
        for (const Look& l : looks[n]) pairs.push_back({n, l.race, l.sex});
    for (const std::uint64_t seed : {1ull, 0x1234567ull, 0xDEADBEEFCAFEull}) {
        Home home;
        Selection s;
        ArenaRun run;
        // The copy shares the seed and predicts the draw. Its single next() below also advances
        // it, so equal states afterwards prove that the action drew exactly once.
        sk::Rng rng{seed}, copy{seed};
        engine::NextState<Phase> next;
        menu::act(MenuAction::randomize(), &c, s, run, rng, next);
        EXPECT_EQ(pick_of(s), pairs[copy.next() % pairs.size()]) << seed;
        EXPECT_EQ(rng.state, copy.state) << "one draw";
        EXPECT_EQ(home.read(), menu::pick_line(s).value());
    }
}

TEST(MenuActions, AFailedPickFileWriteLeavesTheMenuWorking) {
    const Creatures c = catalog();
    TempDir dir;
    quarnel_app_test::spit(dir.path() / "file", "x");
    // The per-user folder is a plain file: every write fails.
    engine::env::ScopedEnv env{{{"QUARNEL_HOME", (dir.path() / "file").string()}}};
    Selection s;
    ArenaRun run;
    sk::Rng rng;
    engine::NextState<Phase> next;
    menu::act(MenuAction::class_(0), &c, s, run, rng, next);
    // The action still takes effect in memory: the first male look of class 0 is the human one,
    // even though nothing could be stored.
    EXPECT_EQ(pick_of(s), (Pick{0, 1, 0}));
}

// --- the pick file -------------------------------------------------------------------------------

TEST(MenuPickFile, LineNamesClassRaceSexZoneAndRung) {
    const Creatures c = catalog();
    const auto looks = menu::all_looks(c.catalog);
    Selection s = with(Pick{0, 1, 0}, looks);
    EXPECT_EQ(menu::pick_line(s), "0 1 0 0 Normal");
    s.map = 16;
    // Rung 9 lies past the table and is written under the last rung's name, so the line always
    // carries a known name.
    s.difficulty = 9;
    EXPECT_EQ(menu::pick_line(s), "0 1 0 16 Impossible");
    s = with(Pick{2, 6, 1}, looks);
    s.difficulty = 2;
    EXPECT_EQ(menu::pick_line(s), "2 6 1 0 Nightmare");
    // The Hunter has two looks, so index 7 names none. pick_line then returns nullopt instead of a
    // partial line.
    s.look = 7;
    EXPECT_EQ(menu::pick_line(s), std::nullopt) << "a look past the list is no pick";
}

TEST(MenuPickFile, ReadsTheRungAndTheFourNumbers) {
    struct Case {
        const char* text;
        std::size_t rung;
        std::optional<menu::SavedPick> pick;
    };
    using SP = menu::SavedPick;
    // Rung and pick are read separately, so a bad part does not spoil the other. The rung is
    // matched as the fifth word, ignoring case: "Hard" in fourth place gives rung 0, as does an
    // unknown name. The pick needs exactly four numbers, with words that are not numbers skipped:
    // "3 x 1 0 5" still yields 3, 1, 0, 5, while a fifth number after the rung leaves no pick. A
    // leading plus is accepted, but a minus sign or a number too large to hold leaves no pick.
    const Case cases[] = {
        {"0 1 0 0 Normal", 0, SP{0, 1, 0, 0}},
        {"3 1 0 5 NIGHTMARE", 2, SP{3, 1, 0, 5}},
        {" 3\t1\n0  5   hard\n", 1, SP{3, 1, 0, 5}},
        {"3 1 0 5 Impossible", 3, SP{3, 1, 0, 5}},
        {"3 1 0 5", 0, SP{3, 1, 0, 5}},
        {"+3 1 +0 5 Hard", 1, SP{3, 1, 0, 5}},
        {"3 1 0 5 impossibleimpossible", 0, SP{3, 1, 0, 5}},
        {"3 1 0 5 Nightmare 9", 2, std::nullopt},
        {"3 1 0 Hard", 0, std::nullopt},
        {"3 x 1 0 5", 0, SP{3, 1, 0, 5}},
        {"-3 1 0 5 Hard", 1, std::nullopt},
        {"+ 3 1 0 5", 0, SP{3, 1, 0, 5}},
        {"3 1 0 99999999999999999999 Hard", 1, std::nullopt},
        {"", 0, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(menu::rung_of(k.text), k.rung);
        EXPECT_EQ(menu::saved_pick(k.text), k.pick);
    }
}

TEST(MenuPickFile, RestoresTheZoneAndTheLookThatStillFit) {
    const Creatures c = catalog();
    const auto looks = menu::all_looks(c.catalog);
    struct Case {
        const char* name;
        menu::SavedPick pick;
        std::optional<Pick> look;
        std::optional<std::size_t> zone;
    };
    // Race and sex are narrowed to a byte before the lookup: 257 becomes 1 and 256 becomes 0,
    // which is human male. Zones run from 0 to 16, so 17 is refused while the look beside it is
    // still restored, and the reverse holds for class 9.
    const Case cases[] = {
        {"both", {3, 1, 0, 5}, Pick{3, 1, 0}, 5},
        {"race and sex as bytes", {3, 257, 256, 16}, Pick{3, 1, 0}, 16},
        {"zone past the table", {0, 2, 0, 17}, Pick{0, 2, 0}, std::nullopt},
        {"class past the table", {9, 1, 0, 2}, std::nullopt, 2},
        {"a look the class no longer offers", {0, 2, 1, 2}, std::nullopt, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Selection s;
        // A start value that no case restores, so an untouched zone can be told from a restored
        // one.
        s.map = s.stage = 3;
        const menu::Restored r = menu::restore(k.pick, looks, s);
        EXPECT_EQ(pick_of(s), k.look);
        EXPECT_EQ(r.look, k.look.has_value());
        EXPECT_EQ(r.zone, k.zone.has_value());
        EXPECT_EQ(s.map, k.zone.value_or(3));
        // Restoring moves the stage together with the map, unlike a zone action, which leaves the
        // stage for the run start.
        EXPECT_EQ(s.stage, k.zone.value_or(3));
        // One revision step for each part restored: two for both, one for either alone.
        EXPECT_EQ(s.revision, std::uint32_t(r.zone) + std::uint32_t(r.look));
    }
}

// The restore system: the rung on the first frame, the pick once the catalog is there.
TEST(MenuPickFile, RestoreSystemTakesTheRungFirstAndThePickWhenTheCatalogComes) {
    Home home;
    home.write("3 1 0 5 NIGHTMARE");
    engine::App app;
    // The catalog is left out on purpose, so the first update can settle the rung but has nothing
    // to check the pick against.
    app.insert_resource(Selection{});
    app.add_systems(engine::Update, menu::make_restore_pick());
    app.update();
    auto& w = app.world();
    EXPECT_EQ(w.res<Selection>()->difficulty, 2u);
    // The rung alone accounts for this step. The class stays unset until the catalog arrives.
    EXPECT_EQ(w.res<Selection>()->revision, 1u);
    EXPECT_FALSE(w.res<Selection>()->class_);

    home.write("0 2 0 7 Hard");  // read again when the catalog comes; the rung is not read again
    w.insert_resource(catalog());
    app.update();
    EXPECT_EQ(pick_of(*w.res<Selection>()), (Pick{0, 2, 0}));
    EXPECT_EQ(w.res<Selection>()->map, 7u);
    EXPECT_EQ(w.res<Selection>()->stage, 7u);
    // Still Nightmare from the first frame, although the file now says Hard.
    EXPECT_EQ(w.res<Selection>()->difficulty, 2u);

    home.write("3 1 0 5 Impossible");
    app.update();
    EXPECT_EQ(pick_of(*w.res<Selection>()), (Pick{0, 2, 0})) << "once per process";
}

TEST(MenuPickFile, NoFileRestoresTheFirstRungAndNothingElse) {
    Home home;
    engine::App app;
    Selection s;
    // Starts away from rung 0, so the reset to the first rung is visible.
    s.difficulty = 3;
    app.insert_resource(s);
    app.insert_resource(catalog());
    app.add_systems(engine::Update, menu::make_restore_pick());
    app.update();
    EXPECT_EQ(app.world().res<Selection>()->difficulty, 0u);
    // One step for the rung and none for a pick, even with the catalog present from the first
    // frame.
    EXPECT_EQ(app.world().res<Selection>()->revision, 1u);
    EXPECT_FALSE(app.world().res<Selection>()->class_);
}

// --- the run start -------------------------------------------------------------------------------

TEST(MenuStartRun, RefusesWithoutACompletePick) {
    const Creatures c = catalog();
    const auto looks = menu::all_looks(c.catalog);
    // Three ways to lack a pick: no class at all, a class whose look list is still empty, and a
    // look index exactly one past the end of the list.
    Selection incomplete[3];
    incomplete[1].class_ = 0;
    incomplete[2] = with(Pick{0, 1, 0}, looks);
    incomplete[2].look = incomplete[2].looks.size();
    for (Selection& s : incomplete) {
        s.map = 4;
        ArenaRun run;
        // A marker: a refused start must leave the run untouched, and the stage must not follow
        // the map to 4.
        run.kills = 7;
        EXPECT_FALSE(hud::start_run(run, s));
        EXPECT_EQ(run.kills, 7u);
        EXPECT_TRUE(run.abilities.empty());
        EXPECT_EQ(s.stage, 0u);
    }
}

TEST(MenuStartRun, FillsAFreshRunFromThePick) {
    const Creatures c = catalog();
    const auto looks = menu::all_looks(c.catalog);
    // Rung 9 has no row in the table and must play as the last one, index 3.
    for (const std::size_t rung : {std::size_t(0), std::size_t(2), std::size_t(9)}) {
        SCOPED_TRACE(rung);
        Selection s = with(Pick{2, 6, 1}, looks);
        s.map = 11;
        s.difficulty = rung;
        ArenaRun run;
        // Leftovers from an earlier run. The serial counter must survive the start, so that ids
        // are not handed out twice, while kills and level are reset and loadout_rev ends at 1, not
        // at 6.
        run.next_serial = 40;
        run.kills = 12;
        run.level = 9;
        run.loadout_rev = 5;
        ASSERT_TRUE(hud::start_run(run, s));
        const auto& row = sk::data::DIFFICULTIES[std::min<std::size_t>(rung, 3)];
        EXPECT_EQ(s.stage, 11u);
        EXPECT_EQ(run.next_serial, 40u);
        EXPECT_EQ(run.kills, 0u);
        EXPECT_EQ(run.level, 1u);
        EXPECT_EQ(run.class_, &sk::data::CLASSES[2]);
        EXPECT_EQ(run.difficulty, &row);
        EXPECT_EQ(run.tuning.pressure.cap, row.pressure.cap);
        EXPECT_FLOAT_EQ(run.tuning.health_growth, row.health_growth);
        EXPECT_EQ(run.race, 6u);
        ASSERT_EQ(run.abilities.size(), 1u);
        EXPECT_EQ(run.abilities[0].def, &sk::data::ability(sk::data::CLASSES[2].start));
        EXPECT_FLOAT_EQ(run.abilities[0].timer, 0.5f);
        EXPECT_EQ(run.abilities[0].rank, 1u);
        EXPECT_GT(run.health, 0.0f);
        // Health is compared with the run's own computed maximum, so the check holds whatever the
        // class's numbers are.
        EXPECT_FLOAT_EQ(run.health, run.stats().max_health);
        EXPECT_EQ(run.loadout_rev, 1u);
    }
}

// --- the systems on a headless app ---------------------------------------------------------------

// The menu's state with the catalog, the keys and clicks systems, in a phase.
struct MenuApp {
    // Declared before app, so the pick file's folder is in place before any system runs and is
    // removed only after the app is gone.
    Home home;
    engine::App app;
    // Bound to app's world, so it must stay declared after app.
    engine::World& w = app.world();

    explicit MenuApp(Phase phase = Phase::Menu, bool creatures = true) {
        app.insert_resource(Selection{});
        app.insert_resource(ArenaRun{});
        app.insert_resource(sk::Rng{});
        app.insert_resource(sk::input::Actions{});
        app.insert_resource(quarnel_app::glue::GlueClicks{});
        if (creatures) app.insert_resource(catalog());
        app.init_state(phase);
        // Chained: clicks are handled before keys within the same frame.
        app.add_systems(engine::Update, std::move(engine::group(menu::make_menu_clicks(), menu::make_menu_keys()).chain()));
    }
    Selection& selection() { return *w.res_mut<Selection>(); }
    // Replaces the whole selection, including zone, rung and stage, so a test must set those after
    // calling this. The looks come from a catalog built here, not from the app's resource.
    void pick(std::optional<Pick> p) { selection() = with(p, menu::all_looks(catalog().catalog)); }
    // Runs one frame with these commands. Nothing in this app empties the list, so it is cleared
    // afterwards; otherwise the next update would apply the commands again.
    void keys(std::vector<sk::input::MenuCommand> commands) {
        w.res_mut<sk::input::Actions>()->menu_commands = std::move(commands);
        app.update();
        w.res_mut<sk::input::Actions>()->menu_commands.clear();
    }
    std::optional<Phase> requested() { return w.res<engine::NextState<Phase>>()->pending; }
};

TEST(MenuKeys, SendTheActionsOfTheCommandTable) {
    using K = sk::input::MenuKind;
    using C = sk::input::MenuCommand;
    struct Case {
        const char* name;
        std::optional<Pick> before;
        // Rows that leave out the trailing values expect zone 0 and rung 0 after the keys.
        std::size_t map = 0, difficulty = 0;
        std::vector<C> commands;
        std::optional<Pick> after;
        std::size_t map_after = 0, difficulty_after = 0;
    };
    // With no class, stepping counts from index 0: Up wraps to 8 and Down goes to 1. Two Downs
    // reach class 2, where dwarf male gives way to tauren male. Races wrap within the class: Left
    // from human female Warrior goes from race 1 to 5, the last the Warrior has, and turns male as
    // there is no undead female. Zones wrap between 0 and 16, but rungs stop at the ends: from 1,
    // More, More, Less goes 2, 3, 2.
    const Case cases[] = {
        {"class previous from none wraps to the last", std::nullopt, 0, 0, {{K::Up}}, Pick{8, 8, 0}},
        {"class next from none", std::nullopt, 0, 0, {{K::Down}}, Pick{1, 3, 0}},
        {"commands apply in order", std::nullopt, 0, 0, {{K::Down}, {K::Down}}, Pick{2, 6, 0}},
        {"class previous wraps", Pick{0, 1, 0}, 0, 0, {{K::Up}}, Pick{8, 8, 0}},
        {"race next", Pick{0, 1, 0}, 0, 0, {{K::Right}}, Pick{0, 2, 0}},
        {"race previous wraps", Pick{0, 1, 1}, 0, 0, {{K::Left}}, Pick{0, 5, 0}},
        {"race next without a pick starts from the first race", std::nullopt, 0, 0, {{K::Right}}, Pick{0, 2, 0}},
        {"zone previous wraps", std::nullopt, 0, 0, {{K::Previous}}, std::nullopt, 16},
        {"zone next wraps", std::nullopt, 16, 0, {{K::Next}}, std::nullopt, 0},
        {"digit 9 is table index 8", std::nullopt, 3, 0, {{K::Number, 8}}, std::nullopt, 8},
        {"payloads past the zones are ignored", std::nullopt, 3, 0, {{K::Number, 17}}, std::nullopt, 3},
        {"rung down at Normal", std::nullopt, 0, 0, {{K::Less}}, std::nullopt, 0, 0},
        {"rung up at Impossible", std::nullopt, 0, 3, {{K::More}}, std::nullopt, 0, 3},
        {"rung up then down", std::nullopt, 0, 1, {{K::More}, {K::More}, {K::Less}}, std::nullopt, 0, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MenuApp m;
        m.pick(k.before);
        // Set after pick(), which would overwrite both values.
        m.selection().map = k.map;
        m.selection().difficulty = k.difficulty;
        m.keys(k.commands);
        EXPECT_EQ(pick_of(m.selection()), k.after);
        EXPECT_EQ(m.selection().map, k.map_after);
        EXPECT_EQ(m.selection().difficulty, k.difficulty_after);
    }
}

TEST(MenuKeys, ShuffleGivesAPickAndRaceKeysNeedTheCatalog) {
    {
        MenuApp m;
        m.keys({{sk::input::MenuKind::Shuffle}});
        EXPECT_TRUE(pick_of(m.selection()));
        EXPECT_EQ(m.home.read(), menu::pick_line(m.selection()).value());
    }
    {
        MenuApp m(Phase::Menu, false);
        // The first two commands need looks and are passed over. They must not stop the zone
        // command behind them, which moves the map from 0 to 1.
        m.keys({{sk::input::MenuKind::Right}, {sk::input::MenuKind::Down}, {sk::input::MenuKind::Next}});
        EXPECT_FALSE(m.selection().class_);
        EXPECT_EQ(m.selection().map, 1u) << "zones still change";
    }
}

TEST(MenuKeys, OnlyInTheMenu) {
    MenuApp m(Phase::Playing);
    m.keys({{sk::input::MenuKind::Down}, {sk::input::MenuKind::Next}});
    EXPECT_FALSE(m.selection().class_);
    EXPECT_EQ(m.selection().map, 0u);
}

TEST(MenuClicks, TheFirstClickedButtonActsOncePerFrame) {
    MenuApp m;
    // A button is just an entity carrying its MenuAction, and the click list names entities, so no
    // widgets are needed here.
    const engine::Entity dwarf = m.w.spawn(MenuAction::race(3));
    const engine::Entity zone = m.w.spawn(MenuAction::zone(6));
    const engine::Entity start = m.w.spawn(MenuAction::start());
    // Clears the list after its frame, so a click counts for one update only.
    auto click = [&](std::initializer_list<engine::Entity> es) {
        m.w.res_mut<quarnel_app::glue::GlueClicks>()->entities = es;
        m.app.update();
        m.w.res_mut<quarnel_app::glue::GlueClicks>()->entities.clear();
    };
    click({start});
    EXPECT_FALSE(m.requested()) << "Enter World does nothing without a pick";
    click({dwarf, zone});
    const bool race_first = m.selection().class_.has_value();
    // Used as an exclusive or: exactly one of the two actions ran. Which one is left open, so the
    // test does not depend on the order in which the buttons are visited.
    EXPECT_NE(race_first, m.selection().map == 6u) << "one action a frame";
    // Clicking both again in separate frames brings the same end state whichever button won
    // before.
    click({dwarf});
    click({zone});
    EXPECT_EQ(pick_of(m.selection()), (Pick{1, 3, 0}));
    EXPECT_EQ(m.selection().map, 6u);
    click({start});
    EXPECT_EQ(m.requested(), Phase::Playing);
    // The click went through the run start on the world's own run, not just through a phase
    // request.
    EXPECT_EQ(m.w.res<ArenaRun>()->class_, &sk::data::CLASSES[1]);
}

TEST(MenuClicks, OnlyInTheMenu) {
    MenuApp m(Phase::GameOver);
    const engine::Entity zone = m.w.spawn(MenuAction::zone(6));
    m.w.res_mut<quarnel_app::glue::GlueClicks>()->entities = {zone};
    m.app.update();
    EXPECT_EQ(m.selection().map, 0u);
}

TEST(MenuRefresh, FillsTheLooksOfAClassChosenBeforeTheCatalog) {
    engine::App app;
    Selection s;
    // Only the class is set. The look index keeps its default and the list is empty, so there is
    // no chosen look yet.
    s.class_ = 2;
    app.insert_resource(s);
    app.add_systems(engine::Update, hud::make_refresh_menu());
    app.update();
    EXPECT_TRUE(app.world().res<Selection>()->looks.empty());
    app.world().insert_resource(catalog());
    app.update();
    // The second update checks that filling happens once: a refill on each frame would push the
    // revision past 1.
    app.update();
    EXPECT_EQ(pick_of(*app.world().res<Selection>()), (Pick{2, 6, 0}));
    EXPECT_EQ(app.world().res<Selection>()->revision, 1u);
}

// --- the preview hero ----------------------------------------------------------------------------

struct PreviewApp {
    engine::App app;
    engine::World& w = app.world();

    explicit PreviewApp(Phase phase = Phase::Menu) {
        app.insert_resource(Selection{});
        app.insert_resource(ArenaRun{});
        app.init_state(phase);
        app.add_systems(engine::Update, hud::make_menu_preview());
    }
    // Copies the entities out of the query, so a test can compare them across updates that spawn
    // and despawn heroes.
    std::vector<engine::Entity> heroes() {
        std::vector<engine::Entity> out;
        for (auto [e] : w.query<engine::Entity, engine::With<sk::hero::Hero>>()) out.push_back(e);
        return out;
    }
    void pick(std::optional<Pick> p) {
        // with() sets the revision to 10 each time, so two picks in a row would carry the same
        // number. Continuing from the old revision makes each pick a newer change.
        const std::uint32_t rev = w.res<Selection>()->revision;
        *w.res_mut<Selection>() = with(p, menu::all_looks(catalog().catalog));
        w.res_mut<Selection>()->revision = rev + 1;
    }
};

TEST(MenuPreview, StandsTheChosenHeroAtTheStageAndFollowsThePick) {
    PreviewApp p;
    p.app.update();
    EXPECT_TRUE(p.heroes().empty()) << "no pick, no hero";

    p.pick(Pick{0, 1, 0});
    // pick() has just replaced the selection, so the stage is set after it and before the update
    // that places the hero.
    p.w.res_mut<Selection>()->stage = 3;
    p.app.update();
    auto hs = p.heroes();
    ASSERT_EQ(hs.size(), 1u);
    const engine::Entity first = hs[0];
    const auto& origin = sk::data::MAPS[3].origin;
    // The map origin is turned into the scene's axes: scene x is minus the second value, y is the
    // third and z is minus the first.
    EXPECT_EQ(p.w.get<engine::Transform>(first)->translation, glm::vec3(-origin[1], origin[2], -origin[0]));
    // The counter works as a spawn count here: it rises by one per preview hero, so later checks
    // can tell a new hero from a kept one.
    EXPECT_EQ(p.w.res<ArenaRun>()->next_serial, 2u);
    const auto* store = p.w.get<quarnel_app::net::ObjectStore>(first);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->fields.raw(36) & 0xFFu, 1u) << "race in the first bytes";

    p.w.res_mut<Selection>()->map = 9;
    // Bumped by hand, so the system sees a newer revision with the same look. The hero must then
    // be kept, not rebuilt.
    p.w.res_mut<Selection>()->revision += 1;
    p.app.update();
    EXPECT_EQ(p.heroes(), std::vector<engine::Entity>{first}) << "a zone change leaves the preview alone";

    p.pick(Pick{0, 1, 1});
    p.w.res_mut<Selection>()->stage = 3;
    p.app.update();
    hs = p.heroes();
    ASSERT_EQ(hs.size(), 1u);
    EXPECT_NE(hs[0], first);
    // The old hero is gone, not merely joined by a second one.
    EXPECT_FALSE(p.w.alive(first));
    EXPECT_EQ(p.w.res<ArenaRun>()->next_serial, 3u);

    // Back from a run: the run's entities are gone, the pick is the same.
    engine::despawn_recursive(p.w, hs[0]);
    // The revision has not moved since the last frame. The absence of a hero alone must bring a
    // new one, which takes the next serial.
    p.app.update();
    ASSERT_EQ(p.heroes().size(), 1u);
    EXPECT_EQ(p.w.res<ArenaRun>()->next_serial, 4u);

    p.pick(std::nullopt);
    p.app.update();
    EXPECT_TRUE(p.heroes().empty());
}

TEST(MenuPreview, OnlyInTheMenu) {
    PreviewApp p(Phase::Playing);
    p.pick(Pick{0, 1, 0});
    p.app.update();
    EXPECT_TRUE(p.heroes().empty());
}

}  // namespace
}  // namespace arena_skarrow_menu_test_file
