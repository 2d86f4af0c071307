// The per-character enable states: reading a file line by line, the agreement of the other
// characters for an addon a character never recorded, edits that mark only real changes, and saves
// that rewrite only the files whose states changed, in first-seen order.
#include "quarnel_app/interface/ui_script/addons/enable_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/env.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/interface/ui_script/addons/discovery.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon/list.hpp"

namespace interface_ui_script_addons_enable_store_test_file {

namespace {

namespace ad = quarnel_app::ui_script::addons;
namespace ls = quarnel_app::local_state;
using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using quarnel_app_test::TempDir;
using quarnel_ui::script::addon::EnableHash;
using Rows = std::vector<ad::EnableRow>;

TEST(EnableStateFile, LinesGiveRowsInFirstSeenOrder) {
    struct Case {
        std::string text;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {"A: enabled\nB : Disabled\r\nC\n: empty\nD: yes\n", {{"A", true}, {"B", false}, {"D", true}}},
        {"A: disabled\na: enabled\n", {{"A", true}}},
        {"x: off\ny: 0\nz:\nw: DISABLED \n", {{"x", true}, {"y", true}, {"z", true}, {"w", false}}},
        // The state follows the last ":", so names holding ":" keep theirs.
        {"Odd:Name: disabled\nTwo::Colons:disabled\n", {{"Odd:Name", false}, {"Two::Colons", false}}},
        {"Last: enabled", {{"Last", true}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ad::parse_enable_state(c.text), c.rows) << c.text;
    EXPECT_EQ(ad::enable_state_text({{"B", true}, {"A", false}, {"Odd:Name", false}}),
              "B: enabled\nA: disabled\nOdd:Name: disabled\n");
}

ad::EnableStore store_of(std::vector<std::pair<std::string, Rows>> characters) {
    ad::EnableStore store;
    store.realm = "R";
    for (auto& [name, rows] : characters) store.characters.push_back({name, EnableHash::from_rows(std::move(rows))});
    return store;
}

TEST(EnableStore, CharactersWithoutAStateFollowTheOthersWhenTheyAgree) {
    const ad::EnableStore store = store_of({
        {"Ann", {{"Own", false}}},
        {"Bob", {{"AllOff", false}, {"Split", true}, {"AllOn", true}, {"Own", true}}},
        {"Cid", {{"AllOff", false}, {"Split", false}, {"AllOn", true}}},
    });
    struct Case {
        std::string addon;
        bool fallback;
        std::optional<std::string> character;
        bool want;
    };
    const std::vector<Case> cases = {
        {"Own", true, "Ann", false},       // its own state wins
        {"own", true, "ANN", false},       // names in any ASCII letter case
        {"AllOff", true, "Ann", false},    // every recording character disables it
        {"AllOn", false, "Ann", true},     // every recording character enables it
        {"Split", false, "Ann", false},    // a mixed picture: the default
        {"Split", true, "Ann", true},
        {"Nobody", false, "Ann", false},   // no one records it: the default
        {"Own", true, std::nullopt, true}, // no character: the default
        {"Own", true, "Dan", true},        // a character the store lacks: the default
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.enabled_for(c.addon, c.fallback, c.character), c.want)
            << c.addon << " " << c.character.value_or("-");
    EXPECT_TRUE(ad::EnableStore{}.enabled_for("Own", true, "Ann"));
    EXPECT_FALSE(ad::EnableStore{}.enabled_for("Own", false, "Ann"));
}

TEST(EnableStore, SavesRewriteOnlyChangedCharactersKeepingRowOrder) {
    TempDir home;
    engine::env::ScopedEnv env({{"QUARNEL_HOME", home.str()}});
    const auto path = [](const char* who) { return *ls::addons_state_path("My Realm", who); };
    spit(path("Ann"), "B: enabled\nA: enabled\n");
    spit(path("Bob"), "\xEF\xBB\xBF" "A: disabled\r\n");
    ad::EnableStore store = ad::EnableStore::load("My Realm", {"Ann", "Bob", "Cid"});
    ASSERT_EQ(store.characters.size(), 3u);
    EXPECT_FALSE(store.enabled_for("A", true, "Bob"));
    EXPECT_TRUE(store.characters[2].hash.rows().empty());  // Cid has no file
    EXPECT_FALSE(store.characters[0].hash.dirty());

    // A state that is already there changes nothing and writes nothing.
    store.set("a", "ann", true);
    store.set("A", "Dan", false);
    store.save();
    EXPECT_FALSE(std::filesystem::exists(path("Cid")));
    EXPECT_EQ(slurp(path("Ann")), "B: enabled\nA: enabled\n");

    store.set("A", "Ann", false);
    store.save();
    EXPECT_EQ(slurp(path("Ann")), "B: enabled\nA: disabled\n");
    EXPECT_EQ(slurp(path("Bob")), "\xEF\xBB\xBF" "A: disabled\r\n");

    // Without a character every hash takes the row; only the ones that changed are written.
    store.set("New", std::nullopt, true);
    store.set("A", std::nullopt, false);
    store.save();
    EXPECT_EQ(slurp(path("Ann")), "B: enabled\nA: disabled\nNew: enabled\n");
    EXPECT_EQ(slurp(path("Bob")), "A: disabled\nNew: enabled\n");
    EXPECT_EQ(slurp(path("Cid")), "New: enabled\nA: disabled\n");
    for (const auto& c : store.characters) EXPECT_FALSE(c.hash.dirty()) << c.name;
}

TEST(EnableStore, AFailedWriteKeepsTheOldFileAndTheOthersStillWrite) {
    TempDir home;
    engine::env::ScopedEnv env({{"QUARNEL_HOME", home.str()}});
    // A folder where Ann's file should be: her write fails, Bob's goes through.
    std::filesystem::create_directories(*ls::addons_state_path("R", "Ann"));
    ad::EnableStore store = ad::EnableStore::load("R", {"Ann", "Bob"});
    store.set("A", std::nullopt, false);
    store.save();
    EXPECT_TRUE(std::filesystem::is_directory(*ls::addons_state_path("R", "Ann")));
    EXPECT_EQ(slurp(*ls::addons_state_path("R", "Bob")), "A: disabled\n");
}

TEST(EnableStore, SessionEndWritesOnlyWhatLuaChanged) {
    TempDir home;
    engine::env::ScopedEnv env({{"QUARNEL_HOME", home.str()}});
    auto host = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(host) << host.error().message;
    host->register_addons({ad::info_from_toc("Kit", quarnel_ui::toc::Toc::parse("Kit.lua\n"))}, std::nullopt,
                          std::nullopt, std::nullopt);
    host->set_addon_enable_hash(EnableHash::from_rows({{"Kit", true}}));
    const ad::Identity hero{"R", "Hero"};
    const auto file = *ls::addons_state_path("R", "Hero");

    ad::save_enable_state(*host, hero);
    EXPECT_FALSE(std::filesystem::exists(file));

    ASSERT_TRUE(host->run("DisableAddOn('Kit')"));
    ad::save_enable_state(*host, std::nullopt);  // no identity: nothing, and the change stays taken
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(host->run("EnableAddOn('Kit')"));
    ad::save_enable_state(*host, hero);
    EXPECT_EQ(slurp(file), "Kit: enabled\n");
}

}  // namespace
}  // namespace interface_ui_script_addons_enable_store_test_file
