// Tile clean-up: light-bound variants leave every light slot when their base material goes, and an
// interface without its script host, or with a new one, loses every tile with its table slots and
// scene while the atlas and the light slots stay.
#include "quarnel_app/interface/ui_models/reap.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/assets/asset_app.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/model_mat/parked.hpp"

namespace quarnel_app::ui_models {
namespace {

namespace mm = quarnel_world::model_mat;
namespace mat = quarnel_world::mat_anim_table;
using Event = engine::AssetEvent<mm::ModelMaterial>;

// ---- variant reaping ------------------------------------------------------------------------------

class TileVariantWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // The parked state is reached without a world, so it outlives each test's world and is
        // reset both before and after.
        mm::parked::reset_for_tests();
        engine::init_asset<mm::ModelMaterial>(w);
        TileRig rig;
        rig.lights.resize(4);
        w.insert_resource(std::move(rig));
        reap = w.register_system("reap_tile_variants", &reap_tile_variants);
        // The lambda holds its own share of the flag, so the system writes the same bool the tests
        // read. A change is counted since this watcher's previous run, which is why the tests run
        // it once before the frame they judge.
        watch = w.register_system("tile_rig_watch", [changed = changed](engine::Res<TileRig> r) { *changed = r.is_changed(); });
    }
    void TearDown() override { mm::parked::reset_for_tests(); }

    // Both accessors give mutable access and are used for setting up. Once a frame has run, the
    // rig is read through w.res.
    mm::MaterialStore& store() { return *w.res_mut<mm::MaterialStore>(); }
    TileRig& rig() { return *w.res_mut<TileRig>(); }
    // One frame: dropped handles become messages, the reaper runs, the watcher looks.
    void frame() {
        // The upkeep has to come first, since the reaper learns of a dropped material from its
        // message. The watcher comes last so that it sees a change made in this same frame.
        engine::asset_upkeep<mm::ModelMaterial>(w);
        ASSERT_TRUE(w.run_system(reap));
        ASSERT_TRUE(w.run_system(watch));
        // The messages age only after the systems have had their turn at them.
        if (auto* m = w.res_mut<engine::Messages<Event>>()) m->update();
    }

    engine::World w;
    engine::SystemId reap, watch;
    std::shared_ptr<bool> changed = std::make_shared<bool>(false);
};

TEST_F(TileVariantWorld, ARemovedBaseLeavesEverySlotThatHeldIt) {
    // The optional lets the test drop the base's one handle at a chosen moment. The slots are
    // keyed by id, so an entry does not keep its base alive.
    std::optional<MaterialHandle> shared = store().add(mm::ModelMaterial{});
    const MaterialHandle kept = store().add(mm::ModelMaterial{});
    const MaterialId shared_id = shared->id();
    std::vector<MaterialId> variants;
    // Slot 1 gets no variant of this base, so the reaper also meets a slot with nothing to remove.
    for (size_t slot : {0u, 2u, 3u}) {
        const MaterialHandle v = store().add(mm::ModelMaterial{});
        variants.push_back(v.id());
        rig().lights[slot].variants.emplace(shared_id, v);
    }
    // Slot 2 holds a second base as well, which shows that one entry is erased and not the slot's
    // whole map.
    rig().lights[2].variants.emplace(kept.id(), store().add(mm::ModelMaterial{}));
    ASSERT_TRUE(w.run_system(watch));  // the watcher's first look sees the insertion
    frame();
    ASSERT_FALSE(*changed) << "a frame without removals leaves the rig alone";

    shared.reset();
    frame();
    EXPECT_TRUE(*changed);
    for (size_t slot = 0; slot < 4; ++slot) EXPECT_FALSE(w.res<TileRig>()->lights[slot].variants.contains(shared_id)) << slot;
    EXPECT_TRUE(w.res<TileRig>()->lights[2].variants.contains(kept.id()));
    // The variants need another frame: their last handles were dropped by the reaper, after that
    // frame's upkeep had already run.
    frame();
    for (MaterialId v : variants) EXPECT_FALSE(store().contains(v)) << "the slot's variant went with its handle";
}

