// The talent pages built from the talent tables: the trees of a race and class with their points,
// each talent's rank, shown spell, next rank and learnability, and the requirement lines and
// prerequisite entries of the tooltip.
#include "quarnel_app/interface/ui_talent/pages.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "quarnel_app/tests/interface/ui_talent/talent_tables.hpp"
#include "tests/fixtures/dbc_writer.hpp"

namespace quarnel_app::ui_talent {
namespace {

using namespace talent_tables;
using quarnel_ui::script::talent::TalentPrereq;
using quarnel_ui::script::talent::TalentTabView;
using Lines = std::vector<std::string>;
using Known = std::set<uint32_t>;

// These indexes hold for a human mage. For a goblin mage the goblins' tree stands at index 1 and
// Fire moves to 2.
constexpr size_t kArcanePage = 0, kFirePage = 1;
// Places on the Arcane page and on the Fire page.
constexpr size_t kSubtletyAt = 0, kFocusAt = 1, kMissilesAt = 2, kMindAt = 3, kPresenceAt = 4;
// Places follow the rows of Talent.dbc, not the tiers: Pyroblast of tier 2 comes before Blast Wave
// of tier 1. Reordering the rows in talent_rows() shifts these constants.
constexpr size_t kPyroblastAt = 1, kBlastWaveAt = 2;

// Holds the two inputs that stay the same within a test, so that a case names only what it varies.
// No script host or world is involved; build_pages gets everything as arguments.
struct Pages {
    TalentCatalog talents = catalog();
    ui_action::Spells table = spells();

