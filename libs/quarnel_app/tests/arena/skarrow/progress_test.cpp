// The progress record: the file's text both ways (extra lines kept, newer builds left alone, unknown
// and unreadable files set aside, empty files replaced), the tasks a run completes, the counters'
// ceiling and the results line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/progress.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"
#include "quarnel_app/tests/arena/skarrow/progress_home.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace skarrow_progress_test {
namespace {

using namespace quarnel_app::skarrow;
using namespace quarnel_app::skarrow::progress;
namespace fs = std::filesystem;
// The test body's own Run() would hide the bare name.
using ArenaRun = quarnel_app::skarrow::Run;

// Outcomes are built by hand or taken from a run through fared, folded into a Progress by record,
// and checked in memory, in the file's bytes and in the text of line(). Cells sit in one flat
// array at zone * 4 + rung, so Mount Hyjal on Hard is 14 * 4 + 1 = 57, and done is indexed by a
// task's place in TASKS. Tests that touch the file work in a temporary folder; std::nullopt as the
// folder keeps a test to the record alone. The last test takes the same path through the start-up
// and update systems of an engine app.
constexpr std::size_t kBarrens = 0, kHyjal = 14;

// Finds a map's row by its name. A missing name records a failure and yields 0, which is also a
// valid row, so the failure entry is what tells the two apart.
std::size_t zone(std::string_view name) {
    for (std::size_t i = 0; i < data::MAPS.size(); ++i)
        if (data::MAPS[i].name == name) return i;
    ADD_FAILURE() << name;
    return 0;
}

// A temporary folder that lasts for one test or one table case, so leftovers of one case cannot
// reach the next. mkdtemp fills in the X's in place, which is why the template is a mutable string
// and not a literal.
struct Folder {
    fs::path path;
    Folder() {
        std::string t = (fs::temp_directory_path() / "progress-XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~Folder() {
        // The error_code overload reports a failed removal instead of throwing; an exception
        // leaving a destructor would end the test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path file() const { return path / kFileName; }
    // Replaces the whole file. The stream is a temporary, so it is flushed and closed at the end
    // of the statement, before the code under test opens the file.
    void write(std::string_view bytes) const { std::ofstream(file(), std::ios::binary) << bytes; }
    // A file that cannot be opened reads as an empty string, so a match with non-empty text also
    // proves that the file exists.
    std::string read(const fs::path& p) const {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(path)) out.push_back(e.path().filename().string());
        // Directory iteration has no defined order; sorting makes the list comparable.
        std::ranges::sort(out);
        return out;
    }
};

constexpr std::size_t kPaladin = 1;  // neither of the two classes a task names

Outcome outcome(std::size_t z, std::size_t rung, std::uint32_t seconds, bool won) {
    Outcome o;
    o.class_ = kPaladin;
    o.zone = z;
    o.rung = rung;
    o.seconds = seconds;
    o.won = won;
    return o;
}

TEST(SkarrowProgress, FirstRunWritesHeaderCellAndDoneLine) {
    EXPECT_EQ(zone("The Barrens"), kBarrens);
    EXPECT_EQ(zone("Mount Hyjal"), kHyjal);
    Folder dir;
    Progress p = restore_from(dir.path, 100);
    EXPECT_EQ(p, Progress{});
    ArenaRun run;
    // The fraction is dropped, not rounded: 845.9 is stored as 845, which is past the five and ten
    // minute tasks.
    run.clock = 845.9f;
    Selection sel;
    sel.map = kBarrens;
    record(p, fared(run, sel), dir.path);
    EXPECT_FALSE(p.save_failed);
    EXPECT_EQ(dir.read(dir.file()), "skarrow-progress 1\n1 0 845 The Barrens Normal\ndone five ten\n");
    EXPECT_EQ(p.line(), "Task done: Outlast five minutes. Outlast ten minutes.");
    // Read back, the same record (the last run is not part of the file).
    const auto back = restore_from(dir.path, 100);
    Progress expected = p;
    expected.last.reset();
    EXPECT_EQ(back, expected);
}

TEST(SkarrowProgress, ReadsCellsDoneAndKeepsWhatItDoesNotKnow) {
    const auto p = parse(
        "skarrow-progress 1\r\n"
        "7 2 900 Mount Hyjal Hard\n"
        "+3  1\t60 Mount Hyjal Hard\n"  // a later line for the same cell wins; "+" and runs of blanks read
        "1 1 30 Mount Hyjal Brutal\n"
        "done five bell later_task\n"
        "x 1 2 The Barrens Normal\n"
        "\n"
        "4 4 4 Normal\n"
        "note");
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->newer);
    // The later line replaces the cell and is not added to it: 7 runs and then 3 give 3, and the
    // best drops from 900 to 60.
    EXPECT_EQ(p->cells[kHyjal * 4 + 1], (Cell{3, 1, 60}));
    for (std::size_t i = 0; i < kCells; ++i)
        if (i != kHyjal * 4 + 1) {
            EXPECT_EQ(p->cells[i], Cell{}) << i;
        }
    EXPECT_TRUE(p->done[0]);
    EXPECT_TRUE(p->done[5]);
    EXPECT_EQ(std::ranges::count(p->done, true), 2);
    // Lines that do not parse are kept verbatim and in order, the blank one included. From the
    // done line just the unknown id is kept, under a done of its own.
    const std::vector<std::string> extra{"1 1 30 Mount Hyjal Brutal", "done later_task", "x 1 2 The Barrens Normal", "",
                                         "4 4 4 Normal", "note"};
    EXPECT_EQ(p->extra, extra);
    // Writing puts the known cells first, then the done line, then the kept lines. This normal
    // form has to parse to the same record, or a save followed by a load would change it.
    EXPECT_EQ(text(*p),
              "skarrow-progress 1\n3 1 60 Mount Hyjal Hard\ndone five bell\n1 1 30 Mount Hyjal Brutal\ndone later_task\n"
              "x 1 2 The Barrens Normal\n\n4 4 4 Normal\nnote\n");
    EXPECT_EQ(parse(text(*p)), p);
}

TEST(SkarrowProgress, HeaderDecidesTheVersion) {
    // The read field says whether parse returns a record at all, newer whether the number is above
    // 1. "+1" and "01" are refused although "+7" is read, and 99999999999 is more than 32 bits can
    // hold.
    struct Case {
        std::string_view first;
        bool read, newer;
    } cases[] = {
        {"skarrow-progress 1", true, false},   {"skarrow-progress 2", true, true},
        {"skarrow-progress +7", true, true},   {"skarrow-progress 01", false, false},
        {"skarrow-progress +1", false, false}, {"skarrow-progress 0", false, false},
        {"skarrow-progress x", false, false},  {"skarrow-progress 99999999999", false, false},
        {"hello", false, false},               {"", false, false},
    };
    for (const auto& c : cases) {
        const auto p = parse(std::string(c.first) + "\n5 1 100 The Barrens Normal\n");
        ASSERT_EQ(p.has_value(), c.read) << c.first;
        if (!p) continue;
        EXPECT_EQ(p->newer, c.newer) << c.first;
        EXPECT_EQ(p->cells[0].runs, 5u) << c.first;
    }
}

TEST(SkarrowProgress, NewerFileIsShownButNeverWritten) {
    Folder dir;
    const std::string newer = "skarrow-progress 2\n5 1 100 The Barrens Normal\nshape 7\n";
    dir.write(newer);
    Progress p = restore_from(dir.path, 100);
    EXPECT_TRUE(p.newer);
    EXPECT_EQ(p.cells[0].runs, 5u);
    // The log may already hold this message, so the test compares with a count taken just before
    // the call.
    const auto before = quarnel_fixtures::log_lines_with("progress: kept by a newer build");
    record(p, outcome(kBarrens, 0, 10, false), dir.path);
    EXPECT_EQ(p.cells[0].runs, 6u);
    EXPECT_EQ(dir.read(dir.file()), newer);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("progress: kept by a newer build"), before + 1);
}

