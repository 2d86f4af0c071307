/*
 * Follows the settings file through its life: text to config and back, the load into the Cvars
 * store at start-up, the save that merges the store with the file's entries, and the moving aside
 * of a file that cannot be read. A file test makes a Home first, so that QUARNEL_HOME points at a
 * temporary folder, then starts a Session on it; a second Session stands for a restart. Setting a
 * value marks the store dirty, and write_config or save_config_on_exit brings it to config.toml.
 * Recent log lines outlive a Session, so tests that count them clear them just before the step
 * they check.
 */
#include "quarnel_app/session/cvars/file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/cvars/plugin.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_world/view.hpp"

namespace session_cvars_file_test_file {

namespace {

using namespace quarnel_app::cvars;
using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using quarnel_app_test::TempDir;

// Saved files are compared byte for byte, so this must match the written head exactly. A file
// without it has not been rewritten, which the test of staged values uses.
const std::string kHead =
    "# quarnel local config \u2014 CVar values that moved off their defaults.\n"
    "# Managed by the client; hand edits are read on next launch and preserved on save.\n";

TEST(ConfigText, ParsesStringTablesAndRejectsOtherValues) {
    EXPECT_TRUE(parse("", "c").value().cvars.empty());
    // Keys outside the cvars table are passed over without an error.
    EXPECT_TRUE(parse("title = 3\n", "c").value().cvars.empty());
    auto ok = parse("[cvars]\nFarClip = \"500\"\n'odd key' = 'x'\n", "c");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->cvars.at("FarClip"), "500");
    EXPECT_EQ(ok->cvars.at("odd key"), "x");
    // Values must be quoted strings. A bare number fails the whole text, not just its own entry,
    // and so do a repeated table, a cvars key that is no table and an unclosed header.
    EXPECT_FALSE(parse("[cvars]\nfarclip = 500\n", "c"));
    EXPECT_FALSE(parse("[cvars]\na = \"1\"\n[cvars]\nb = \"2\"\n", "c"));
    EXPECT_FALSE(parse("cvars = 1\n", "c"));
    EXPECT_FALSE(parse("[cvars\n", "c"));
}

TEST(ConfigText, SerialisesInByteOrderAndReadsBack) {
    LocalConfig c;
    c.cvars = {{"farclip", "500"}, {"MasterVolume", "0.5"}, {"odd key", "a \"q\" \\ \n\x01"}};
    const std::string text = serialize(c);
    EXPECT_EQ(text, kHead + "[cvars]\nMasterVolume = \"0.5\"\nfarclip = \"500\"\n\"odd key\" = \"a \\\"q\\\" \\\\ \\n\\u0001\"\n");
    auto back = parse(text, "c");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cvars, c.cvars);
    // Even an empty config gets its table header.
    EXPECT_EQ(serialize({}), kHead + "[cvars]\n");
}

TEST(ConfigText, BytesThatAreNotUtf8AreWrittenAsReplacementCharacters) {
    // A realm name comes from a server: the file must stay TOML whatever its bytes.
    LocalConfig c;
    c.cvars = {{"realmName", "Caf\xe9 \xff\xfe\xf0\x9f\x98"}, {"k\xc3", "v"}, {"zone", "Zo\u00eb"}};
    auto back = parse(serialize(c), "c");
    ASSERT_TRUE(back) << back.error();
    const std::map<std::string, std::string> want = {
        {"k\ufffd", "v"}, {"realmName", "Caf\ufffd \ufffd\ufffd\ufffd"}, {"zone", "Zo\u00eb"}};
    EXPECT_EQ(back->cvars, want);
}

// The order of the members matters: env is built from dir's path, so dir must come first. On the
// way out env goes before dir, so the variable never outlasts the folder it names.
struct Home {
    TempDir dir;
    engine::env::ScopedEnv env;
    // The lambda runs at once and adds QUARNEL_HOME to the caller's variables, so that one
    // ScopedEnv sets them together.
    explicit Home(std::vector<std::pair<std::string, std::string>> extra = {})
        : env([&] {
              extra.emplace_back("QUARNEL_HOME", dir.str());
              return extra;
          }()) {}
    std::filesystem::path file() const { return dir.path() / "config.toml"; }
};

