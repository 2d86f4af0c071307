/*
 * Tests the queue of calls that scripts leave for the program. One queue in the model holds calls
 * of different kinds in the order they were made. A typed take removes the calls of its own kind
 * and leaves the others in order, while take_script_calls empties the queue and
 * requeue_script_calls puts such a batch back at the front. The tests push into the model
 * directly, without running Lua.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "host_fixture.hpp"
#include "quarnel_ui/script/calls_take.hpp"

namespace quarnel_ui::script {
namespace {

using calls::ActionUse;
using calls::NearestMode;
using calls::ScriptCall;
using calls::SelectionRequest;

// The list is taken by value so that its calls can be moved into the queue.
void queue_calls(UiScript& host, std::vector<ScriptCall> calls) {
    auto model = host.model_mut();
    for (auto& call : calls) model->script_calls.push(std::move(call));
}

// Copies the queue without draining it, so a test can look at what a take left behind.
std::vector<ScriptCall> queued(UiScript& host) {
    auto model = host.model_mut();
    const auto calls = model->script_calls.calls();
    return {calls.begin(), calls.end()};
}

TEST(CallsTake, TakesOneKindAndKeepsTheRestInOrder) {
    auto host = testing::bare_host();
    queue_calls(host, {{ScriptCall::CastSpell{1, false}},
                       {ScriptCall::ClearTarget{}},
                       {ScriptCall::CastSpell{2, true}},
                       {ScriptCall::UseAction{ActionUse{5, false}}}});
    // Both casts come out in call order although another call stood between them.
    EXPECT_EQ(host.take_spell_casts(), (std::vector<std::pair<uint32_t, bool>>{{1, false}, {2, true}}));
    EXPECT_EQ(queued(host), (std::vector<ScriptCall>{{ScriptCall::ClearTarget{}}, {ScriptCall::UseAction{ActionUse{5, false}}}}));
}

TEST(CallsTake, EveryTypedTakeRemovesExactlyItsKind) {
    auto host = testing::bare_host();
    const SelectionRequest assist{SelectionRequest::AssistUnit{"party1"}};
    // One call of each kind, so a take that removed too much would leave a later one empty-handed.
    queue_calls(host, {{ScriptCall::Select{assist}},
                       {ScriptCall::TargetByName{"Ana", true}},
                       {ScriptCall::TargetNearest{NearestMode::RaidMember, true}},
                       {ScriptCall::TargetLastTarget{}},
                       {ScriptCall::ClearTarget{}},
                       {ScriptCall::AttackTarget{}},
                       {ScriptCall::SpellTargetUnit{"player"}},
                       {ScriptCall::SpellStopTargeting{}},
                       {ScriptCall::SpellStopCasting{}},
                       {ScriptCall::CastSpell{133, false}},
                       {ScriptCall::CastPetSpell{3110, true}},
                       {ScriptCall::CastShapeshiftForm{2}},
                       {ScriptCall::UseAction{ActionUse{12, true}}},
                       {ScriptCall::UseContainerItem{-1, 4}},
                       {ScriptCall::UseInventoryItem{16}},
                       {ScriptCall::CastPetAction{3}},
                       {ScriptCall::PetOrder{0x07000001}}});

    // The takes do not follow queue order: the pet order was pushed last and is taken first, so a
    // take has to find its kind anywhere in the queue.
    EXPECT_EQ(host.take_pet_orders(), std::vector<uint32_t>{0x07000001});
    EXPECT_EQ(host.take_selection_requests(), std::vector<SelectionRequest>{assist});
    EXPECT_EQ(host.take_target_by_name_requests(), (std::vector<std::pair<std::string, bool>>{{"Ana", true}}));
    EXPECT_EQ(host.take_target_nearest_requests(),
              (std::vector<std::pair<NearestMode, bool>>{{NearestMode::RaidMember, true}}));
    EXPECT_TRUE(host.take_target_clear());
    EXPECT_EQ(host.take_spell_target_unit(), std::vector<std::string>{"player"});
    EXPECT_TRUE(host.take_stop_targeting());
    EXPECT_TRUE(host.take_spell_stop());
    EXPECT_EQ(host.take_spell_casts(), (std::vector<std::pair<uint32_t, bool>>{{133, false}}));
    EXPECT_EQ(host.take_pet_spell_casts(), (std::vector<std::pair<uint32_t, bool>>{{3110, true}}));
    EXPECT_EQ(host.take_shapeshift_casts(), std::vector<uint32_t>{2});
    // The inner parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_EQ(host.take_action_uses(), std::vector<ActionUse>{(ActionUse{12, true})});
    // The container number is signed, and -1 must come through unchanged.
    EXPECT_EQ(host.take_container_uses(), (std::vector<std::pair<int64_t, uint32_t>>{{-1, 4}}));
    EXPECT_EQ(host.take_inventory_uses(), std::vector<uint32_t>{16});
    EXPECT_EQ(host.take_pet_actions(), std::vector<uint32_t>{3});
    // The two kinds without a typed take leave only with the whole queue.
    EXPECT_EQ(host.take_script_calls(),
              (std::vector<ScriptCall>{{ScriptCall::TargetLastTarget{}}, {ScriptCall::AttackTarget{}}}));
}

TEST(CallsTake, FlagTakesAndEmptyQueue) {
    auto host = testing::bare_host();
    // On an empty queue the flag takes answer false and the list takes return an empty list.
    EXPECT_FALSE(host.take_target_clear());
    EXPECT_FALSE(host.take_stop_targeting());
    EXPECT_FALSE(host.take_spell_stop());
    EXPECT_TRUE(host.take_selection_requests().empty());
    EXPECT_TRUE(host.take_pet_orders().empty());

    queue_calls(host, {{ScriptCall::ClearTarget{}}, {ScriptCall::PetOrder{0x06000000}}, {ScriptCall::ClearTarget{}}});
    // Two queued clears give a single true and both leave the queue, which is why the second take
    // below answers false.
    EXPECT_TRUE(host.take_target_clear());
    EXPECT_EQ(queued(host), std::vector<ScriptCall>{{ScriptCall::PetOrder{0x06000000}}});
    EXPECT_FALSE(host.take_target_clear());
    // A take that finds nothing must leave the other kinds alone.
    EXPECT_EQ(queued(host).size(), 1u);
}

TEST(CallsTake, RequeuedSelectionComesBeforeOneQueuedSince) {
    auto host = testing::bare_host();
    const SelectionRequest first{SelectionRequest::TargetUnit{"target"}};
    const SelectionRequest later{SelectionRequest::TargetLastEnemy{}};
    queue_calls(host, {{ScriptCall::Select{first}}});
    // The batch is held outside the queue while a newer selection arrives. Putting it back must
    // restore the order in which the calls were made, so the older selection comes out first.
    auto drained = host.take_script_calls();
    queue_calls(host, {{ScriptCall::Select{later}}});
    host.requeue_script_calls(std::move(drained));
    EXPECT_EQ(host.take_selection_requests(), (std::vector<SelectionRequest>{first, later}));
    // The selection take has removed both entries, the requeued one included.
    EXPECT_TRUE(host.take_script_calls().empty());
}

}  // namespace
}  // namespace quarnel_ui::script