TEST(SkarrowProgress, UnreadableOrForeignFilesAreSetAsideEmptyOnesReplaced) {
    // The aside field marks files whose bytes must survive under another name. A single line feed
    // is enough content for that; a file of zero bytes has nothing to keep.
    struct Case {
        std::string_view name;
        std::string bytes;
        bool aside;
    } cases[] = {
        {"not UTF-8", "skarrow-progress 1\n\xff\xfe 1 2 The Barrens Normal\n", true},
        {"overlong UTF-8", "skarrow-progress 1\n\xc0\xaf\n", true},
        {"unknown first line", "hello\n1 1 1 The Barrens Normal\n", true},
        {"only a line feed", "\n", true},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        Folder dir;
        dir.write(c.bytes);
        Progress p = restore_from(dir.path, -5);  // a clock before 1970 names the file 0
        EXPECT_EQ(p.set_aside, c.aside) << c.name;
        // The third case has a well-formed cell line below its unknown header, and it must not
        // leak into the cells.
        EXPECT_EQ(p.cells, Progress{}.cells) << c.name;
        if (c.aside) {
            EXPECT_EQ(dir.names(), std::vector<std::string>{"skarrow-progress.corrupt-0"}) << c.name;
            EXPECT_EQ(dir.read(dir.path / "skarrow-progress.corrupt-0"), c.bytes) << c.name;
        }
        // A 10 s win gives runs 1, wins 1, best 10 and the win task. The new file must not disturb
        // the one set aside.
        record(p, outcome(kBarrens, 0, 10, true), dir.path);
        EXPECT_EQ(dir.read(dir.file()), "skarrow-progress 1\n1 1 10 The Barrens Normal\ndone win\n") << c.name;
        if (c.aside) {
            EXPECT_EQ(dir.read(dir.path / "skarrow-progress.corrupt-0"), c.bytes) << c.name;
        }
    }
}