// The log lines of a start-up but the texture filter's, which every start-up writes once.
std::vector<std::string> settings_lines() {
    std::vector<std::string> out;
    for (const auto& line : engine::log::recent())
        if (line.find("texture filter: ") == std::string::npos) out.emplace_back(line);
    return out;
}

// One start-up of the settings: the plug-in's load in a fresh app.
struct Session {
    engine::App app;
    // Only the Startup schedule runs, not a whole frame, so no per-frame system acts between a
    // test's steps.
    Session() {
        app.add_plugin(CvarPlugin{});
        app.world().run_schedule(engine::Startup);
    }
    Cvars& cvars() { return *app.world().res_mut<Cvars>(); }
};

TEST(ConfigFile, SettingsSurviveARestartWithTheUsersSpellingAndUnknownEntries) {
    Home home;
    spit(home.file(), "[cvars]\nFarClip = \"500\"\nsomeOldThing = \"7\"\nMasterVolume = \"0.2\"\n");
    {
        Session run;
        EXPECT_EQ(*run.cvars().get("farclip"), "500");
        EXPECT_FALSE(run.cvars().dirty);  // starting writes nothing
        run.cvars().set("farclip", "450");
        run.cvars().set("MasterVolume", "1");  // back to its default: the entry goes
        run.cvars().set("MusicVolume", "0.1");
        save_config_on_exit(run.app.world());
    }
    // FarClip keeps the spelling the user gave it although the store calls it farclip, and
    // someOldThing stays although the store has no such row. Only MasterVolume is gone, being back
    // at its default.
    EXPECT_EQ(slurp(home.file()),
              kHead + "[cvars]\nFarClip = \"450\"\nMusicVolume = \"0.1\"\nsomeOldThing = \"7\"\n");
    Session again;
    EXPECT_EQ(*again.cvars().get("farclip"), "450");
    EXPECT_EQ(*again.cvars().get("MusicVolume"), "0.1");
}

TEST(ConfigFile, EnvironmentOverridesStayOutOfTheFile) {
    Home home({{"QUARNEL_FARCLIP", "900"}, {"QUARNEL_NOVSYNC", "yes"}});
    spit(home.file(), "[cvars]\nfarclip = \"500\"\ngxVSync = \"0\"\n");
    Session run;
    EXPECT_TRUE(run.cvars().is_session_owned("farclip"));
    EXPECT_FALSE(run.cvars().is_session_owned("gxVSync"));  // only exactly "1" overrides
    EXPECT_TRUE(run.cvars().is_session_owned("gxApi"));
    // 350 is the built-in default. Neither the file's 500 nor the variable's 900 shows, because
    // this app has no ViewDistance to read the session's value from.
    EXPECT_EQ(*run.cvars().get("farclip"), "350");  // the file's value is not applied
    EXPECT_EQ(*run.cvars().get("gxVSync"), "0");
    run.cvars().set("farclip", "123");
    run.cvars().set("MusicVolume", "0.3");
    write_config(run.cvars());
    // The 123 set during the session is not saved, since the variable owns farclip for this run;
    // the file's own 500 is carried over instead.
    EXPECT_EQ(slurp(home.file()), kHead + "[cvars]\nMusicVolume = \"0.3\"\nfarclip = \"500\"\ngxVSync = \"0\"\n");
}

