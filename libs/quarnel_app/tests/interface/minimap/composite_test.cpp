// The indoor minimap's composite: tile entities kept slot by slot as the tile list grows and
// shrinks, one material per tile image, the stacking depths; and on the headless driver, two turned
// tiles cut at 224/255 rendered into the 256 × 256 image, against a golden picture.
//
// To take a new golden picture, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/golden/minimap_composite_256.png and commit it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "quarnel_app/interface/minimap/composite.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/render2d/ui_pass/material.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"

namespace quarnel_app::minimap::composite {
namespace {

namespace golden = quarnel_app::testing::golden;
using engine::Handle;
using engine::Image;

// What the test lists each frame.
struct Listing {
    MinimapComposite next;
};

// Copies the listing instead of moving it, because drive_composite empties the resource each
// frame. The same tiles are thus listed again on every update until a test changes `next`.
void hand_over(engine::Res<Listing> listing, engine::ResMut<MinimapComposite> out) { *out = listing->next; }

// Both update systems touch MinimapComposite, so the explicit order matters: if drive_composite
// ran first, it would see the previous frame's emptied list. The rig comes from the startup
// system, so a test has to update once before it reads CompositeRig.
void add_composite(engine::App& app) {
    app.init_resource<MinimapComposite>();
    app.init_resource<Listing>();
    app.add_systems(engine::Startup, engine::system<&setup_composite>("test::setup_composite"));
    app.add_systems(engine::Update, engine::system<&hand_over>("test::hand_over"));
    app.add_systems(engine::Update, engine::system<&drive_composite>("test::drive_composite").after<&hand_over>());
}

// Images are dealt out in turn, so ten tiles over two images alternate between them. A tile's
// order equals its index, which lets the tests work out the depth of a slot. `images` must not be
// empty, since its size is the divisor.
std::vector<CompositeTile> tiles(size_t n, const std::vector<Handle<Image>>& images) {
    std::vector<CompositeTile> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back({images[i % images.size()], glm::vec2(float(i), 0), glm::vec2(8), uint64_t(i), 0.0f});
    return out;
}

TEST(MinimapComposite, TileSlotsAreReusedGrownAndCut) {
    engine::App app;
    // No render plug-in is added here, so the asset stores that the composite uses are registered
    // by hand and the test needs no GPU.
    engine::init_asset<Image>(app.world());
    engine::init_asset<engine::Mesh>(app.world());
    engine::init_asset<ui_pass::UiQuadMaterial>(app.world());
    add_composite(app);
    engine::World& w = app.world();
    const std::vector<Handle<Image>> images{w.res_mut<engine::Assets<Image>>()->add(Image::solid(1, 1, {255, 0, 0, 255})),
                                            w.res_mut<engine::Assets<Image>>()->add(Image::solid(1, 1, {0, 255, 0, 255}))};
    app.update();
    const CompositeRig& rig = *w.res<CompositeRig>();
    EXPECT_FALSE(w.get<engine::Camera>(rig.camera)->active) << "inactive when spawned";

    // Runs one frame with n tiles and returns a copy of the spawned entities, so a list from an
    // earlier frame can still be compared after the rig has changed its own.
    auto frame = [&](bool active, size_t n) {
        w.res_mut<Listing>()->next = MinimapComposite{tiles(n, images), active};
        app.update();
        EXPECT_TRUE(w.res<MinimapComposite>()->tiles.empty()) << "the list is emptied";
        return w.res<CompositeRig>()->spawned;
    };
    const auto ten = frame(true, 10);
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_TRUE(w.get<engine::Camera>(rig.camera)->active);
    EXPECT_EQ(w.res<CompositeRig>()->materials.size(), 2u) << "tiles of one image share its material";
    EXPECT_EQ(w.res<engine::Assets<ui_pass::UiQuadMaterial>>()->len(), 2u);
    for (engine::Entity e : ten) EXPECT_TRUE(w.get<engine::RenderLayers>(e)->intersects(engine::RenderLayers::only(24)));

    const auto four = frame(true, 4);
    ASSERT_EQ(four.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(four[i], ten[i]) << "slot " << i << " kept";
    for (size_t i = 4; i < 10; ++i) EXPECT_FALSE(w.alive(ten[i])) << "slot " << i << " despawned";
    // Order 3 of 4 lies at 3 / 4 × 100 − 50.
    EXPECT_FLOAT_EQ(w.get<engine::Transform>(four[3])->translation.z, 25.0f);
    // Kept slots must be placed again when the tile count changes, because the count is the
    // divisor: slot 3 lay at 3 / 10 × 100 − 50 = −20 in the ten-tile frame and lies at 25 now.
    EXPECT_FLOAT_EQ(w.get<engine::Transform>(four[0])->translation.z, -50.0f);

    const auto again = frame(true, 10);
    ASSERT_EQ(again.size(), 10u);
    // Only slots 4 to 9 were refilled. None of them may equal an entity of the first frame, so a
    // stale handle to a despawned tile cannot match a new one.
    std::set<engine::Entity> fresh(again.begin() + 4, again.end());
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(fresh.count(ten[i]), 0u);
    EXPECT_EQ(fresh.size(), 6u) << "six new entities";
    EXPECT_EQ(w.res<engine::Assets<ui_pass::UiQuadMaterial>>()->len(), 2u) << "no material made twice";

    // Active with no tiles: nothing drawn but the camera still clears. Inactive: all go, camera off.
    EXPECT_TRUE(frame(true, 0).empty());
    EXPECT_TRUE(w.get<engine::Camera>(rig.camera)->active);
    // Three tiles are spawned first so that the inactive frame has something to remove. That frame
    // still lists three, so it is the flag and not an empty list that clears them.
    frame(true, 3);
    const auto gone = frame(false, 3);
    EXPECT_TRUE(gone.empty());
    EXPECT_FALSE(w.get<engine::Camera>(rig.camera)->active);
}

TEST(MinimapComposite, LaterTilesStackOverEarlierOnesAndTurnTheOtherWay) {
    for (size_t n : {1u, 2u, 5u})
        for (size_t order = 0; order < n; ++order) {
            // With five tiles the depths are −50, −30, −10, 10 and 30: dividing by the count keeps
            // every order below it under 50.
            const engine::Transform t = tile_transform({{}, {3, -4}, {20, 10}, order, 0.5f}, n);
            EXPECT_FLOAT_EQ(t.translation.z, -50.0f + 100.0f * float(order) / float(n)) << order << " of " << n;
            EXPECT_EQ(t.translation.x, 3.0f);
            EXPECT_EQ(t.scale, glm::vec3(20, 10, 1));
            // The angle of the quaternion comes out positive for either direction of turn, so the
            // direction has to be read from the axis in the next check.
            EXPECT_NEAR(glm::angle(t.rotation), 0.5f, 1e-6);
            EXPECT_LT(glm::axis(t.rotation).z, 0.0f) << "turned by −rotation about z";
        }
    const ui_pass::UiQuadMaterial m = tile_material(Handle<Image>::fixed(9));
    EXPECT_FLOAT_EQ(m.alpha_ref, 224.0f / 255.0f);
    EXPECT_EQ(m.mask_rect, glm::vec4(0, 0, -1, -1));
    EXPECT_EQ(m.uv_clamp, glm::vec4(1, 1, 0, 0));
    EXPECT_FALSE(m.additive || m.circular || m.desaturate || m.premultiplied || m.gamma_texel);
}

// IEEE half to float.
float half(uint16_t h) {
    const uint32_t sign = uint32_t(h >> 15) << 31, exp = (h >> 10) & 0x1F, mant = h & 0x3FF;
    // A zero exponent means zero or a subnormal, which has no implicit leading one: the value is
    // mant × 2^-24, so 0x0001 gives 2^-24.
    if (exp == 0) return (sign ? -1.0f : 1.0f) * std::ldexp(float(mant), -24);
    // The exponent bias goes from 15 to 127, hence + 112, and the mantissa widens from 10 to 23
    // bits, hence the shift by 13. For example, 0x3800 has exponent 14, which becomes 126 and
    // gives 0.5. Exponent 31 marks infinity or NaN and must map to 255, not 143.
    uint32_t bits = sign | ((exp == 31 ? 255 : exp + 112) << 23) | (mant << 13);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The screenshot observer appends here, and the test polls this resource to learn that a capture
// has arrived.
struct Shots {
    std::vector<Image> images;
};

TEST(MinimapCompositeGpu, TwoTurnedTilesCutAtTheAlphaReference) {
    engine::App app;
    app.add_plugins(engine::render::window_render_plugins(engine::gpu::testing::test_window(64, 64)));
    shaders::plugin(app);
    app.add_plugin(quarnel_world::ffx_glow::FfxGlowPlugin{});
    app.add_plugin(ui_pass::PlayerUiPlugin{});
    add_composite(app);
    app.init_resource<Shots>();
    app.update();
    if (!app.world().res<engine::render::RenderCaps>()) QUARNEL_NO_GPU("the render plug-in made none");
    engine::World& w = app.world();

    // A 16 × 16 tile: opaque in a ring, alpha 0.8 (below the cut) in the middle, clear outside.
    auto tile = [&](std::array<uint8_t, 3> rgb) {
        Image img = Image::solid(16, 16, {0, 0, 0, 0});
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                // 7.5 is the middle of the indices 0 to 15. Pixels on the outer border lie at
                // least 7.52 away and are clear, so the square edge of a turned tile never shows.
                const float r = std::hypot(float(x) - 7.5f, float(y) - 7.5f);
                uint8_t* p = &img.data[(size_t(y) * 16 + x) * 4];
                // 204 / 255 is 0.8, below the material's reference of 224 / 255 (about 0.88), so
                // the middle is discarded although it is far from transparent.
                const uint8_t a = r < 3.5f ? 204 : r < 7.5f ? 255 : 0;
                p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2], p[3] = a;
            }
        return w.res_mut<engine::Assets<Image>>()->add(std::move(img));
    };
    const Handle<Image> red = tile({230, 40, 40}), blue = tile({40, 60, 230});
    // Blue has order 1 and so lies at depth 0 over red's −50 where the two overlap. The tiles
    // differ in size, centre and direction of turn, so a mix-up of axes or signs changes the
    // picture.
    w.res_mut<Listing>()->next = MinimapComposite{
        {CompositeTile{red, {-30, 20}, {120, 80}, 0, glm::quarter_pi<float>()},
         CompositeTile{blue, {25, -15}, {100, 100}, 1, -0.3f}},
        true};
    for (int i = 0; i < 4; ++i) app.update();
    const Handle<Image> target = w.res<CompositeRig>()->image;
    const engine::Entity e = w.spawn(engine::Screenshot{engine::RenderTarget::to_image(target)});
    w.observe(e, "keep", [](engine::Trigger<engine::ScreenshotCaptured> t, engine::ResMut<Shots> s) {
        s->images.push_back(t.event().image);
    });
    // The capture arrives through the observer during a later update, so the loop stops at the
    // first image and gives up after eight frames. The assertion below then keeps images[0] from
    // being read out of an empty list.
    for (int i = 0; i < 8 && w.res<Shots>()->images.empty(); ++i) app.update();
    ASSERT_FALSE(w.res<Shots>()->images.empty()) << "no capture of the composite";
    const Image& shot = w.res<Shots>()->images[0];
    ASSERT_EQ(shot.desc.w, kSide);
    ASSERT_EQ(shot.desc.h, kSide);
    ASSERT_EQ(shot.data.size(), size_t(kSide) * kSide * 8) << "four half floats a pixel";

    // Linear colour to display bytes for the picture.
    golden::Picture got{kSide, kSide, std::vector<uint8_t>(size_t(kSide) * kSide * 3)};
    // Alpha is kept apart because the picture holds three bytes a pixel; it is checked on its own
    // below.
    std::vector<float> alpha(size_t(kSide) * kSide);
    for (size_t i = 0; i < alpha.size(); ++i) {
        uint16_t hv[4];
        std::memcpy(hv, &shot.data[i * 8], 8);
        for (int c = 0; c < 3; ++c) {
            const float l = std::clamp(half(hv[c]), 0.0f, 1.0f);
            // The sRGB transfer curve, linear near black and a power curve above. A linear 0.5
            // becomes about 0.735 and is stored as 188.
            const float s = l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
            got.rgb[i * 3 + c] = uint8_t(std::lround(s * 255.0f));
        }
        alpha[i] = half(hv[3]);
    }
    // Every pixel is opaque: the clear is opaque black and drawn texels are written opaque.
    EXPECT_TRUE(std::all_of(alpha.begin(), alpha.end(), [](float a) { return std::abs(a - 1.0f) < 1e-3f; }));
    // The middle of each tile (alpha 0.8) is cut: black shows; the ring is drawn. Image y runs down,
    // composite y up, so a centre (x, y) lies at pixel (128 + x, 128 − y).
    auto px = [&](int x, int y) { return golden::pixel(got, uint32_t(128 + x), uint32_t(128 - y)); };
    EXPECT_LT(px(25, -15)[2], 10) << "blue tile's middle is cut";
    // The 16 texels span 100 units, 6.25 each, so 30 units from the centre is 4.8 texels, between
    // the ring's limits of 3.5 and 7.5. The tile is square and the ring round, so its turn does
    // not move this sample off the ring.
    EXPECT_GT(px(25 + 30, -15)[2], 150) << "blue tile's ring";
    EXPECT_LT(px(-120, 120)[0] + px(-120, 120)[1] + px(-120, 120)[2], 5) << "clear outside the tiles";
    golden::match_golden(got, "minimap_composite_256.png", golden::update_requested());
}

}  // namespace
}  // namespace quarnel_app::minimap::composite
