// The fixture installation's liquids through the whole path: the frame sets read from its
// archives, the pond of a terrain tile and the pool of the building's second room spawned as
// surfaces, drawn with their animated frames on the headless driver, and the camera under the
// pond reported as submerged.
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/core/time.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/material.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/scene/transform.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "quarnel_assets/materials/light_buffer.hpp"
#include "quarnel_assets/materials/shaders.hpp"
#include "quarnel_assets/materials/testing/gpu_scene.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/models/wmo/group_floors.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "quarnel_world/liquid/liquid.hpp"
#include "quarnel_world/liquid/surface.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/screenshots.hpp"

namespace {

namespace mat = quarnel_assets::materials;
namespace inst = quarnel_fixtures::installation;
using namespace quarnel_world::liquid;

constexpr uint32_t kLiquidWindow = 8;

using quarnel_fixtures::Shots;

const quarnel_fixtures::MpqFile* find(const std::vector<inst::Archive>& as, std::string_view name) {
    for (const auto& a : as)
        for (const auto& f : a.files)
            if (f.name == name) return &f;
    return nullptr;
}

class Installation {
public:
    bool open(std::string& why) {
        archives = inst::archives();
        for (const auto& a : archives) chain.archive_files(a.name, a.files);
        app.world().insert_resource(quarnel_assets::WorldAssets(chain.shared()));
        const engine::platform::Window desc = engine::gpu::testing::test_window(kLiquidWindow, kLiquidWindow);
        app.add_plugins(engine::render::window_render_plugins(desc));
        app.add_plugin(engine::TimePlugin{});  // the liquid clock runs on the frame time
        app.add_plugin(LiquidPlugin{});
        app.init_resource<Shots>();
        // Each frame a fifth of a second: the animation moves on by several frames per update.
        app.world().insert_resource(engine::TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(200)));
        app.update();
        if (auto missing = quarnel_assets::materials::testing::ready_material_scene(app, light)) {
            why = *missing;
            return false;
        }
        // Dim ambient light, no fog, dark half-clear water colours: the frames' detail shows.
        (void)light->write_rows(mat::LightRegion::Prefix, 0, std::vector<glm::vec4>{{0.2f, 0.2f, 0.2f, 1}, {0, 0, 0, 1}, {0, -1, 0, 0}});
        (void)light->write_rows(mat::LightRegion::Prefix, mat::light_row::water,
                                std::vector<glm::vec4>{{0.1f, 0.1f, 0.1f, 0.5f}, {0.1f, 0.1f, 0.1f, 0.8f}, {0.1f, 0.1f, 0.1f, 0.5f}, {0.1f, 0.1f, 0.1f, 0.8f}});
        target = app.world().res_mut<engine::Assets<engine::Image>>()->add(engine::Image::render_target(kLiquidWindow, kLiquidWindow, engine::gpu::Format::RGBA8));
        engine::Camera cam;
        cam.target = engine::RenderTarget::to_image(target);
        cam.clear = glm::vec4(1, 0, 1, 1);
        cam.hdr = true;
        camera = app.world().spawn(cam, engine::Camera3d{}, engine::Projection{engine::Perspective{glm::half_pi<float>(), 1, 0.1f, 500}},
                                   engine::Transform{}, engine::GlobalTransform{}, quarnel_world::view::WorldCamera{});
        return true;
    }
    ~Installation() {
        if (app.render_app()) app.render_app()->world().remove_resource<engine::render::MaterialSharedStorage>();
    }
    engine::World& world() { return app.world(); }

