// The loading cover end to end on the headless driver: the viewer's world over the generated
// fixture installation with the player-UI pass, the node interface, the cover's plug-in and the
// warm-up pass. A world entry into Testland shows the map's art with a bar that moves (a golden
// picture while it is part-way), the keys and clicks of the covered frames reach nobody, the cover
// drops once the world is ready and the warm-up has let it go, and a logout blacks the window out.
//
// To take new pictures as the golden ones, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look
// at libs/quarnel_app/tests/golden/loading_cover_*.png and commit them.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/core/switches.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/screens/loading_screen.hpp"
#include "quarnel_app/screens/loading_screen/driver.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/game/pipe_warm.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_app/interface/ui_script/lifecycle.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/worldview/worldview.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "quarnel_app/tests/game/char_select/roster_rows.hpp"

namespace quarnel_app::loading_screen::cover_scene_test {
namespace {

namespace fs = std::filesystem;
namespace golden = quarnel_app::testing::golden;
using engine::Image;
using char_select::ClientState;

constexpr uint32_t kW = 320, kH = 180;
constexpr uint64_t kCharacter = 0x51;
// The window's centre, where the probe button lies.
constexpr int kPointerX = 160, kPointerY = 90;

// A button over the whole window beneath the cover: under the cover the pointer must not reach it.
struct Probe {};

// What the readers of the frame (after the cover's input step) got to see.
struct Heard {
    size_t keys = 0, clicks = 0;  // messages
    bool key_state = false, button_state = false;
    engine::Interaction probe = engine::Interaction::None;
};

void listen(engine::MessageReader<engine::platform::KeyboardInput> keys,
            engine::MessageReader<engine::platform::MouseButtonInput> clicks, engine::Res<engine::platform::InputState> input,
            engine::Query<const engine::Interaction&, engine::With<Probe>> probe, engine::ResMut<Heard> heard) {
    Heard& h = heard.edit();
    h.keys += keys.read().size();
    h.clicks += clicks.read().size();
    const auto& in = input.get();
    h.key_state = h.key_state || !in.keys.get_pressed().empty() || !in.keys.get_just_pressed().empty() ||
                  !in.keys.get_just_released().empty();
    h.button_state = h.button_state || !in.mouse.get_pressed().empty() || !in.mouse.get_just_pressed().empty() ||
                     !in.mouse.get_just_released().empty();
    for (auto [i] : probe) h.probe = std::max(h.probe, i);
}

struct Shots {
    std::vector<Image> images;
};

// Pushes platform events as the window system would deliver them.
bool push_key(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_W;
    e.key.keysym.sym = SDLK_w;
    return SDL_PushEvent(&e) == 1;
}
bool push_click(bool down) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = kPointerX;
    move.motion.y = kPointerY;
    move.motion.xrel = 3;
    SDL_Event click{};
    click.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    click.button.x = kPointerX;
    click.button.y = kPointerY;
    return SDL_PushEvent(&move) == 1 && SDL_PushEvent(&click) == 1;
}

// One booted viewer with the cover; the test steps its frames.
class CoverRun {
public:
    explicit CoverRun(const fs::path& data) : env_(quarnel_app::testing::golden::viewer_scene_env(data, false)) {
        quarnel_world::worldview::boot(app, {"0.0.1", "test", "test", "test", "", "test", "", false});
        quarnel_app::shaders::plugin(app);
        app.add_plugin(ui_pass::PlayerUiPlugin{});
        app.add_plugin(std::make_unique<ui_text::engine::gpu::UiTextPlugin>());
        app.add_plugin(LoadingScreenPlugin{});
        app.add_plugin(std::make_unique<engine::FnPlugin>("quarnel_app::pipe_warm::plugin", &pipe_warm::plugin));
        engine::init_state(w, ClientState::Login);
        // The character picked on the selection screen stands on the fixture's map.
        w.insert_resource(roster_rows::roster_of(kCharacter, {{kCharacter, quarnel_fixtures::installation::kMapId}}));
        app.init_resource<Heard>();
        app.init_resource<Shots>();
        app.add_systems(engine::Update, engine::system<&listen>("cover_scene_test::listen"));
        engine::Node whole;
        whole.position = engine::PositionType::Absolute;
        whole.width = engine::Val::percent(100);
        whole.height = engine::Val::percent(100);
        w.spawn(whole, engine::Button{}, engine::Interaction::None, Probe{});
    }
    bool has_gpu() { return w.res<engine::render::RenderCaps>() != nullptr; }

