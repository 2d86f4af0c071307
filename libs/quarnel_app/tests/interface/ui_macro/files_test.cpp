// The macro files of the character in the world: their names, one load per interface and
// character, a save on every interface edit, and the files that must not be written over.
#include "quarnel_app/interface/ui_macro/files.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_macro {
namespace {

using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using quarnel_app_test::TempDir;
using quarnel_fixtures::log_lines_with;

// Two rows are needed so that a test can tell the entered character from the rest: pending holds
// guid 9, which is the second row, while row 0 is "Other" with guid 7. With no realm given,
// roster.realm stays unset, which is not the same as a realm with an empty name.
char_select::Roster entered(std::string name, std::optional<std::string> realm) {
    char_select::Roster roster;
    roster.characters.resize(2);
    roster.characters[0].guid = 7;
    roster.characters[0].name = "Other";
    roster.characters[1].guid = 9;
    roster.characters[1].name = std::move(name);
    roster.pending = 9;
    if (realm) {
        roster.realm.emplace();
        roster.realm->name = *realm;
    }
    return roster;
}

TEST(MacroIdentity, TheEnteredCharacterAndItsRealm) {
    char_select::Roster roster = entered("Ann", std::nullopt);
    // A roster without a realm still gives an identity, with the fixed word "Realm" in its place.
    EXPECT_EQ(identity(roster), (Identity{"Realm", "Ann"}));
    roster.realm.emplace();
    roster.realm->name = "Stone";
    EXPECT_EQ(identity(roster), (Identity{"Stone", "Ann"}));
    // Row 0 is guid 7 but pending is still 9, so an identity taken from the selection would name
    // "Other" here.
    roster.selected = 0;
    EXPECT_EQ(identity(roster), (Identity{"Stone", "Ann"})) << "the selected row is not the entered one";
    roster.pending = 8;
    EXPECT_EQ(identity(roster), std::nullopt) << "a login for a character the list lacks";
    roster.pending.reset();
    EXPECT_EQ(identity(roster), std::nullopt);
}

TEST(MacroPaths, NamedByRealmThenCharacterToken) {
    TempDir home;
    engine::env::ScopedEnv env({{"QUARNEL_HOME", home.str()}});
    const MacroPaths paths = macro_paths(Identity{"Twin Peaks", "Zöe"});
    EXPECT_EQ(paths.account, home.path() / "macros" / "account.txt");
    // The space in the realm turns into an underscore, while the non-ASCII letter of the name is
    // kept as it is.
    EXPECT_EQ(paths.character, home.path() / "macros" / "Twin_Peaks-Zöe.txt");
    // An empty realm name becomes "unknown", so the file name does not begin with a bare dash.
    EXPECT_EQ(macro_paths(Identity{"", "Ann"}).character, home.path() / "macros" / "unknown-Ann.txt");

    // QUARNEL_HOME is still set by the outer scope, so it is the capture variable alone that takes
    // both paths away.
    engine::env::ScopedEnv capture({{"QUARNEL_CAPTURE", "1"}});
    const MacroPaths none = macro_paths(Identity{"Stone", "Ann"});
    EXPECT_FALSE(none.account);
    EXPECT_FALSE(none.character);
}

// The load and save systems over a world with an interface and the entered character.
struct Road {
    // The order of these members matters: env reads home.str() while it is built, so home must
    // come first. They are destroyed in reverse, so the world goes before the variable and the
    // folder do.
    TempDir home;
    engine::env::ScopedEnv env{{{"QUARNEL_HOME", home.str()}}};
    engine::World world;
    engine::SystemId load, save;

