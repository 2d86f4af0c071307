// The water-side twins over the fixture world's pond with the whole world group: a translucent
// part under the pond's surface wears its far-side twin while the camera looks on from above, and
// the twins change sides when the camera dives into the pond; a unit wading in straddles it.
#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "quarnel_world/liquid/surface.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/straddle.hpp"
#include "quarnel_world/model_mat/water_clip.hpp"
#include "quarnel_world/model_mat/water_side.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/tests/weather_fixture_world.hpp"

namespace {

namespace liquid = quarnel_world::liquid;
namespace mm = quarnel_world::model_mat;
namespace inst = quarnel_fixtures::installation;
using Mat3d = engine::MeshMaterial3d<mm::ModelMaterial>;
using weather_fixture::engine_of;

// The first tile's pond, spawned as liquid spawning makes it for a streamed tile.
std::optional<engine::Entity> spawn_pond(weather_fixture::FixtureWorld& fw) {
    const quarnel_fixtures::MpqFile* adt = nullptr;
    // Held in a local because adt points into one of these files. The archives must live until the
    // tile has been converted below.
    const auto archives = inst::archives();
    for (const auto& a : archives)
        for (const auto& f : a.files)
            if (f.name == inst::adt_path(inst::kFirstTile, inst::kFirstTile)) adt = &f;
    if (!adt) return std::nullopt;
    auto tile = quarnel_formats::terrain::adt_to_tile_mesh(adt->data);
    if (!tile) return std::nullopt;
    auto& w = fw.world();
    std::vector<engine::Entity> spawned;
    {
        // The command writer is confined to this block, so it is gone before the update below runs
        // the world.
        engine::Commands cmd = w.commands();
        liquid::spawn_liquids(cmd, liquid::tile_liquids(tile->chunks), w.res<liquid::LiquidAssets>(),
                              *w.res_mut<engine::Assets<engine::Mesh>>(), spawned);
    }
    // The callers expect exactly one pond. None, or several, is reported as a failure instead of
    // picking one at random.
    if (spawned.size() != 1) return std::nullopt;
    fw.app.update();
    return spawned[0];
}

TEST(ModelMaterialPond, TwinsSwapSidesWhenTheCameraDivesIntoThePond) {
    engine::env::ScopedEnv env({});
    weather_fixture::FixtureWorld fw("mm-pond");
    ASSERT_TRUE(fw.boot(521, 519));  // over the first tile's pond chunk
    auto& w = fw.world();
    const auto pond_entity = spawn_pond(fw);
    ASSERT_TRUE(pond_entity);
    // Copied by value, so the pond's measurements stay valid while later frames change the world.
    const liquid::WaterChunkInfo pond = *w.get<liquid::WaterChunkInfo>(*pond_entity);
    const float cx = (pond.min_x + pond.max_x) / 2, cy = (pond.min_y + pond.max_y) / 2;
    // Every height in this test is an offset from this one, so the test does not depend on where
    // the fixture puts its water.
    const float surface = *pond.surface_z_at(cx, cy);

    mm::ModelMaterial glass;
    // Blending is what makes a part eligible for a far-side twin; an opaque material would keep
    // its source on both sides.
    glass.base.alpha = engine::AlphaMode::Blend;
    const mm::MaterialHandle blended = w.res_mut_untracked<mm::MaterialStore>()->add(glass);
    // Takes a position in served coordinates, where z is up, and converts it for the engine. The
    // global transform is filled in as well, so the part is in the right place before any
    // transform pass has run.
    const auto part_at = [&](glm::vec3 served) {
        const engine::Transform t = engine::Transform::from_translation(engine_of(served));
        return w.spawn(Mat3d{blended}, engine::Mesh3d{}, engine::MeshTag{quarnel_world::mesh_tag::spawn_tag(0, 1.0f)}, t,
                       engine::GlobalTransform::from(t), engine::Visibility::Inherited);
    };
    const engine::Entity sunk = part_at({cx, cy, surface - 1.5f});
    const engine::Entity floating = part_at({cx + 2, cy, surface + 1.5f});
    // The twin is looked up on each call because it does not exist until a pass has made it.
    // Material and marker are both checked, since they have to change together.
    const auto wears_twin = [&](engine::Entity e) {
        const auto twin = w.res<mm::FarSideTwins>()->far_of(blended);
        return twin && w.get<Mat3d>(e)->h == *twin && w.has<mm::FarSideOfWater>(e);
    };
    const auto wears_source = [&](engine::Entity e) { return w.get<Mat3d>(e)->h == blended && !w.has<mm::FarSideOfWater>(e); };

    // Looks down a little from 3 above the surface. The first twin may take several frames to
    // appear, so this waits, whereas the later swaps are allowed a single update.
    fw.place_camera(engine_of({cx - 6, cy, surface + 3}), {0, -0.3f, -1});
    ASSERT_TRUE(fw.run_until([&] { return wears_twin(sunk); }, 10)) << "beneath the surface, seen from above";
    EXPECT_TRUE(wears_source(floating));
    EXPECT_EQ(w.res<liquid::Underwater>()->value, liquid::Submersion::Dry);

    // Two below the surface puts the camera on the sunk part's side, so near and far trade places
    // for both parts.
    fw.place_camera(engine_of({cx - 6, cy, surface - 2}));
    fw.app.update();
    EXPECT_EQ(w.res<liquid::Underwater>()->value, liquid::Submersion::Water) << "the pond's verdict";
    EXPECT_TRUE(wears_source(sunk)) << "the dive swaps both in the same frame";
    EXPECT_TRUE(wears_twin(floating));

    fw.place_camera(engine_of({cx - 6, cy, surface + 3}), {0, -0.3f, -1});
    fw.app.update();
    EXPECT_TRUE(wears_twin(sunk));
    EXPECT_TRUE(wears_source(floating));

    // A unit wading in to its waist: its rig slot's row holds the pond's waterline, and its
    // translucent part straddles with a twin drawing the half beyond it.
    quarnel_world::rig_palette::RigSkin skin;
    // Slot 11 ties three things together: the unit's skin, the tag on its body part and the row of
    // the clip table read below.
    skin.slot = 11;
    // The unit's origin is 0.3 under the surface while its bounds reach 1.0 vertically, so the
    // waterline runs through the unit.
    const engine::Transform at = engine::Transform::from_translation(engine_of({cx + 1, cy + 1, surface - 0.3f}));
    const engine::Entity unit = w.spawn(mm::WorldUnit{engine::Aabb{{0, 0, 0}, {0.5f, 1.0f, 0.5f}}}, skin, at,
                                        engine::GlobalTransform::from(at), engine::Visibility::Inherited);
    // The part is a child with an identity transform, so its global transform equals the unit's
    // and is given here directly.
    const engine::Entity body = w.spawn(Mat3d{blended}, engine::Mesh3d{}, engine::MeshTag{quarnel_world::mesh_tag::spawn_tag(11, 1.0f)},
                                        engine::Transform{}, engine::GlobalTransform::from(at), engine::Visibility::Inherited,
                                        engine::ChildOf{unit});
    ASSERT_TRUE(fw.run_until([&] { return w.has<mm::StraddleTwin>(body); }, 10));
    const glm::vec2 row = w.res<mm::WaterClips>()->row(11);
    EXPECT_NEAR(row.x, surface, 1e-3f);
    EXPECT_EQ(row.y, 1.0f) << "the camera's side is above";
    EXPECT_TRUE(wears_source(body));
    // The part itself keeps the source material, and its extra entity wears the same far-side twin
    // that a wholly sunken part would wear.
    EXPECT_EQ(w.get<Mat3d>(w.get<mm::StraddleTwin>(body)->twin)->h, *w.res<mm::FarSideTwins>()->far_of(blended));
}

}  // namespace
