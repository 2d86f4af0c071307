/*
 * Checks how visible model frames of the script interface become tiles in a shared atlas, from
 * small pure helpers up to whole driver passes in a world without a renderer. The first tests call
 * the slot, keep and expiry rules directly; TileFacts then drives the exchange of model facts
 * against an in-memory archive. TileDriverWorld runs a real script host with three panes, and its
 * frame() writes the requests, runs sync_tiles and lets asset loads land, in that order. A file
 * asked for in one frame is therefore usable from the next, which is why tests run a few frames
 * before they look. Tiles, cells, loads and facts live in the world's resources between frames.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/asset_app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/tests/game/portrait/booth_world.hpp"
#include "quarnel_app/interface/ui_models/driver.hpp"
#include "quarnel_app/interface/ui_models/rig.hpp"
#include "quarnel_app/game/portrait/booth/scene.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_ui/script/modelframe/panes.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "engine/scene/hierarchy.hpp"
#include "tests/fixtures/m2_builder.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::ui_models {
namespace {

using quarnel_ui::widget::kinds::ModelFileFacts;

// Each ask says whether the pane wants a camera slot and which slot it held before. The answer has
// one entry per ask, in the same order, and there are eight slots, 0 to 7.
TEST(TileDriver, PaneCameraSlots) {
    struct Case {
        const char* name;
        std::vector<SlotAsk> asks;
        std::vector<std::optional<uint8_t>> want;
    };
    const auto none = std::optional<uint8_t>();
    std::vector<SlotAsk> nine(9, SlotAsk{true, none});
    std::vector<std::optional<uint8_t>> nine_want{0, 1, 2, 3, 4, 5, 6, 7, none};
    // The eighth pane hidden: the ninth takes its slot.
    std::vector<SlotAsk> freed;
    // Seven panes hold every slot but 3, and the last one holds nothing, so 3 is the one slot it
    // can be given.
    for (uint8_t s = 0; s < 8; ++s)
        if (s != 3) freed.push_back(SlotAsk{true, s});
    freed.push_back(SlotAsk{true, none});
    std::vector<std::optional<uint8_t>> freed_want{0, 1, 2, 4, 5, 6, 7, 3};
    // Held slots have to be settled before new ones are handed out. With asks {none, 0}, going
    // strictly in order would give 0 to the first pane and push the second off the slot it already
    // has; the expected answer is {1, 0}. When two panes claim 5, the loser is treated as new and
    // gets the lowest free slot, 0. A pane that no longer wants a camera gives up even a slot it
    // held.
    const std::vector<Case> cases{
        {"orthographic panes get none", {{false, none}, {false, uint8_t(2)}}, {none, none}},
        {"lowest free slots in order", {{true, none}, {false, none}, {true, none}}, {0, none, 1}},
        {"a held slot is kept before the others are handed out", {{true, none}, {true, uint8_t(0)}}, {1, 0}},
        {"a slot held twice goes to the first", {{true, uint8_t(5)}, {true, uint8_t(5)}}, {5, 0}},
        {"nine panes: the ninth gets none", nine, nine_want},
        {"a freed slot goes to the waiting pane", freed, freed_want},
    };
    for (const auto& c : cases) EXPECT_EQ(assign_camera_slots(c.asks), c.want) << c.name;
}

// Each refusal changes one argument against the tile, so a comparison dropped from keeps_tile
// makes exactly one line fail. A missing texture or camera slot counts as different from a set
// one.
TEST(TileDriver, TilesAreKeptOnlyForTheSameModelTextureLightAndCamera) {
    Tile t;
    t.key = "world/tile/box";
    t.texture = "a.blp";
    t.light_slot = 1;
    t.cam_slot = 2;
    EXPECT_TRUE(keeps_tile(t, "world/tile/box", std::string("a.blp"), 1, uint8_t(2)));
    EXPECT_FALSE(keeps_tile(t, "world/tile/other", std::string("a.blp"), 1, uint8_t(2)));
    EXPECT_FALSE(keeps_tile(t, "world/tile/box", std::nullopt, 1, uint8_t(2)));
    EXPECT_FALSE(keeps_tile(t, "world/tile/box", std::string("a.blp"), 0, uint8_t(2)));
    EXPECT_FALSE(keeps_tile(t, "world/tile/box", std::string("a.blp"), 1, std::nullopt));

    EXPECT_FALSE(tile_expired(600, 0));
    EXPECT_TRUE(tile_expired(601, 0));
    EXPECT_FALSE(tile_expired(5, 9));  // seen later than now: taken as just seen
}

// A card on one bone that rocks a little, with two sequences.
std::vector<uint8_t> box_model() {
    // The second key holds a half-angle sine of 0.0436, a turn of about 5 degrees around x,
    // reached at 500 ms. The two sequences are what the facts test counts later.
    quarnel_fixtures::M2Builder b;
    quarnel_fixtures::m2_add_quad(b, {});
    quarnel_fixtures::M2BoneSpec bone;
    bone.rotation = quarnel_fixtures::M2TrackSpec::quat({{0, {0, 0, 0, 1}}, {500, {0.0436f, 0, 0, 0.999f}}});
    b.bones({bone});
    quarnel_fixtures::M2SequenceSpec seq;
    b.sequences({seq, seq});
    b.bbox({0, 0, 0}, {1, 1, 1}, 0.9f);
    return b.build();
}

// The box with one camera of its own, two units in front of it.
std::vector<uint8_t> seen_box_model() {
    quarnel_fixtures::M2Builder b;
    quarnel_fixtures::m2_add_quad(b, {});
    quarnel_fixtures::M2BoneSpec bone;
    b.bones({bone});
    b.sequences({quarnel_fixtures::M2SequenceSpec{}});
    quarnel_fixtures::M2CameraSpec camera;
    // The field of view comes back in the pane camera test, which expects 0.9 from the projection.
    // The camera sits at x = 2 and looks along negative x at the middle of the box in y and z.
    camera.fov = 0.9f;
    camera.near_clip = 0.2f;
    camera.far_clip = 50.0f;
    camera.position_base = {2.0f, 0.5f, 0.5f};
    camera.target_base = {0.0f, 0.5f, 0.5f};
    b.cameras({camera});
    // The lookup has one entry, pointing at camera 0, so a pane that asks for camera 0 finds one
    // and a pane that asks for 5 does not.
    b.u16_array(quarnel_fixtures::m2_header::camera_lookup, {0});
    b.bbox({0, 0, 0}, {1, 1, 1}, 0.9f);
    return b.build();
}

// The box without a skeleton.
std::vector<uint8_t> flat_box_model() {
    // With neither bones nor sequences there is nothing to pose or play, which takes the driver
    // down its path without a rig.
    quarnel_fixtures::M2Builder b;
    quarnel_fixtures::m2_add_quad(b, {});
    b.bbox({0, 0, 0}, {1, 1, 1}, 0.9f);
    return b.build();
}

// A card that fades in over its first half second and whose texture slides one width a second.
std::vector<uint8_t> lively_model() {
    using quarnel_fixtures::M2TrackSpec;
    quarnel_fixtures::M2Builder b;
    quarnel_fixtures::M2TextureSpec texture;
    texture.flags = 0;
    texture.name = "World\\Tile\\Lively.blp";
    quarnel_fixtures::m2_add_quad(b, {texture});
    // The quad's batch, now with the texture transform and the transparency.
    quarnel_fixtures::M2ViewSpec view;
    // The view is written out by hand because the batch needs a texture transform. Its one section
    // spans 4 vertices and 6 indices, the two triangles of the quad.
    view.vertex_lookup = {0, 1, 2, 3};
    view.triangles = {0, 1, 2, 2, 1, 3};
    view.sections.push_back({0, 0, 4, 0, 6});
    quarnel_fixtures::M2BatchSpec batch;
    // Index 0 goes through the texture transform lookup set below, whose single entry 0 names the
    // first transform. Without that lookup the batch would not reach the sliding track.
    batch.transform_combo = 0;
    view.batches.push_back(batch);
    b.views({view});
    quarnel_fixtures::M2BoneSpec bone;
    b.bones({bone});
    b.sequences({quarnel_fixtures::M2SequenceSpec{}});
    // Alpha is 0 at 0 ms, 0.5 at 250 ms and 1 from 500 ms. The slide below is 0.25 of a width at
    // 250 ms. The play head test relies on both values.
    b.transparencies({M2TrackSpec::fix16({{0, 0.0f}, {500, 1.0f}})});
    b.texture_transforms({{M2TrackSpec::vec3({{0, {0, 0, 0}}, {1000, {1, 0, 0}}}), M2TrackSpec::quat({}), M2TrackSpec::vec3({})}});
    b.u16_array(quarnel_fixtures::m2_header::texture_transform_lookup, {0});
    b.bbox({0, 0, 0}, {1, 1, 1}, 0.9f);
    return b.build();
}

// Gives the facts exchange an asset server and an archive but no script host and no driver system,
// so a test controls exactly which keys are asked for and when.
class TileFacts : public ::testing::Test {
protected:
    void SetUp() override {
        // Recent log lines outlive a single test, so they are cleared here to keep earlier
        // warnings out of driver_warnings().
        engine::log::clear_recent();
        portrait::booth_testing::add_model_asset_stores(w);
        // Box parses. Broken is found in the archive, but its four bytes are no model, so its load
        // fails in the loader and not in the lookup. Tests ask with keys such as world/tile/box:
        // lower case, forward slashes, no extension.
        data.archive("model.MPQ", {{"World\\Tile\\Box.m2", box_model()}, {"World\\Tile\\Broken.m2", {1, 2, 3, 4}}});
        auto& server = *w.res_mut<engine::AssetServer>();
        auto chain = data.shared();
        server.register_source("mpq", [chain] { return std::make_unique<quarnel_assets::MpqAssetReader>(chain); });
        server.register_loader(quarnel_assets::m2::M2ModelLoader{});
    }
    // One exchange, then whatever was asked of the asset server lands.
    std::vector<std::string> exchange(std::vector<std::string> wanted) {
        // The returned keys are those told during this call. A load started by the call lands
        // after the exchange has finished, so its answer can come from a later call at the
        // earliest.
        std::vector<std::string> answered;
        exchange_facts(state, std::move(wanted), w.res_mut<engine::AssetServer>(),
                       w.res<engine::Assets<quarnel_assets::m2::M2Model>>(), false,
                       [&](const std::string& key, const ModelFileFacts&) { answered.push_back(key); });
        // Waiting comes first so that the load has finished, well or badly, before apply hands the
        // results to the world. The other way round, a test could pass or fail by thread timing.
        auto& server = *w.res_mut<engine::AssetServer>();
        server.wait_idle();
        server.apply(w);
        return answered;
    }
    // Warnings the tile driver itself wrote (the asset server reports its own failures).
    size_t driver_warnings() {
        const auto lines = engine::log::recent();
        return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find("WARN") != std::string::npos && l.find("ui_models") != std::string::npos;
        }));
    }

    // Members are destroyed in reverse order, so the model handles in state go before the world
    // whose stores they refer to.
    engine::World w;
    quarnel_fixtures::MemoryChain data;
    TileState state;
};

TEST_F(TileFacts, OneLoadPerKeyAnsweredOnceThenFromResidency) {
    // The same key twice in one call must still start one load, and nothing is told yet because
    // the model has not landed.
    EXPECT_EQ(exchange({"world/tile/box", "world/tile/box"}), std::vector<std::string>{});
    ASSERT_EQ(state.loading.size(), 1u);
    const auto first = state.loading.begin()->second.id();
    // Asked again before the model was seen: no second load.
    EXPECT_EQ(exchange({"world/tile/box"}), std::vector<std::string>{"world/tile/box"});
    // Answering moves the entry from loading to facts with the same handle id, which shows the
    // model was not requested a second time.
    EXPECT_TRUE(state.loading.empty());
    ASSERT_TRUE(state.facts.contains("world/tile/box"));
    EXPECT_EQ(state.facts.at("world/tile/box").first.id(), first);
    EXPECT_EQ(state.facts.at("world/tile/box").second.sequences.size(), 2u);
    // Nothing asked: nothing told again.
    EXPECT_EQ(exchange({}), std::vector<std::string>{});
    // A key with known facts is answered whenever it is asked for, from the stored entry and
    // without passing through loading again.
    EXPECT_EQ(exchange({"world/tile/box"}), std::vector<std::string>{"world/tile/box"});
}

// The two keys fail at different points: one file is there but cannot be parsed, the other does
// not exist. Both must look the same to the caller, as a load that is still pending.
TEST_F(TileFacts, AFailedLoadStaysInLoadingUnansweredAndUnlogged) {
    for (const std::string key : {"world/tile/broken", "world/tile/absent"}) {
        SCOPED_TRACE(key);
        engine::log::clear_recent();
        EXPECT_EQ(exchange({key}), std::vector<std::string>{});
        ASSERT_TRUE(state.loading.contains(key));
        const auto first = state.loading.at(key).id();
        // Several passes without a request show that time alone neither drops the failed entry nor
        // turns it into an answer.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(exchange({}), std::vector<std::string>{});
        // Asked again: the load already started is the one kept, and nothing is told.
        EXPECT_EQ(exchange({key}), std::vector<std::string>{});
        ASSERT_TRUE(state.loading.contains(key));
        EXPECT_EQ(state.loading.at(key).id(), first);
        EXPECT_FALSE(state.facts.contains(key));
        EXPECT_EQ(driver_warnings(), 0u);
    }
}


// ---- the driver on a renderer-less world -------------------------------------------------------

// Two frames on the box, one on the other model; each frame's request is what the extraction
// would write for it (100 × 80 pixels).
constexpr std::string_view kPanes = R"lua(
for i, file in ipairs({"World\\Tile\\Box.mdx", "World\\Tile\\Box.mdx", "World\\Tile\\Other.mdx"}) do
  local m = CreateFrame("Model", "TilePane" .. i, UIParent);
  m:SetWidth(100);
  m:SetHeight(80);
  m:SetPoint("TOPLEFT", UIParent, "TOPLEFT", i * 110, 0);
  m:SetModel(file);
  m:Show();
end
)lua";

// Holds a complete driver setup. The order in SetUp matters: stores, loader and resources first,
// then setup_tiles, then the script host with its panes. A failed ASSERT in SetUp keeps the test
// body from running.
class TileDriverWorld : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::clear_recent();
        // The parked materials are kept outside the world, so a fresh world does not clear them.
        // They are reset here and again in TearDown to keep tests independent of their order.
        quarnel_world::model_mat::parked::reset_for_tests();
        // The hooks go in before any entity is spawned, since tests read the Children of tile
        // roots and these have to be kept up from the first parent link on.
        engine::install_hierarchy_hooks(w);
        portrait::booth_testing::add_model_asset_stores(w);
        data.archive("model.MPQ", {{"World\\Tile\\Box.m2", box_model()}, {"World\\Tile\\Other.m2", seen_box_model()},
                                   {"World\\Tile\\Flat.m2", flat_box_model()},
                                   {"World\\Tile\\Lively.m2", lively_model()}});
        auto& server = *w.res_mut<engine::AssetServer>();
        auto chain = data.shared();
        server.register_source("mpq", [chain] { return std::make_unique<quarnel_assets::MpqAssetReader>(chain); });
        server.register_loader(quarnel_assets::m2::M2ModelLoader{});
        w.init_resource<quarnel_world::model_mat::ModelMaterials>();
        w.insert_resource(quarnel_world::model_mat::LightBinding{});
        w.init_resource<quarnel_world::rig_palette::RigPalettes>();
        w.init_resource<quarnel_world::placements::ModelForms>();
        w.init_resource<quarnel_world::mat_anim_table::MatAnimTable>();
        w.init_resource<UiModelTiles>();
        w.insert_non_send_resource(TileState{});
        systems.run<&setup_tiles>("setup_tiles");

        auto created = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(created) << created.error().message;
        // The screen gets its size before the script runs, as the panes are anchored to UIParent.
        created->set_screen_size(640, 480);
        const auto ran = created->run(kPanes);
        ASSERT_TRUE(ran) << ran.error().message;
        // The host is moved into the world, so from here on it is reached through host() and no
        // longer through created.
        w.insert_non_send_resource(std::move(*created));
    }
    void TearDown() override { quarnel_world::model_mat::parked::reset_for_tests(); }

    // Dereferences without a check, so host(), and with it extract(), handle_of() and frame(),
    // must not be used once a test has removed the script host.
    quarnel_ui::script::UiScript& host() { return *w.res_mut<quarnel_ui::script::UiScript>(); }
    TileState& state() { return *w.res_mut<TileState>(); }
    UiModelTiles& tiles() { return *w.res_mut<UiModelTiles>(); }
    // What the extraction writes for every shown pane, by its name.
    void extract() {
        // Requests are written for visible panes and never erased here. A hidden pane's last
        // request therefore stays in the map until the driver drops it, as the expiry test checks.
        for (const auto& pane : host().visible_model_panes()) {
            const std::string name = host().frame_name(pane.handle.index, pane.handle.generation).value_or("");
            tiles().requests[tile_key(pane.handle)] = requests[name];
        }
    }
    // Loads land after sync_tiles has run. The first frame asks for a file, and the second is the
    // earliest in which the driver can use it.
    void frame() {
        extract();
        systems.run<&sync_tiles>("sync_tiles");
        auto& server = *w.res_mut<engine::AssetServer>();
        server.wait_idle();
        server.apply(w);
    }
    // Searches visible panes, so a hidden one gives nullopt. Tests that hide a pane take its
    // handle beforehand.
    std::optional<FrameHandle> handle_of(std::string_view name) {
        for (const auto& pane : host().visible_model_panes())
            if (host().frame_name(pane.handle.index, pane.handle.generation) == std::string(name)) return pane.handle;
        return std::nullopt;
    }
    // Points into the driver's own map, so the result must be fetched again after a frame that may
    // replace or retire the tile. Null means the pane is hidden or has no tile yet.
    const Tile* tile_of(std::string_view name) {
        const auto h = handle_of(name);
        if (!h) return nullptr;
        const auto it = state().tiles.find(tile_key(*h));
        return it == state().tiles.end() ? nullptr : &it->second;
    }

    // The world is declared first because systems is built from it, and it is destroyed last for
    // the same reason.
    engine::World w;
    quarnel_fixtures::MemoryChain data;
    quarnel_app::testing::NamedSystems systems{w};
    // The size matches the panes made by the script. Fields not set here keep their defaults, so a
    // test states just what it changes.
    static TileRequest showing(std::string file) {
        TileRequest r;
        r.file = std::move(file);
        r.size_px = {100, 80};
        return r;
    }
    std::map<std::string, TileRequest> requests{
        {"TilePane1", showing("World\\Tile\\Box.mdx")},
        {"TilePane2", showing("World\\Tile\\Box.mdx")},
        {"TilePane3", showing("World\\Tile\\Other.mdx")},
    };
};

TEST_F(TileDriverWorld, FramesOfOneFileShareOneLoadButEachGetsItsTileAndCell) {
    for (int i = 0; i < 4; ++i) frame();
    // Two facts for three panes: the count follows the files and not the frames.
    EXPECT_EQ(state().facts.size(), 2u);
    EXPECT_TRUE(state().loading.empty());
    ASSERT_EQ(state().tiles.size(), 3u);
    const Tile* one = tile_of("TilePane1");
    const Tile* two = tile_of("TilePane2");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->model.id(), two->model.id());
    EXPECT_NE(one->root, two->root);
    EXPECT_TRUE(one->built && two->built);
    EXPECT_EQ(tiles().width, 512u);
    ASSERT_EQ(tiles().cells.size(), 3u);
    // Cells start 2 pixels in from the atlas edge and keep 2 pixels between them, so the second
    // begins at 2 + 100 + 2 = 104.
    EXPECT_EQ(tiles().cells.at(tile_key(*handle_of("TilePane1"))), (Cell{{2, 2}, {100, 80}}));
    EXPECT_EQ(tiles().cells.at(tile_key(*handle_of("TilePane2"))), (Cell{{104, 2}, {100, 80}}));
    EXPECT_TRUE(one->clip_slot.has_value());
    EXPECT_NE(one->clip_slot, two->clip_slot);
    // The clip row holds the cell.
    EXPECT_EQ(w.res<quarnel_world::mat_anim_table::MatAnimTable>()->row(*one->clip_slot), glm::vec4(2, 2, 102, 82));
}

TEST_F(TileDriverWorld, AChangedFileOrLightReplacesTheTile) {
    for (int i = 0; i < 4; ++i) frame();
    const Tile* before = tile_of("TilePane1");
    ASSERT_TRUE(before && before->built);
    // Root and clip slot are copied out because the next change replaces the tile, after which the
    // before pointer must not be read.
    const engine::Entity old_root = before->root;
    const uint16_t old_clip = *before->clip_slot;

    // Another light: another slot, a new tile.
    requests["TilePane1"].light.enabled = true;
    // One frame is enough here: the model is already loaded, so the old tile can be removed and
    // the new one built in the same pass.
    frame();
    const Tile* lit = tile_of("TilePane1");
    ASSERT_TRUE(lit);
    EXPECT_EQ(lit->light_slot, 1u);
    EXPECT_NE(lit->root, old_root);
    EXPECT_FALSE(w.alive(old_root));
    // The old tile's clip slot went back to the table and was taken again first.
    EXPECT_EQ(lit->clip_slot, std::optional<uint16_t>(old_clip));

    // Unchanged: the same tile, not rebuilt.
    const engine::Entity lit_root = lit->root;
    frame();
    EXPECT_EQ(tile_of("TilePane1")->root, lit_root);
}

TEST_F(TileDriverWorld, WithoutAnInterpreterNothingIsDrawnButTheTilesStay) {
    for (int i = 0; i < 4; ++i) frame();
    ASSERT_EQ(state().tiles.size(), 3u);
    auto host_value = w.remove_resource<quarnel_ui::script::UiScript>();
    ASSERT_TRUE(host_value);
    // Runs the system directly, because frame() would go through extract(), which needs the script
    // host.
    systems.run<&sync_tiles>("sync_tiles");
    EXPECT_TRUE(tiles().cells.empty());
    // Losing the host empties the cells and switches the cameras off, but the tiles are kept.
    EXPECT_EQ(state().tiles.size(), 3u);
    for (auto [camera] : w.query<const engine::Camera&>()) EXPECT_FALSE(camera.active);
}

TEST_F(TileDriverWorld, UnseenTilesExpireAfter600Frames) {
    for (int i = 0; i < 4; ++i) frame();
    ASSERT_EQ(state().tiles.size(), 3u);
    const auto gone = handle_of("TilePane3");
    ASSERT_TRUE(gone);
    ASSERT_TRUE(host().run("TilePane3:Hide()"));
    // A pane that stays visible is the control: its root must be the same after all these frames.
    const engine::Entity root = tile_of("TilePane1")->root;
    // The pane was last seen in frame 4. After 600 more frames the distance is exactly 600, which
    // still counts as alive, and the one after makes it 601 and retires the tile.
    for (int i = 0; i < 600; ++i) frame();
    EXPECT_TRUE(state().tiles.contains(tile_key(*gone))) << "retired before 601 frames unseen";
    frame();
    EXPECT_FALSE(state().tiles.contains(tile_key(*gone)));
    // The request left behind by extract() has to go along with the tile, or the map would grow
    // with each pane ever shown.
    EXPECT_FALSE(tiles().requests.contains(tile_key(*gone)));
    EXPECT_EQ(tile_of("TilePane1")->root, root);
}


TEST_F(TileDriverWorld, ABuildWaitingOnTheWorldLightHoldsNoTableSlots) {
    auto binding = w.remove_resource<quarnel_world::model_mat::LightBinding>();
    ASSERT_TRUE(binding);
    // The many frames matter: a build that took a slot on each try and then gave up would show as
    // a raised next or as entries in free_slots.
    for (int i = 0; i < 20; ++i) frame();
    ASSERT_EQ(state().tiles.size(), 3u);
    for (const auto& [key, tile] : state().tiles) EXPECT_FALSE(tile.built);
    const auto* table = w.res<quarnel_world::mat_anim_table::MatAnimTable>();
    // With nothing taken, next stands at 1. Three tiles with one clip slot each bring it to 4
    // further down.
    EXPECT_EQ(table->next, 1u);
    EXPECT_TRUE(table->free_slots.empty());
    EXPECT_TRUE(tiles().cells.empty());

    w.insert_resource(*binding);
    frame();
    for (const auto& [key, tile] : state().tiles) EXPECT_TRUE(tile.built);
    EXPECT_EQ(w.res<quarnel_world::mat_anim_table::MatAnimTable>()->next, 4u) << "one clip slot per tile";
}

TEST_F(TileDriverWorld, ATileWithoutACellIsParkedUntilOneIsFree) {
    // One cell of 4000 pixels fits into an atlas side of 4096, but two do not fit next to or below
    // each other, so the second pane has to go without.
    requests["TilePane1"].size_px = {4000, 4000};
    requests["TilePane2"].size_px = {4000, 4000};
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(tiles().width, 4096u);
    const auto first = handle_of("TilePane1"), second = handle_of("TilePane2");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(tiles().cells.contains(tile_key(*first)));
    EXPECT_FALSE(tiles().cells.contains(tile_key(*second)));
    const Tile* pushed = tile_of("TilePane2");
    // Having no cell does not stop the build. The tile exists in full and is merely parked, so it
    // can be shown later without building it again.
    ASSERT_TRUE(pushed && pushed->built);
    EXPECT_TRUE(pushed->parked);
    // Parking has two parts, a hidden root and a stopped animation. Both must be undone on
    // thawing, so both are checked again below.
    EXPECT_EQ(*w.get<engine::Visibility>(pushed->root), engine::Visibility::Hidden);
    EXPECT_TRUE(w.get<quarnel_world::rig_anim::AnimParked>(pushed->root));
    EXPECT_FALSE(tile_of("TilePane1")->parked);
    EXPECT_FALSE(w.get<quarnel_world::rig_anim::AnimParked>(tile_of("TilePane1")->root));

    // The first is hidden: the second gets the cell and is thawed.
    ASSERT_TRUE(host().run("TilePane1:Hide()"));
    frame();
    frame();
    const Tile* thawed = &state().tiles.at(tile_key(*second));
    EXPECT_TRUE(tiles().cells.contains(tile_key(*second)));
    EXPECT_FALSE(thawed->parked);
    EXPECT_EQ(*w.get<engine::Visibility>(thawed->root), engine::Visibility::Visible);
    EXPECT_FALSE(w.get<quarnel_world::rig_anim::AnimParked>(thawed->root));
    // The hidden pane's tile is parked and not removed. It is looked up by the saved handle, since
    // tile_of() finds visible panes only.
    EXPECT_TRUE(state().tiles.at(tile_key(*first)).parked);
}

TEST_F(TileDriverWorld, TheAtlasGoesToZeroWithTheLastTileAndComesBackAsANewImage) {
    for (int i = 0; i < 4; ++i) frame();
    ASSERT_TRUE(tiles().atlas);
    const auto old_atlas = tiles().atlas->id();
    bool ortho_active = false;
    for (auto [camera, marker] : w.query<const engine::Camera&, const TileCamera&>()) ortho_active = camera.active;
    EXPECT_TRUE(ortho_active);

    ASSERT_TRUE(host().run("TilePane1:Hide(); TilePane2:Hide(); TilePane3:Hide()"));
    // With no pane visible the atlas size drops to zero at once, though the tiles themselves are
    // still waiting to expire.
    frame();
    EXPECT_EQ(tiles().width, 0u);
    EXPECT_EQ(tiles().height, 0u);
    EXPECT_TRUE(tiles().cells.empty());
    EXPECT_TRUE(tiles().atlas) << "the image is kept";
    for (auto [camera, marker] : w.query<const engine::Camera&, const TileCamera&>()) EXPECT_FALSE(camera.active);

    ASSERT_TRUE(host().run("TilePane2:Show()"));
    frame();
    EXPECT_EQ(tiles().width, 512u);
    ASSERT_TRUE(tiles().atlas);
    // The image kept at size zero is not taken up again: the returning pane gets one with a new
    // id, so an id remembered from before is stale.
    EXPECT_NE(tiles().atlas->id(), old_atlas);
}


TEST_F(TileDriverWorld, APaneFramedByItsModelsCameraIsDrawnByAPaneCameraInItsCell) {
    requests["TilePane3"].camera = 0;
    requests["TilePane2"].camera = 5;  // a camera its model does not have
    for (int i = 0; i < 4; ++i) frame();
    const Tile* seen = tile_of("TilePane3");
    const Tile* missing = tile_of("TilePane2");
    ASSERT_TRUE(seen && missing);
    // Slots go in visible order: the pane whose camera is missing still takes one.
    EXPECT_EQ(missing->cam_slot, std::optional<uint8_t>(0));
    // TilePane1 asks for no camera and is passed over, TilePane2 takes slot 0 and TilePane3 slot
    // 1. Each slot has its own render layer, 26 for slot 0 and 27 for slot 1, which keeps the
    // models of two pane cameras apart.
    EXPECT_EQ(seen->cam_slot, std::optional<uint8_t>(1));
    EXPECT_EQ(w.get<engine::RenderLayers>(seen->root)->mask, engine::RenderLayers::only(27).mask);
    EXPECT_EQ(w.get<engine::RenderLayers>(missing->root)->mask, engine::RenderLayers::only(26).mask);
    const Cell cell = tiles().cells.at(tile_key(*handle_of("TilePane3")));
    EXPECT_TRUE(tiles().cells.contains(tile_key(*handle_of("TilePane2"))));
    for (auto [slot, camera, projection] :
         w.query<const TilePerspectiveCamera&, const engine::Camera&, const engine::Projection&>()) {
        SCOPED_TRACE(int(slot.index));
        // Slot 0 is taken, but its pane names a camera the model lacks, so there is nothing to
        // frame with and that camera stays off. The slots nobody holds are off as well.
        EXPECT_EQ(camera.active, slot.index == 1);
        if (slot.index != 1) continue;
        ASSERT_TRUE(camera.viewport);
        // The viewport is the cell itself, which confines the pane camera to its own part of the
        // shared atlas.
        EXPECT_EQ(camera.viewport->pos, glm::uvec2(cell.origin[0], cell.origin[1]));
        EXPECT_EQ(camera.viewport->size, glm::uvec2(cell.size[0], cell.size[1]));
        ASSERT_TRUE(tiles().atlas);
        EXPECT_EQ(camera.target.image, *tiles().atlas);
        // The projection is held as a shared pointer to a base class, so its aspect and field of
        // view can be read only after the cast. The aspect comes from the cell, 100/80 = 1.25, and
        // the field of view from the model's camera.
        const auto* custom = std::get_if<std::shared_ptr<engine::CustomProjection>>(&projection.p);
        ASSERT_TRUE(custom && *custom);
        const auto* portrait = dynamic_cast<const portrait::framing::GamePortraitProjection*>(custom->get());
        ASSERT_TRUE(portrait);
        EXPECT_FLOAT_EQ(portrait->aspect, 100.0f / 80.0f);
        EXPECT_FLOAT_EQ(portrait->fov, 0.9f);
    }
}


TEST_F(TileDriverWorld, ASkinnedModelGetsAStoppedPlayerAndAStaticOneNoRig) {
    // The request and the script pane are changed separately, because extract() takes the handle
    // and name from the pane but the file from the requests map.
    requests["TilePane3"].file = "World\\Tile\\Flat.mdx";
    // Backslashes are escaped twice, once for C++ and once for Lua, so four here become one in the
    // file name.
    ASSERT_TRUE(host().run("TilePane3:SetModel('World\\\\Tile\\\\Flat.mdx')"));
    for (int i = 0; i < 5; ++i) frame();
    const Tile* rigged = tile_of("TilePane1");
    const Tile* flat = tile_of("TilePane3");
    ASSERT_TRUE(rigged && flat);
    ASSERT_TRUE(rigged->built && flat->built);
    EXPECT_EQ(flat->key, "world/tile/flat");

    const auto* player = w.get<engine::AnimationPlayer>(rigged->root);
    ASSERT_TRUE(player);
    EXPECT_TRUE(w.get<quarnel_world::rig_anim::RigPose>(rigged->root));
    EXPECT_FALSE(rigged->seq_nodes.empty());
    // The pane's play head (sequence 0 at 0 ms) started it paused; the driver only seeks.
    EXPECT_EQ(rigged->armed, std::optional<uint16_t>(0));
    for (const auto& [node, active] : player->playing_animations()) EXPECT_TRUE(active.paused);

    EXPECT_FALSE(w.get<engine::AnimationPlayer>(flat->root));
    EXPECT_FALSE(w.get<quarnel_world::rig_anim::RigPose>(flat->root));
    EXPECT_FALSE(w.get<quarnel_world::rig_palette::RigSkin>(flat->root));
    // No sequence nodes means there is nothing to seek, so the play head has no effect on a model
    // without a skeleton.
    EXPECT_TRUE(flat->seq_nodes.empty());
    const auto* kids = w.get<engine::Children>(flat->root);
    ASSERT_TRUE(kids);
    ASSERT_EQ(kids->to_vector().size(), 1u) << "one part";
    const engine::Entity part = kids->to_vector().front();
    EXPECT_EQ(w.get<engine::MeshTag>(part)->v, quarnel_world::mesh_tag::spawn_tag(0, 1.0f));
    EXPECT_TRUE(w.get<engine::NoFrustumCulling>(part));
}


TEST_F(TileDriverWorld, AnEmitterUnderABillboardedJointFollowsItsOwnJoint) {
    engine::env::ScopedEnv env({});
    requests["TilePane1"].effect_px_per_unit = 40.0f;
    frame();  // the box's file lands after this frame; its tiles are built in the next
    // The model has landed by now, but the driver has not run since, so its handle is still listed
    // under loading.
    const auto loading = state().loading.find("world/tile/box");
    ASSERT_NE(loading, state().loading.end());
    // The stored model is edited before any tile is built from it. One frame later the tiles would
    // already exist without the emitter.
    auto* model = w.res_mut<engine::Assets<quarnel_assets::m2::M2Model>>()->get_mut(loading->second);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->joints.size(), 1u);
    // On joint 0, which is also its billboarded host: no booth camera turns cards in a tile.
    model->emitters = {portrait::booth_testing::lane_emitter(0, 0, 0)};
    frame();
    frame();
    frame();  // the emitter spawned with the tile is driven from the next frame on
    const Tile* tile = tile_of("TilePane1");
    ASSERT_TRUE(tile && tile->built);
    ASSERT_EQ(tile->emitters.size(), 1u);
    const auto* pose = w.get<quarnel_world::rig_anim::RigPose>(tile->root);
    ASSERT_TRUE(pose);
    // The model has a single joint, so the one anchor must belong to joint 0 and the comparison
    // below cannot pick the wrong one.
    ASSERT_EQ(pose->anchors.size(), 1u);
    const auto* emitter = w.get<quarnel_world::particles::ParticleEmitter>(tile->emitters.front());
    ASSERT_TRUE(emitter);
    EXPECT_EQ(emitter->joint, std::optional(pose->anchors.front().second)) << "the joint's own anchor, no card";
    EXPECT_EQ(w.get<engine::ChildOf>(tile->emitters.front())->parent, tile->root);
    // Without a pane camera the particles are sized in the tile's pixels per unit; the spawn's own
    // scale, which orders the emitter and picks its materials' rung, stays.
    EXPECT_EQ(emitter->tile_factor, 40.0f);
    EXPECT_EQ(emitter->scale_factor, 1.0f);
    // Counts over the whole world, which includes the tile of TilePane2, built from the same
    // edited model.
    size_t cards = 0;
    for (auto [e] : w.query<engine::Entity, engine::With<portrait::booth::BoothBillboard>>()) {
        (void)e;
        ++cards;
    }
    EXPECT_EQ(cards, 0u);
}

TEST_F(TileDriverWorld, ThePlayHeadDrivesAlphaAndTextureRows) {
    requests["TilePane3"].file = "World\\Tile\\Lively.mdx";
    // Setting the sequence time pins the play head at 0 ms, so the values checked below do not
    // depend on how many frames have run.
    ASSERT_TRUE(host().run("TilePane3:SetModel('World\\\\Tile\\\\Lively.mdx'); TilePane3:SetSequenceTime(0, 0)"));
    for (int i = 0; i < 5; ++i) frame();
    const Tile* tile = tile_of("TilePane3");
    ASSERT_TRUE(tile && tile->built);
    ASSERT_EQ(tile->alpha_parts.size(), 1u);
    ASSERT_EQ(tile->uv_parts.size(), 1u);
    const UvPart& uv = *tile->uv_parts.front();
    ASSERT_TRUE(uv.trans_slot);
    // The transform has keys for translation alone, and its rotation and scale tracks are empty,
    // so a translation row is enough and no affine one is taken.
    EXPECT_FALSE(uv.affine_slot);
    const engine::Entity part = tile->alpha_parts.front().entity;
    // Reads the table anew on each call, since the driver rewrites the row as the play head moves.
    const auto row = [&] { return w.res<quarnel_world::mat_anim_table::MatAnimTable>()->row(*uv.trans_slot); };

    // At 0 ms the part is fully transparent: hidden; the texture has not moved.
    EXPECT_EQ(*w.get<engine::Visibility>(part), engine::Visibility::Hidden);
    EXPECT_EQ(row(), glm::vec4(-uv.base[0], -uv.base[1], 0, 0));

    // At 250 ms alpha is 0.5, so the part is shown again, as Inherited and thus following its
    // root. The slide is 0.25 in x, and the row holds it less the part's base offset.
    ASSERT_TRUE(host().run("TilePane3:SetSequenceTime(0, 250)"));
    frame();
    EXPECT_EQ(*w.get<engine::Visibility>(part), engine::Visibility::Inherited);
    EXPECT_EQ(row(), glm::vec4(0.25f - uv.base[0], -uv.base[1], 0, 0));

    ASSERT_TRUE(host().run("TilePane3:SetSequenceTime(0, 0)"));
    // Going back in time has to hide the part again, so visibility must follow the alpha of each
    // frame and not just switch on once.
    frame();
    EXPECT_EQ(*w.get<engine::Visibility>(part), engine::Visibility::Hidden) << "hidden again at alpha 0";
}

}  // namespace
}  // namespace quarnel_app::ui_models