// The removal message does arrive here, but its id is in no slot. The reaper must look before it
// takes the rig for writing, or the rig would be marked changed for nothing.
TEST_F(TileVariantWorld, RemovingAMaterialNoTileUsedChangesNothing) {
    const MaterialHandle base = store().add(mm::ModelMaterial{});
    rig().lights[1].variants.emplace(base.id(), store().add(mm::ModelMaterial{}));
    std::optional<MaterialHandle> unused = store().add(mm::ModelMaterial{});
    ASSERT_TRUE(w.run_system(watch));
    frame();
    unused.reset();
    frame();
    EXPECT_FALSE(*changed);
    EXPECT_EQ(w.res<TileRig>()->lights[1].variants.size(), 1u);
}

TEST(ReapTileVariants, WithoutARigNothingHappens) {
    engine::World w;
    engine::init_asset<mm::ModelMaterial>(w);
    // A removal is waiting, so the system has something to read and still has to cope with the
    // absent rig without creating one.
    w.write(Event{Event::Removed, engine::AssetId<mm::ModelMaterial>{}});
    const engine::SystemId reap = w.register_system("reap_tile_variants", &reap_tile_variants);
    EXPECT_TRUE(w.run_system(reap));
    EXPECT_EQ(w.res<TileRig>(), nullptr);
}

// ---- interpreter change ---------------------------------------------------------------------------

// A world with the tile records, the material-animation table and tiles whose scenes and table
// slots the clean-up must give back.
class TileInterpreterWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // The hooks make a child go with its parent, which expect_forgotten relies on for the part
        // entity.
        engine::install_hierarchy_hooks(w);
        w.insert_non_send_resource(TileState{});
        UiModelTiles tiles;
        // A fixed handle needs no image behind it and can be compared by value after the clean-up.
        tiles.atlas = engine::Handle<engine::Image>::fixed(9);
        tiles.width = tiles.height = 1024;
        w.insert_resource(std::move(tiles));
        w.insert_resource(mat::MatAnimTable{});
        TileRig rig;
        rig.lights.resize(3);
        w.insert_resource(std::move(rig));
        forget = w.register_system("forget_dead_vm_tiles", &forget_dead_vm_tiles);
    }

    // Puts a fresh script host into the world, replacing one that is there, and returns its
    // session. A failed creation fails the test and returns 0, the same number the state holds
    // when there is no host.
    uint64_t new_host() {
        auto made = quarnel_ui::script::UiScript::create_with_steps({});
        EXPECT_TRUE(made.has_value());
        if (!made) return 0;
        // Read before the host is moved into the world.
        const uint64_t session = made->session();
        w.insert_non_send_resource(std::move(*made));
        return session;
    }
    void drop_host() { (void)w.remove_resource<quarnel_ui::script::UiScript>(); }

    mat::MatAnimTable& table() { return *w.res_mut<mat::MatAnimTable>(); }
    TileState& state() { return *w.non_send_mut<TileState>(); }

    // A tile with a clip slot, one UV part with both slots and a root with one child part; its
    // request and cell are filed under the frame.
    struct Made {
        // Copies of what the tile owned, because the tile record itself is gone by the time the
        // checks run.
        engine::Entity root, part;
        std::vector<uint16_t> slots;
    };
    // The table must have three free slots, since the results are dereferenced below. The frame
    // must be unused, because emplace keeps an existing tile.
    Made add_tile(uint32_t frame) {
        Made made;
        made.root = w.spawn(engine::Transform{}, engine::GlobalTransform{}, TileRoot{});
        made.part = w.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::ChildOf{made.root});
        Tile tile;
        tile.root = made.root;
        tile.key = "creature\\cat\\cat";
        tile.clip_slot = table().take_slot();
        auto uv = std::make_shared<UvPart>();
        uv->trans_slot = table().take_slot();
        uv->affine_slot = table().take_slot();
        tile.uv_parts.push_back(uv);
        tile.uv_parts.push_back(std::make_shared<UvPart>());  // an animated part that got no slot
        made.slots = {*tile.clip_slot, *uv->trans_slot, *uv->affine_slot};
        // The rows are filled with non-zero values so that a zero row afterwards proves the
        // clean-up cleared it.
        for (uint16_t s : made.slots) table().set(s, glm::vec4(1, 2, 3, 4));
        state().tiles.emplace(TileKey{frame, 0}, std::move(tile));
        auto& tiles = *w.res_mut<UiModelTiles>();
        // The request and the cell share the tile's key, so the three maps have to be emptied
        // together.
        tiles.requests[{frame, 0}] = TileRequest{};
        tiles.cells[{frame, 0}] = Cell{{0, 0}, {64, 64}};
        return made;
    }
    void run() { ASSERT_TRUE(w.run_system(forget)); }

    // Checks both halves of the clean-up: the tiles, requests, cells, entities and table slots are
    // gone, while the atlas with its size and the light slots remain.
    void expect_forgotten(const std::vector<Made>& made, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(w.non_send_mut<TileState>()->tiles.empty());
        const UiModelTiles& tiles = *w.res<UiModelTiles>();
        EXPECT_TRUE(tiles.requests.empty());
        EXPECT_TRUE(tiles.cells.empty());
        EXPECT_EQ(tiles.atlas, std::optional(engine::Handle<engine::Image>::fixed(9))) << "the atlas stays";
        EXPECT_EQ(tiles.width, 1024u);
        EXPECT_EQ(w.res<TileRig>()->lights.size(), 3u) << "the light slots stay";
        const mat::MatAnimTable& t = *w.res<mat::MatAnimTable>();
        for (const Made& m : made) {
            EXPECT_FALSE(w.alive(m.root));
            EXPECT_FALSE(w.alive(m.part)) << "the scene goes with its root";
            for (uint16_t s : m.slots) {
                // Giving a slot back takes two effects, the held flag cleared and the row zeroed.
                // Without the second, the next owner would start with the old values.
                EXPECT_FALSE(t.held[s]) << "slot " << s << " back in the table";
                EXPECT_EQ(t.row(s), glm::vec4(0.0f));
            }
        }
    }

    engine::World w;
    engine::SystemId forget;
};

