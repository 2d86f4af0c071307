// The snapshot records the item and spell tooltips read by row: the trainer's groups and visible
// rows, the trade-skill recipe of a visible row, a service's tooltip subject, the quest stores.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/craft/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/quest/state.hpp"
#include "quarnel_ui/script/tradeskill/view.hpp"
#include "quarnel_ui/script/trainer/rows.hpp"

namespace quarnel_ui::script {
namespace {

using trainer::Row;
using trainer::TrainerService;

// Builds a service from the fields that grouping and filtering look at. State and level default to
// 0, so a case names them only where they matter.
TrainerService render_service(uint32_t spell, std::string name, uint32_t line, std::string line_name,
                              uint8_t state = 0, uint32_t level = 0) {
    TrainerService service;
    service.spell_id = spell;
    service.name = std::move(name);
    service.skill_line_id = line;
    service.skill_line = std::move(line_name);
    service.state = state;
    service.level_req = level;
    return service;
}

TEST(RenderRecords, TrainerGroupsAndServicesInTheirOrder) {
    const std::vector<TrainerService> services{
        render_service(1, "Slam", 26, "arms", 0, 20),    render_service(2, "Bash", 0, "none"),
        render_service(3, "Rend", 26, "arms", 0, 10),    render_service(4, "Taunt", 27, "Arms", 0, 10),
        render_service(5, "Known", 0xFFFFFFFF, "Zed"),   render_service(6, "Charge", 26, "arms", 0, 10),
    };
    struct Case {
        uint32_t kind;
        std::vector<uint32_t> group_ids;
        // One inner list per group, in the same order as group_ids; the numbers point into
        // `services` and are not spell ids.
        std::vector<std::vector<size_t>> indices;
    };
    const Case cases[] = {
        // Known first; "Arms" before "arms" (ties broken by the bytes); level, then name.
        {0, {0xFFFFFFFF, 27, 26}, {{4}, {3}, {5, 2, 0}}},
        {1, {0xFFFFFFFF, 27, 26}, {{4}, {3}, {5, 2, 0}}},
        // Trade-skill trainers: groups by id; names alone.
        {2, {26, 27, 0xFFFFFFFF}, {{5, 2, 0}, {3}, {4}}},
    };
    // The groups are split into ids and index lists so that a failure shows whether the group
    // order or the order within a group is wrong.
    for (const Case& c : cases) {
        const std::vector<trainer::TrainerGroup> groups = trainer::build_groups(services, c.kind);
        std::vector<uint32_t> ids;
        std::vector<std::vector<size_t>> indices;
        for (const trainer::TrainerGroup& group : groups) {
            ids.push_back(group.id);
            indices.push_back(group.service_indices);
        }
        EXPECT_EQ(ids, c.group_ids) << c.kind;
        EXPECT_EQ(indices, c.indices) << c.kind;
    }
}

TEST(RenderRecords, TrainerRowsFollowTheTypeFilters) {
    auto host = UiScript::create_with_steps({});
    ASSERT_TRUE(host);
    trainer::TrainerState state;
    state.services = {render_service(1, "A", 5, "Fire", 0), render_service(2, "B", 5, "Fire", 2),
                      render_service(3, "C", 6, "Frost", 2)};
    // The tooltip field packs an id into the upper 32 bits and flags into the lower ones: 0x101
    // has two bits set, and both bools of the subject come out true. The next service leaves the
    // lower half at 0 and gets false for both.
    state.services[1].tooltip = (uint64_t{77} << 32) | 0x101;
    state.services[2].tooltip = uint64_t{9001} << 32;
    host->set_trainer(state);
    {
        // The block ends the life of this model handle before the host is changed again by
        // set_trainer.
        auto m = host->model_mut();
        // Each header is followed by its services. A header row holds the position of its group, a
        // service row the position in state.services.
        const std::vector<Row> all{{Row::Kind::Header, 0}, {Row::Kind::Service, 0}, {Row::Kind::Service, 1},
                                   {Row::Kind::Header, 1}, {Row::Kind::Service, 2}};
        EXPECT_EQ(trainer::rows(*m), (trainer::RowList{all, 5}));
        // Rows are asked for counting from 1: row 3 is the third entry of `all`, service B, and
        // row 5 is service C.
        EXPECT_EQ(trainer::service(*m, 3)->tooltip_subject(), (trainer::TooltipSubject{77, true, true}));
        EXPECT_EQ(trainer::service(*m, 5)->tooltip_subject(), (trainer::TooltipSubject{9001, false, false}));
        // Rows 1 and 4 are headers, 0 and 6 lie outside the list; each of them gives an empty
        // result, not a neighbouring service.
        for (const uint64_t row : {0, 1, 4, 6}) EXPECT_FALSE(trainer::service(*m, row)) << row;
        // The filtered services move behind the visible rows, still reachable by index.
        m->trainer_filters.used = false;
        EXPECT_EQ(trainer::rows(*m), (trainer::RowList{all, 2}));
    }
    // Clearing the trainer has to give an empty list with count 0, without rows left from the
    // services before.
    host->set_trainer(std::nullopt);
    EXPECT_EQ(trainer::rows(*host->model_mut()), trainer::RowList{});
}

TEST(RenderRecords, TradeSkillRecipeAtVisibleRow) {
    auto host = UiScript::create_with_steps({});
    ASSERT_TRUE(host);
    // Makes recipes that differ in spell, product and group only. Without a key the subclass stays
    // unset, which puts the recipe into the unknown group.
    const auto recipe = [](uint32_t spell, uint32_t made, std::optional<tradeskill::GroupKey> key) {
        tradeskill::TradeSkillRecipe r;
        r.spell_id = spell;
        r.product_id = made;
        r.reagents = {{.name = "Ore", .item_id = 2770}};
        if (key) r.subclass = tradeskill::TradeSkillSubclass{key->first, key->second, "Group"};
        return r;
    };
    // Keys order by their first number, so blades (2) come before bars (7) although the first
    // recipe belongs to bars.
    const tradeskill::GroupKey bars{7, 7}, blades{2, 7};
    tradeskill::TradeSkillState state;
    state.skill_line_id = 164;
    state.recipes = {recipe(1, 11, bars), recipe(2, 12, blades), recipe(3, 13, bars), recipe(4, 0, std::nullopt)};
    host->set_trade_skill(state);
    // Returns -1 for a header or a row outside the list, because 0 is a real answer here: the
    // fourth recipe has product 0. The wider signed type holds every uint32_t next to the -1. The
    // pointer is read at once and not kept across calls.
    const auto made_at = [&](size_t row) -> int64_t {
        const tradeskill::TradeSkillRecipe* found = tradeskill::view::recipe_at(*host->model_mut(), row);
        return found ? int64_t{found->product_id} : -1;
    };
    // Rows (groups by item class): blades header, 12, bars header, 11, 13, unknown header, 0.
    EXPECT_EQ((std::vector<int64_t>{made_at(0), made_at(1), made_at(2), made_at(3), made_at(4), made_at(5),
                                    made_at(6), made_at(7), made_at(8)}),
              (std::vector<int64_t>{-1, -1, 12, -1, 11, 13, -1, 0, -1}));
    // The two sets act differently. A collapsed group keeps its header, a hidden one loses header
    // and recipes. What remains is the bars header, the unknown header and product 0, so row 3 has
    // the recipe and row 4 is past the end.
    host->model_mut()->trade_skill_collapsed.insert(bars);
    host->model_mut()->trade_skill_hidden_subclasses.insert(blades);
    EXPECT_EQ((std::vector<int64_t>{made_at(1), made_at(2), made_at(3), made_at(4)}),
              (std::vector<int64_t>{-1, -1, 0, -1}));
    // The row now finds the fourth recipe, and its reagents come along unchanged.
    EXPECT_EQ(tradeskill::view::recipe_at(*host->model_mut(), 3)->reagents,
              (std::vector<tradeskill::TradeSkillReagent>{{.name = "Ore", .item_id = 2770}}));
    // Without a trade skill no row has a recipe; row 1 gives nothing instead of reading the old
    // state.
    host->set_trade_skill(std::nullopt);
    EXPECT_EQ(made_at(1), -1);
}

// Stores filled records and compares them as a whole, then clears two of them. A field that is
// lost on the way into the model breaks the equality.
TEST(RenderRecords, QuestCraftStoresReplaceWhole) {
    auto host = UiScript::create_with_steps({});
    ASSERT_TRUE(host);
    quest::QuestState dialog;
    dialog.rewards = {{.name = "Cape", .quality = 2, .item_id = 5}};
    dialog.reward_spell = quest::QuestRewardSpell{.name = "Heal", .spell_id = 2050};
    host->set_quest(dialog);
    quest::QuestLogState log;
    // One header and one quest whose detail holds a reward, so the nested optional and its list
    // are part of the comparison.
    log.entries = {{.title = "Zone", .is_header = true},
                   {.title = "Task", .detail = quest::QuestLogDetail{.rewards = {{.name = "Ring", .quality = 3, .item_id = 8}}}}};
    host->set_quest_log(log);
    host->set_quest_log_selection(2);
    craft::CraftState crafts;
    // The product is given as a spell, not an item, so both the flag and the id have to survive
    // the copy.
    crafts.recipes = {{.name = "Enchant",
                       .reagents = {{.name = "Dust", .item_id = 10940}},
                       .product_is_spell = true,
                       .product_id = 7418}};
    host->set_craft(crafts);
    {
        // Read in a block of its own, so that this model handle is gone before the setters below
        // are called.
        auto m = host->model_mut();
        EXPECT_EQ(m->quest, dialog);
        EXPECT_EQ(m->quest_log, log);
        EXPECT_EQ(m->quest_log_selection, 2u);
        EXPECT_EQ(m->craft, crafts);
    }
    // An empty optional removes the stored record; it does not leave a default-built one behind.
    host->set_quest(std::nullopt);
    host->set_craft(std::nullopt);
    // A new handle after the setters, since the one above ended with its block.
    auto m = host->model_mut();
    EXPECT_FALSE(m->quest);
    EXPECT_FALSE(m->craft);
}

}  // namespace
}  // namespace quarnel_ui::script
