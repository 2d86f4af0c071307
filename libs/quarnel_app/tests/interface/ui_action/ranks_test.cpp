// Rank normalisation of spell buttons against a three-rank chain of which ranks 1 and 3 are known.
#include "quarnel_app/interface/ui_action/ranks.hpp"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/record_builder.hpp"

namespace quarnel_app::ui_action {
namespace {

using quarnel_fixtures::RecordBuilder;
namespace qnet = ::quarnel_app::net;
using K = qnet::ClientCommandKind;

// The three ranks form the chain 100 -> 101 -> 102. 500 appears in no table row, so it stands for
// a spell without ranks.
constexpr uint32_t kRank1 = 100, kRank2 = 101, kRank3 = 102, kLoner = 500;

// SkillLineAbility.dbc: column 1 the line, 2 the spell, 8 the next rank.
quarnel_formats::skill_lines::SkillLineCatalog chain_catalog() {
    RecordBuilder abilities(15);
    // A next rank of 0 ends the chain, so 102 is its top.
    for (auto [spell, next] : {std::pair{kRank1, kRank2}, {kRank2, kRank3}, {kRank3, 0u}})
        abilities.row({{0, RecordBuilder::u(spell)}, {1, RecordBuilder::u(6)}, {2, RecordBuilder::u(spell)},
                       {8, RecordBuilder::u(next)}});
    // The first table is built without rows, so the chain comes from the ability rows alone.
    return quarnel_formats::skill_lines::SkillLineCatalog::from_tables(RecordBuilder(22).build(), abilities.build(),
                                                                         nullptr, nullptr, {});
}

// The world the system runs in, with the far end of its command channel kept here. What the system
// sends through NetCommands comes out of sent(), and what it rewrites is read through actions().
struct Bar {
    engine::World w;
    // Declared as a member so that it exists before the constructor body copies its sender into
    // the world.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    explicit Bar(bool with_skills = true) {
        w.insert_resource(qnet::NetCommands{channel.first});
        if (with_skills) w.insert_resource(ui_spellbook::SkillLines{chain_catalog()});
        PlayerActions actions;
        // Rank 2 is left out on purpose: the way from rank 1 to the best known rank has to pass
        // over an unknown one.
        actions.known_spells = {kRank1, kRank3, kLoner};
        // Three buttons share id 100 and differ only in type, so a change to button 1 or 2 would
        // show that the type was ignored.
        actions.buttons[0] = {kRank1, 0, kActionSpell};
        actions.buttons[1] = {kRank1, 1, kActionMacro};
        actions.buttons[2] = {kRank1, 2, kActionItem};
        actions.buttons[3] = {kRank3, 3, kActionSpell};
        actions.buttons[4] = {kLoner, 4, kActionSpell};
        // The system acts only on a bar flagged as changed; without this the first run would do
        // nothing.
        actions.changed = true;
        w.insert_resource(std::move(actions));
    }
    void run() { ASSERT_TRUE(w.run_system(w.register_system("normalize_action_ranks", &normalize_action_ranks))); }
    // Drains the channel, so a second call returns only what was sent since the first. A command
    // of another kind fails the test and is left out of the result.
    std::vector<std::tuple<uint8_t, uint32_t>> sent() {
        std::vector<std::tuple<uint8_t, uint32_t>> out;
        while (auto c = channel.second.try_recv()) {
            const auto* set = c->get<K::SetActionButton>();
            EXPECT_NE(set, nullptr) << c->debug();
            if (set) out.emplace_back(*set);
        }
        return out;
    }
    const PlayerActions& actions() { return *w.res<PlayerActions>(); }
};

TEST(UiActionRanks, ASpellButtonMovesToTheHighestKnownRankAndTheServerIsToldOnce) {
    // The log assertion below counts lines, so lines from earlier tests in the process have to go
    // first.
    engine::log::clear_recent();
    Bar bar;
    bar.run();
    // The second value packs type and action; with type byte 0 it equals the plain spell id, 102.
    EXPECT_EQ(bar.sent(), (std::vector<std::tuple<uint8_t, uint32_t>>{{0, kRank3}})) << "rank 3 with type byte 0";
    EXPECT_EQ(bar.actions().buttons.at(0).action, kRank3);
    EXPECT_EQ(bar.actions().buttons.at(0).type, kActionSpell);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_action: bar slot 0 rank-normalized 100 -> 102"), 1u);
    EXPECT_TRUE(bar.actions().changed) << "the action bar feed still has the change to consume";

    // Macro and item buttons carrying the same id stay; so do the top rank and a spell of no chain.
    EXPECT_EQ(bar.actions().buttons.at(1).action, kRank1);
    EXPECT_EQ(bar.actions().buttons.at(2).action, kRank1);
    EXPECT_EQ(bar.actions().buttons.at(3).action, kRank3);
    EXPECT_EQ(bar.actions().buttons.at(4).action, kLoner);

    // The changed flag is still set here, so the silence comes from the ranks being right already
    // and not from the flag.
    bar.run();
    EXPECT_TRUE(bar.sent().empty()) << "a normalised bar sends nothing more";
}

TEST(UiActionRanks, NothingMovesWithoutTheSkillTablesOrOnceTheChangeIsConsumed) {
    struct Case {
        const char* name;
        bool skills;
        bool changed;
    };
    // Each case closes one gate and leaves the other open, so neither can hide behind the other.
    for (const Case c : {Case{"no skill tables", false, true}, Case{"change consumed", true, false}}) {
        Bar bar(c.skills);
        bar.w.res_mut<PlayerActions>()->changed = c.changed;
        // Read after the test's own write to the resource, so any later difference comes from the
        // system.
        const auto before = bar.w.res_ticks<PlayerActions>()->changed;
        bar.run();
        EXPECT_TRUE(bar.sent().empty()) << c.name;
        EXPECT_EQ(bar.actions().buttons.at(0).action, kRank1) << c.name;
        // Comparing the tick also catches a bar that was marked as changed while its content
        // stayed the same.
        EXPECT_EQ(bar.w.res_ticks<PlayerActions>()->changed, before) << c.name << ": the bar is not marked";
    }
}

TEST(UiActionRanks, TheUpgradesListOnlySpellButtonsBelowTheirBestKnownRank) {
    PlayerActions actions;
    actions.known_spells = {kRank2};
    actions.buttons[7] = {kRank1, 7, kActionSpell};
    actions.buttons[8] = {kRank3, 8, kActionSpell};  // above what is known: back to the known rank
    actions.buttons[9] = {kRank2, 9, kActionSpell};
    auto upgrades = rank_upgrades(actions, chain_catalog());
    // The order of the upgrades is not part of the contract, so they are sorted by button before
    // comparing.
    std::sort(upgrades.begin(), upgrades.end(), [](const auto& a, const auto& b) { return a.button < b.button; });
    // Button 7 goes up from 100 to 101 and button 8 down from 102 to 101; button 9 already holds
    // 101 and is not listed.
    EXPECT_EQ(upgrades, (std::vector<RankUpgrade>{{7, kRank1, kRank2}, {8, kRank3, kRank2}}));
}

}  // namespace
}  // namespace quarnel_app::ui_action