TEST(ConfigFile, SessionValuesComeFromTheResourceTheVariableConfigured) {
    Home home({{"QUARNEL_FARCLIP", "900"}, {"QUARNEL_CLUTTER_DENSITY", ""}, {"QUARNEL_WIN", "1x1"}, {"QUARNEL_HOST", "h"}});
    engine::App app;
    // Made after Home, so the variable is already set, and before the start-up, which reads
    // farclip from it. The 900 asked for comes back as 777; without this resource the value stays
    // 350, as in the test above.
    app.init_resource<quarnel_world::view::ViewDistance>();  // as the world's foundation makes it
    app.add_plugin(CvarPlugin{});
    auto overrides = session_overrides(app.world());
    std::vector<std::string> names;
    for (auto& [n, v] : overrides) names.push_back(n);
    // The order is part of the check. There are more settings than variables here, so the names
    // cannot be matched to the variables one to one.
    EXPECT_EQ(names, (std::vector<std::string>{"farclip", "WorldDetail", "frillDensity", "gxWindow", "gxMaximize",
                                               "gxResolution", "realmList"}));
    app.world().run_schedule(engine::Startup);
    const auto& c = *app.world().res<Cvars>();
    EXPECT_EQ(*c.get("farclip"), "777");  // clamped
    EXPECT_TRUE(c.is_session_owned("realmList"));
    EXPECT_EQ(*c.get("realmList"), "localhost");  // no resource to read it from: no value
    // Values that belong to the session do not mark the store dirty, or every run with overrides
    // would cause a save.
    EXPECT_FALSE(c.dirty);
}

// Collects each change as name=value in the order it is heard, so one comparison checks names,
// values, order and repeats.
struct Heard {
    std::vector<std::string> changes;
};

TEST(CvarPlugin, ObserversHearTheStoredValuesAtStartAndEachChangeInItsFrame) {
    Home home;
    spit(home.file(), "[cvars]\nfarclip = \"500\"\n");
    engine::App app;
    app.init_resource<Heard>();
    // The observer is added before the first update, because the stored values are announced
    // during start-up and a later observer would miss them.
    app.add_observer("heard", [](engine::Trigger<CvarChanged> ev, engine::ResMut<Heard> h) {
        h->changes.push_back(ev->name + "=" + ev->value);
    });
    app.add_plugin(CvarPlugin{});
    app.update();
    // Only the value that came from the file is announced; rows still at their defaults are
    // silent.
    EXPECT_EQ(app.world().res<Heard>()->changes, std::vector<std::string>{"farclip=500"});
    app.world().res_mut<Cvars>()->set("MusicVolume", "0.2");
    app.update();
    // The second update delivers the new change and does not repeat farclip.
    EXPECT_EQ(app.world().res<Heard>()->changes, (std::vector<std::string>{"farclip=500", "MusicVolume=0.2"}));
}

TEST(ConfigFile, MalformedFileIsMovedAsideBeforeANewOneIsWritten) {
    Home home;
    // The bare 500 spoils the whole file, so the well-formed MusicVolume is lost with it and stays
    // at its default 0.4 below.
    const std::string bad = "[cvars]\nfarclip = 500\nMusicVolume = \"0.1\"\n";
    spit(home.file(), bad);
    engine::log::clear_recent();
    Session run;
    EXPECT_EQ(*run.cvars().get("MusicVolume"), "0.4");  // defaults
    auto lines = settings_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("is malformed"), std::string::npos);
    EXPECT_NE(lines.back().find(home.file().string()), std::string::npos);
    run.cvars().set("farclip", "400");
    // Clearing here leaves just the lines of the save, which shows that the file is moved then and
    // not at the load.
    engine::log::clear_recent();
    write_config(run.cvars());
    EXPECT_EQ(slurp(home.dir.path() / "config.toml.bad"), bad);
    EXPECT_EQ(slurp(home.file()), kHead + "[cvars]\nfarclip = \"400\"\n");
    // The file had its one warning at the load; where it went is information.
    lines = settings_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" INFO  "), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(": config: moved the unreadable " + home.file().string() + " aside as " +
                                   home.file().string() + ".bad"))
        << lines[0];
    // Only once: the next save replaces the new file as usual.
    run.cvars().set("farclip", "410");
    write_config(run.cvars());
    // Had the second save moved the file again, the copy aside would now hold farclip 400 in place
    // of the user's text.
    EXPECT_EQ(slurp(home.dir.path() / "config.toml.bad"), bad);
}

