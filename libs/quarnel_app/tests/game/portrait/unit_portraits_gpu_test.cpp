// A party portrait on the headless driver: the member's picture, frozen when the member walks out of
// range, keeps what the booth rendered, while the booth goes on rendering its empty stage into a
// fresh image.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include <glm/gtc/packing.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/render/extended_material.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/tests/game/portrait/booth_world.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/portrait/plugin.hpp"
#include "quarnel_app/game/portrait/unit_portraits.hpp"
#include "quarnel_assets/materials/light_buffer.hpp"
#include "quarnel_assets/materials/shaders.hpp"
#include "quarnel_world/lighting/blob.hpp"
#include "quarnel_world/model_mat/parked.hpp"

namespace quarnel_app::portrait {
namespace {

namespace mm = quarnel_world::model_mat;
namespace mat = quarnel_assets::materials;
using quarnel_world::lighting::blob::LightBlob;

// Filled by the observers that shoot() attaches, one entry for each finished capture under the
// name it was asked for. The test waits for a capture by looking here, so a name appears only once
// its pixels have arrived.
struct Shots {
    std::map<std::string, engine::Image> by_name;
};

// The linear RGBA of a pixel of a captured half-float target.
glm::vec4 pixel(const engine::Image& img, uint32_t x, uint32_t y) {
    // A pixel takes 8 bytes, four half floats of 2 bytes each, and rows follow each other without
    // padding. In an image 256 wide, pixel (128, 128) starts at (128 * 256 + 128) * 8 = 263168.
    // The coordinates are not checked against the image size.
    const size_t at = (size_t(y) * img.desc.w + x) * 8;
    glm::vec4 out;
    for (int c = 0; c < 4; ++c) {
        uint16_t h;
        // Copied out byte by byte because the image data is a plain byte buffer, which need not be
        // aligned for or typed as a 16-bit value.
        std::memcpy(&h, img.data.data() + at + size_t(c) * 2, 2);
        out[c] = glm::unpackHalf1x16(h);
    }
    return out;
}

TEST(UnitPortraitsGpu, AFrozenMemberKeepsItsPictureWhileTheBoothRendersItsEmptyStage) {
    // The parked state lives outside the App's world, so a new App does not clear it. It is reset
    // here and again at the end, which keeps this test independent of the ones that run around it.
    mm::parked::reset_for_tests();
    engine::App app;
    app.add_plugins(engine::render::window_render_plugins(engine::gpu::testing::test_window(16, 8)));
    app.add_plugin(engine::HierarchyPlugin{});
    app.add_plugin(engine::TransformPlugin{});
    app.add_plugin(engine::VisibilityPlugin{});
    app.add_plugin(std::make_unique<engine::ExtendedMaterialPlugin<mat::GameModelExt>>());
    app.add_plugin(PortraitPlugin{});
    engine::World& w = app.world();
    w.add_message<engine::AssetEvent<mm::ModelMaterial>>();
    w.init_resource<Shots>();
    booth_testing::add_booth_world_stores(w);
    w.init_resource<ui_party::GroupState>();
    w.init_resource<net::GuidIndex>();
    // The first update runs the start-up systems. The capabilities, the booths and the portrait
    // light checked below exist only after it.
    app.update();
    ASSERT_TRUE(w.res<engine::render::RenderCaps>()) << "no GL device: the render plug-in made no render capabilities";
    ASSERT_TRUE(mat::register_shaders(app));
    ASSERT_TRUE(w.res<light::BoothLight>()->portrait().light) << "the booth set-up made the portrait light";

    // The world's shared light, which the booth's variant replaces.
    engine::World& rw = app.render_app()->world();
    auto& device = rw.res_mut<engine::render::RenderDevice>()->device;
    auto shared = mat::SharedLightBuffer::create(device);
    ASSERT_TRUE(shared);
    ASSERT_TRUE(shared->write_through(mat::LightRegion::Prefix, mat::LightRegion::Points,
                                      LightBlob::model(glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0, 0, 1)).head_bytes()));
    // The buffer is moved into the render world first, and the next line takes the address of the
    // stored one. Taking it from the local before the move would leave the binding pointing at an
    // emptied object.
    rw.insert_resource(std::move(*shared));
    rw.insert_resource(engine::render::MaterialSharedStorage{&rw.res<mat::SharedLightBuffer>()->buffer()});

