// The booth registry: the twenty booths of the start-up set-up with their images, cameras and stage
// roots, the hidden warm-up booth, the frames that map to booths, the switches, and the plug-in's
// resources and order.
#include "quarnel_app/tests/game/portrait/booth_world.hpp"
#include "quarnel_app/game/portrait/registry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "quarnel_app/game/pipe_warm.hpp"
#include "quarnel_app/game/portrait/create_scene.hpp"
#include "quarnel_app/game/portrait/plugin.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/model_mat/instance_tint.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::portrait {
namespace {

using quarnel_world::ffx_glow::FfxGlow;

// Runs the booth start-up on a bare world and compares the result with the booth table row by row,
// then checks the name and switch functions and the plug-in as a whole. The fixture puts in the
// image store and the two registries, runs setup_booths once and hands each of its tests the
// filled world. The two tests built on it only differ in what they add: the first reads the world
// as it stands, the second spawns the warm-up booth beside it. The remaining tests need no
// fixture; the last one builds an app, adds the plug-in to resources that already exist and runs
// one frame.
class BoothSetUp : public ::testing::Test {
protected:
    void SetUp() override {
        w.init_resource<engine::Assets<engine::Image>>();
        w.init_resource<PortraitImages>();
        w.init_resource<Booths>();
        const auto id = w.register_system("setup_booths", &setup_booths);
        // A fatal failure in SetUp keeps the test body from running, so the tests may rely on the
        // registries having been filled.
        ASSERT_TRUE(w.run_system(id));
    }
    struct Cam {
        engine::Camera camera;
        engine::RenderLayers layers;
        FfxGlow glow;
    };
    // Copies the camera components out of the query, keyed by booth name. A camera lacking one of
    // the four components is not matched, and emplace drops a second camera of the same name, so a
    // size of 20 means twenty different names with complete cameras.
    std::map<std::string, Cam> cameras() {
        std::map<std::string, Cam> out;
        for (auto [tag, cam, layers, glow] :
             w.query<const BoothCam&, const engine::Camera&, const engine::RenderLayers&, const FfxGlow&>())
            out.emplace(tag.name, Cam{cam, layers, glow});
        return out;
    }
    engine::World w;
};

TEST_F(BoothSetUp, TwentyBoothsWithTheirImagesLayersAndOrders) {
    const Booths& booths = *w.res<Booths>();
    const PortraitImages& portraits = *w.res<PortraitImages>();
    const auto& images = *w.res<engine::Assets<engine::Image>>();
    const auto cams = cameras();
    ASSERT_EQ(booths.map.size(), 20u);
    ASSERT_EQ(portraits.entries.size(), 20u);
    ASSERT_EQ(cams.size(), 20u);
    std::vector<int> orders;
    // The row number matters as well as the row: rows below kPortraitBooths are the portraits, so
    // moving a row across that bound changes the clear colour and glow expected of it.
    for (size_t row = 0; row < kBoothTable.size(); ++row) {
        const BoothRow& b = kBoothTable[row];
        SCOPED_TRACE(std::string(b.name));
        const Booth* booth = booths.find(b.name);
        ASSERT_NE(booth, nullptr);
        EXPECT_EQ(booth->layers, engine::RenderLayers::only(b.layer));
        ASSERT_NE(portraits.image(b.name), nullptr);
        EXPECT_EQ(portraits.image(b.name)->id(), booth->image.id());
        const engine::Image* img = images.get(booth->image);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->size(), glm::uvec2(b.side, b.side));
        EXPECT_EQ(img->desc.fmt, engine::gpu::Format::RGBA16F);
        // RGBA16F takes four channels of two bytes, so 8 bytes a pixel: a side of 64 would give 64
        // * 64 * 8 = 32768 bytes.
        EXPECT_EQ(img->data.size(), size_t(b.side) * b.side * 8);
        // all_of also holds for an empty range; the size check before it is what makes this one
        // say something.
        EXPECT_TRUE(std::all_of(img->data.begin(), img->data.end(), [](uint8_t v) { return v == 0; }));
        EXPECT_TRUE(img->desc.usage & engine::gpu::Attachment);
        EXPECT_TRUE(img->desc.usage & engine::gpu::Sampled);
        EXPECT_TRUE(img->desc.usage & engine::gpu::CopyDst);
        // The stage root sees the booth's layer and nothing else.
        const auto* stage_layers = w.get<engine::RenderLayers>(booth->stage);
        ASSERT_NE(stage_layers, nullptr);
        EXPECT_EQ(*stage_layers, booth->layers);
        ASSERT_NE(w.get<engine::Visibility>(booth->stage), nullptr);
        EXPECT_EQ(*w.get<engine::Visibility>(booth->stage), engine::Visibility::Visible);

        const Cam& cam = cams.at(std::string(b.name));
        EXPECT_EQ(cam.camera.order, b.order);
        EXPECT_EQ(cam.layers, booth->layers);
        EXPECT_EQ(cam.camera.target.image.id(), booth->image.id());
        EXPECT_TRUE(cam.camera.hdr);
        EXPECT_EQ(cam.camera.msaa, 1u);
        orders.push_back(cam.camera.order);
        // Portraits: the dark opaque background and full glow; panes clear to nothing.
        const bool portrait = row < kPortraitBooths;
        // The clear colour is optional and the lines below dereference it, so this has to be a
        // fatal check.
        ASSERT_TRUE(cam.camera.clear);
        EXPECT_EQ(cam.camera.clear->a, portrait ? 1.0f : 0.0f);
        if (portrait) {
            // The clear colour is linear: ((0.055 + 0.055) / 1.055) ^ 2.4 is about 0.0044.
            EXPECT_NEAR(cam.camera.clear->r, 0.00439f, 1e-4f);  // sRGB 0.055
        }
        EXPECT_EQ(cam.camera.output_clear.has_value(), b.name == "glue");
        // The glue booth is picked out by name before the portrait test, so its own glow value
        // wins whichever side of kPortraitBooths its row is on.
        const FfxGlow want = b.name == "glue" ? FfxGlow{1.0f, 1} : portrait ? FfxGlow{1.0f, 2} : FfxGlow{0.0f, 2};
        EXPECT_EQ(cam.glow, want);
    }
    // Consecutive orders from −100 to −79 but for the gap at −82 and −81.
    std::sort(orders.begin(), orders.end());
    std::vector<int> want;
    // The range holds 22 values and loses two, which leaves one for each of the 20 booths. Since
    // the sorted lists must be equal, two booths sharing an order would fail here too.
    for (int o = -100; o <= -79; ++o)
        if (o != -82 && o != -81) want.push_back(o);
    EXPECT_EQ(orders, want);
    // The pre-game scene's two extra roots on the glue booth's layer.
    const auto* scene = w.res<glue_booth::CreateScene>();
    ASSERT_NE(scene, nullptr);
    for (engine::Entity root : {scene->art_root, scene->pet_root}) {
        ASSERT_NE(w.get<engine::RenderLayers>(root), nullptr);
        EXPECT_EQ(*w.get<engine::RenderLayers>(root), engine::RenderLayers::only(20));
    }
}