TEST(ConfigFile, UnreadableFileWarnsOnceAndTheProgramRunsOnDefaults) {
    Home home;
    spit(home.file() / "inside", "x");  // config.toml is a folder
    // Something that is there but cannot be read is Broken, not Missing. The difference matters at
    // the save, which moves a broken file aside first.
    EXPECT_TRUE(std::holds_alternative<Broken>(stored_config()));
    EXPECT_EQ(boot_cvar("farclip"), std::nullopt);
    // Cleared after the two direct reads above, so the single warning counted below is the
    // start-up's own.
    engine::log::clear_recent();
    Session run;
    const auto lines = settings_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("config: cannot read " + home.file().string() + ": "), std::string::npos) << lines[0];
    EXPECT_EQ(*run.cvars().get("farclip"), "350");
    // The next save keeps what was there and writes the store.
    run.cvars().set("farclip", "400");
    write_config(run.cvars());
    // The folder is renamed as a whole, with its contents.
    EXPECT_EQ(slurp(home.dir.path() / "config.toml.bad" / "inside"), "x");
    EXPECT_EQ(slurp(home.file()), kHead + "[cvars]\nfarclip = \"400\"\n");
}

TEST(ConfigFile, ANonUtf8ValueDoesNotCostTheNextStartItsSettings) {
    Home home;
    {
        Session run;
        run.cvars().set("farclip", "500");
        // The two bytes are not valid UTF-8 and become two replacement characters. Written raw,
        // they would make the next start refuse the whole file, and farclip would be lost along
        // with the name.
        run.cvars().set("realmName", "Realm \xc0\xaf");
        write_config(run.cvars());
    }
    Session again;
    EXPECT_EQ(*again.cvars().get("farclip"), "500");
    EXPECT_EQ(*again.cvars().get("realmName"), "Realm \ufffd\ufffd");
}

TEST(CvarPlugin, FramesWithoutAChangeLeaveTheStoreUnchanged) {
    Home home;
    engine::App app;
    app.add_plugin(CvarPlugin{});
    app.update();
    // The first update includes the start-up, which may change the store, so the tick to compare
    // with is taken after it.
    const auto settled = app.world().res_changed_tick<Cvars>();
    for (int i = 0; i < 3; ++i) app.update();
    // An idle frame must not mark the store as changed, or whatever watches this tick would react
    // on every frame.
    EXPECT_EQ(app.world().res_changed_tick<Cvars>(), settled);
    app.world().res_mut<Cvars>()->set("farclip", "400");
    app.update();
    EXPECT_NE(app.world().res_changed_tick<Cvars>(), settled);
}

TEST(ConfigFile, AFailedWriteWarnsOnceAndItsChangesGoOutWithTheNext) {
    Home home;
    Session run;
    run.cvars().set("farclip", "400");
    // The file's place is taken by a folder with something in it: the rename fails.
    std::filesystem::create_directories(home.file() / "x");
    engine::log::clear_recent();
    write_config(run.cvars());
    const auto lines = settings_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("config: cannot write " + home.file().string() + ": "), std::string::npos) << lines[0];
    // The dirty mark goes even though the write failed, so the save is not tried again each frame.
    // file_entries stays empty because nothing reached the file, and that is how farclip still
    // goes out with the next save.
    EXPECT_FALSE(run.cvars().dirty);
    EXPECT_TRUE(run.cvars().file_entries.empty());
    std::filesystem::remove_all(home.file());
    save_config_on_exit(run.app.world());  // nothing changed since: nothing to write
    EXPECT_FALSE(std::filesystem::exists(home.file()));
    run.cvars().set("MusicVolume", "0.2");
    save_config_on_exit(run.app.world());
    EXPECT_EQ(slurp(home.file()), kHead + "[cvars]\nMusicVolume = \"0.2\"\nfarclip = \"400\"\n");
}