    // Puts the camera at served (x, y, z), looking straight down.
    void look_down_from(glm::vec3 served) {
        const glm::vec3 eye(-served.y, served.z, -served.x);
        const engine::Transform t = engine::Transform::looking_at(eye, eye - glm::vec3(0, 1, 0), glm::vec3(0, 0, -1));
        *world().get_mut<engine::Transform>(camera) = t;
        *world().get_mut<engine::GlobalTransform>(camera) = engine::GlobalTransform::from(t);
    }
    std::optional<std::array<int, 4>> shoot() {
        world().res_mut<Shots>()->images.clear();
        engine::Entity shot = world().spawn(engine::Screenshot{engine::RenderTarget::to_image(target)});
        world().observe(shot, "keep", [](engine::Trigger<engine::ScreenshotCaptured> t, engine::ResMut<Shots> s) { s->images.push_back(t.event().image); });
        for (int i = 0; i < 8 && world().res<Shots>()->images.empty(); ++i) app.update();
        if (world().res<Shots>()->images.empty()) return std::nullopt;
        const uint8_t* p = &world().res<Shots>()->images[0].data[(size_t(kLiquidWindow / 2) * kLiquidWindow + kLiquidWindow / 2) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    }

    quarnel_fixtures::MemoryChain chain;
    std::vector<inst::Archive> archives;
    engine::App app;
    std::optional<mat::SharedLightBuffer> light;
    engine::Handle<engine::Image> target;
    engine::Entity camera;
};

glm::vec3 centre_of(const WaterChunkInfo& c) { return {(c.min_x + c.max_x) / 2, (c.min_y + c.max_y) / 2, c.grid.top_z}; }

TEST(LiquidInstallation, PondAndPoolDrawAnimatedAndTheEyeUnderThePondIsSubmerged) {
    Installation s;
    std::string why;
    if (!s.open(why)) QUARNEL_NO_GPU(why);
    const LiquidAssets* assets = s.world().res<LiquidAssets>();
    ASSERT_NE(assets, nullptr);
    EXPECT_EQ(assets->entries.size(), 21u) << "every kind's frames are in the installation";

    // The first tile's pond.
    const auto* adt = find(s.archives, inst::adt_path(inst::kFirstTile, inst::kFirstTile));
    ASSERT_NE(adt, nullptr);
    auto tile = quarnel_formats::terrain::adt_to_tile_mesh(adt->data);
    ASSERT_TRUE(tile);
    const std::vector<LiquidMesh> liquids = tile_liquids(tile->chunks);
    ASSERT_FALSE(liquids.empty());
    std::vector<engine::Entity> spawned;
    {
        engine::Commands cmd = s.world().commands();
        spawn_liquids(cmd, liquids, assets, *s.world().res_mut<engine::Assets<engine::Mesh>>(), spawned);
    }
    // The building, as placement spawning loads it: its second room holds a pool.
    const auto* root = find(s.archives, inst::kWmoPath);
    ASSERT_NE(root, nullptr);
    auto model = quarnel_assets::wmo::load_wmo_model(
        root->data, "mpq://" + std::string(inst::kWmoPath),
        [&](std::string_view url) -> std::optional<std::vector<uint8_t>> {
            for (const auto& a : s.archives)
                for (const auto& f : a.files)
                    if (quarnel_assets::world_assets::normalize_path("mpq://" + f.name) == quarnel_assets::world_assets::normalize_path(url))
                        return f.data;
            return std::nullopt;
        },
        [](std::string_view) { return engine::Handle<engine::Image>(); });
    ASSERT_TRUE(model) << model.error().to_string();
    // Placed far from the pond, so that each is seen alone; the room's water takes its material's
    // colour, made dark here so that the frames' detail shows.
    for (auto& c : model->material_colors) c = {0, 0, 0};
    engine::Transform placement = engine::Transform::from_xyz(-5000, 0, -5000);
    const engine::Entity building = s.world().spawn_empty();
    {
        engine::Commands cmd = s.world().commands();
        spawn_placement_liquids(cmd, *model, assets, *s.world().res_mut<engine::Assets<engine::Mesh>>(), placement, building, spawned);
    }
    s.world().flush();
    ASSERT_EQ(spawned.size(), liquids.size() + 1);

    const WaterChunkInfo* room = s.world().get<WaterChunkInfo>(spawned.back());
    ASSERT_TRUE(room && room->pool);
    EXPECT_EQ(room->pool->room, (WmoRoom{building, 1}));
    EXPECT_LT(room->pool->floor_z, room->grid.top_z) << "the room's floor lies under its water";
    EXPECT_TRUE(s.world().has<engine::MeshTag>(spawned.back()));
    for (engine::Entity e : {spawned.front(), spawned.back()}) {
        const WaterChunkInfo* info = s.world().get<WaterChunkInfo>(e);
        ASSERT_TRUE(info && info->rect_valid());
        const glm::vec3 c = centre_of(*info);
        // Close enough that the frames are sampled at their full size, not averaged in a small mip.
        s.look_down_from(c + glm::vec3(0, 0, 0.25f));
        auto first = s.shoot();
        auto second = s.shoot();
        ASSERT_TRUE(first && second);
        EXPECT_NE(*first, (std::array<int, 4>{255, 0, 255, 255})) << "the liquid covers the middle of the view";
        EXPECT_NE(*first, *second) << "its frames move on with the clock";
    }

    // Submersion: the camera half a yard under the pond's surface, then above it.
    const glm::vec3 pond = centre_of(*s.world().get<WaterChunkInfo>(spawned.front()));
    s.look_down_from(pond - glm::vec3(0, 0, 0.5f));
    s.app.update();
    s.app.update();
    EXPECT_EQ(s.world().res<Underwater>()->value, Submersion::Water);
    EXPECT_GT(s.world().res<SubmergedEye>()->depth, 0.5f);
    s.look_down_from(pond + glm::vec3(0, 0, 2));
    s.app.update();
    EXPECT_EQ(s.world().res<Underwater>()->value, Submersion::Dry);
}

}  // namespace