TEST_F(BoothSetUp, TheWarmBoothIsOnLayer22AndNoRegisteredBooth) {
    engine::CommandQueue queue;
    engine::Commands commands(w, queue);
    // The spawn is only recorded in the queue. The warm-up camera's components can be read once
    // apply has run, so the lookups must stay below it.
    const WarmBooth warm = spawn_warm_booth(commands, *w.res_mut<engine::Assets<engine::Image>>());
    queue.apply(w);
    EXPECT_EQ(warm.layers, engine::RenderLayers::only(22));
    const auto* cam = w.get<engine::Camera>(warm.camera);
    ASSERT_NE(cam, nullptr);
    // One above the highest registered order, −79, so the warm-up camera shares its order with no
    // booth.
    EXPECT_EQ(cam->order, -78);
    EXPECT_TRUE(cam->active);
    EXPECT_EQ(*w.get<engine::RenderLayers>(warm.camera), warm.layers);
    // Without the BoothCam tag the camera is passed over by queries that ask for it, such as the
    // one in cameras().
    EXPECT_EQ(w.get<BoothCam>(warm.camera), nullptr);
    EXPECT_EQ(w.res<Booths>()->map.size(), 20u);
    EXPECT_EQ(w.res<PortraitImages>()->entries.size(), 20u);
    const engine::Image* img = w.res<engine::Assets<engine::Image>>()->get(cam->target.image);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->size(), glm::uvec2(256, 256));
    EXPECT_EQ(img->desc.fmt, engine::gpu::Format::RGBA16F);
}