TEST_F(TileInterpreterWorld, TheSameHostKeepsItsTiles) {
    const uint64_t first = new_host();
    // This run records the session, so the next one compares equal and leaves the tile alone.
    run();
    EXPECT_EQ(state().interpreter_id, first);
    const Made a = add_tile(1);
    run();
    EXPECT_EQ(state().tiles.size(), 1u);
    EXPECT_TRUE(w.alive(a.root));
    EXPECT_EQ(w.res<UiModelTiles>()->cells.size(), 1u);
    EXPECT_TRUE(w.res<mat::MatAnimTable>()->held[a.slots[0]]);
}

// Walks through the changes in one world: host to host, host to none, and none to host. Each step
// adds new tiles first, so every clean-up has something to give back.
TEST_F(TileInterpreterWorld, ANewHostOrNoHostForgetsEveryTile) {
    (void)new_host();
    run();
    const std::vector<Made> before{add_tile(1), add_tile(2)};
    const uint64_t replaced = new_host();  // an interface reload: the host is replaced in place
    run();
    EXPECT_EQ(state().interpreter_id, replaced);
    expect_forgotten(before, "a reload");

    const std::vector<Made> open{add_tile(3)};
    drop_host();
    run();
    EXPECT_EQ(state().interpreter_id, 0u);
    expect_forgotten(open, "the interface closed");

    const std::vector<Made> stray{add_tile(4)};  // whatever was made while no host existed
    const uint64_t next = new_host();
    run();
    EXPECT_EQ(state().interpreter_id, next);
    expect_forgotten(stray, "the next host");
    // The session is unchanged in the run that follows. A slot returned a second time would make
    // the free list longer.
    const size_t free_before = w.res<mat::MatAnimTable>()->free_slots.size();
    run();
    EXPECT_EQ(w.res<mat::MatAnimTable>()->free_slots.size(), free_before) << "no second clean-up for the same host";
}

}  // namespace
}  // namespace quarnel_app::ui_models
