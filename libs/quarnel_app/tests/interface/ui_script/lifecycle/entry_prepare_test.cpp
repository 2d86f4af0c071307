// Entry preparation: who the player is (race, class and sex tables, the provisional "player"), the
// realm and the identity, the settings seed, the out-of-date switch, the binding files, the screen
// size in interface units and the name-plate settings retired from the settings file.
#include "quarnel_app/interface/ui_script/lifecycle/entry_prepare.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/session/bindings/store.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/unit/state.hpp"

namespace ui_script_lifecycle_entry_prepare_test {
namespace {

namespace lc = quarnel_app::ui_script::lifecycle;
namespace fs = std::filesystem;
using quarnel_app::BindingPair;
using quarnel_app::CharacterIdentity;
using quarnel_app::cvars::Cvars;
using quarnel_ui::script::UiScript;

// Hands each caller an interpreter of its own, moved out of the creation result, so what one
// preparation leaves behind cannot colour the next check.
UiScript fresh_vm() {
    auto vm = UiScript::create();
    if (!vm) ADD_FAILURE() << vm.error().message;
    return std::move(*vm);
}

// A failing expression comes back as "error: ..." text, so the comparison fails with the script's
// message in its output. Callers expecting nil wrap the expression in tostring and compare with
// "nil".
std::string text_of(UiScript& vm, std::string_view expression) {
    auto value = vm.eval_string(expression);
    return value ? *value : "error: " + value.error().message;
}

// Race, class and sex are three neighbouring uint8_t parameters, so swapped arguments still
// compile; keep that order.
quarnel_app::char_select::Character character(uint64_t guid, std::string name, uint8_t race, uint8_t klass,
                                              uint8_t sex) {
    quarnel_app::char_select::Character c;
    c.guid = guid;
    c.name = std::move(name);
    c.race = race;
    c.class_ = klass;
    c.gender = sex;
    return c;
}

// A roster of two on the realm "Silver" (none without a realm name), the first entering the world.
quarnel_app::char_select::Roster roster_of(std::optional<std::string> realm, uint8_t race = 4, uint8_t klass = 11,
                                           uint8_t sex = 1) {
    // The defaults 4, 11 and 1 come out as Night Elf, Druid and sex code 3 in the tests below.
    // `selected` is a row index while `pending` holds a guid, so 0 and 7 both point at Arlen here.
    quarnel_app::char_select::Roster r;
    r.characters = {character(7, "Arlen", race, klass, sex), character(8, "Bex", 2, 1, 0)};
    r.selected = 0;
    r.pending = 7;
    // Without a name the realm itself stays unset, which differs from a realm whose name is empty.
    if (realm) {
        r.realm.emplace();
        r.realm->name = *realm;
    }
    return r;
}

TEST(EntryPrepareTables, RaceClassAndSex) {
    using N = lc::NamePair;
    // The display name comes first and the fixed token second. Race 5 shows that the token cannot
    // be derived from the display name: "Undead" goes with "Scourge".
    EXPECT_EQ(lc::race_names(4), (N{"Night Elf", "NightElf"}));
    EXPECT_EQ(lc::race_names(5), (N{"Undead", "Scourge"}));
    EXPECT_EQ(lc::faction_group(4), "Alliance");
    EXPECT_EQ(lc::faction_group(8), "Horde");
    // Numbers outside the table give an empty result from both lookups. 0 and 9 sit just outside
    // the range 1 to 8, and 255 is the largest uint8_t.
    for (uint8_t race : {0, 9, 10, 255}) {
        EXPECT_FALSE(lc::race_names(race)) << int(race);
        EXPECT_FALSE(lc::faction_group(race)) << int(race);
    }
    EXPECT_EQ(lc::class_names(11), (N{"Druid", "DRUID"}));
    EXPECT_EQ(lc::class_names(7), (N{"Shaman", "SHAMAN"}));
    // 6 and 10 are holes inside the class numbers, since 7 and 11 do have names, so a plain range
    // check would not be enough.
    for (uint8_t klass : {0, 6, 10, 12}) EXPECT_FALSE(lc::class_names(klass)) << int(klass);
    // The roster's 0 and 1 become the script codes 2 and 3; the other values tried here become 0,
    // the unknown code.
    const std::pair<uint8_t, uint8_t> sexes[] = {{0, 2}, {1, 3}, {2, 0}, {255, 0}};
    for (auto [sex, code] : sexes) EXPECT_EQ(lc::sex_code(sex), code) << int(sex);
}

TEST(EntryPrepare, ThePlayerRealmAndRosterFromTheEnteringCharacter) {
    engine::World world;
    world.insert_resource(roster_of("Silver"));
    UiScript vm = fresh_vm();
    // One call does two jobs: it writes the realm and the provisional player into the interpreter,
    // and it returns the identity and roster names for later steps. Both halves are checked below.
    const lc::EntryInputs inputs = lc::entry_prepare(world, vm);

    EXPECT_EQ(inputs.identity, (CharacterIdentity{"Silver", "Arlen"}));
    EXPECT_EQ(inputs.roster_names, (std::vector<std::string>{"Arlen", "Bex"}));
    EXPECT_EQ(text_of(vm, "GetRealmName()"), "Silver");
    EXPECT_EQ(text_of(vm, "UnitName('player')"), "Arlen");
    // UnitRace returns two values; packing them into a table and joining them lets one string
    // comparison cover both.
    EXPECT_EQ(text_of(vm, "table.concat({UnitRace('player')}, '/')"), "Night Elf/NightElf");
    EXPECT_EQ(text_of(vm, "table.concat({UnitClass('player')}, '/')"), "Druid/DRUID");
    // The character's raw sex 1 arrives as 3, having gone through the same mapping as sex_code.
    EXPECT_EQ(text_of(vm, "tostring(UnitSex('player'))"), "3");
    EXPECT_EQ(text_of(vm, "tostring(UnitFactionGroup('player'))"), "Alliance");
    EXPECT_EQ(text_of(vm, "tostring(UnitIsPlayer('player'))"), "1");
}

TEST(EntryPrepare, TheEnteringCharacterCountsNotTheSelectedRow) {
    engine::World world;
    auto r = roster_of("Silver");
    // Row 1 is Bex while `pending` still holds guid 7, Arlen. Reading the selected row would
    // therefore give a different name, class and identity.
    r.selected = 1;  // a login by name leaves the remembered row selected
    world.insert_resource(std::move(r));
    UiScript vm = fresh_vm();
    const lc::EntryInputs inputs = lc::entry_prepare(world, vm);
    EXPECT_EQ(inputs.identity, (CharacterIdentity{"Silver", "Arlen"}));
    EXPECT_EQ(text_of(vm, "UnitName('player')"), "Arlen");
    EXPECT_EQ(text_of(vm, "table.concat({UnitClass('player')}, '/')"), "Druid/DRUID");
}

TEST(EntryPrepare, AClassWithoutNamesLeavesTheRaceSet) {
    engine::World world;
    // Race 2 has names, class 6 has none, and sex 2 maps to code 0. Each part is looked up by
    // itself, so the missing class must not stop the race from being set.
    world.insert_resource(roster_of("Silver", 2, 6, 2));
    UiScript vm = fresh_vm();
    lc::entry_prepare(world, vm);
    EXPECT_EQ(text_of(vm, "table.concat({UnitRace('player')}, '/')"), "Orc/Orc");
    EXPECT_EQ(text_of(vm, "tostring(UnitClass('player'))"), "nil");
    // The next line dereferences the unit, so the test has to stop here if there is none.
    ASSERT_TRUE(vm.unit("player"));
    EXPECT_EQ(vm.unit("player")->sex, 0);  // unknown (UnitSex shows it as 2)
}

TEST(EntryPrepare, NoLoginOrNoRosterGivesNoIdentityAndAnEmptyRealm) {
    for (bool with_roster : {false, true}) {
        engine::World world;
        if (with_roster) {
            auto r = roster_of("Silver");
            // Guid 9 matches neither 7 nor 8. The roster is present but nobody is entering, so
            // there is no identity and no player unit.
            r.pending = 9;  // not in the list: no character entering
            world.insert_resource(std::move(r));
        }
        UiScript vm = fresh_vm();
        const lc::EntryInputs inputs = lc::entry_prepare(world, vm);
        EXPECT_FALSE(inputs.identity) << with_roster;
        // The names come from the whole list and the realm from the roster itself, so both survive
        // when no entering character is found.
        EXPECT_EQ(inputs.roster_names.size(), with_roster ? 2u : 0u);
        EXPECT_EQ(text_of(vm, "GetRealmName()"), with_roster ? "Silver" : "");
        EXPECT_EQ(text_of(vm, "tostring(UnitName('player'))"), "nil") << with_roster;
    }
}

TEST(EntryPrepare, ARosterWithoutRealmNamesTheFilesAfterRealm) {
    quarnel_app_test::TempDir home;
    // The directory is declared before the variable that points to it, so it outlives that
    // variable's scope. Both must be in place before the preparation works out its paths.
    engine::env::ScopedEnv env{{{"QUARNEL_HOME", home.str()}}};
    fs::create_directories(home.path() / "bindings");
    // The file must exist before the preparation runs, because its presence decides which binding
    // set becomes current.
    quarnel_app_test::spit(home.path() / "bindings" / "Realm-Arlen.txt", "bind TOGGLEBACKPACK B\n");
    engine::World world;
    world.insert_resource(roster_of(std::nullopt));
    // The preparation fills this resource with the account and character paths, which are read
    // back below.
    world.init_resource<quarnel_app::bindings::store::BindingFiles>();
    UiScript vm = fresh_vm();
    // Empties the recent lines so that the search below cannot match a message from an earlier
    // test.
    engine::log::clear_recent();
    const lc::EntryInputs inputs = lc::entry_prepare(world, vm);

    // A missing realm has two faces: scripts see an empty name, while the identity, and with it
    // the file names, falls back to "Realm".
    EXPECT_EQ(text_of(vm, "GetRealmName()"), "");
    EXPECT_EQ(inputs.identity, (CharacterIdentity{"Realm", "Arlen"}));
    const auto& files = *world.res<quarnel_app::bindings::store::BindingFiles>();
    EXPECT_EQ(files.account, home.path() / "bindings" / "account.txt");
    EXPECT_EQ(files.character, home.path() / "bindings" / "Realm-Arlen.txt");
    bool loaded = false;
    for (const auto& line : engine::log::recent()) loaded |= line.find("bindings: character-specific set loaded") != std::string::npos;
    EXPECT_TRUE(loaded);
    // The character's set is the interpreter's current one: its key reaches the dispatch table.
    EXPECT_EQ(vm.current_binding_set(), 2u);
    EXPECT_TRUE(vm.character_bindings_exist());
    // The pair is key then command, the reverse of the file's "bind TOGGLEBACKPACK B".
    EXPECT_EQ(vm.binding_keys(), (std::vector<BindingPair>{{"B", "TOGGLEBACKPACK"}}));
    // The lookup is given a lower-case key and must still find the binding stored under "B".
    EXPECT_EQ(text_of(vm, "GetBindingAction('b')"), "TOGGLEBACKPACK");
}

TEST(EntryPrepare, WithoutACharacterFileTheAccountSetIsCurrent) {
    quarnel_app_test::TempDir home;
    engine::env::ScopedEnv env{{{"QUARNEL_HOME", home.str()}}};
    fs::create_directories(home.path() / "bindings");
    quarnel_app_test::spit(home.path() / "bindings" / "account.txt", "bind TOGGLEWORLDMAP M\n");
    engine::World world;
    world.insert_resource(roster_of(std::nullopt));
    world.init_resource<quarnel_app::bindings::store::BindingFiles>();
    UiScript vm = fresh_vm();
    lc::entry_prepare(world, vm);

    // Set 1 is the account's and set 2 the character's. With no Realm-Arlen.txt on disk the
    // account file supplies the keys.
    EXPECT_EQ(vm.current_binding_set(), 1u);
    EXPECT_FALSE(vm.character_bindings_exist());
    EXPECT_EQ(vm.binding_keys(), (std::vector<BindingPair>{{"M", "TOGGLEWORLDMAP"}}));
}

TEST(EntryPrepare, ASavedAccountSetReachesItsFileAndDropsTheCharacters) {
    quarnel_app_test::TempDir home;
    engine::env::ScopedEnv env{{{"QUARNEL_HOME", home.str()}}};
    const fs::path dir = home.path() / "bindings";
    fs::create_directories(dir);
    quarnel_app_test::spit(dir / "Realm-Arlen.txt", "bind TOGGLEBACKPACK B\n");
    engine::World world;
    world.insert_resource(roster_of(std::nullopt));
    world.init_resource<quarnel_app::bindings::store::BindingFiles>();
    UiScript vm = fresh_vm();
    lc::entry_prepare(world, vm);
    // The character's set is current at this point and holds B. The script adds K to it and asks
    // for the result to be saved as set 1, the account's.
    ASSERT_TRUE(vm.run("SetBinding('k', 'TOGGLEQUESTLOG'); SaveBindings(1)"));

    // The interpreter is moved into the host, so from here on it is reached through `seam` and no
    // longer through `vm`.
    quarnel_app::ui_script::InstalledHost seam(std::move(vm));
    // SaveBindings leaves a request behind; this call takes it and does the file work, which is
    // why no request remains at the end.
    quarnel_app::bindings::store::save_requested_sets(seam, *world.res<quarnel_app::bindings::store::BindingFiles>());
    const std::string account = quarnel_app_test::slurp(dir / "account.txt");
    // The account file receives the whole current set: B, which was loaded from the character's
    // file, and the new K, written in upper case although the script passed 'k'.
    EXPECT_NE(account.find("bind TOGGLEBACKPACK B\n"), std::string::npos) << account;
    EXPECT_NE(account.find("bind TOGGLEQUESTLOG K\n"), std::string::npos) << account;
    // The character's file has to go, since its presence would make the character's set current
    // again at the next preparation.
    EXPECT_FALSE(fs::exists(dir / "Realm-Arlen.txt"));
    EXPECT_TRUE(seam.take_keybind_requests().empty());
}

TEST(EntryPrepare, TheSettingsSeedTheInterpreter) {
    engine::World world;
    Cvars store;
    // "farclip" belongs to the static table, while "MyAddonVar" is unknown until a script
    // registers it, so the two entries take different routes into the interpreter.
    store.load_file({{"farclip", "500"}, {"MyAddonVar", "7"}});
    world.insert_resource(std::move(store));
    UiScript vm = fresh_vm();
    lc::entry_prepare(world, vm);
    EXPECT_EQ(vm.cvar("farclip"), "500");
    // Registering with the default '1' must not overwrite the 7 saved in the file.
    ASSERT_TRUE(vm.run("RegisterCVar('MyAddonVar', '1')"));
    EXPECT_EQ(vm.cvar("MyAddonVar"), "7");  // the file's entry was handed over as the saved base
    // Setting realmName raises a script error, which `run` reports as a failure.
    EXPECT_FALSE(vm.run("SetCVar('realmName', 'x')"));

    // Without a store the interpreter holds the static table at its defaults.
    engine::World bare;
    UiScript other = fresh_vm();
    lc::entry_prepare(bare, other);
    EXPECT_EQ(other.cvar("farclip"), "350");
}

TEST(EntryPrepare, CheckAddonVersionZeroAcceptsOutOfDateAddons) {
    const std::pair<const char*, bool> cases[] = {
        {"0.0", false}, {" 0 ", false}, {"-0", false}, {"1", true}, {"abc", true}, {"", true}, {"0x0", true},
    };
    // The value is compared as a number after trimming: "0.0", " 0 " and "-0" equal zero and let
    // old addons in. "abc", the empty text and "0x0" do not count as zero, so they refuse just as
    // "1" does.
    for (auto [value, refused] : cases) {
        Cvars store;
        store.set("checkAddonVersion", value);
        EXPECT_EQ(lc::refuses_out_of_date(&store), refused) << '"' << value << '"';
    }
    EXPECT_TRUE(lc::refuses_out_of_date(nullptr));  // no settings at all

    engine::World world;
    Cvars store;
    store.set("checkAddonVersion", "0");
    world.insert_resource(std::move(store));
    UiScript vm = fresh_vm();
    // The same rule seen through the preparation, which reads the value from the world's store.
    EXPECT_FALSE(lc::entry_prepare(world, vm).refuse_out_of_date);
}

TEST(EntryPrepare, ScreenSizeInInterfaceUnits) {
    struct Case {
        uint32_t width, height;
        float ui_scale;
        std::optional<float> scale_override;
        const char* screen;  // width x height, "-" when nothing is set
    };
    // The height is 768 divided by the interface scale, and the width follows the window's
    // proportions. 1920x1080 at scale 1 gives 768 x 1920 / 1080 = 1365.33, and scale 0.5 doubles
    // both numbers. A zero width or height sets nothing, which also avoids dividing by zero.
    const Case cases[] = {
        {1920, 1080, 1.0f, std::nullopt, "1365.33x768.00"},
        {1920, 1080, 0.5f, std::nullopt, "2730.67x1536.00"},
        {3840, 2160, 1.0f, 2.0f, "1365.33x768.00"},  // the override is the window's scale
        {1920, 0, 1.0f, std::nullopt, "-"},
        {0, 1080, 1.0f, std::nullopt, "-"},
    };
    for (const Case& c : cases) {
        engine::World world;
        world.insert_resource(quarnel_app::ui_script::UiScaleCvar{c.ui_scale});
        engine::platform::Window window;
        window.physical = {c.width, c.height};
        window.scale_override = c.scale_override;
        world.spawn(window, engine::platform::PrimaryWindow{});
        UiScript vm = fresh_vm();
        ASSERT_TRUE(vm.set_screen_size(1, 1));  // a mark: left alone when the preparation sets nothing
        lc::entry_prepare(world, vm);
        // Two decimals hide float rounding, so 1365.333 compares equal to the text in the table.
        const std::string got = text_of(vm, "string.format('%.2fx%.2f', GetScreenWidth(), GetScreenHeight())");
        EXPECT_EQ(got, std::string_view(c.screen) == "-" ? "1.00x1.00" : c.screen) << c.width << "x" << c.height;
    }
}

TEST(EntryPrepare, RetiredNamePlateEntriesBecomeTheLegacySettings) {
    using Legacy = std::vector<std::pair<std::string, bool>>;
    struct Case {
        std::map<std::string, std::string> file;
        Legacy legacy;
    };
    // Enemies map to NAMEPLATES_ON and friends to FRIENDNAMEPLATES_ON. Keys match in any letter
    // case and values are trimmed, so " 1 " is true, while "yes" is false. The comparison is
    // ordered, with enemies first.
    const Case cases[] = {
        {{{"nameplateShowFriends", "1"}}, {{"FRIENDNAMEPLATES_ON", true}}},
        {{{"NAMEPLATESHOWENEMIES", "0"}, {"nameplateShowFriends", " 1 "}},
         {{"NAMEPLATES_ON", false}, {"FRIENDNAMEPLATES_ON", true}}},
        {{{"nameplateShowEnemies", "yes"}}, {{"NAMEPLATES_ON", false}}},
        {{{"farclip", "500"}}, {}},
    };
    for (const Case& c : cases) {
        engine::World world;
        Cvars store;
        // The entries are put straight into the field, so a dirty flag seen later comes from the
        // preparation.
        store.file_entries = c.file;
        world.insert_resource(std::move(store));
        UiScript vm = fresh_vm();
        EXPECT_EQ(lc::entry_prepare(world, vm).legacy_settings, c.legacy);
        const Cvars& after = *world.res<Cvars>();
        // Retired keys must be gone from the store, otherwise they would be written back and
        // converted again at a later entry.
        for (const auto& [key, value] : after.file_entries)
            EXPECT_EQ(quarnel_app::cvars::ascii_lower(key).find("nameplateshow"), std::string::npos)
                << key << " is still in the file";
        // Removing an entry marks the store for saving; the "farclip" row removes nothing and must
        // stay unmarked.
        EXPECT_EQ(after.dirty, !c.legacy.empty());
    }
    engine::World bare;
    UiScript vm = fresh_vm();
    EXPECT_TRUE(lc::entry_prepare(bare, vm).legacy_settings.empty());
}

}  // namespace
}  // namespace ui_script_lifecycle_entry_prepare_test
