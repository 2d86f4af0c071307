// Script ids and the layout ledger of the script model.
#include <gtest/gtest.h>

#include <vector>

#include "quarnel_ui/script/model.hpp"

namespace {

using quarnel_ui::script::ids::IdMap;
using quarnel_ui::script::ids::ScriptId;
using quarnel_ui::script::model::Model;
using quarnel_ui::widget::FrameHandle;
using quarnel_ui::widget::RegionHandle;

// A model whose last resolve left a present, empty ledger and a graph holding the given ids.
void settle_ledger(Model& model, std::initializer_list<ScriptId> graph_ids) {
    // The nodes get no targets. A touch can only name an id that has a node here, so a test lists
    // the ids it expects to see named.
    for (const ScriptId id : graph_ids) model.layout_scope.add_node(id, {});
    // An empty list and an absent one mean opposite things: empty says nothing has changed since
    // the last resolve, absent says the changes are no longer tracked by id. The emplace gives the
    // first.
    model.touched_ids.emplace();
    // Equal epochs mark the layout as up to date, so a later bump shows that something moved.
    model.resolved_epoch = model.layout_epoch;
}

// Frame and region hold equal index and generation, yet get ids 1 and 2 because both kinds draw on
// one counter. Handing out an id is itself a layout change, hence one epoch step for each.
TEST(ModelIds, FramesAndRegionsShareOneCounterFromOne) {
    Model model;
    const FrameHandle frame{3, 1};
    const RegionHandle region{3, 1};  // the same pair as the frame: a different thing all the same

    EXPECT_EQ(model.frame_id(frame), 1u);
    EXPECT_EQ(model.layout_epoch, 1u);
    EXPECT_EQ(model.region_id(region), 2u);
    EXPECT_EQ(model.layout_epoch, 2u);

    // Both first lookups leave the ledger absent, so it has to be made present here. Otherwise the
    // check that repeated lookups keep it could not hold.
    settle_ledger(model, {1, 2});
    EXPECT_EQ(model.frame_id(frame), 1u);
    EXPECT_EQ(model.region_id(region), 2u);
    EXPECT_EQ(model.layout_epoch, 2u);  // asking again moves nothing
    EXPECT_TRUE(model.touched_ids.has_value());

    EXPECT_EQ(model.frames_by_id.get(1), frame);
    EXPECT_EQ(model.regions_by_id.get(2), region);
    // The shared counter leaves gaps in both maps: id 2 belongs to a region, so the frame map
    // answers nullopt for it, and the region map does the same for id 1.
    EXPECT_EQ(model.frames_by_id.get(2), std::nullopt);
    EXPECT_EQ(model.regions_by_id.get(1), std::nullopt);
}

TEST(ModelIds, NewIdGivesUpNamingAndBumpsTheEpoch) {
    Model model;
    // The first id is issued before settling, since issuing one drops the ledger.
    model.frame_id({0, 0});
    settle_ledger(model, {1});
    const auto epoch = model.layout_epoch;

    // Id 2 has just been issued and the graph holds only node 1, so the change cannot be expressed
    // as a list of known nodes. The list is dropped and the epoch moves by one.
    EXPECT_EQ(model.frame_id({1, 0}), 2u);
    EXPECT_FALSE(model.touched_ids.has_value());
    EXPECT_EQ(model.layout_epoch, epoch + 1);
}

TEST(ModelIds, ForgottenRegionLeavesItsIdSpent) {
    Model model;
    const RegionHandle region{0, 0};
    const ScriptId id = model.region_id(region);
    model.region_names["Label"] = id;
    // With id 1 this entry maps to 8, an id not issued here. Forgetting must remove names by the
    // id they map to and leave this one in place.
    model.region_names["Other"] = id + 7;

    model.forget_region(region);
    EXPECT_EQ(model.regions_by_id.get(id), std::nullopt);
    EXPECT_EQ(model.region_id_of(region), std::nullopt);
    EXPECT_FALSE(model.region_names.contains("Label"));
    EXPECT_TRUE(model.region_names.contains("Other"));

    // Forgetting twice, or forgetting a stale handle, changes nothing.
    model.forget_region(region);
    // Same slot, but generation 5 was never given an id, so there is nothing to remove. The id
    // expected below is still exactly one higher, which shows that neither call touched the
    // counter.
    model.forget_region({0, 5});

    // The reused slot comes back with a new generation and a fresh, higher id.
    EXPECT_EQ(model.region_id({0, 1}), id + 1);
}

// The map is indexed by id: inserting at 4 into an empty map makes entries 0 to 4, so its size is
// 5 and the first four are empty. Inserting over a used id hands back the handle it replaces, and
// reading far past the end gives nullopt.
TEST(ModelIds, IdMapGrowsWithEmptyEntriesAndReturnsThePreviousHandle) {
    IdMap<FrameHandle> map;
    EXPECT_EQ(map.insert(4, {9, 9}), std::nullopt);
    EXPECT_EQ(map.size(), 5u);
    for (ScriptId id = 0; id < 4; ++id) EXPECT_EQ(map.get(id), std::nullopt);
    EXPECT_EQ(map.insert(4, {1, 2}), (FrameHandle{9, 9}));
    EXPECT_EQ(map.get(4), (FrameHandle{1, 2}));
    EXPECT_EQ(map.get(1000), std::nullopt);
}

TEST(ModelLedger, FreshModelStartsFull) {
    Model model;
    // Counting starts at 1, so id 0 is not handed out.
    EXPECT_EQ(model.next_script_id, 1u);
    EXPECT_EQ(model.layout_epoch, 0u);
    // The epoch starts at 0, so a resolved epoch of 0 would look up to date. The empty optional
    // keeps a model that has not resolved yet distinct from that.
    EXPECT_FALSE(model.resolved_epoch.has_value());
    EXPECT_FALSE(model.touched_ids.has_value());
    EXPECT_FALSE(model.stale_measures.has_value());
}

TEST(ModelLedger, TouchNamesIdsTheGraphHolds) {
    Model model;
    const FrameHandle frame{0, 0};
    const ScriptId id = model.frame_id(frame);
    settle_ledger(model, {id});
    const auto epoch = model.layout_epoch;

    model.touch_layout_frame(frame);
    model.touch_layout_frame(frame);
    // Two touches append the same id twice and move the epoch twice. Code that reads the list must
    // cope with repeats.
    EXPECT_EQ(model.touched_ids, (std::vector<ScriptId>{id, id}));  // duplicates allowed
    EXPECT_EQ(model.layout_epoch, epoch + 2);
}

TEST(ModelLedger, TouchGivesUpForUnknownOrUngraphedThings) {
    struct Case {
        const char* what;
        bool give_frame_an_id;
    };
    // Naming needs both an id and a graph node. The first frame has no id at all; the second has
    // id 1, but the graph holds only node 5. Either gap drops the list, and the epoch still moves
    // so the change is not lost.
    for (const Case c : {Case{"frame without an id", false}, Case{"id without a node", true}}) {
        SCOPED_TRACE(c.what);
        Model model;
        const FrameHandle frame{2, 0};
        if (c.give_frame_an_id) model.frame_id(frame);
        settle_ledger(model, {5});  // the graph holds another id only
        const auto epoch = model.layout_epoch;

        model.touch_layout_frame(frame);
        EXPECT_FALSE(model.touched_ids.has_value());
        EXPECT_EQ(model.layout_epoch, epoch + 1);
    }
}

TEST(ModelLedger, RegionTouchesFollowTheFrameRules) {
    Model model;
    const RegionHandle region{1, 0};
    const ScriptId id = model.region_id(region);
    settle_ledger(model, {id});

    model.touch_layout_region(region);
    // A touch and a noted write add to the same list in the same way; they differ in whether the
    // epoch moves.
    model.note_layout_region_write(region);
    EXPECT_EQ(model.touched_ids, (std::vector<ScriptId>{id, id}));
    model.touch_layout_region({1, 1});  // stale handle: no id
    EXPECT_FALSE(model.touched_ids.has_value());
}

// Noting a write names the id but leaves the epoch alone, unlike a touch. With no ledger present
// it must not create one, because a list started midway would leave out earlier changes.
TEST(ModelLedger, NoteWriteNeverMovesTheEpoch) {
    Model model;
    const FrameHandle frame{0, 0};
    const ScriptId id = model.frame_id(frame);
    const auto epoch = model.layout_epoch;

    model.note_layout_frame_write(frame);  // ledger absent: nothing at all
    EXPECT_FALSE(model.touched_ids.has_value());
    EXPECT_EQ(model.layout_epoch, epoch);

    settle_ledger(model, {id});
    model.note_layout_frame_write(frame);
    EXPECT_EQ(model.touched_ids, (std::vector<ScriptId>{id}));
    EXPECT_EQ(model.layout_epoch, epoch);

    model.note_layout_frame_write({7, 7});  // no id: give up, still no bump
    EXPECT_FALSE(model.touched_ids.has_value());
    EXPECT_EQ(model.layout_epoch, epoch);
}

TEST(ModelLedger, RetargetRewiresTheGraphOrGivesUp) {
    Model model;
    const FrameHandle frame{0, 0}, old_target{1, 0}, new_target{2, 0}, unlaid{3, 0};
    const ScriptId id = model.frame_id(frame);
    const ScriptId old_id = model.frame_id(old_target);
    const ScriptId new_id = model.frame_id(new_target);
    // This frame gets an id but no node is added for it, which makes it the target that cannot be
    // wired later on.
    const ScriptId unlaid_id = model.frame_id(unlaid);

    // Ledger absent: only the epoch moves, the graph is left alone.
    model.layout_scope.add_node(id, std::vector<ScriptId>{old_id});
    model.layout_scope.add_node(old_id, {});
    model.layout_scope.add_node(new_id, {});
    auto epoch = model.layout_epoch;
    const std::vector<ScriptId> olds{old_id}, news{new_id}, unlaids{unlaid_id};
    model.touch_layout_retarget_frame(frame, olds, news);
    EXPECT_EQ(model.layout_epoch, epoch + 1);
    EXPECT_FALSE(model.touched_ids.has_value());
    EXPECT_EQ(std::vector<ScriptId>(model.layout_scope.targets_of(id).begin(), model.layout_scope.targets_of(id).end()),
              olds);

    // Ledger present: rewired in place and named.
    settle_ledger(model, {});
    // No ids are passed, so the graph built above stays as it is and only the ledger becomes
    // present. The epoch is read again here, and the offsets of 1, 2 and 3 below count from this
    // reading.
    epoch = model.layout_epoch;
    model.touch_layout_retarget_frame(frame, olds, news);
    EXPECT_EQ(model.touched_ids, (std::vector<ScriptId>{id}));
    EXPECT_EQ(model.layout_epoch, epoch + 1);
    EXPECT_EQ(std::vector<ScriptId>(model.layout_scope.targets_of(id).begin(), model.layout_scope.targets_of(id).end()),
              news);

    // A new target the graph does not hold cannot be wired in place.
    model.touch_layout_retarget_frame(frame, news, unlaids);
    EXPECT_FALSE(model.touched_ids.has_value());
    EXPECT_EQ(model.layout_epoch, epoch + 2);

    // A frame without an id gives up and bumps.
    settle_ledger(model, {});
    // The failed rewiring dropped the list, so it was made present again just above; only then
    // does its absence afterwards prove that this call gave up.
    model.touch_layout_retarget_frame({9, 9}, olds, news);
    EXPECT_FALSE(model.touched_ids.has_value());
    EXPECT_EQ(model.layout_epoch, epoch + 3);
}

// An absent list means that all measures are stale. Touching one frame must then leave it absent,
// since a list holding just that frame would wrongly mark the others as fresh. While present, the
// list keeps repeats.
TEST(ModelLedger, MeasureListAppendsOnlyWhilePresent) {
    Model model;
    model.touch_measure({1, 0});
    EXPECT_FALSE(model.stale_measures.has_value());  // everything is stale already

    model.stale_measures.emplace();
    model.touch_measure({1, 0});
    model.touch_measure({1, 0});
    EXPECT_EQ(model.stale_measures->size(), 2u);
    model.touch_measure_all();
    EXPECT_FALSE(model.stale_measures.has_value());

    // Invalidating every measure also forces a full resolve.
    model.stale_measures.emplace();
    settle_ledger(model, {});
    const auto epoch = model.layout_epoch;
    // New text sizes can change layout, so this drops both lists and moves the epoch once.
    model.invalidate_text_measures();
    EXPECT_FALSE(model.stale_measures.has_value());
    EXPECT_FALSE(model.touched_ids.has_value());
    EXPECT_EQ(model.layout_epoch, epoch + 1);
}

TEST(ModelLedger, TouchLayoutAlwaysGivesUp) {
    Model model;
    settle_ledger(model, {});
    model.touch_layout();
    EXPECT_FALSE(model.touched_ids.has_value());
    EXPECT_EQ(model.layout_epoch, 1u);
}

}  // namespace