TEST(SkarrowProgress, SecondSetAsideInTheSameSecondKeepsTheFirst) {
    Folder dir;
    dir.write("first\n");
    EXPECT_TRUE(restore_from(dir.path, 42).set_aside);
    dir.write("second\n");
    // The name for second 42 is taken, so this file gets the suffix -1. A plain rename on POSIX
    // systems would silently replace the first one.
    EXPECT_TRUE(restore_from(dir.path, 42).set_aside);
    EXPECT_EQ(dir.read(dir.path / "skarrow-progress.corrupt-42"), "first\n");
    EXPECT_EQ(dir.read(dir.path / "skarrow-progress.corrupt-42-1"), "second\n");
}

TEST(SkarrowProgress, NoFolderNoFileNoFailure) {
    Progress p = restore_from(std::nullopt, 1);
    EXPECT_EQ(p, Progress{});
    // A flag left from an earlier failure has to go: without a folder nothing is saved, so nothing
    // has failed.
    p.save_failed = true;
    record(p, outcome(kBarrens, 0, 10, false), std::nullopt);
    EXPECT_FALSE(p.save_failed);
    EXPECT_EQ(p.cells[0].runs, 1u);
}

TEST(SkarrowProgress, FailedWriteIsReportedAndKeepsTheRun) {
    Folder dir;
    const fs::path blocked = dir.path / "file";
    std::ofstream(blocked) << "x";  // a file where the folder should be
    Progress p;
    // No directory can be made below a regular file, so this save fails whatever the user's
    // permissions are. The run is counted all the same.
    record(p, outcome(kBarrens, 0, 10, false), blocked / "sub");
    EXPECT_TRUE(p.save_failed);
    EXPECT_EQ(p.cells[0].runs, 1u);
    record(p, outcome(kBarrens, 0, 10, false), dir.path);
    EXPECT_FALSE(p.save_failed);
}