    // The defaults describe a human mage with one unspent point and every interface string
    // present. Free professions are fixed at 2, which the first test reads back.
    TalentUiState build(const Known& known, uint32_t points = 1, const quarnel_ui::strings::Lookup& global = lookup_without(),
                        uint32_t race = kHuman, uint32_t cls = kMage) const {
        return build_pages(talents, known, table.catalog, PageOwner{race, cls, points, 2}, global);
    }
};

// A tree is listed when both its race mask and its class mask hold the owner's bit, which is bit
// id - 1: class 8 needs 0x80 and race 9 needs 0x100.
TEST(TalentPages, TheTreesOfTheRaceAndClassInTableOrderWithThePointsSpentInEach) {
    const Pages p;
    struct Case {
        const char* what;
        uint32_t race, cls;
        std::vector<std::string> trees;
    };
    // Race 0 has no bit and class 33 would need a 33rd one. Both must give no trees, even though
    // the Arcane, Arms and Fire rows carry a race mask with all bits set.
    const Case cases[] = {
        {"a human mage", kHuman, kMage, {"Arcane", "Fire"}},
        {"a goblin mage also sees the goblins' tree", kGoblin, kMage, {"Arcane", "Goblin Arcane", "Fire"}},
        {"a human warrior", kHuman, kWarrior, {"Arms"}},
        {"no race", 0, kMage, {}},
        {"a class past 32", kHuman, 33, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> trees;
        // The loop runs over a direct member of the returned state, which keeps that temporary
        // alive until the loop ends.
        for (const TalentTabView& tab : p.build({}, 1, lookup_without(), c.race, c.cls).tabs) trees.push_back(tab.name);
        EXPECT_EQ(trees, c.trees) << c.what;
    }

    // The 3 is the unspent points and has no part in the sums: Arcane's 5 comes from spell 1002 as
    // rank 2 plus spell 1013 as rank 3.
    const TalentUiState state = p.build({1002, 1013, 2001, 3001}, 3);
    EXPECT_EQ(state.tabs, (std::vector<TalentTabView>{{"Arcane", "MageArcane", 5}, {"Fire", "MageFire", 1}}))
        << "ranks 2 and 3 in Arcane, 1 in Fire; the warrior's talent counts nowhere";
    // Fatal on a mismatch, because the lines below index both pages.
    ASSERT_EQ(state.talents.size(), 2u);
    EXPECT_EQ(state.talents[kArcanePage].size(), 5u);
    EXPECT_EQ(state.talents[kFirePage].size(), 3u);
    EXPECT_EQ(state.talent_points, 3u);
    EXPECT_EQ(state.free_professions, 2u);
    EXPECT_EQ(p.build({}, 1, lookup_without(), kGoblin, kMage).tabs[1].background, "") << "a tree without art";
}

// The rank is the position of the highest known spell in the talent's rank list, counted from 1.
// The shown spell is the one at that rank, or the first while untrained.
TEST(TalentPages, RankShownSpellNextRankAndLearnability) {
    const Pages p;
    struct Case {
        const char* what;
        size_t at;
        Known known;
        uint32_t points;
        uint32_t rank, max_rank, spell, next_spell;
        bool learnable;
    };
    // Both talents used here stand on tier 0 without prerequisites, so learnability turns only on
    // the rank and the unspent points. With 1011 and 1014 known the gap does not matter: the rank
    // is 4 and 1015 is next. An untrained talent reports next spell 0 and is still learnable.
    const Case cases[] = {
        {"untrained: the first rank's spell, no next rank", kFocusAt, {}, 1, 0, 5, 1011, 0, true},
        {"rank 1", kFocusAt, {1011}, 1, 1, 5, 1011, 1012, true},
        {"only the third rank's spell known is rank 3", kFocusAt, {1013}, 1, 3, 5, 1013, 1014, true},
        {"the highest known rank counts", kFocusAt, {1011, 1014}, 1, 4, 5, 1014, 1015, true},
        {"every rank: nothing left to learn", kFocusAt, {1011, 1012, 1013, 1014, 1015}, 1, 5, 5, 1015, 0, false},
        {"no unspent point: nothing is learnable", kFocusAt, {1011}, 0, 1, 5, 1011, 1012, false},
        {"a two-rank talent at its top", kSubtletyAt, {1002}, 7, 2, 2, 1002, 0, false},
    };
    for (const Case& c : cases) {
        // Copied by value, since the state it is taken from is gone after this statement.
        const TalentView v = p.build(c.known, c.points).talents[kArcanePage][c.at];
        EXPECT_EQ(v.rank, c.rank) << c.what;
        EXPECT_EQ(v.max_rank, c.max_rank) << c.what;
        EXPECT_EQ(v.spell, c.spell) << c.what;
        EXPECT_EQ(v.next_spell, c.next_spell) << c.what;
        EXPECT_EQ(v.learnable, c.learnable) << c.what;
        EXPECT_EQ(v.icon, icon_of(c.spell)) << c.what << ": the shown rank's icon";
    }

    const TalentView focus = p.build({}).talents[kArcanePage][kFocusAt];
    EXPECT_EQ(focus.name, "Arcane Focus");
    // The row stores tier 0 and column 1, and the view gives 1 and 2.
    EXPECT_EQ(std::pair(focus.tier, focus.column), std::pair(1u, 2u)) << "counted from 1";
    EXPECT_EQ(focus.record_flag, 0);
    // A talent whose spell has no display keeps its place on the page; only its name and icon stay
    // empty.
    const TalentView presence = p.build({}).talents[kArcanePage][kPresenceAt];
    EXPECT_EQ(presence.name, "") << "its spell is not in the spell table";
    EXPECT_EQ(presence.icon, std::nullopt);
    EXPECT_EQ(presence.record_flag, 1) << "exceptional";
}

// Tier n asks for 5n points in its own tree; the spell a talent needs is named while unknown.
TEST(TalentPages, TierAndRequiredSpellLines) {
    const Pages p;
    // Cases refer to their Pages by reference, so both objects are declared ahead of the table and
    // outlive it.
    const Pages without_missiles{catalog(), spells(false)};
    struct Case {
        const char* what;
        const Pages& pages;
        size_t page, at;
        Known known;
        Lines lines;
        bool spell_met;
    };
    // The spent points are the sum of the ranks in one tree: 1015, 1002 and 1022 give 5 + 2 + 2 =
    // 9, one short of tier 2, and 1023 instead of 1022 gives 10. The last column follows the
    // needed spell alone, so an unmet tier leaves it true, and a spell without a name still makes
    // it false although no line can be written.
    const Case cases[] = {
        {"tier 0 needs nothing", p, kArcanePage, kSubtletyAt, {}, {}, true},
        {"tier 1 with 4 points", p, kArcanePage, kMissilesAt, {1014}, {"Requires 5 points in Arcane Talents"}, true},
        {"tier 1 with 5 points", p, kArcanePage, kMissilesAt, {1015}, {}, true},
        {"tier 2 with 9 points", p, kArcanePage, kMindAt, {1015, 1002, 1022, kArcaneMissiles},
         {"Requires 10 points in Arcane Talents"}, true},
        {"tier 2 with 10 points", p, kArcanePage, kMindAt, {1015, 1002, 1023, kArcaneMissiles}, {}, true},
        {"the needed spell unknown", p, kArcanePage, kMindAt, {1015, 1002, 1023}, {"Requires Arcane Missiles"}, false},
        {"the needed spell missing from the spell table: no line", without_missiles, kArcanePage, kMindAt,
         {1015, 1002, 1023}, {}, false},
        {"points in another tree do not count", p, kFirePage, kPyroblastAt, {1015, 1002, 1023, 2005},
         {"Requires 10 points in Fire Talents"}, true},
    };
    for (const Case& c : cases) {
        const TalentView v = c.pages.build(c.known).talents[c.page][c.at];
        EXPECT_EQ(v.lines, c.lines) << c.what;
        EXPECT_EQ(v.meets_prereq, c.spell_met) << c.what;
    }
}

// The row stores the needed rank counted from 0, so 2 means three points and 0 means one. An entry
// holds the prerequisite's tier and column, counted from 1, and whether it is met.
TEST(TalentPages, PrerequisitesWithTheirLineWhileUnmet) {
    const Pages p;
    const auto no_plural = lookup_without({"TOOLTIP_TALENT_PREREQ_P1"});
    struct Case {
        const char* what;
        size_t page, at;
        Known known;
        quarnel_ui::strings::Lookup global;
        std::vector<TalentPrereq> prereqs;
        Lines lines;
    };
    // Spell 1031 in the first two cases brings Arcane to 2 + 2 + 1 = 5 points, which silences the
    // tier line and leaves the prerequisite's alone. Where both are unmet, as for Blast Wave, the
    // tier line comes first. A missing string drops its line but not the entry, so the entries do
    // not depend on the strings.
    const Case cases[] = {
        {"the third rank needed, the second held", kArcanePage, kMissilesAt, {1012, 1002, 1031}, lookup_without(),
         {{1, 2, false}}, {"Requires 3 points in Arcane Focus"}},
        {"without the plural string the key's own", kArcanePage, kMissilesAt, {1012, 1002, 1031}, no_plural,
         {{1, 2, false}}, {"Requires 3 point in Arcane Focus"}},
        {"the third rank held", kArcanePage, kMissilesAt, {1013, 1002}, lookup_without(), {{1, 2, true}}, {}},
        {"one point needed: the singular even with a plural", kFirePage, kBlastWaveAt, {}, lookup_without(),
         {{1, 2, false}}, {"Requires 5 points in Fire Talents", "Requires 1 point in Improved Fireball"}},
        {"five points held", kFirePage, kPyroblastAt, {2005}, lookup_without(), {{1, 2, true}},
         {"Requires 10 points in Fire Talents"}},
        {"a prerequisite in another tree is none", kArcanePage, kPresenceAt, {}, lookup_without(), {},
         {"Requires 10 points in Arcane Talents"}},
        {"without the strings no line, the entries stay", kFirePage, kBlastWaveAt, {},
         lookup_without({"TOOLTIP_TALENT_TIER_POINTS", "TOOLTIP_TALENT_PREREQ", "TOOLTIP_TALENT_PREREQ_P1"}),
         {{1, 2, false}}, {}},
    };
    for (const Case& c : cases) {
        const TalentView v = p.build(c.known, 1, c.global).talents[c.page][c.at];
        EXPECT_EQ(v.prereqs, c.prereqs) << c.what;
        EXPECT_EQ(v.lines, c.lines) << c.what;
    }
}

// Places and ranks at the top of the 32-bit range neither wrap nor overflow, and a talent that
// names itself as its prerequisite is only unmet.
TEST(TalentPages, HostileRowsStayInRange) {
    constexpr uint32_t kTop = 0xFFFFFFFFu;
    quarnel_fixtures::DbcWriter talents(21);
    // One talent, id 7, with itself in the prerequisite cell and the largest value as tier, column
    // and needed rank. Its only rank is spell 1001, which lends it the name Arcane Subtlety.
    talents.row(sparse_row(21, {{0, 7u}, {1, kArcaneTab}, {2, kTop}, {3, kTop}, {4, 1001u}, {13, 7u}, {16, kTop}}));
    quarnel_fixtures::MemoryChain chain(
        {{quarnel_fixtures::dbc_path("TalentTab.dbc"), talent_tab_table()}, {quarnel_fixtures::dbc_path("Talent.dbc"), talents.bytes()}});
    const auto loaded = quarnel_formats::talents::load_talent_catalog(chain.chain());
    // Fatal on failure, because the catalog is dereferenced below.
    ASSERT_TRUE(loaded) << loaded.error().to_string();
    const ui_action::Spells table = spells();
    const TalentView v =
        build_pages(*loaded, {1001}, table.catalog, PageOwner{kHuman, kMage, 1, 0}, lookup_without()).talents[0][0];
    // Counting from 1 would wrap the largest value to 0; the place stays at the top instead.
    EXPECT_EQ(std::pair(v.tier, v.column), std::pair(kTop, kTop));
    EXPECT_EQ(v.prereqs, (std::vector<TalentPrereq>{{kTop, kTop, false}}));
    // Both numbers need more than 32 bits: 5 * 4294967295 = 21474836475, and the needed rank plus
    // one is 4294967296. The known rank is 1, so the talent does not meet its own requirement.
    EXPECT_EQ(v.lines, (Lines{"Requires 21474836475 points in Arcane Talents",
                              "Requires 4294967296 points in Arcane Subtlety"}));
}

}  // namespace
}  // namespace quarnel_app::ui_talent