    // A party member whose body is a tall box filling the head shot.
    auto& store = *w.res_mut_untracked<mm::MaterialStore>();
    mm::ModelMaterials cache;
    const MaterialHandle body = mm::model_material(cache, store, std::nullopt, mm::MatFacts{}, {0});
    ASSERT_TRUE(mm::parked::realize(store, body.id()));
    const auto box = w.res_mut<engine::Assets<engine::Mesh>>()->add(entities::box_mesh(glm::vec3(0.5f, 3.0f, 0.5f)));
    const engine::Entity member = w.spawn(net::NetEntity{quarnel_protocol::events::EntityKind::Player, std::nullopt},
                                          engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Visible);
    const engine::Entity part = w.spawn(PortraitPart{box, body, std::nullopt});
    w.insert(part, engine::ChildOf{member});
    // The slot needs both entries: the roster says that member 21 belongs in party1, and the index
    // says which entity 21 is. Removing just the index entry later is what puts the member out of
    // range.
    w.res_mut<ui_party::GroupState>()->roster.push_back({"m", 21, 1, 0});
    w.res_mut<net::GuidIndex>()->map[21] = member;

    // A booth is idle when it holds a look and nothing is left to render, settle or load. A member
    // who leaves earlier than that is not frozen, so the test must reach this state first.
    const auto idle = [&] {
        const Booth& b = *w.res<Booths>()->find("party1");
        return b.look && b.wake == 0 && !b.settling && b.pending_textures.empty();
    };
    // The loop is bounded so that a booth that never settles fails the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 30 && !idle(); ++i) app.update();
    ASSERT_TRUE(idle()) << "the member's portrait finished rendering";

    const auto shoot = [&](const std::string& name, const engine::Handle<engine::Image>& image) {
        const engine::Entity shot = w.spawn(engine::Screenshot{engine::RenderTarget::to_image(image)});
        // The name is captured by value because the screenshot arrives in a later frame, long
        // after shoot() has returned.
        w.observe(shot, "keep", [name](engine::Trigger<engine::ScreenshotCaptured> t, engine::ResMut<Shots> s) {
            s->by_name.insert_or_assign(name, t.event().image);
        });
    };
    // Copied, not referenced: the freeze gives the booth another image, and this handle must go on
    // naming the old one.
    const engine::Handle<engine::Image> rendered = w.res<Booths>()->find("party1")->image;
    shoot("before", rendered);
    for (int i = 0; i < 8 && !w.res<Shots>()->by_name.contains("before"); ++i) app.update();
    ASSERT_TRUE(w.res<Shots>()->by_name.contains("before"));

    // Out of range: the picture goes to the bakes, the booth clears its stage and renders again.
    w.res_mut<net::GuidIndex>()->map.erase(21);
    app.update();
    ASSERT_TRUE(w.res<PortraitBakes>()->map.contains(21));
    EXPECT_EQ(w.res<PortraitBakes>()->map.at(21), rendered);
    EXPECT_EQ(*w.res<PortraitImages>()->image("party1"), rendered);
    const engine::Handle<engine::Image> fresh = w.res<Booths>()->find("party1")->image;
    ASSERT_NE(fresh, rendered);
    // These frames let the booth draw its cleared stage. If its camera still pointed at the old
    // image, they would overwrite the frozen picture and the comparison below would show it.
    for (int i = 0; i < 6; ++i) app.update();
    shoot("frozen", rendered);
    shoot("fresh", fresh);
    // Three captures are expected in total: "before" from the first round, then "frozen" and
    // "fresh".
    for (int i = 0; i < 8 && w.res<Shots>()->by_name.size() < 3; ++i) app.update();
    const auto& shots = w.res<Shots>()->by_name;
    ASSERT_EQ(shots.size(), 3u);

    // The portrait images are 256 by 256, so (128, 128) is the middle, where the box stands, and
    // (2, 2) is background near the corner.
    const glm::vec4 before = pixel(shots.at("before"), 128, 128);
    const glm::vec4 frozen = pixel(shots.at("frozen"), 128, 128);
    const glm::vec4 empty = pixel(shots.at("fresh"), 128, 128);
    const glm::vec4 corner = pixel(shots.at("fresh"), 2, 2);
    EXPECT_GT(before.r, 0.05f) << "the member is drawn lit";
    // Exact equality is fair here, since both captures read the same stored texels and nothing is
    // rendered again in between.
    EXPECT_EQ(frozen, before) << "the frozen picture is what the booth rendered";
    EXPECT_LT(empty.r, 0.01f) << "the booth now shows its empty stage";
    EXPECT_FLOAT_EQ(empty.a, 1.0f) << "on the portrait background";
    EXPECT_EQ(empty, corner);

    // The binding holds a pointer into the SharedLightBuffer resource, so it is taken out while
    // that buffer still exists.
    rw.remove_resource<engine::render::MaterialSharedStorage>();
    mm::parked::reset_for_tests();
}

}  // namespace
}  // namespace quarnel_app::portrait
