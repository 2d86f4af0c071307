// A ground-effect decal on the fixture installation's terrain, drawn through the lane from above
// and compared with its golden picture; every projected vertex lies on the ground it was laid on.
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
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
#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "quarnel_world/colliders.hpp"
#include "quarnel_world/lane/ground_fx.hpp"
#include "quarnel_world/lane/render.hpp"
#include "quarnel_world/shaders.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/screenshots.hpp"

namespace {

namespace mat = quarnel_assets::materials;
namespace inst = quarnel_fixtures::installation;
namespace coll = quarnel_world::collision;
using namespace quarnel_world::lane;

// Pixels along each side of the picture. The view covers 8 yards, so one yard is two pixels and
// the 4-yard decal fills columns and rows 4 to 11. kGolden is indexed with this width and must be
// redrawn if it changes.
constexpr uint32_t kSize = 16;

using quarnel_fixtures::Shots;

// '#': the decal's colour; '.': the clear colour; '?': a pixel the decal's edge crosses.
constexpr std::string_view kGolden =
    "................"
    "................"
    "................"
    "...??????????..."
    "...?########?..."
    "...?########?..."
    "...?########?..."
    "...?########?..."
    "...?########?..."
    "...?########?..."
    "...?########?..."
    "...?########?..."
    "...??????????..."
    "................"
    "................"
    "................";

TEST(DecalInstallation, AGroundEffectLiesOnTheFixtureTerrain) {
    const auto archives = inst::archives();
    const quarnel_fixtures::MpqFile* adt = nullptr;
    for (const auto& a : archives)
        for (const auto& f : a.files)
            if (f.name == inst::adt_path(inst::kFirstTile, inst::kFirstTile)) adt = &f;
    ASSERT_NE(adt, nullptr);
    auto tile = quarnel_formats::terrain::adt_to_tile_mesh(adt->data);
    ASSERT_TRUE(tile);
    auto data = quarnel_world::terrain_stream::collider::terrain_collider_data(tile->chunks);
    ASSERT_TRUE(data);
    // Built directly and not on a task pool, so the receiver is complete before the first frame
    // that draws the decal.
    auto collider = coll::build_mesh_collider(std::move(*data));
    ASSERT_TRUE(collider);

    engine::App app;
    const engine::platform::Window desc = engine::gpu::testing::test_window(kSize, kSize);
    app.add_plugins(engine::render::window_render_plugins(desc));
    app.add_plugin(engine::TimePlugin{});
    app.add_plugin(coll::CollisionPlugin{});
    app.add_plugin(EffectLanePlugin{});
    ground_fx::plugin(app);
    app.init_resource<Shots>();
    app.update();
    // RenderCaps is looked for after one update, which gives the render plug-ins their chance to
    // create it. Everything below needs the render device.
    if (!app.world().res<engine::render::RenderCaps>()) QUARNEL_NO_GPU("the render plug-in made none");
    ASSERT_TRUE(mat::register_shaders(app));
    quarnel_world::shaders::plugin(app);
    engine::World& rw = app.render_app()->world();
    auto light = mat::SharedLightBuffer::create(rw.res_mut<engine::render::RenderDevice>()->device);
    ASSERT_TRUE(light);
    // The resource holds a bare pointer to the buffer owned by light, so it has to be taken out
    // again before light goes away at the end of the test.
    rw.insert_resource(engine::render::MaterialSharedStorage{&light->buffer()});
    engine::World& w = app.world();

    // The terrain as the decal's receiver.
    const engine::Entity ground = w.spawn(coll::GroundDecalSurface{});
    // The mesh is registered under the entity's own id, and the returned key is then stored on
    // that entity, which ties the collider to the GroundDecalSurface marker.
    const uint32_t key = w.res_mut<coll::CollisionWorld>()->add_mesh(ground, *collider);
    w.insert(ground, coll::Collider{key});

    // The anchor on the ground in the middle of a chunk; a 4 × 4 yard quad, orange.
    const auto& chunk = tile->chunks[8 * 16 + 8];
    const auto& mid = chunk.positions[72];
    const auto height = chunk.height_at(mid[0], mid[1]);
    ASSERT_TRUE(height);
    // Tile coordinates become engine axes here: x is minus the tile's second coordinate, y is the
    // height and z is minus the first. The height lookup at the end of the test applies the
    // inverse.
    const glm::vec3 anchor(-mid[1], *height, -mid[0]);
    const engine::Entity host = w.spawn(engine::GlobalTransform{glm::translate(glm::mat4(1), anchor)});
    quarnel_m2::models::types::GroundQuad quad;
    quad.corners = {{{-2, -2, 0}, {2, -2, 0}, {-2, 2, 0}, {2, 2, 0}}};
    quad.uvs = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
    quad.color = {1.0f, 0.5f, 0.25f};
    // A plain white texel leaves the quad's tint as the sole source of colour, so the expected
    // pixel is the tint in bytes: 255, 128, 64.
    auto texture = w.res_mut<engine::Assets<engine::Image>>()->add(engine::Image::solid(1, 1, {255, 255, 255, 255}, engine::gpu::Format::RGBA8));
    {
        engine::Commands cmd = w.commands();
        ground_fx::spawn_ground_fx_decal(cmd, texture, 1, false, 4, nullptr, 0, quad, host, glm::mat4(1));
    }
    // Applies the queued spawn, so the decal entity exists before the next update.
    w.flush();

    // Straight down from 4 yards above the anchor, an orthographic view of 8 × 8 yards of ground:
    // the decal's 4 × 4 footprint is the middle half of the picture however the ground rolls.
    auto target = w.res_mut<engine::Assets<engine::Image>>()->add(engine::Image::render_target(kSize, kSize, engine::gpu::Format::RGBA8));
    engine::Camera cam;
    cam.target = engine::RenderTarget::to_image(target);
    cam.clear = glm::vec4(0, 0, 0, 1);
    cam.hdr = true;
    // The view runs along minus y, so the usual y-up vector would be parallel to it and leave the
    // roll undefined. Minus z is used instead and points to the top of the picture.
    const engine::Transform eye = engine::Transform::looking_at(anchor + glm::vec3(0, 4, 0), anchor, glm::vec3(0, 0, -1));
    w.spawn(cam, engine::Camera3d{}, engine::Projection{engine::Ortho{glm::vec2(8, 8), 0.1f, 100}}, eye,
            engine::GlobalTransform::from(eye), quarnel_world::view::WorldCamera{});

    engine::Entity shot = w.spawn(engine::Screenshot{engine::RenderTarget::to_image(target)});
    w.observe(shot, "keep", [](engine::Trigger<engine::ScreenshotCaptured> t, engine::ResMut<Shots> s) { s->images.push_back(t.event().image); });
    // The capture arrives through the observer some frames after the request, so the app is
    // stepped until it does, at most eight times.
    for (int i = 0; i < 8 && w.res<Shots>()->images.empty(); ++i) app.update();
    ASSERT_FALSE(w.res<Shots>()->images.empty());
    const engine::Image& img = w.res<Shots>()->images[0];

    std::string seen;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            // Rows are read as tightly packed, four bytes per pixel, to match the RGBA8 target.
            const uint8_t* p = &img.data[(size_t(y) * kSize + x) * 4];
            const char want = kGolden[y * kSize + x];
            // Two steps of tolerance per channel absorb rounding: 0.5 × 255 is 127.5 and 0.25 ×
            // 255 is 63.75.
            const bool decal = std::abs(p[0] - 255) <= 2 && std::abs(p[1] - 128) <= 2 && std::abs(p[2] - 64) <= 2;
            const bool clear = p[0] <= 2 && p[1] <= 2 && p[2] <= 2;
            // A pixel that is neither colour is recorded as '?', so a blended or wrong shade shows
            // up in the printed picture.
            seen += decal ? '#' : clear ? '.' : '?';
            if (want == '#' && !decal) ADD_FAILURE() << "pixel " << x << "," << y << " is not the decal's";
            if (want == '.' && !clear) ADD_FAILURE() << "pixel " << x << "," << y << " is not the clear colour";
        }
    std::string rows;
    // The line breaks go into a separate string, because seen must keep the same indices as
    // kGolden.
    for (uint32_t y = 0; y < kSize; ++y) rows += "\n" + seen.substr(y * kSize, kSize);
    SCOPED_TRACE(rows);
    // Positions marked '?' in the golden picture are skipped, since the decal's border may round
    // either way there.
    for (size_t i = 0; i < seen.size(); ++i)
        if (kGolden[i] != '?') {
            EXPECT_EQ(seen[i], kGolden[i]) << "the picture:" << rows;
        }

    // Every vertex of the projection lies on the terrain under it.
    auto decals = w.query<const ground_fx::GroundFxDecal&>();
    ASSERT_EQ(decals.count(), 1u);
    const auto& d = std::get<0>(*decals.single());
    ASSERT_FALSE(d.vertices.empty());
    for (const auto& v : d.vertices) {
        // Stays NaN when no chunk covers the vertex, and a comparison with NaN fails, so a vertex
        // beyond the terrain is reported as well.
        float h = NAN;
        for (const auto& ch : tile->chunks)
            if (auto z = ch.height_at(-v.position.z, -v.position.x)) h = *z;
        EXPECT_NEAR(v.position.y, h, 1e-3f);
    }
    // Must come before the end of the scope: light is declared after app and so is destroyed
    // first, which would leave the render world with a dangling buffer pointer.
    rw.remove_resource<engine::render::MaterialSharedStorage>();
}

}  // namespace
