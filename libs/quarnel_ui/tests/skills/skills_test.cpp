// The skill panel: grouping by category, ranked lines first, the reported ranks, collapsing,
// selection and the abandon requests.
#include "quarnel_ui/script/skills/skills.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"

#include "../reputation/sheet_fixture.hpp"

namespace {

using namespace quarnel_ui::script::skills;
using quarnel_ui::script::testing::PanelSheetHost;

// Builds a line with just the fields that sorting and display need. A rank of 0 stands for an
// unlearned line and also gets a maximum of 0; any category other than 6 or 9 becomes "Languages".
SkillEntry skill(std::string name, uint32_t id, uint32_t category, uint32_t order, uint32_t rank) {
    SkillEntry entry;
    entry.name = std::move(name);
    entry.skill_line_id = id;
    entry.category_id = category;
    entry.category_name = category == 6 ? "Weapon Skills" : category == 9 ? "Secondary Skills" : "Languages";
    entry.category_order = order;
    entry.rank = rank;
    entry.max_rank = rank ? 300 : 0;
    return entry;
}

// Weapons (order 2) and secondary skills (order 1) and languages (order 1, larger id).
SkillsState panel_snapshot() {
    // The entries are out of display order on purpose, so a list that merely kept the input order
    // would fail. Later tests rely on the resulting nine rows, in which Swords is row 8 and Axes
    // row 9.
    SkillsState state;
    state.skills = {skill("Axes", 44, 6, 2, 0), skill("Swords", 43, 6, 2, 5), skill("maces", 54, 6, 2, 5),
                    skill("Orcish", 109, 10, 1, 300), skill("Cooking", 185, 9, 1, 1), skill("Fishing", 356, 9, 1, 0)};
    return state;
}

// Each row as name, with "+" for a header and "-" for a collapsed one.
constexpr const char* list_rows =
    "local out = {} for i = 1, GetNumSkillLines() do local name, h, e = GetSkillLineInfo(i) "
    "table.insert(out, name .. (h and '+' or '') .. ((h and not e) and '-' or '')) end return table.concat(out, '|')";

// A row that doesn't exist still answers thirteen values, with nil and 0 as fillers, and raises no
// error.
TEST(SkillsApi, EmptySnapshotAnswersNothing) {
    PanelSheetHost h;
    EXPECT_EQ(h.all("GetNumSkillLines(), GetSelectedSkill(), GetAdjustedSkillPoints()"), "0,0,0");
    EXPECT_EQ(h.all("GetSkillLineInfo(1)"), "nil,nil,nil,0,0,0,0,nil,nil,nil,0,0,nil");
    EXPECT_EQ(h.all("CancelSkillUps(1, 2)"), "");
    EXPECT_EQ(h.all("CancelSkillUps()"), "");
}

TEST(SkillsApi, CategoriesByOrderThenIdRankedLinesFirst) {
    PanelSheetHost h;
    h.host.set_skills(panel_snapshot());
    // Categories 9 and 10 share order 1, so the smaller id comes first; category 6 has order 2.
    // Within a category "maces" stands before "Swords", so case is ignored, and Axes comes last
    // despite its name because its rank is 0.
    EXPECT_EQ(h.eval(list_rows),
              "Secondary Skills+|Cooking|Fishing|Languages+|Orcish|Weapon Skills+|maces|Swords|Axes");
    EXPECT_EQ(h.all("GetSkillLineInfo(1)"), "Secondary Skills,1,1,0,0,0,0,nil,nil,nil,0,0");
}

// The bonus is added to rank and maximum alike, but a value of 0 stays 0: rank 0 with bonus 5
// still shows 0. For rank 3 and bonus -5 the sum is -2 and shows as 0. A single-rank line shows 0
// or 1 out of 1, so 150 of 300 becomes 1 and 1.
TEST(SkillsApi, SkillRowsReportTheirValuesAndDisplayedRanks) {
    struct Case {
        uint32_t rank;
        uint32_t max_rank;
        int32_t bonus;
        bool single;
        const char* want;  // rank, max rank
    };
    const Case cases[] = {
        {300, 300, 5, false, "305,305"},
        {0, 300, 5, false, "0,305"},
        {3, 300, -5, false, "0,295"},       // below 1 reports 0
        {4294967295u, 0, 2147483647, false, "6442450942,0"},  // no overflow
        {1, 1, 0, true, "1,1"},
        {0, 0, 0, true, "0,1"},
        {150, 300, 0, true, "1,1"},
    };
    PanelSheetHost h;
    for (const Case& c : cases) {
        SkillEntry entry = skill("Swords", 43, 6, 2, c.rank);
        entry.max_rank = c.max_rank;
        entry.rank_bonus = c.bonus;
        entry.single_rank = c.single;
        h.host.set_skills(SkillsState{{entry}});
        // Row 2 is read because row 1 is the category header. The fourth and seventh results are
        // the rank and the maximum.
        EXPECT_EQ(h.all("Nth(4, GetSkillLineInfo(2)), Nth(7, GetSkillLineInfo(2))"), c.want)
            << c.rank << " " << c.max_rank << " " << c.bonus << " " << c.single;
    }
    SkillEntry entry = skill("Swords", 43, 6, 2, 10);
    entry.description = "Blades";
    entry.modifier = -3;
    entry.min_level = 20;
    // The cost type is reported one higher than stored. The largest 32-bit value must come out as
    // 4294967296 and not wrap to 0.
    entry.cost_type = 4294967295u;
    entry.abandonable = true;
    h.host.set_skills(SkillsState{{entry}});
    EXPECT_EQ(h.all("GetSkillLineInfo(2)"), "Swords,nil,nil,10,0,-3,300,1,nil,nil,20,4294967296,Blades");
}

// Row numbers refer to the list as currently shown, so they shift with each collapse. Index 0
// means all headers at once.
TEST(SkillsApi, CollapsingTouchesHeadersOnly) {
    PanelSheetHost h;
    h.host.set_skills(panel_snapshot());
    ASSERT_TRUE(h.host.run("CollapseSkillHeader(2) CollapseSkillHeader(99)"));  // a skill row, past the end
    EXPECT_EQ(h.all("GetNumSkillLines()"), "9");
    // Row 4 is the Languages header; its single line disappears and eight rows remain.
    ASSERT_TRUE(h.host.run("CollapseSkillHeader(4)"));
    EXPECT_EQ(h.eval(list_rows), "Secondary Skills+|Cooking|Fishing|Languages+-|Weapon Skills+|maces|Swords|Axes");
    ASSERT_TRUE(h.host.run("CollapseSkillHeader(0)"));
    EXPECT_EQ(h.eval(list_rows), "Secondary Skills+-|Languages+-|Weapon Skills+-");
    ASSERT_TRUE(h.host.run("ExpandSkillHeader(1)"));
    EXPECT_EQ(h.eval(list_rows), "Secondary Skills+|Cooking|Fishing|Languages+-|Weapon Skills+-");
    ASSERT_TRUE(h.host.run("ExpandSkillHeader(0)"));
    EXPECT_EQ(h.all("GetNumSkillLines()"), "9");
    // A new snapshot starts with everything expanded.
    ASSERT_TRUE(h.host.run("CollapseSkillHeader(0)"));
    h.host.set_skills(panel_snapshot());
    EXPECT_EQ(h.all("GetNumSkillLines()"), "9");
}

// The selection follows the skill and not the row number. Collapsing the first category hides two
// rows above Swords, so the answer goes from 8 to 6.
TEST(SkillsApi, SelectionFollowsListingAndSnapshots) {
    PanelSheetHost h;
    h.host.set_skills(panel_snapshot());
    ASSERT_TRUE(h.host.run("SetSelectedSkill(8)"));  // Swords
    EXPECT_EQ(h.all("GetSelectedSkill()"), "8");
    ASSERT_TRUE(h.host.run("CollapseSkillHeader(1)"));
    EXPECT_EQ(h.all("GetSelectedSkill()"), "6");
    ASSERT_TRUE(h.host.run("CollapseSkillHeader(4)"));  // Weapon Skills, now row 4
    EXPECT_EQ(h.all("GetSelectedSkill()"), "0");
    // Collapsing only hid the selection: with everything expanded again, Swords is reported at row
    // 8.
    h.host.set_skills(panel_snapshot());
    EXPECT_EQ(h.all("GetSelectedSkill()"), "8");
    SkillsState without = panel_snapshot();
    // Removes Swords, the second entry. A snapshot without the selected skill drops the selection
    // for good, so it stays 0 when Swords returns.
    without.skills.erase(without.skills.begin() + 1);
    h.host.set_skills(without);
    h.host.set_skills(panel_snapshot());
    EXPECT_EQ(h.all("GetSelectedSkill()"), "0");
    ASSERT_TRUE(h.host.run("SetSelectedSkill(8) SetSelectedSkill(0)"));
    EXPECT_EQ(h.all("GetSelectedSkill()"), "0");
    ASSERT_TRUE(h.host.run("SetSelectedSkill(8) SetSelectedSkill(1)"));  // a header clears too
    EXPECT_EQ(h.all("GetSelectedSkill()"), "0");
    // An index must fit 32 unsigned bits: 4294967296 raises an error, while 4294967295 is accepted
    // though no such row exists.
    EXPECT_TRUE(h.eval("SetSelectedSkill(4294967296)").starts_with("error: ")) << h.eval("SetSelectedSkill(4294967296)");
    EXPECT_EQ(h.all("SetSelectedSkill(4294967295)"), "");
    EXPECT_TRUE(h.eval("GetSkillLineInfo()").starts_with("error: ")) << h.eval("GetSkillLineInfo()");
}

TEST(SkillsApi, AbandonQueuesSkillRowsOnly) {
    PanelSheetHost h;
    h.host.set_skills(panel_snapshot());
    // The header, the 0 and the index past the end are ignored. Rows 9 and 2 are queued in call
    // order by skill line id, 44 for Axes and 185 for Cooking.
    ASSERT_TRUE(h.host.run("AbandonSkill(1) AbandonSkill(0) AbandonSkill(99) AbandonSkill(9) AbandonSkill(2)"));
    h.host.set_skills(panel_snapshot());  // a snapshot keeps the queue; nothing changed locally
    EXPECT_EQ(h.all("GetNumSkillLines()"), "9");
    EXPECT_EQ(h.host.take_skill_abandons(), (std::vector<uint32_t>{44, 185}));  // Axes is not abandonable
    // Taking the requests empties the queue, so each one is handed out once.
    EXPECT_TRUE(h.host.take_skill_abandons().empty());
}

}  // namespace