    Road() {
        // The log ring is shared by the whole process. It is emptied here so that lines from
        // earlier tests do not enter the counts, and the destructor puts its capacity back.
        engine::log::set_ring_capacity(200);
        engine::log::clear_recent();
        world.init_resource<MacroFiles>();
        // character() spells out the file name that follows from this name and realm, so the two
        // must change together.
        world.insert_resource(entered("Ann", "Stone"));
        load = world.register_system("load_macros", &load_macros);
        save = world.register_system("save_dirty_macros", &save_dirty_macros);
    }
    ~Road() { engine::log::set_ring_capacity(engine::log::DEFAULT_RING_CAPACITY); }
    // Puts a fresh Host in the world, in place of an earlier one, which is how a test plays an
    // interface reload. The script counts UPDATE_MACROS events in the Lua global Updates, which
    // starts at 0 in each new Host, so counts do not carry over a reload.
    Host& new_interface() {
        auto made = Host::create();
        EXPECT_TRUE(made.has_value());
        Host& host = world.insert_non_send_resource(std::move(*made));
        EXPECT_TRUE(host.run("Updates = 0 local f = CreateFrame('Frame') f:RegisterEvent('UPDATE_MACROS')\n"
                             "f:SetScript('OnEvent', function() Updates = Updates + 1 end)"));
        return host;
    }
    Host& host() { return *world.non_send_mut<Host>(); }
    // The load runs first, so a new interface has its lists before the save looks at it. An edit
    // made by a script between two frames is written by the second one.
    void frame() {
        world.run_system(load);
        world.run_system(save);
    }
    std::filesystem::path account() const { return home.path() / "macros" / "account.txt"; }
    std::filesystem::path character() const { return home.path() / "macros" / "Stone-Ann.txt"; }
    // Joins the three results into one string so that a single comparison covers them. A nil
    // result becomes the text "nil", so an empty index reads "nil|nil|nil", and a script that
    // fails gives "<error>" instead.
    std::string info(uint32_t index) {
        const std::string lua = fmt::format(
            "local n, i, b = GetMacroInfo({}) return tostring(n)..'|'..tostring(i)..'|'..tostring(b)", index);
        return host().eval_string(lua).value_or("<error>");
    }
    // A failed script gives -1, which cannot be mistaken for a count.
    int64_t updates() { return host().eval_integer("return Updates").value_or(-1); }
};

TEST(MacroFilesRoad, LoadsOncePerInterfaceAndCharacterAndSavesEveryEdit) {
    Road road;
    spit(road.account(), "MACRO 1 \"Shout\" Ability_Warrior_BattleShout\n/cast Battle Shout\nEND\n");
    // The numbers are out of order and have gaps on purpose. Macros are listed by number, not by
    // place in the file: 2 "First" lands on index 19, where the character's list begins, and 4
    // "Second" on index 20.
    spit(road.character(), "MACRO 4 \"Second\" \nb\nEND\nMACRO 2 \"First\" \na\nEND\n");
    // A frame without a Host must not use up the one load; the checks after the next frame depend
    // on that.
    road.frame();  // no interface yet
    road.new_interface();
    road.frame();
    // The file holds the bare icon name and the script sees it with its folder in front; the save
    // further down writes the bare name again. An icon left empty in the file reads as nil.
    EXPECT_EQ(road.info(1), "Shout|Interface\\Icons\\Ability_Warrior_BattleShout|/cast Battle Shout");
    EXPECT_EQ(road.info(19), "First|nil|a");
    EXPECT_EQ(road.info(20), "Second|nil|b");
    EXPECT_EQ(road.updates(), 1);
    EXPECT_EQ(log_lines_with("ui_macro: 1 account + 2 character macros for Ann on Stone"), 1u);

    road.frame();
    EXPECT_EQ(road.updates(), 1) << "loaded once";

    // The last argument chooses the list: 1 adds to the character's macros, nil to the account's.
    ASSERT_TRUE(road.host().run("CreateMacro('New', nil, '/say new', nil, 1)"));
    road.frame();
    EXPECT_EQ(road.updates(), 2) << "a save announces the lists";
    // Saving numbers the macros afresh from 1, so the old 2 and 4 become 1 and 2 and the new one
    // is 3.
    EXPECT_EQ(slurp(road.character()), "MACRO 1 \"First\" \na\nEND\nMACRO 2 \"Second\" \nb\nEND\n"
                                       "MACRO 3 \"New\" \n/say new\nEND\n");
    EXPECT_EQ(slurp(road.account()), "MACRO 1 \"Shout\" Ability_Warrior_BattleShout\n/cast Battle Shout\nEND\n")
        << "both lists are written";
    road.frame();
    EXPECT_EQ(road.updates(), 2) << "no edit, no save";

    // Another character reloads both files; a new interface reloads them from disk.
    road.world.insert_resource(entered("Bob", "Stone"));
    road.frame();
    // Bob has no file, so Ann's macros must be gone from the same interface rather than left
    // behind.
    EXPECT_EQ(road.info(19), "nil|nil|nil");
    EXPECT_EQ(road.info(1), "Shout|Interface\\Icons\\Ability_Warrior_BattleShout|/cast Battle Shout");
    road.world.insert_resource(entered("Ann", "Stone"));
    road.frame();
    road.new_interface();
    road.frame();
    // Index 21 is the third character macro (19 + 2). This Host never ran CreateMacro, so "New"
    // can only have come from the file.
    EXPECT_EQ(road.info(21), "New|nil|/say new");
    EXPECT_EQ(road.updates(), 1);
}

TEST(MacroFilesRoad, MissingFilesAreEmptyListsWithoutAWarning) {
    Road road;
    road.new_interface();
    road.frame();
    EXPECT_EQ(road.info(1), "nil|nil|nil");
    EXPECT_EQ(log_lines_with("ui_macro: reading"), 0u);
    // The summary line shows that a load did take place, so the missing warning above is not due
    // to a load that was skipped.
    EXPECT_EQ(log_lines_with("ui_macro: 0 account + 0 character macros for Ann on Stone"), 1u);
    EXPECT_FALSE(std::filesystem::exists(road.account())) << "loading writes nothing";
}

// A file that is there but cannot be read (not UTF-8, or a folder in its place) is not lost to the
// next edit: it is moved aside to "<name>.unreadable" first, next to any earlier one.
TEST(MacroFilesRoad, AnUnreadableFileIsMovedAsideBeforeItIsWrittenOver) {
    Road road;
    // In UTF-8 the byte E9 opens a three-byte sequence, but a quote follows it, so the text is
    // malformed.
    const std::string broken = "MACRO 1 \"caf\xE9\" \nEND\n";  // Latin-1, not UTF-8
    spit(road.account(), broken);
    // This takes the first name for a file moved aside, so the broken one has to go to
    // ".unreadable.2".
    spit(road.home.path() / "macros" / "account.txt.unreadable", "an earlier one");
    std::filesystem::create_directories(road.character());
    // The file inside shows later that the folder was moved whole, not emptied or replaced.
    spit(road.character() / "inside", "kept");
    road.new_interface();
    road.frame();
    EXPECT_EQ(log_lines_with("ui_macro: reading " + road.account().string() + ": "), 1u);
    EXPECT_EQ(log_lines_with("ui_macro: reading " + road.character().string() + ": "), 1u);
    EXPECT_EQ(road.info(1), "nil|nil|nil");
    EXPECT_EQ(slurp(road.account()), broken) << "reading changes nothing";

    // The edit touches only the account list, but a save writes both files, so the character's
    // folder is moved aside as well and an empty list leaves an empty file there.
    ASSERT_TRUE(road.host().run("CreateMacro('Fresh', nil, 'x', nil, nil)"));
    road.frame();
    EXPECT_EQ(slurp(road.home.path() / "macros" / "account.txt.unreadable"), "an earlier one");
    EXPECT_EQ(slurp(road.home.path() / "macros" / "account.txt.unreadable.2"), broken);
    EXPECT_EQ(slurp(road.home.path() / "macros" / "Stone-Ann.txt.unreadable" / "inside"), "kept");
    EXPECT_EQ(slurp(road.account()), "MACRO 1 \"Fresh\" \nx\nEND\n");
    EXPECT_EQ(slurp(road.character()), "");
    EXPECT_EQ(log_lines_with("could not be read; it is kept as "), 2u);

    // The first save replaced both files with readable ones, so this one must overwrite them
    // without moving anything: the count of notices stays at 2.
    ASSERT_TRUE(road.host().run("CreateMacro('Again', nil, 'y', nil, nil)"));
    road.frame();
    EXPECT_FALSE(std::filesystem::exists(road.home.path() / "macros" / "account.txt.unreadable.3"))
        << "the new file is written over as usual";
    EXPECT_EQ(log_lines_with("could not be read; it is kept as "), 2u);
}

// The grammar cannot hold every macro (here a body line that reads END): such a macro is written as
// it stands, like any other, and the save has nothing to say about it.
TEST(MacroFilesRoad, AMacroThatWillNotReadBackIsWrittenAsItStands) {
    Road road;
    Host& host = road.new_interface();
    // The load has to come before set_macros: it would otherwise replace the lists put in by hand,
    // and an interface that has loaded nothing is not saved.
    road.frame();
    quarnel_ui::script::macros::MacroState state;
    state.character = {MacroView{"Fine", "/say ok", std::nullopt, false},
                       MacroView{"Stops", "/say one\nEND\n/say two", std::nullopt, false}};
    host.set_macros(state);
    engine::log::clear_recent();
    // A script edit is what triggers the save. It goes to the account list, and the character's
    // file is written along with it.
    ASSERT_TRUE(host.run("CreateMacro('Any', nil, 'x', nil, nil)"));
    road.frame();
    // The first END after "/say one" belongs to the macro's body; only the last one closes the
    // macro.
    EXPECT_EQ(slurp(road.character()),
              "MACRO 1 \"Fine\" \n/say ok\nEND\nMACRO 2 \"Stops\" \n/say one\nEND\n/say two\nEND\n");
    EXPECT_EQ(log_lines_with("ui_macro: saving"), 0u);
    EXPECT_EQ(log_lines_with("read back"), 0u);
}

TEST(MacroFilesRoad, FailedWritesWarnAndNothingIsWrittenWithoutAFolder) {
    Road road;
    // With a plain file named "macros", neither macro file can be created below it, so both writes
    // fail.
    spit(road.home.path() / "macros", "a file where the folder should be");
    road.new_interface();
    road.frame();
    ASSERT_TRUE(road.host().run("CreateMacro('A', nil, 'x', nil, nil)"));
    road.frame();
    EXPECT_EQ(log_lines_with("ui_macro: saving " + road.account().string() + ": "), 1u);
    EXPECT_EQ(log_lines_with("ui_macro: saving " + road.character().string() + ": "), 1u);
    // A failed save still uses up the edit. Otherwise this frame would add two more warnings and
    // the count would be 4.
    road.frame();
    EXPECT_EQ(log_lines_with("ui_macro: saving "), 2u) << "no retry without a new edit";

    // Building a second Road empties the shared log and points QUARNEL_HOME at its own folder, so
    // the counts for the first one must be taken before this.
    Road bare;
    engine::env::ScopedEnv capture({{"QUARNEL_CAPTURE", "1"}});
    bare.new_interface();
    bare.frame();
    ASSERT_TRUE(bare.host().run("CreateMacro('A', nil, 'x', nil, nil)"));
    bare.frame();
    EXPECT_EQ(bare.info(1), "A|nil|x") << "macros still work in memory";
    EXPECT_FALSE(std::filesystem::exists(bare.home.path() / "macros"));
}

// Edits made in an interface that never received the files' lists (no character entered yet)
// would erase the stored macros if written; they are not.
TEST(MacroFilesRoad, EditsOfAnInterfaceThatLoadedNothingAreNotSaved) {
    Road road;
    spit(road.account(), "MACRO 1 \"Kept\" \nEND\n");
    road.new_interface();
    road.frame();
    // With pending empty there is no identity, so the next interface gets no load. The load done
    // for the earlier interface must not count for it.
    road.world.res_mut<char_select::Roster>()->pending.reset();
    road.new_interface();  // a rebuilt interface while no character is entered
    road.frame();
    // This list holds only "Stray", so writing it would drop "Kept" from the file.
    ASSERT_TRUE(road.host().run("CreateMacro('Stray', nil, 'x', nil, nil)"));
    road.frame();
    EXPECT_EQ(slurp(road.account()), "MACRO 1 \"Kept\" \nEND\n");
}

// The chooser is listed once per interface, and a failed listing is not retried until the next one.
TEST(MacroIconCatalog, OncePerInterfaceEvenWhenTheListingFails) {
    engine::log::set_ring_capacity(100);
    engine::log::clear_recent();
    engine::World world;
    const engine::SystemId list = world.register_system("load_icon_catalog", &load_icon_catalog);
    world.insert_non_send_resource(std::move(*Host::create()));
    // Without the WorldAssets resource the system must stay silent and leave the interface's one
    // listing unused, or the warning expected below would not come.
    world.run_system(list);
    EXPECT_EQ(log_lines_with("ui_macro: no Interface\\Icons\\ listing"), 0u) << "no archives loaded yet";
    world.insert_resource(quarnel_assets::WorldAssets{});
    // The assets have no open archive, so the listing fails in the first run; the other two must
    // not try again.
    for (int i = 0; i < 3; ++i) world.run_system(list);
    EXPECT_EQ(log_lines_with("ui_macro: no Interface\\Icons\\ listing — the chooser is empty: no archives are open"),
              1u);
    world.insert_non_send_resource(std::move(*Host::create()));
    world.run_system(list);
    // The log was not cleared in between, so 2 is one warning for each of the two interfaces.
    EXPECT_EQ(log_lines_with("ui_macro: no Interface\\Icons\\ listing"), 2u) << "a new interface lists again";
    EXPECT_EQ(world.non_send_mut<Host>()->eval_integer("return GetNumMacroIcons()"), 0);
    // No Road is used here, so the test restores the shared capacity itself.
    engine::log::set_ring_capacity(engine::log::DEFAULT_RING_CAPACITY);
}

}  // namespace
}  // namespace quarnel_app::ui_macro