TEST(ConfigFile, AnUnreadableFileThatCannotBeMovedAsideIsNeverReplaced) {
    Home home;
    const std::string bad = "[cvars]\nfarclip = 500\n";
    spit(home.file(), bad);
    // A folder with something in it blocks the name that the broken file would be moved to.
    spit(home.dir.path() / "config.toml.bad" / "x", "taken");  // the rename cannot go there
    Session run;
    run.cvars().set("farclip", "400");
    engine::log::clear_recent();
    write_config(run.cvars());
    const auto lines = settings_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("config: cannot move the unreadable " + home.file().string() + " aside: "),
              std::string::npos)
        << lines[0];
    // If the old file cannot be kept under another name, the save gives up and leaves it byte for
    // byte as it was.
    EXPECT_EQ(slurp(home.file()), bad);
    EXPECT_FALSE(run.cvars().dirty) << "no write to try again every frame";
    // With the way clear, the next save still knows the file is broken: it moves it first, then
    // writes both the new change and the farclip that was held back.
    std::filesystem::remove_all(home.dir.path() / "config.toml.bad");
    run.cvars().set("MusicVolume", "0.2");
    write_config(run.cvars());
    EXPECT_EQ(slurp(home.dir.path() / "config.toml.bad"), bad);
    EXPECT_EQ(slurp(home.file()), kHead + "[cvars]\nMusicVolume = \"0.2\"\nfarclip = \"400\"\n");
}

TEST(ConfigFile, AFileThatIsNotUtf8IsBrokenAndKeptAside) {
    struct Case {
        const char* what;
        std::string text;
    };
    // The second case has its bad bytes in a comment, outside any value, and still the whole file
    // is refused: the check covers the text as a whole.
    const Case cases[] = {
        {"a stray byte in a value", "[cvars]\nfarclip = \"500\"\nrealmName = \"Caf\xe9\"\n"},
        {"a sequence cut short at the end", "[cvars]\nfarclip = \"500\"\n# \xf0\x9f\x98"},
    };
    for (const auto& c : cases) {
        Home home;
        spit(home.file(), c.text);
        EXPECT_EQ(boot_cvar("farclip"), std::nullopt) << c.what;
        engine::log::clear_recent();
        Session run;
        const auto lines = settings_lines();
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_NE(lines[0].find("config: cannot read " + home.file().string() + ": stream did not contain valid UTF-8"),
                  std::string::npos)
            << lines[0];
        EXPECT_EQ(*run.cvars().get("farclip"), "350") << c.what;
        // Nothing from a broken file may be remembered as an entry, or the next save would mix it
        // into the new file. That is why farclip 500 is missing from the text below.
        EXPECT_TRUE(run.cvars().file_entries.empty()) << c.what;
        run.cvars().set("MusicVolume", "0.2");
        write_config(run.cvars());
        EXPECT_EQ(slurp(home.dir.path() / "config.toml.bad"), c.text) << c.what;
        EXPECT_EQ(slurp(home.file()), kHead + "[cvars]\nMusicVolume = \"0.2\"\n") << c.what;
    }
}

TEST(ConfigFile, TwoSpellingsOfOneKeyBothFollowTheStore) {
    Home home;
    // TOML keys are case-sensitive, so this is a valid file with two keys, but both name the same
    // row of the store.
    spit(home.file(), "[cvars]\nFarClip = \"500\"\nfarclip = \"600\"\n");
    {
        Session run;
        EXPECT_EQ(*run.cvars().get("farclip"), "600");  // key order: the later spelling wins the load
        run.cvars().set("farclip", "700");
        write_config(run.cvars());
    }
    Session again;
    EXPECT_EQ(*again.cvars().get("farclip"), "700");
    // One entry is left, under the spelling that sorts first, with the store's value. Had it kept
    // its old 500, the restart would have loaded that.
    EXPECT_EQ(slurp(home.file()), kHead + "[cvars]\nFarClip = \"700\"\n");
}