    const LoadingScreen& cover() { return *w.res<LoadingScreen>(); }
    const pipe_warm::WarmPass& warm() { return *w.res<pipe_warm::WarmPass>(); }
    Heard take_heard() { return std::exchange(*w.res_mut<Heard>(), Heard{}); }
    void in_world(bool yes) { w.res_mut<engine::State<ClientState>>()->current = yes ? ClientState::InWorld : ClientState::Login; }
    // The bar's fill as the layout placed it, in physical pixels.
    float fill_width() {
        float width = -1;
        for (auto [c] : w.query<const engine::ComputedNode&, engine::With<LoadingBarFill>>()) width = c.size.x;
        return width;
    }
    bool presentable() { return loading_screen::presentable(*w.res<quarnel_world::terrain::WorldLoadProgress>()); }

    std::optional<Image> screenshot() {
        const engine::Entity e = w.spawn(engine::Screenshot::primary_window());
        w.observe(e, "keep", [](engine::Trigger<engine::ScreenshotCaptured> t, engine::ResMut<Shots> s) {
            s->images.push_back(t.event().image);
        });
        for (int i = 0; i < 6 && w.res<Shots>()->images.empty(); ++i) app.update();
        auto& images = w.res_mut<Shots>()->images;
        if (images.empty()) return std::nullopt;
        Image shot = std::move(images.back());
        images.clear();
        return shot;
    }

