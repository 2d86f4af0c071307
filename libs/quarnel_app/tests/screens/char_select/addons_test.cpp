/*
 * Checks the addons panel against real .toc and enable files in a temporary home folder. The panel
 * tests write their files first and then call open_for, which reads them into rows and
 * per-character states. The chosen view decides whose states box_state shows and toggle edits,
 * while verdict and title_colour turn those states into a status and a colour. Edits stay in
 * memory until store.save(), and close() drops whatever was not saved.
 */
#include "quarnel_app/screens/char_select/addons.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/env.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"

namespace screens_char_select_addons_test_file {

namespace {

namespace ad = quarnel_app::char_select::addons;
namespace ls = quarnel_app::local_state;
using ad::AddonsPanel;
using ad::AddonsView;
using ad::BoxState;
using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using quarnel_app_test::TempDir;

// A per-user folder with addons and enable files, and the panel opened over it.
struct PanelFixture {
    TempDir dir;
    // Must stay below dir: members are built in declaration order, and this initialiser reads
    // dir.str().
    engine::env::ScopedEnv env = engine::env::ScopedEnv({{"QUARNEL_HOME", dir.str()}});

    void addon(const std::string& name, const std::string& toc) { spit(dir.path() / "AddOns" / name / (name + ".toc"), toc); }
    void enable_file(const std::string& character, const std::string& text) {
        // The realm is fixed to "Realm", so a test has to pass the same name to open_for or its
        // enable files are not the ones read.
        spit(*ls::addons_state_path("Realm", character), text);
    }
    size_t row_of(const AddonsPanel& p, const std::string& name) {
        for (size_t i = 0; i < p.rows.size(); ++i)
            if (p.rows[i].name == name) return i;
        // Records a failure without stopping the test; the 0 that follows just gives the caller an
        // index to go on with.
        ADD_FAILURE() << name;
        return 0;
    }
    std::string status(const AddonsPanel& p, const std::string& name) {
        // A verdict without a token gives "", so an empty status means nothing keeps the addon
        // from loading. The null strings select the built-in English texts.
        auto t = p.verdict(row_of(p, name)).token();
        return t ? ad::status_label(nullptr, *t) : "";
    }
};

TEST(CharSelectAddons, TwoCharactersSplitPartlyThenToggleDisablesForBoth) {
    PanelFixture f;
    f.addon("Meter", "## Interface: 11200\n");
    f.enable_file("Ann", "Meter: enabled\n");
    f.enable_file("Bob", "Meter: disabled\n");
    AddonsPanel p;
    p.open_for("Realm", {"Ann", "Bob"});
    ASSERT_TRUE(p.open);
    ASSERT_EQ(p.enabled.size(), 2u);
    // One of two characters has Meter enabled, hence Partly; that one is enough for
    // effective_enabled, the gold title and the empty status.
    EXPECT_EQ(p.box_state(0), BoxState::Partly);
    EXPECT_TRUE(p.effective_enabled(0));
    EXPECT_EQ(p.title_colour(0), ad::kTitleGold);
    EXPECT_EQ(f.status(p, "Meter"), "");
    // The index counts the names given to open_for, so 0 is Ann and 1 is Bob.
    p.view = AddonsView::character(0);
    EXPECT_EQ(p.box_state(0), BoxState::Checked);
    EXPECT_EQ(p.view_name(nullptr), "Ann");
    p.view = AddonsView::character(1);
    EXPECT_EQ(p.box_state(0), BoxState::Unchecked);

    p.view = AddonsView::all();
    // From Partly the first toggle disables for both characters rather than enabling the rest; the
    // second enables for both.
    p.toggle(0);
    EXPECT_EQ(p.box_state(0), BoxState::Unchecked);
    EXPECT_EQ(p.title_colour(0), ad::kTitleGrey);
    EXPECT_EQ(f.status(p, "Meter"), "Disabled");
    p.toggle(0);
    EXPECT_EQ(p.box_state(0), BoxState::Checked);
}

TEST(CharSelectAddons, StatusTextsAndTitleColours) {
    PanelFixture f;
    f.addon("Needy", "## Interface: 11200\n## Dependencies: Absent\n");
    f.addon("Off", "## Interface: 11200\n## Dependencies: Absent\n## DefaultState: disabled\n");
    f.addon("Old", "## Interface: 11100\n");
    // The dependency is written "old" but the folder is "Old". The expected "Dependency out of
    // date", not "Dependency missing", shows that names match without regard to case.
    f.addon("OnOld", "## Interface: 11200\n## Dependencies: old\n");
    f.addon("A", "## Interface: 11200\n## Dependencies: B\n");
    f.addon("B", "## Interface: 11200\n## Dependencies: C\n");
    f.addon("C", "## Interface: 11200\n");
    f.enable_file("Ann", "C: disabled\n");
    AddonsPanel p;
    p.open_for("Realm", {"Ann"});
    EXPECT_EQ(f.status(p, "Needy"), "Dependency missing");
    EXPECT_EQ(p.title_colour(f.row_of(p, "Needy")), ad::kTitleRed);
    EXPECT_EQ(f.status(p, "Off"), "Disabled");  // the own reason wins over the dependency
    EXPECT_EQ(p.title_colour(f.row_of(p, "Off")), ad::kTitleGrey);
    EXPECT_EQ(f.status(p, "Old"), "Out of date");
    EXPECT_EQ(p.title_colour(f.row_of(p, "Old")), ad::kTitleRed);
    EXPECT_EQ(f.status(p, "OnOld"), "Dependency out of date");
    // A is enabled and so is its direct dependency B, but B needs the disabled C. The reason
    // travels up the chain, so A reports DEP_DISABLED too.
    EXPECT_EQ(p.verdict(f.row_of(p, "A")).token(), "DEP_DISABLED");
    EXPECT_EQ(p.title_colour(f.row_of(p, "A")), ad::kTitleGrey);

    const auto all = p.verdicts();
    ASSERT_EQ(all.size(), p.rows.size());
    // The whole-list call must agree with the single-row call for each row.
    for (size_t a = 0; a < all.size(); ++a) EXPECT_EQ(all[a].token(), p.verdict(a).token()) << p.rows[a].name;

    // Takes effect without reopening the panel, and also clears the status OnOld had through its
    // dependency.
    p.check_version = false;
    EXPECT_EQ(f.status(p, "Old"), "");
    EXPECT_EQ(p.title_colour(f.row_of(p, "Old")), ad::kTitleGold);
    EXPECT_EQ(f.status(p, "OnOld"), "");
}

TEST(CharSelectAddons, StatusLabelPrefersGlueStrings) {
    quarnel_app::glue_strings::GlueStrings strings;
    strings.texts["ADDON_DEP_MISSING"] = "Abhängigkeit fehlt";
    struct Case {
        const char* token;
        const char* expected;
    };
    // The three steps of the lookup in order: the glue string under "ADDON_" plus the token, then
    // the English text, then the token itself.
    for (const Case& c : std::vector<Case>{{"DEP_MISSING", "Abhängigkeit fehlt"},
                                           {"DEP_DISABLED", "Dependency disabled"},
                                           {"NOT_DEMAND_LOADED", "NOT_DEMAND_LOADED"}})
        EXPECT_EQ(ad::status_label(&strings, c.token), c.expected) << c.token;
    EXPECT_EQ(ad::status_label(nullptr, "DEP_MISSING"), "Dependency missing");
}

TEST(CharSelectAddons, NoCharactersShowDefaultsAndEditsRecordNothing) {
    PanelFixture f;
    f.addon("On", "## Interface: 11200\n");
    f.addon("Off", "## Interface: 11200\n## DefaultState: Disabled\n");
    AddonsPanel p;
    p.open_for("Realm", {});
    // Without characters one set of states remains, filled from the addons' defaults.
    ASSERT_EQ(p.enabled.size(), 1u);
    EXPECT_EQ(p.box_state(f.row_of(p, "On")), BoxState::Checked);
    EXPECT_EQ(p.box_state(f.row_of(p, "Off")), BoxState::Unchecked);
    p.set_all(true);
    EXPECT_EQ(p.box_state(f.row_of(p, "Off")), BoxState::Unchecked);
    EXPECT_EQ(p.view_name(nullptr), "All");
}

TEST(CharSelectAddons, ViewBeyondTheCharacters) {
    PanelFixture f;
    f.addon("On", "## Interface: 11200\n");
    AddonsPanel p;
    p.open_for("Realm", {"Ann"});
    p.view = AddonsView::character(4);
    EXPECT_EQ(p.view_name(nullptr), "?");
    EXPECT_EQ(p.box_state(0), BoxState::Unchecked);
    EXPECT_EQ(f.status(p, "On"), "Disabled");
    // On is already enabled for Ann by default. The view shows Unchecked, so the toggle enables,
    // and she stays Checked.
    p.toggle(0);  // edits every character
    p.view = AddonsView::character(0);
    EXPECT_EQ(p.box_state(0), BoxState::Checked);
    p.toggle(7);  // beyond the rows: nothing changes
    EXPECT_EQ(p.box_state(0), BoxState::Checked);
}

TEST(CharSelectAddons, CancelDropsEditsAndOkayRewritesOnlyTheEditedCharacter) {
    PanelFixture f;
    f.addon("Meter", "## Interface: 11200\n");
    f.enable_file("Bob", "Meter: enabled\n");
    AddonsPanel p;
    p.open_for("Realm", {"Ann", "Bob"});
    p.set_all(false);
    p.close();
    EXPECT_FALSE(p.open);
    EXPECT_TRUE(p.rows.empty());
    EXPECT_TRUE(p.store.characters.empty());

    p.open_for("Realm", {"Ann", "Bob"});
    EXPECT_EQ(p.box_state(0), BoxState::Checked);
    p.view = AddonsView::character(0);
    p.toggle(0);
    // Has to come before close(), which empties the store.
    p.store.save();
    p.close();
    EXPECT_EQ(slurp(*ls::addons_state_path("Realm", "Ann")), "Meter: disabled\n");
    EXPECT_EQ(slurp(*ls::addons_state_path("Realm", "Bob")), "Meter: enabled\n");
}

TEST(CharSelectAddons, OpeningResetsTheViewAndKeepsTheSwitches) {
    PanelFixture f;
    AddonsPanel p;
    // Set to values other than the defaults before opening, so that a reset field can be told from
    // a kept one.
    p.view = AddonsView::character(1);
    p.scroll = 5;
    p.check_version = false;
    p.chooser_open = true;
    p.open_for("Realm", {"Ann"});
    EXPECT_TRUE(p.view.is_all());
    EXPECT_EQ(p.scroll, 0u);
    EXPECT_FALSE(p.check_version);
    EXPECT_TRUE(p.chooser_open);
    EXPECT_TRUE(p.dirty);
    EXPECT_TRUE(p.rows.empty());
    p.close();
    EXPECT_FALSE(p.chooser_open);
    EXPECT_FALSE(p.check_version);
}

TEST(CharSelectAddons, AnyInstalledHoldsItsFirstAnswer) {
    PanelFixture f;
    // The answer outlives any one panel, so it is reset here in case it was asked for earlier, and
    // at the end so that true does not leak into later tests.
    ad::reset_any_installed_for_tests();
    EXPECT_FALSE(AddonsPanel::any_installed());
    f.addon("Late", "## Interface: 11200\n");
    EXPECT_FALSE(AddonsPanel::any_installed());
    ad::reset_any_installed_for_tests();
    EXPECT_TRUE(AddonsPanel::any_installed());
    ad::reset_any_installed_for_tests();
}

}  // namespace
}  // namespace screens_char_select_addons_test_file