TEST(SkarrowProgress, CellsCountRunsWinsAndBestUpToTheirCeilings) {
    Progress p;
    constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
    // The best time stops at 900 s: 1000 is stored as 900, and the shorter run that follows does
    // not lower it.
    record(p, outcome(kHyjal, 2, 1000, true), std::nullopt);
    EXPECT_EQ(p.cells[kHyjal * 4 + 2], (Cell{1, 1, 900}));
    record(p, outcome(kHyjal, 2, 300, false), std::nullopt);
    EXPECT_EQ(p.cells[kHyjal * 4 + 2], (Cell{2, 1, 900}));
    // Full counters stay full instead of wrapping to 0, while the best time still rises from 5 to
    // 7.
    p.cells[0] = Cell{kMax, kMax, 5};
    record(p, outcome(kBarrens, 0, 7, true), std::nullopt);
    EXPECT_EQ(p.cells[0], (Cell{kMax, kMax, 7}));
    // A zone past the table counts no cell but still judges the tasks.
    const auto cells = p.cells;
    // Zone 99 would give cell 99 * 4 = 396, outside the array, so record has to test the zone
    // before it touches a cell.
    Outcome far = outcome(99, 0, 10, false);
    far.kills = 600;
    record(p, far, std::nullopt);
    EXPECT_EQ(p.cells, cells);
    EXPECT_EQ(p.line(), "Task done: Six hundred kills in one run.");
}

