// The generated round sprites of the sun, the moons and the star field on the headless driver: once
// the render world has them, the main world keeps none of their pixels.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "quarnel_world/sun/plugin.hpp"
#include "tests/fixtures/offscreen_window.hpp"

namespace {

namespace sun = quarnel_world::sun;

template <class M>
std::vector<engine::AssetId<engine::Image>> textures_of(engine::World& w) {
    std::vector<engine::AssetId<engine::Image>> out;
    w.res<engine::Assets<M>>()->for_each([&](engine::AssetId<M>, const M& m) {
        if (m.base.base_color_texture) out.push_back(m.base.base_color_texture->id());
    });
    return out;
}

TEST(CelestialGpu, GeneratedSpritesGiveUpTheirPixelsOnceOnTheGpu) {
    engine::App app;
    app.add_plugins(engine::render::window_render_plugins(quarnel_fixtures::offscreen_window(8, 8)));
    engine::init_asset<sun::CelestialMaterial>(app.world());
    engine::init_asset<sun::StarMaterial>(app.world());
    app.update();
    if (!app.world().res<engine::render::RenderCaps>()) QUARNEL_NO_GPU("the render plug-in made none");
    // No installation: every body and the star field take a generated sprite.
    sun::setup_sun(app.world());
    auto sprites = textures_of<sun::CelestialMaterial>(app.world());
    const auto stars = textures_of<sun::StarMaterial>(app.world());
    sprites.insert(sprites.end(), stars.begin(), stars.end());
    ASSERT_EQ(sprites.size(), 6u) << "five bodies and the star field";
    for (int i = 0; i < 2; ++i) app.update();
    const auto* gpu = app.render_app()->world().res<engine::render::RenderAssets>();
    ASSERT_NE(gpu, nullptr);
    const auto& images = *app.world().res<engine::Assets<engine::Image>>();
    for (const auto id : sprites) {
        ASSERT_NE(gpu->image(id), nullptr) << id.index;
        ASSERT_NE(images.get(id), nullptr) << id.index;
        EXPECT_TRUE(images.get(id)->data.empty()) << "the main world still holds the pixels of sprite " << id.index;
    }
}

}  // namespace