    engine::env::ScopedEnv env_;
    quarnel_app::testing::golden::ParkedReset parked_;
    engine::App app;
    engine::World& w = app.world();
};

class LoadingCoverScene : public quarnel_app::testing::golden::InstalledScene<LoadingCoverScene> {
public:
    static constexpr const char* kFolder = "quarnel-loading-cover";

};

std::optional<golden::Picture> shoot(CoverRun& run) {
    auto shot = run.screenshot();
    if (!shot) {
        ADD_FAILURE() << "no capture";
        return std::nullopt;
    }
    EXPECT_EQ(std::pair(shot->desc.w, shot->desc.h), std::pair(kW, kH));
    return golden::rgb_of(*shot);
}

TEST_F(LoadingCoverScene, WorldEntryShowsTheMapsArtAndAMovingBarSwallowsInputDropsAfterTheWarmUpAndALogoutBlacksOut) {
    const bool update = update_;
    CoverRun run(*data_);
    run.app.update();
    if (!run.has_gpu()) {
        QUARNEL_NO_GPU("the render plug-in made none");
    }
    ASSERT_FALSE(run.cover().up);

    // The server confirms the entry while the client is still outside the world; the entry
    // interface load starts with it and holds the bar at 0.8 of its length until it progresses.
    run.w.write(net::EnteredWorldMessage{});
    run.w.insert_resource(ui_script::lifecycle::PendingEntryUiLoad{0, 4});
    run.app.update();
    ASSERT_TRUE(run.cover().up);
    EXPECT_TRUE(run.cover().awaiting_snap);
    EXPECT_EQ(run.cover().map, std::optional<uint32_t>(quarnel_fixtures::installation::kMapId));
    run.in_world(true);
    run.w.write(net::WorldportMessage{std::nullopt, quarnel_fixtures::installation::kMapId, -266, -300, 40, 0, 0});

    // The world loads behind the cover; the bar never moves back.
    float width = run.fill_width();
    bool warm_started_under_cover = false;
    int frame = 0;
    for (; frame < 2000 && !(run.presentable() && quarnel_world::worldview::world_loaded(run.w) && run.cover().shown >= 0.8f); ++frame) {
        run.app.update();
        ASSERT_TRUE(run.cover().up) << "frame " << frame;
        EXPECT_GE(run.fill_width(), width) << "frame " << frame;
        width = run.fill_width();
        warm_started_under_cover = warm_started_under_cover || run.warm().started_at.has_value();
    }
    ASSERT_LT(frame, 2000) << "the world behind the cover did not finish loading";
    EXPECT_TRUE(run.cover().art_resolved) << "the map's art is on the backdrop";

    // Keys and clicks of the covered frames reach nobody, nor does the pointer hover the probe.
    run.take_heard();
    ASSERT_TRUE(push_key(true));
    ASSERT_TRUE(push_click(true));
    run.app.update();
    ASSERT_TRUE(push_key(false));
    ASSERT_TRUE(push_click(false));
    run.app.update();
    const Heard covered = run.take_heard();
    EXPECT_EQ(covered.keys, 0u);
    EXPECT_EQ(covered.clicks, 0u);
    EXPECT_FALSE(covered.key_state);
    EXPECT_FALSE(covered.button_state);
    EXPECT_EQ(covered.probe, engine::Interaction::None);

    // The cover with the map's art and the bar part-way.
    const float part_way = run.fill_width();
    EXPECT_NEAR(part_way, 0.8f * 0.525f * 240.0f, 1.0f) << "0.8 of the bar's 52.5 % of the 240-pixel frame";
    const auto art = shoot(run);
    ASSERT_TRUE(art);
    golden::match_golden(*art, "loading_cover_art_320x180.png", update);
    const uint8_t* side = golden::pixel(*art, 10, 90);
    EXPECT_LE(int(side[0]) + side[1] + side[2], 6) << "the root is black beside the 4 : 3 frame";
    const uint8_t* middle = golden::pixel(*art, 160, 60);
    EXPECT_GT(int(middle[0]) + middle[1] + middle[2], 30) << "the art fills the frame";

    // The entry interface load moves the bar on, then ends; the cover drops on a ready world only
    // once the warm-up has released it.
    run.w.res_mut<ui_script::lifecycle::PendingEntryUiLoad>()->done = 2;
    run.app.update();
    EXPECT_GT(run.fill_width(), part_way);
    const float further = run.fill_width();
    run.w.remove_resource<ui_script::lifecycle::PendingEntryUiLoad>();
    run.app.update();
    EXPECT_GT(run.fill_width(), further);
    // The warm-up reveals its rigs a slice a frame, for more frames than the world takes to load
    // here, so it still holds the cover when the interface load ends.
    int held_ready = 0;
    for (frame = 0; frame < 2000 && run.cover().up; ++frame) {
        const bool held = !run.warm().released;
        held_ready += held && run.presentable();
        warm_started_under_cover = warm_started_under_cover || run.warm().started_at.has_value();
        run.app.update();
        if (held) {
            EXPECT_TRUE(run.cover().up) << "the cover dropped while the warm-up held it (frame " << frame << ")";
        }
    }
    ASSERT_FALSE(run.cover().up) << "the cover never dropped";
    EXPECT_TRUE(run.warm().released);
    EXPECT_TRUE(warm_started_under_cover) << "the warm-up ran behind the cover";
    EXPECT_GT(held_ready, 0) << "the warm-up held a ready world under the cover";
    EXPECT_TRUE(run.presentable());

    // With the cover down the same input arrives: the readers above were listening.
    run.app.update();  // the pointer's give-back frame
    run.take_heard();
    ASSERT_TRUE(push_key(true));
    ASSERT_TRUE(push_click(true));
    run.app.update();
    const Heard open = run.take_heard();
    EXPECT_GE(open.keys, 1u);
    EXPECT_GE(open.clicks, 1u);
    EXPECT_TRUE(open.key_state);
    EXPECT_TRUE(open.button_state);
    EXPECT_EQ(open.probe, engine::Interaction::Pressed);
    ASSERT_TRUE(push_key(false));
    ASSERT_TRUE(push_click(false));
    run.app.update();

    // A logout blacks the window out (no art, no bar) until the client has left the world.
    // The frame that reads the logout is the one shot: a blackout over a ready world also ends by
    // the ready rule, on its third frame.
    run.w.write(net::LoggedOutMessage{});
    const auto black = shoot(run);
    ASSERT_TRUE(black);
    ASSERT_TRUE(run.cover().up && run.cover().blackout) << "the blackout ended before the shot came back";
    int brightest = 0;
    for (uint8_t b : black->rgb) brightest = std::max<int>(brightest, b);
    EXPECT_LE(brightest, 2) << "a blackout is black all over";
    run.in_world(false);
    run.app.update();
    EXPECT_FALSE(run.cover().up);
}

}  // namespace
}  // namespace quarnel_app::loading_screen::cover_scene_test