TEST(SkarrowProgress, TasksAndOutcome) {
    const auto cls = [](std::string_view name) {
        for (std::size_t i = 0; i < data::CLASSES.size(); ++i)
            if (data::CLASSES[i].name == name) return i;
        // Both returns need the same type for the lambda's result to be deduced, hence size_t. The
        // value 99 means that the name is not in the table.
        return std::size_t{99};
    };
    struct Case {
        std::string_view what;
        Outcome o;
        std::vector<std::string_view> done;
    };
    auto with = [](auto f) {
        Outcome o;
        o.class_ = kPaladin;
        f(o);
        return o;
    };
    // The count rows sit on both sides of their limits: 30, 8, 600 and 3 complete four tasks, 29,
    // 7, 599 and 2 none. The Warrior task takes a win or 900 s, so 899 s without a win is not
    // enough. The bell needs no win, and a win on Nightmare does not complete the task for Hard.
    const Case cases[] = {
        {"nothing", with([](Outcome&) {}), {}},
        {"299 s", with([](Outcome& o) { o.seconds = 299; }), {}},
        {"won on Hard", with([](Outcome& o) { o.won = true, o.rung = 1; }), {"win", "win_hard"}},
        {"won on Nightmare", with([](Outcome& o) { o.won = true, o.rung = 2; }), {"win", "win_nightmare"}},
        {"the bell", with([](Outcome& o) { o.rung = 3, o.seconds = 900; }), {"five", "ten", "bell"}},
        {"counts", with([](Outcome& o) { o.cards = 30, o.top_rank = 8, o.kills = 600, o.bosses = 3; }),
         {"thirty_cards", "eighth_rank", "six_hundred", "three_bosses"}},
        {"counts short", with([](Outcome& o) { o.cards = 29, o.top_rank = 7, o.kills = 599, o.bosses = 2; }), {}},
        {"Warrior won", with([&](Outcome& o) { o.class_ = cls("Warrior"), o.won = true; }), {"win", "warrior"}},
        {"Warrior 900 s", with([&](Outcome& o) { o.class_ = cls("Warrior"), o.seconds = 900; }), {"five", "ten", "warrior"}},
        {"Warrior 899 s", with([&](Outcome& o) { o.class_ = cls("Warrior"), o.seconds = 899; }), {"five", "ten"}},
        {"Warlock won", with([&](Outcome& o) { o.class_ = cls("Warlock"), o.won = true; }), {"win"}},
        {"Paladin 900 s", with([&](Outcome& o) { o.class_ = cls("Paladin"), o.seconds = 900; }), {"five", "ten"}},
        {"Mage won", with([&](Outcome& o) { o.class_ = cls("Mage"), o.won = true; }), {"win", "mage"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string_view> got;
        // Ids are gathered in table order, so each expected list must name them in the order of
        // TASKS.
        for (const Task& t : TASKS)
            if (t.test(c.o)) got.push_back(t.id);
        EXPECT_EQ(got, c.done) << c.what;
    }

    ArenaRun run;
    run.difficulty = &data::DIFFICULTIES[2];
    run.clock = -3.0f;
    run.level = 0;
    run.kills = 12;
    run.bosses = 2;
    run.won = true;
    run.abilities = {Owned{nullptr, 0, 3}, Owned{nullptr, 0, 6}, Owned{nullptr, 0, 2}};
    Selection sel;
    sel.map = 4;
    sel.class_ = 6;
    // Map and class come from the selection, the rung from the run's difficulty row. A clock of -3
    // counts as 0 seconds, level 0 as 0 cards and not as 0 - 1 wrapped around, and the top rank is
    // the highest of 3, 6 and 2.
    Outcome want{4, 2, 6, 0, 12, 2, 0, 6, true};
    EXPECT_EQ(fared(run, sel), want);
    // 1e20 does not fit 32 bits, and converting it straight from float would be undefined, so it
    // is clamped to the maximum. Level 31 means 30 cards, one less than the level.
    run.clock = 1e20f;
    run.level = 31;
    run.abilities.clear();
    want.seconds = std::numeric_limits<std::uint32_t>::max();
    want.cards = 30;
    want.top_rank = 0;
    EXPECT_EQ(fared(run, sel), want);
}

TEST(SkarrowProgress, LineAboutTheLastRun) {
    Progress p;
    EXPECT_EQ(p.line(), "");
    p.done.fill(true);  // nothing left to complete: the line speaks of the cell
    record(p, outcome(kBarrens, 0, 900, true), std::nullopt);
    record(p, outcome(kBarrens, 0, 61, false), std::nullopt);
    record(p, outcome(kBarrens, 0, 5, false), std::nullopt);
    EXPECT_EQ(p.line(), "The Barrens at Normal: won 1 of 3, longest 15:00");
    // The line is worked out from the cell at each call, so a changed best shows at once: 65 s is
    // 01:05.
    p.cells[0].best = 65;
    EXPECT_EQ(p.line(), "The Barrens at Normal: won 1 of 3, longest 01:05");
    p.cells[0].runs = 0;
    EXPECT_EQ(p.line(), "");
    // The map rows end at 16, so zone 17 has neither a name nor a cell to show.
    p.last->outcome.zone = 17;
    EXPECT_EQ(p.line(), "");
    // Finished tasks are named even though the zone is still out of range; 1 and 9 are places in
    // TASKS.
    p.last->tasks = {1, 9};
    EXPECT_EQ(p.line(), "Task done: Outlast ten minutes. Bring down three bosses in one run.");
}

// The start-up system reads the per-user folder's file once; the game-over system counts the run
// into it and writes it back.
TEST(SkarrowProgress, SystemsReadOnceAtStartAndWriteEachRun) {
    quarnel_app_test::ProgressHome home;
    quarnel_app_test::spit(home.dir.path() / kFileName, "skarrow-progress 1\n2 0 50 The Barrens Normal\nkeep me\n");
    engine::App app;
    app.insert_resource(Progress{});
    app.insert_resource(ArenaRun{});
    app.insert_resource(Selection{});
    app.add_systems(engine::Startup, make_restore());
    app.add_systems(engine::Update, make_record_run());
    // The first update runs Startup and then Update: 2 runs are read and a third is counted. The
    // default run has lasted 0 s, so the best stays 50. The next update counts once more, which
    // gives 4.
    app.update();
    EXPECT_EQ(app.world().res<Progress>()->cells[0], (Cell{3, 0, 50}));
    app.update();
    EXPECT_EQ(quarnel_app_test::slurp(home.dir.path() / kFileName),
              "skarrow-progress 1\n4 0 50 The Barrens Normal\nkeep me\n");
}

}  // namespace
}  // namespace skarrow_progress_test