TEST(ConfigFile, StagedValuesAreNotWritten) {
    Home home;
    spit(home.file(), "[cvars]\ngxVSync = \"0\"\n");
    {
        Session run;
        EXPECT_EQ(run.cvars().set("SoundBufferSize", "250"), WriteOutcome::Latched);
        EXPECT_EQ(run.cvars().set("gxVSync", "1"), WriteOutcome::Latched);
        save_config_on_exit(run.app.world());
        // The text still lacks the usual head, which shows that the file was not touched at all.
        EXPECT_EQ(slurp(home.file()), "[cvars]\ngxVSync = \"0\"\n") << "staging alone writes nothing";
        run.cvars().set("farclip", "400");
        save_config_on_exit(run.app.world());
    }
    // The change to farclip causes a real save, and it writes the gxVSync in force, 0, not the
    // staged 1. SoundBufferSize does not appear, so its staged 250 ends with the process.
    EXPECT_EQ(slurp(home.file()), kHead + "[cvars]\nfarclip = \"400\"\ngxVSync = \"0\"\n");
    EXPECT_EQ(boot_cvar("soundbuffersize"), std::nullopt);
    Session again;
    EXPECT_EQ(*again.cvars().get("SoundBufferSize"), "100");
}

TEST(ConfigFile, BadEntriesAreSkippedOneByOne) {
    Home home;
    // The values are all quoted, so the file parses and each entry is judged by its own row: far
    // and nan are refused for numeric settings and the rest still load. GXWINDOW finds its row
    // despite the case.
    spit(home.file(), "[cvars]\nfarclip = \"far\"\nMusicVolume = \"nan\"\nrealmName = \"Home\"\nGXWINDOW = \"1\"\n"
                      "CombatLogRangeCreature = \"inf\"\n");
    Session run;
    EXPECT_EQ(*run.cvars().get("CombatLogRangeCreature"), "inf") << "a combat-log range takes any float";
    EXPECT_EQ(*run.cvars().get("farclip"), "350");
    EXPECT_EQ(*run.cvars().get("MusicVolume"), "0.4");
    EXPECT_EQ(*run.cvars().get("realmName"), "Home");
    EXPECT_EQ(*run.cvars().get("gxWindow"), "1");  // latched rows take the file's value directly
    EXPECT_EQ(boot_cvar("gxwindow"), "1");
    EXPECT_EQ(boot_cvar("nosuch"), std::nullopt);
}

TEST(ConfigFile, NoHomeAndMissingFile) {
    {
        // With no Home in this block, reading gives Missing, and a save must still clear the dirty
        // mark or it would stay due.
        engine::env::ScopedEnv env({{"QUARNEL_CAPTURE", "x"}});
        EXPECT_TRUE(std::holds_alternative<Missing>(stored_config()));
        Cvars c;
        c.set("farclip", "1");
        write_config(c);
        EXPECT_FALSE(c.dirty);
    }
    Home home;
    // A home whose folder has no config.toml yet gives the same answer as no home at all.
    EXPECT_TRUE(std::holds_alternative<Missing>(stored_config()));
}

TEST(QuietSave, WritesOneSecondAfterTheLastChange) {
    Cvars c;
    const auto t0 = Clock::now();
    EXPECT_FALSE(quiet_save_due(c, t0));
    c.set("farclip", "1");
    // The time is taken from the store and not from t0, so the limits below hold however long set
    // took. At 999 ms the save is not due; at exactly one second it is.
    const auto changed = *c.dirty_since;
    EXPECT_FALSE(quiet_save_due(c, changed + std::chrono::milliseconds(999)));
    EXPECT_TRUE(quiet_save_due(c, changed + std::chrono::seconds(1)));
    // The store is still dirty but has no time to wait from, so the save is due at once.
    c.dirty_since.reset();
    EXPECT_TRUE(quiet_save_due(c, t0));
}

}  // namespace
}  // namespace session_cvars_file_test_file