TEST(ModelPaneBooth, OnlyTheWholeNameInItsOwnCaseMaps) {
    struct Case {
        const char* frame;
        std::optional<std::string_view> booth;
    };
    // Several frames may share a booth, as the two dress-up frames do. The rest are near misses:
    // wrong case, one letter short, one letter over, no name at all, and a booth's name in place
    // of a frame's.
    const Case cases[] = {
        {"CharacterModelFrame", "paperdoll"}, {"TabardModel", "paperdoll"},       {"PetModelFrame", "petdoll"},
        {"InspectModelFrame", "inspect"},     {"PetStableModel", "stable"},       {"DressUpModel", "dressup"},
        {"AuctionDressUpModel", "dressup"},   {"charactermodelframe", std::nullopt}, {"CharacterModelFram", std::nullopt},
        {"CharacterModelFrameX", std::nullopt}, {"", std::nullopt},               {"player", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(model_pane_booth(c.frame), c.booth) << c.frame;
}

TEST(PortraitTestSwitch, NonEmptyTextTurnsItOnAndTheCacheKeepsTheFirstAnswer) {
    struct Case {
        std::optional<std::string_view> value;
        bool on;
    };
    // Only emptiness counts, not meaning, so "0" turns the switch on. The byte 0xff never occurs
    // in UTF-8 text, and such a value counts as off.
    const Case cases[] = {{std::nullopt, false}, {"", false}, {"1", true}, {"0", true}, {"\xff", false}};
    for (const Case& c : cases) {
        // A new cache for each case, or the first case's answer would be given for all of them.
        std::optional<bool> cache;
        {
            // Held in an optional so that either branch can build it and it ends with the block,
            // before the flipped value is set.
            std::optional<engine::env::ScopedEnv> env;
            if (c.value)
                env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{{"QUARNEL_PORTRAIT_TEST", *c.value}});
            else
                env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{});
            EXPECT_EQ(test_mode(cache), c.on) << (c.value ? *c.value : "unset");
        }
        // The variable now says the opposite: after "1" it is empty, after unset it is "1". A
        // second reading would therefore change the answer, and only the cache can keep it.
        engine::env::ScopedEnv flipped{{"QUARNEL_PORTRAIT_TEST", c.on ? "" : "1"}};
        EXPECT_EQ(test_mode(cache), c.on) << "read once";
    }
}

TEST(PortraitPlugin, KeepsWhatExistsAndChainsRevisionsBeforeGating) {
    engine::App app;
    app.init_resource<engine::Assets<engine::Image>>();
    booth_testing::add_booth_world_stores(app.world());
    // The rate and the "mouseover" entry are in place before the plug-in is added, so the checks
    // below tell a kept value from a default put over it.
    app.insert_resource(PaneRate{false});
    PortraitImages earlier;
    earlier.entries.emplace("mouseover", PortraitTexture{"Interface\\X"});
    app.insert_resource(std::move(earlier));
    app.add_plugin(PortraitPlugin{});
    engine::World& w = app.world();
    EXPECT_FALSE(w.res<PaneRate>()->half);
    EXPECT_TRUE(w.res<PortraitImages>()->entries.contains("mouseover"));
    EXPECT_NE(w.res<GxAspect>(), nullptr);
    EXPECT_FLOAT_EQ(w.res<GxAspect>()->v, 1.3333334f);
    EXPECT_NE(w.res<BoothPanes>(), nullptr);
    EXPECT_NE(w.res<StableStandIn>(), nullptr);
    ASSERT_NE(w.res<pipe_warm::WarmViewMakers>(), nullptr);
    EXPECT_TRUE(bool(w.res<pipe_warm::WarmViewMakers>()->booth));
    const std::vector<std::string> order = w.schedules().entry(engine::Update).order(w);
    // Gives the position of the first system whose name contains the text. A name that is not
    // found is reported by the EXPECT_NE and yields the list's length, which is behind every real
    // position.
    auto at = [&order](std::string_view part) {
        const auto it = std::find_if(order.begin(), order.end(),
                                     [part](const std::string& name) { return name.find(part) != std::string::npos; });
        EXPECT_NE(it, order.end()) << part;
        return it - order.begin();
    };
    EXPECT_LT(at("portrait::bump_model_revision"), at("portrait::gate_booth_cameras"));
    EXPECT_LT(at("portrait::bump_model_revision"), at("portrait::sync_portraits"));
    EXPECT_LT(at("portrait::sync_portraits"), at("portrait::gate_booth_cameras"));

    // Without the warm-up pass and with nothing wanted, the first frame turns every booth camera off.
    w.add_message<engine::AssetEvent<quarnel_world::model_mat::ModelMaterial>>();
    booth_testing::add_booth_world_stores(w);
    app.update();
    EXPECT_EQ(w.res<Booths>()->map.size(), 20u);
    // The twenty start-up portraits and the "mouseover" entry from before; start-up adds to the
    // registry and does not replace it.
    EXPECT_EQ(w.res<PortraitImages>()->entries.size(), 21u);
    size_t active = 0, seen = 0;
    for (auto [tag, cam] : w.query<const BoothCam&, const engine::Camera&>()) {
        (void)tag;
        ++seen;
        // A bool adds 0 or 1, so this counts the cameras that are on. The separate count of
        // cameras seen rules out a zero that comes from an empty query.
        active += cam.active;
    }
    EXPECT_EQ(seen, 20u);
    EXPECT_EQ(active, 0u);
}

}  // namespace
}  // namespace quarnel_app::portrait