namespace {

using quarnel_ui::widget::FrameKind;

TEST(ModelLedger, ReparentTouchesTheSubtreeBreadthFirstWithItsScale) {
    Model model;
    auto& arena = model.arena;
    const FrameHandle root = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    const FrameHandle a = arena.create(FrameKind::Frame, std::nullopt, root);
    const FrameHandle b = arena.create(FrameKind::Frame, std::nullopt, root);
    const FrameHandle a_child = arena.create(FrameKind::Frame, std::nullopt, a);
    arena.set_scale(root, 2.0f);
    arena.set_scale(a, 0.5f);

    // Ids in an order unlike the tree's, so the touch order shows the walk, not the ids.
    const ScriptId child_id = model.frame_id(a_child);
    const ScriptId b_id = model.frame_id(b);
    const ScriptId a_id = model.frame_id(a);
    const ScriptId root_id = model.frame_id(root);
    settle_ledger(model, {root_id, a_id, b_id, child_id});
    model.layout_inputs[a].width = 40;  // an existing input keeps its other values
    const auto epoch = model.layout_epoch;

    model.touch_layout_reparent(root);
    EXPECT_EQ(model.touched_ids, (std::vector<ScriptId>{root_id, a_id, b_id, child_id}));
    // One step for each of the four frames touched, not one for the whole call.
    EXPECT_EQ(model.layout_epoch, epoch + 4);
    EXPECT_EQ(model.layout_inputs.at(root).scale, 2.0f);
    EXPECT_EQ(model.layout_inputs.at(a).scale, 1.0f);
    EXPECT_EQ(model.layout_inputs.at(a).width, 40.0f);
    EXPECT_EQ(model.layout_inputs.at(b).scale, 2.0f);
    EXPECT_EQ(model.layout_inputs.at(a_child).scale, 1.0f);
}

// A destroyed frame has no scale to work out, so no layout input may be created for its handle.
// The epoch still moves once.
TEST(ModelLedger, ReparentOfADeadFrameOnlyTouchesIt) {
    Model model;
    const FrameHandle gone = model.arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    model.arena.destroy(gone);
    const auto epoch = model.layout_epoch;
    model.touch_layout_reparent(gone);
    EXPECT_TRUE(model.layout_inputs.empty());
    EXPECT_EQ(model.layout_epoch, epoch + 1);
}

}  // namespace
