// The generated installation's first terrain tile, loaded through the "mpq" source and drawn with
// the terrain material from above: every chunk mesh reaches the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "material_scene.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_assets/materials/terrain.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/paths.hpp"
#include "reflection.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace {

using namespace material_scene;
using namespace quarnel_assets;
namespace inst = quarnel_fixtures::installation;
using TerrainMaterial = engine::ExtendedMaterial<mat::TerrainExtension>;

TEST(InstallationDraw, FirstTileCoversTheViewFromAbove) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("quarnel-material-draw-" + std::to_string(::getpid()));
    ASSERT_TRUE(inst::write_installation(folder));
    Scene s;
    std::string why;
    bool opened = s.open(
        [](engine::App& a) {
            a.add_plugin(engine::ExtendedMaterialPlugin<mat::TerrainExtension>{});
            register_asset_loaders(a);
        },
        why, [&](engine::App& a) { ASSERT_TRUE(register_mpq_source(a, folder)); });
    if (!opened) {
        std::filesystem::remove_all(folder);
        QUARNEL_NO_GPU(why);
    }
    auto* server = s.world().res_mut<engine::AssetServer>();
    const auto tile = server->load<adt::AdtTile>("mpq://" + archive_path(inst::adt_path(inst::kFirstTile, inst::kFirstTile)));
    const adt::AdtTile* t = nullptr;
    // Loading finishes over several updates, so the tile is looked up again after each one. The
    // loop gives up after 300 tries, which is at least 1.5 seconds of sleeping.
    for (int i = 0; i < 300 && !t; ++i) {
        s.app.update();
        t = s.world().res<engine::Assets<adt::AdtTile>>()->get(tile);
        if (!t) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(t, nullptr) << server->load_error(tile.id().untyped()).value_or("still loading");
    std::vector<adt::ShadedChunk> chunks;
    // Pairs chunks with their shading by index and stops at the shorter list. The entries point
    // into the tile, so the mesh is built from them before the next update.
    for (size_t i = 0; i < t->chunks.size() && i < t->shading.size(); ++i) chunks.push_back({&t->chunks[i], t->shading[i]});
    auto mesh = adt::chunks_to_mesh(chunks);
    ASSERT_TRUE(mesh);
    auto box = mesh->compute_aabb();
    ASSERT_TRUE(box);
    const glm::vec3 centre = (box->min() + box->max()) * 0.5f;
    // Half the longer horizontal side; y is up, so it is left out.
    const float half = std::max(box->max().x - box->min().x, box->max().z - box->min().z) * 0.5f;

    mat::TerrainExtension ext;
    ext.layer_array = t->layer_array;
    ext.alpha_array = t->alpha_array;
    ext.shadow_array = t->shadow_array;
    auto m = s.world().res_mut<engine::Assets<TerrainMaterial>>()->add(TerrainMaterial{engine::StandardMaterial{}, ext});
    // The mesh is moved away here, so its bounding box has to be computed before this line.
    auto mh = s.world().res_mut<engine::Assets<engine::Mesh>>()->add(std::move(*mesh));
    s.world().spawn(engine::Mesh3d{mh}, engine::MeshMaterial3d<TerrainMaterial>{m}, engine::GlobalTransform{glm::mat4(1)});

    // Looking straight down from well above, seeing the middle half of the tile.
    engine::Camera cam;
    cam.target = engine::RenderTarget::to_image(s.target);
    // Opaque magenta marks uncovered pixels; the count below treats exactly this colour as a hole.
    cam.clear = glm::vec4(1, 0, 1, 1);
    // The height works out to the highest point plus half / 2. A 90° view reaches as far sideways
    // as it is deep, so at that height it spans half / 2 to each side of the centre, and somewhat
    // more on lower ground.
    const glm::vec3 eye = centre + glm::vec3(0, half * 0.5f + (box->max().y - centre.y), 0);
    // The camera looks along −Z; turning it by −90° about X points it along −Y, straight down.
    glm::mat4 pose = glm::translate(glm::mat4(1), eye) * glm::rotate(glm::mat4(1), -glm::half_pi<float>(), glm::vec3(1, 0, 0));
    s.world().spawn(cam, engine::Camera3d{}, engine::Projection{engine::Perspective{glm::half_pi<float>(), 1, 0.5f, 4 * half}},
                    engine::GlobalTransform{pose});
    s.rows(0, {{1, 1, 1, 1}, {0, 0, 0, 1}, {0, -1, 0, 1}, {0, 0, 0, 20}, {0, 0, 0, 0}, {0, 0, 0, 0}});

    auto img = s.shoot();
    // Removed before the assertions, so that a failed shot does not leave the installation on
    // disk.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(img);
    int ground = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            auto p = pixel(*img, x, y);
            if (!(p[0] == 255 && p[1] == 0 && p[2] == 255)) ++ground;
        }
    EXPECT_EQ(ground, int(kSize * kSize)) << "every pixel shows ground";
    EXPECT_NE(ready_pipeline(s, "terrain"), nullptr);
}

}  // namespace
