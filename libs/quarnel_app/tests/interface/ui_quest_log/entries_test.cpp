// The quest entries: objective lines with "..." for names not known yet, the entry's state, and the
// detail's items and money.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/interface/ui_quest_log/entries.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"

namespace interface_ui_quest_log_entries_test_file {

namespace {

namespace qs = quarnel_ui::script::quest;
using quarnel_app::ui_quest_log::ObjectiveSources;
using quarnel_app::ui_quest_log::Row;
using quarnel_protocol::messages::quest::QuestObjective;
using quarnel_protocol::messages::quest::QuestTemplate;

// The interface's texts, two known names and the player's item counts (the bank included).
ObjectiveSources sources(std::vector<uint32_t>* asked_items = nullptr) {
    // The item lookup keeps the `asked_items` pointer, so the vector has to outlive the returned
    // sources.
    ObjectiveSources s;
    s.global = [](std::string_view key) -> std::optional<std::string> {
        // Monsters have a pattern with a verb, objects and items a bare "name: count", so the
        // expected texts show which kind of line was built.
        if (key == "QUEST_MONSTERS_KILLED") return "%s slain: %d/%d";
        if (key == "QUEST_OBJECTS_FOUND") return "%s: %d/%d";
        if (key == "QUEST_ITEMS_NEEDED") return "%s: %d/%d";
        return std::nullopt;
    };
    s.creature_name = [](uint32_t e) -> std::optional<std::string> {
        return e == 100 ? std::optional<std::string>("Boar") : std::nullopt;
    };
    s.item_name = [asked_items](uint32_t e) -> std::optional<std::string> {
        // Recorded before the lookup, so ids without a known name are noted as well.
        if (asked_items) asked_items->push_back(e);
        return e == 200 ? std::optional<std::string>("Tusk") : std::nullopt;
    };
    s.carried = [](uint32_t e) -> uint32_t { return e == 200 ? 5 : 0; };
    return s;
}

// Flattens a line to one string in which the numbers appear twice, once from the formatted text
// and once from the count fields, so a mismatch between the two shows.
std::string line(const qs::QuestLogObjectiveView& o) {
    return o.kind + " " + o.text + " " + std::to_string(o.count) + "/" + std::to_string(o.required) +
           (o.finished ? " done" : "");
}

TEST(QuestLogEntries, ObjectiveLines) {
    struct Case {
        const char* what;
        std::vector<QuestObjective> objectives;
        std::array<uint8_t, 4> counters;
        uint32_t source_item;
        std::vector<std::string> expected;
    };
    // The first pair of an objective is creature and count, the second item and count; each helper
    // leaves the other pair at 0.
    const auto creature = [](uint32_t c, uint32_t n, std::string text = {}) {
        return QuestObjective{c, n, 0, 0, std::move(text)};
    };
    const auto item = [](uint32_t i, uint32_t n) { return QuestObjective{0, 0, i, n, {}}; };
    // Worth tracing: a counter of 12 against 10 is capped in both text and count. Entry -7, stored
    // unsigned, marks a game object. In the mixed case the creature sits at index 1 and reads
    // counters[1], so counters follow the objective's place and not the order of the lines. Item
    // counts come from `carried` (5 of item 200) and not from the counters.
    const std::vector<Case> cases = {
        {"an empty objective has no line", {QuestObjective{}}, {}, 0, {}},
        {"a known creature, the counter capped", {creature(100, 10)}, {12}, 0, {"monster Boar slain: 10/10 10/10 done"}},
        {"an unknown creature reads ...", {creature(101, 4)}, {1}, 0, {"monster ... slain: 1/4 1/4"}},
        {"a game object", {creature(static_cast<uint32_t>(-7), 2)}, {0}, 0, {"object ...: 0/2 0/2"}},
        {"the objective's own text", {creature(101, 3, "Crates burnt")}, {2}, 0, {"monster Crates burnt: 2/3 2/3"}},
        {"items come after the creatures, an unknown item reads ...",
         {item(300, 2), creature(100, 1)},
         {0, 1},
         0,
         {"monster Boar slain: 1/1 1/1 done", "item ...: 0/2 0/2"}},
        {"the bank counts", {item(200, 5)}, {}, 0, {"item Tusk: 5/5 5/5 done"}},
        {"a creature and an item in one objective: two lines",
         {QuestObjective{100, 2, 200, 8, {}}},
         {1},
         0,
         {"monster Boar slain: 1/2 1/2", "item Tusk: 5/8 5/8"}},
        {"the quest's own source item is no objective", {item(200, 1)}, {}, 200, {}},
    };
    for (const Case& c : cases) {
        QuestTemplate t;
        t.source_item = c.source_item;
        // Objectives beyond those given keep their defaults, and an empty objective adds no line.
        for (size_t i = 0; i < c.objectives.size(); ++i) t.objectives[i] = c.objectives[i];
        Row row;
        row.counters = c.counters;
        std::vector<std::string> got;
        for (const auto& o : quarnel_app::ui_quest_log::objective_lines(row, t, sources())) got.push_back(line(o));
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(QuestLogEntries, MissingGlobalsKeepTheLinesAndTheSourceItemIsAskedFor) {
    QuestTemplate t;
    // The same item is both source and objective: it gives no line, yet its name is still
    // requested, once.
    t.source_item = 200;
    t.objectives[0] = QuestObjective{100, 2, 0, 0, {}};
    t.objectives[1] = QuestObjective{0, 0, 200, 1, {}};
    std::vector<uint32_t> asked;
    ObjectiveSources s = sources(&asked);
    // With no patterns at all the creature's line remains, with an empty text, so the number of
    // lines does not depend on the globals.
    s.global = [](std::string_view) { return std::optional<std::string>(); };
    const auto lines = quarnel_app::ui_quest_log::objective_lines(Row{}, t, s);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "");
    EXPECT_EQ(asked, std::vector<uint32_t>{200});
}

TEST(QuestLogEntries, QuestEntryState) {
    QuestTemplate t;
    t.title = "Tusks";
    t.level = 7;
    t.flags = 8;
    // State 3 has both low bits set and maps to 1, so completion wins over failure, which alone
    // gives -1.
    for (const auto& [state, expected] : std::map<uint8_t, int32_t>{{0, 0}, {1, 1}, {2, -1}, {3, 1}}) {
        Row row{.quest_id = 5, .counters = {}, .timer = 1234, .state = state, .slot = 2};
        const auto e = quarnel_app::ui_quest_log::quest_entry(row, t, sources(), nullptr);
        EXPECT_EQ(e.state, expected) << int(state);
        EXPECT_EQ(e.expires_at, 1234u);
        EXPECT_TRUE(e.sharable);
        EXPECT_FALSE(e.tag.has_value()) << "no tag names, no tag";
    }
}

TEST(QuestLogEntries, DetailItemsAndMoney) {
    quarnel_app::items::Items items;
    quarnel_app::items::ItemInfo info;
    info.name = "Gem";
    // A quality of 9 still yields a usable link: the colour in it is plain white, ffffffff.
    info.quality = 9;
    // Item 50 alone is cached; item 51 stands for one whose data has not arrived.
    items.cache.insert(50, info);
    quarnel_app::world_state::WorldStates states;
    QuestTemplate t;
    // Money is read as signed: -500 is a cost, shown as 500 required with a reward of 0, and a
    // positive 300 further down is a reward.
    t.money = static_cast<uint32_t>(-500);
    // Pairs of item and count. {0, 9} is skipped because its item is 0, whatever the count, which
    // leaves items 50 and 51.
    t.reward_items = {50, 2, 0, 9, 51, 1, 0, 0};
    const auto d = quarnel_app::ui_quest_log::build_detail(t, states, nullptr, items, nullptr, nullptr, nullptr);
    EXPECT_EQ(d.required_money, 500u);
    EXPECT_EQ(d.reward_money, 0u);
    ASSERT_EQ(d.rewards.size(), 2u);
    EXPECT_EQ(d.rewards[0].link, "|cffffffff|Hitem:50:0:0:0|h[Gem]|h|r");
    EXPECT_EQ(d.rewards[0].count, 2u);
    EXPECT_EQ(d.rewards[1].name, std::nullopt) << "an unknown item has no name yet";
    // The defaults for an uncached item: quality 1 and usable, so it is not shown as forbidden
    // while its data is awaited.
    EXPECT_EQ(d.rewards[1].quality, 1u);
    EXPECT_TRUE(d.rewards[1].usable);
    t.money = 300;
    EXPECT_EQ(quarnel_app::ui_quest_log::build_detail(t, states, nullptr, items, nullptr, nullptr, nullptr).reward_money, 300u);
}

}  // namespace
}  // namespace interface_ui_quest_log_entries_test_file
