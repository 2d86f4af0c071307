// The reputation panel: the name ordering, the grouping and rows, collapsing, selection, the local
// edits and the sends queued for the game side.
#include "quarnel_ui/script/reputation/reputation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"

#include "sheet_fixture.hpp"

namespace {

using namespace quarnel_ui::script::reputation;
using quarnel_ui::script::testing::PanelSheetHost;

FactionEntry faction(std::string name, int32_t rep_list_id, uint32_t parent_id) {
    FactionEntry entry;
    entry.name = std::move(name);
    entry.rep_list_id = rep_list_id;
    entry.faction_id = 1000 + uint32_t(rep_list_id);
    entry.parent_id = parent_id;
    entry.visible = true;
    entry.standing_id = 4;
    return entry;
}

FactionEntry faction_header(std::string name, uint32_t faction_id) {
    FactionEntry entry;
    entry.name = std::move(name);
    entry.faction_id = faction_id;
    entry.rep_list_id = -100 - int32_t(faction_id);
    entry.is_header = true;
    entry.visible = true;
    return entry;
}

// A header with three listed children and one inactive one, a child of a header the snapshot
// lacks, a faction without a parent, a hidden faction and a header without listed children.
ReputationState panel_snapshot() {
    ReputationState state;
    FactionEntry booty = faction("Booty Bay", 5, 100);
    booty.inactive = true;
    FactionEntry hidden = faction("Hidden", 7, 100);
    hidden.visible = false;
    state.factions = {faction("Stormwind", 1, 100), faction_header("Alliance", 100), faction("darnassus", 2, 100),
                      faction("Zeta", 3, 0), faction("Ironforge", 4, 100), booty, faction("Orphan", 6, 999),
                      hidden, faction_header("Horde Forces", 200)};
    return state;
}

// Each row as name, isHeader and isCollapsed.
constexpr const char* list_rows =
    "local out = {} for i = 1, GetNumFactions() do "
    "local name, _, _, _, _, _, _, _, h, c = GetFactionInfo(i) "
    "table.insert(out, name .. (h and '+' or '') .. (c and '-' or '')) end return table.concat(out, '|')";

TEST(ReputationCollate, LowerCasesFullyThenComparesBytes) {
    struct Case {
        const char* a;
        const char* b;
        int want;  // sign of collate(a, b)
    };
    const Case cases[] = {
        {"Bar", "bar", -1},            // equal folded: upper-case bytes first
        {"bar", "Bar", 1},
        {"apple", "Zed", -1},          // a capital Z comes after a small a
        {"ab", "abc", -1},             // a prefix first
        {"a", "\xC3\x84", -1},         // "Ä" folds to "ä", whose bytes follow every ASCII letter
        {"\xC3\x84", "b", 1},
        {"\xC3\x84pfel", "\xC3\xA4pfel", -1},  // "Äpfel" vs "äpfel": the tie goes by the unchanged bytes
        {"\xC3\xA4", "\xC3\x84", 1},
        {"\xC4\xB0" "b", "ic", 1},     // "İ" folds to "i" and a combining dot, which sorts after "c"
        {"same", "same", 0},
        {"", "a", -1},
    };
    for (const Case& c : cases) {
        const auto order = collate(c.a, c.b);
        const int sign = order < 0 ? -1 : order > 0 ? 1 : 0;
        EXPECT_EQ(sign, c.want) << c.a << " vs " << c.b;
        EXPECT_EQ(collate_less(c.a, c.b), c.want < 0) << c.a << " vs " << c.b;
    }
}

TEST(ReputationApi, EmptySnapshotAnswersNothing) {
    PanelSheetHost h;
    EXPECT_EQ(h.all("GetNumFactions(), GetSelectedFaction()"), "0,0");
    EXPECT_EQ(h.all("GetFactionInfo(1)"), "nil,nil,1,0,0,0,nil,nil,nil,nil,nil");
    EXPECT_EQ(h.all("GetFactionInfo(0)"), "nil,nil,1,0,0,0,nil,nil,nil,nil,nil");
    EXPECT_EQ(h.all("GetWatchedFactionInfo()"), "nil,0,0,0,0");
    EXPECT_EQ(h.all("IsFactionInactive(1)"), "nil");
}

TEST(ReputationApi, GroupsNamedHeadersFirstThenOtherThenInactive) {
    PanelSheetHost h;
    ASSERT_TRUE(h.host.run("FACTION_OTHER = 'Other' FACTION_INACTIVE = nil"));
    h.host.set_reputation(panel_snapshot());
    // The orphan's unnamed group sorts first among the keyed ones; the hidden faction and the
    // childless header show nothing; the inactive group starts collapsed.
    EXPECT_EQ(h.eval(list_rows), "Other+|Orphan|Alliance+|darnassus|Ironforge|Stormwind|Other+|Zeta|Inactive+-");
    EXPECT_EQ(h.all("GetFactionInfo(9)"), "Inactive,,0,0,0,0,nil,nil,1,1,nil");
    ASSERT_TRUE(h.host.run("FACTION_INACTIVE = 12"));  // a number converts
    EXPECT_EQ(h.all("GetFactionInfo(9)"), "12,,0,0,0,0,nil,nil,1,1,nil");
    // A faction row reports its own values.
    ReputationState state = panel_snapshot();
    FactionEntry& storm = state.factions[0];
    storm.description = "City";
    storm.bar_min = 3000;
    storm.bar_max = 9000;
    storm.bar_value = 4500;
    storm.standing_id = 5;
    storm.at_war = true;
    storm.can_toggle_at_war = true;
    state.watched = 1;
    h.host.set_reputation(state);
    EXPECT_EQ(h.all("GetFactionInfo(6)"), "Stormwind,City,5,3000,9000,4500,1,1,nil,nil,1");
    EXPECT_EQ(h.all("GetFactionInfo(5)"), "Ironforge,,4,0,0,0,nil,nil,nil,nil,nil");
    EXPECT_EQ(h.all("GetWatchedFactionInfo()"), "Stormwind,5,3000,9000,4500");
    // Row numbers as numeric text and fractions.
    EXPECT_EQ(h.all("(GetFactionInfo('6')), (GetFactionInfo(6.9))"), "Stormwind,Stormwind");
}

TEST(ReputationApi, RowArgumentsMustBeNonNegativeNumbers) {
    PanelSheetHost h;
    h.host.set_reputation(panel_snapshot());
    for (const char* call : {"GetFactionInfo()", "GetFactionInfo(nil)", "GetFactionInfo('x')", "GetFactionInfo(-1)",
                             "SetSelectedFaction({})", "CollapseFactionHeader()", "FactionToggleAtWar(-0.5e10)"}) {
        EXPECT_TRUE(h.eval(call).starts_with("error: runtime error: bad argument #1")) << call << ": " << h.eval(call);
    }
    EXPECT_EQ(h.all("GetFactionInfo(1e300)"), "nil,nil,1,0,0,0,nil,nil,nil,nil,nil");
}

TEST(ReputationApi, CollapseAndExpandCoverOneHeaderOrAll) {
    PanelSheetHost h;
    ASSERT_TRUE(h.host.run("FACTION_OTHER = 'Other' FACTION_INACTIVE = 'Inactive' EVENTS = 0 "
                           "local f = CreateFrame('Frame') f:RegisterEvent('UPDATE_FACTION') "
                           "f:SetScript('OnEvent', function() EVENTS = EVENTS + 1 SEEN = GetNumFactions() end)"));
    h.host.set_reputation(panel_snapshot());
    ASSERT_TRUE(h.host.run("CollapseFactionHeader(3)"));  // Alliance
    EXPECT_EQ(h.eval(list_rows), "Other+|Orphan|Alliance+-|Other+|Zeta|Inactive+-");
    EXPECT_EQ(h.all("EVENTS, SEEN"), "1,6");  // the handler may read the panel again
    ASSERT_TRUE(h.host.run("ExpandFactionHeader(0)"));  // every group, the inactive one too
    EXPECT_EQ(h.eval(list_rows), "Other+|Orphan|Alliance+|darnassus|Ironforge|Stormwind|Other+|Zeta|Inactive+|Booty Bay");
    ASSERT_TRUE(h.host.run("CollapseFactionHeader(2)"));  // a faction row stands for every group
    EXPECT_EQ(h.eval(list_rows), "Other+-|Alliance+-|Other+-|Inactive+-");
    ASSERT_TRUE(h.host.run("ExpandFactionHeader(99)"));  // past the end: every group
    EXPECT_EQ(h.all("GetNumFactions(), EVENTS"), "10,4");
    // A new snapshot resets to "everything open but the inactive group".
    ASSERT_TRUE(h.host.run("CollapseFactionHeader(0)"));
    h.host.set_reputation(panel_snapshot());
    EXPECT_EQ(h.all("GetNumFactions()"), "9");
}

TEST(ReputationApi, ExpandingAllKeepsTheInactiveKeyWhileItsGroupIsMissing) {
    PanelSheetHost h;
    ReputationState state = panel_snapshot();
    state.factions[5].inactive = false;  // no inactive faction: no inactive group
    h.host.set_reputation(state);
    ASSERT_TRUE(h.host.run("ExpandFactionHeader(0) SetFactionInactive(5)"));  // darnassus
    // The inactive group appears collapsed: its key was never removed.
    EXPECT_EQ(h.eval(list_rows), "Other+|Orphan|Alliance+|Booty Bay|Ironforge|Stormwind|Other+|Zeta|Inactive+-");
}

TEST(ReputationApi, SelectionFollowsListingAndSnapshots) {
    PanelSheetHost h;
    h.host.set_reputation(panel_snapshot());
    ASSERT_TRUE(h.host.run("SetSelectedFaction(5)"));  // Ironforge
    EXPECT_EQ(h.all("GetSelectedFaction()"), "5");
    ASSERT_TRUE(h.host.run("CollapseFactionHeader(3)"));
    EXPECT_EQ(h.all("GetSelectedFaction()"), "0");
    ASSERT_TRUE(h.host.run("ExpandFactionHeader(3)"));
    EXPECT_EQ(h.all("GetSelectedFaction()"), "5");
    // A snapshot that still holds it keeps it; one without it clears it.
    ReputationState state = panel_snapshot();
    state.factions.erase(state.factions.begin());  // Stormwind goes: Ironforge is row 5 still
    h.host.set_reputation(state);
    EXPECT_EQ(h.all("GetSelectedFaction()"), "5");
    state.factions.erase(state.factions.begin() + 3);  // Ironforge goes
    h.host.set_reputation(state);
    h.host.set_reputation(panel_snapshot());
    EXPECT_EQ(h.all("GetSelectedFaction()"), "0");
    // A header row or 0 clears it.
    ASSERT_TRUE(h.host.run("SetSelectedFaction(5) SetSelectedFaction(3)"));
    EXPECT_EQ(h.all("GetSelectedFaction()"), "0");
}

TEST(ReputationApi, LocalEditsQueueSends) {
    PanelSheetHost h;
    ReputationState state = panel_snapshot();
    state.factions[0].can_toggle_at_war = true;  // Stormwind, row 6
    h.host.set_reputation(state);
    ASSERT_TRUE(h.host.run("FactionToggleAtWar(5) FactionToggleAtWar(3) FactionToggleAtWar(0)"));  // not toggleable
    EXPECT_TRUE(h.host.take_reputation_sends().empty());
    ASSERT_TRUE(h.host.run("FactionToggleAtWar(6) A = Nth(7, GetFactionInfo(6)) FactionToggleAtWar(6)"));
    EXPECT_EQ(h.all("A, Nth(7, GetFactionInfo(6))"), "1,nil");
    EXPECT_EQ(h.host.take_reputation_sends(),
              (std::vector<ReputationSend>{AtWarSend{1, true}, AtWarSend{1, false}}));
    // Inactive: the faction moves to the collapsed inactive group at once; each call queues.
    ASSERT_TRUE(h.host.run("SetFactionInactive(4)"));  // darnassus
    EXPECT_EQ(h.eval(list_rows), "Other+|Orphan|Alliance+|Ironforge|Stormwind|Other+|Zeta|Inactive+-");
    ASSERT_TRUE(h.host.run("ExpandFactionHeader(8)"));
    EXPECT_EQ(h.all("IsFactionInactive(9), IsFactionInactive(10), IsFactionInactive(4)"), "1,1,nil");
    ASSERT_TRUE(h.host.run("SetFactionActive(10) SetFactionActive(5) SetFactionInactive(1)"));  // darnassus, Ironforge, a header
    EXPECT_EQ(h.host.take_reputation_sends(),
              (std::vector<ReputationSend>{InactiveSend{2, true}, InactiveSend{2, false}, InactiveSend{4, false}}));
    EXPECT_EQ(h.eval(list_rows), "Other+|Orphan|Alliance+|darnassus|Ironforge|Stormwind|Other+|Zeta|Inactive+|Booty Bay");
    // Watch: a faction row's id, anything else none (sent as -1); the stored watch stays.
    ASSERT_TRUE(h.host.run("SetWatchedFactionIndex(6) SetWatchedFactionIndex(0) SetWatchedFactionIndex(3)"));
    const std::vector<ReputationSend> watches = h.host.take_reputation_sends();
    EXPECT_EQ(watches, (std::vector<ReputationSend>{WatchSend{1}, WatchSend{}, WatchSend{}}));
    EXPECT_EQ(std::get<WatchSend>(watches[1]).wire_id(), -1);
    EXPECT_EQ(h.all("GetWatchedFactionInfo()"), "nil,0,0,0,0");
    // Sends survive a new snapshot until taken.
    ASSERT_TRUE(h.host.run("SetWatchedFactionIndex(1)"));
    h.host.set_reputation(panel_snapshot());
    EXPECT_EQ(h.host.take_reputation_sends().size(), 1u);
    EXPECT_TRUE(h.host.take_reputation_sends().empty());
}

TEST(ReputationGroups, NamesDifferingInCaseListUpperFirstAndEqualNamesKeepOrder) {
    std::vector<FactionEntry> factions = {faction_header("H", 10), faction("bar", 1, 10), faction("Bar", 2, 10),
                                          faction("Bar", 3, 10), faction("alpha", 4, 10)};
    const std::vector<FactionGroup> groups = build_groups(factions);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name, "H");
    EXPECT_EQ(groups[0].members, (std::vector<size_t>{4, 2, 3, 1}));
}

}  // namespace
