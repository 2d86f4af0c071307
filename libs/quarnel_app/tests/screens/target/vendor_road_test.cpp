// A right click on a far vendor against the fake world server over the fixture installation: the
// pointer over the vendor's model in the player's own camera, the right button pressed and let go;
// the approach walk carries the player there, the server sees the walk as movement, and the
// vendor's list is asked for once, only when the player has arrived.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/game/creature_anim/plugin.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/player/setup.hpp"
#include "quarnel_app/game/player/state.hpp"
#include "quarnel_app/game/spell/plugin.hpp"
#include "quarnel_app/interface/ui_action/plugin.hpp"
#include "quarnel_app/interface/target/click.hpp"
#include "quarnel_app/game/target/hover.hpp"
#include "quarnel_app/interface/target/plugin.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/tests/game/player/world_loaded.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/screens/spell_owners.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_world/collision.hpp"

namespace vendor_road_test {
namespace {

using namespace std::chrono_literals;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace target = quarnel_app::target;
using quarnel_app::net::GuidIndex;

using road_test::kMe;
constexpr uint64_t kVendor = 0xF130000200000001ull;
constexpr uint16_t kListInventory = 0x19E;
// The player stands at served (kX, kY) on open ground of its own, away from the installation's
// tiles, facing +x; the vendor waits 15 yards ahead.
constexpr float kX = 4000, kY = 4000, kVendorX = kX + 15;

struct Heard {
    uint16_t op;
    std::vector<uint8_t> body;
    // The served position of a movement message: flags, time, then x and y.
    [[nodiscard]] std::optional<std::pair<float, float>> position() const {
        if (op < 0x0B5 || op > 0x0EE || body.size() < 16) return std::nullopt;
        float x = 0, y = 0;
        std::memcpy(&x, body.data() + 8, 4);
        std::memcpy(&y, body.data() + 12, 4);
        return std::pair{x, y};
    }
};

// The player's per-user folder for the run: set before the app is built, cleared once it is gone.
struct HomeFolder {
    quarnel_app_test::TempDir dir;
    HomeFolder() { ::setenv("QUARNEL_HOME", dir.str().c_str(), 1); }
    ~HomeFolder() { ::unsetenv("QUARNEL_HOME"); }
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;
};

struct VendorWorld {
    std::mutex mutex;
    std::vector<Heard> heard;  // every message the server read after the login, in order
    double now = 0;
    HomeFolder home;
    engine::Entity window;
    road_test::RoadWorld road{"vendor", [this](quarnel_protocol::testing::Peer& peer) { return serve_world(peer); }};

    bool serve_world(quarnel_protocol::testing::Peer& peer) {
        quarnel_protocol::testing::WorldPeer s{peer, road.servers.key.get(), {}, {}};
        if (!road_test::enter_world_at(s, road_test::own_character(), kX, kY)) return false;
        // NPC flag 0x4: a vendor.
        s.send(0x0A9, fx::UpdateObject{}
                          .create(kMe, 4, road_test::living_at(kX, kY), road_test::own_unit_fields(kMe))
                          .create(kVendor, 3, road_test::still_at(kVendorX, kY),
                                  road_test::creature_fields(kVendor, inst::kWolfDisplay, {{147, 0x4}}))
                          .body());
        for (auto [op, body] = s.read(); op < 0xFFFE; std::tie(op, body) = s.read()) {
            std::lock_guard lock(mutex);
            heard.push_back({op, std::move(body)});
        }
        return false;
    }

    VendorWorld() {
        auto& app = road.app;
        road_test::add_road_client(app, road.folder);
        road_test::add_entity_display(app);
        app.add_plugin(quarnel_app::creature_anim::CreatureAnimPlugin{});
        app.add_plugin(quarnel_app::player::PlayerPlugin{});
        app.add_plugin(target::TargetPlugin{});
        app.add_plugin(quarnel_app::ui_action::UiActionPlugin{});
        app.add_plugin(quarnel_app::spell::SpellPlugin{});
        // The frame clock steps with the player's clock, 50 ms a frame.
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(50ms));
        app.world().insert_resource(quarnel_app::player::PlayerClock{[this] { return now; }});
        // A window under the player's camera, the pointer placed by `point_at_vendor`.
        window = road_test::add_pointer_window(app);
        // A flat slab whose top is at the player's height.
        quarnel_world::collision::CollisionWorld ground;
        ground.add_box(engine::Entity{900, 0}, {-kY, -0.5f, -kX}, {100, 0.5f, 100});
        app.world().insert_resource(std::move(ground));
        road_test::add_spell_owners(app);
    }
    engine::World& w() { return road.w(); }
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = 20s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) {
            now += 0.05;
            road.app.update();
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }
    std::vector<Heard> seen() {
        std::lock_guard lock(mutex);
        return heard;
    }
    size_t list_requests() {
        return size_t(std::ranges::count_if(seen(), [](const Heard& h) { return h.op == kListInventory; }));
    }
    // Puts the pointer over the middle of the vendor's model, a flat square half a yard over the
    // served square (x … x + 1, y … y + 1), wherever the player's camera looks from.
    bool point_at_vendor() {
        const auto view = target::hover::cursor_view(w());
        if (!view) return false;
        const auto at = view->project(glm::vec3(-(kY + 0.5f), 0.5f, -(kVendorX + 0.5f)));
        if (!at) return false;
        const glm::dvec2 physical = glm::dvec2(*at) * double(view->scale);
        w().get_mut<engine::platform::Window>(window)->cursor_physical = physical;
        w().res_mut<engine::platform::InputState>()->cursor = physical;
        return true;
    }
    // One frame with the input of this frame, then the input's frame ends.
    void input_frame() {
        now += 0.05;
        road.app.update();
        w().res_mut<engine::platform::InputState>()->begin_frame();
    }
    // The right button goes down over the vendor, is held a frame and comes up: a click.
    void right_click() {
        using engine::platform::MouseButton;
        w().res_mut<engine::platform::InputState>()->mouse.press(MouseButton::Right);
        input_frame();
        input_frame();
        w().res_mut<engine::platform::InputState>()->mouse.release(MouseButton::Right);
        input_frame();
    }
};

TEST(VendorRoad, ARightClickOnAFarVendorWalksThereAndOpensItOnArrival) {
    VendorWorld t;
    t.road.log_in();
    ASSERT_TRUE(t.frames_until([&] {
        const auto* index = t.w().res<GuidIndex>();
        const auto* player = t.w().res<quarnel_app::player::Player>();
        return index && index->find(kVendor) && player && !player->inactive;
    }));
    // The fixture has no terrain at the player's spot, only the slab: the ground counts as loaded,
    // which ends the placement's hold.
    player_test::world_loaded(t.w());
    ASSERT_TRUE(t.frames_until([&] { return !t.w().res<quarnel_app::player::Player>()->snap_hold; }));
    t.frames_until([] { return false; }, 200ms);  // the player settles on the ground
    t.w().res_mut<quarnel_app::player::approach::Approach>()->auto_interact = true;
    // 15 yards off the world cursor offers the vendor, unable.
    ASSERT_TRUE(t.frames_until([&] {
        return t.point_at_vendor() && t.w().res<target::Hovered>()->unit == kVendor;
    })) << "the vendor is hovered";
    ASSERT_TRUE(t.frames_until([&] { return t.point_at_vendor() && t.w().res<target::WorldCursor>()->unable; }));
    EXPECT_EQ(t.w().res<target::WorldCursor>()->kind, target::CursorKind::Pickup);
    const size_t before_click = t.seen().size();

    t.right_click();
    EXPECT_EQ(t.w().res<target::PressPick>()->hovered.unit, kVendor) << "the press saw the vendor";
    ASSERT_TRUE(t.frames_until([&] { return t.list_requests() > 0; })) << "the vendor list was asked for";
    t.frames_until([] { return false; }, 300ms);
    EXPECT_EQ(t.list_requests(), 1u) << "asked once";

    // In the order the server read them: the walk starts, its movement closes on the vendor, and
    // only then comes the request.
    const auto got = t.seen();
    const auto request = std::ranges::find_if(got, [](const Heard& h) { return h.op == kListInventory; });
    const auto start = std::ranges::find_if(got.begin() + std::ptrdiff_t(before_click), got.end(),
                                            [](const Heard& h) { return h.op == 0x0B5; });
    ASSERT_NE(start, got.end()) << "MSG_MOVE_START_FORWARD opens the walk";
    ASSERT_LT(start, request);
    std::optional<std::pair<float, float>> first, last;
    for (auto it = start; it != request; ++it)
        if (const auto p = it->position()) {
            if (!first) first = p;
            last = p;
        }
    ASSERT_TRUE(first && last);
    const auto gap = [](std::pair<float, float> p) { return std::hypot(kVendorX - p.first, kY - p.second); };
    EXPECT_GT(gap(*first), 10.0f) << "the walk set off from afar";
    EXPECT_LT(gap(*last), std::sqrt(target::click::kInteractReach2)) << "the last move before the request is in reach";
    ASSERT_GE(request->body.size(), 8u);
    uint64_t vendor = 0;
    std::memcpy(&vendor, request->body.data(), 8);
    EXPECT_EQ(vendor, kVendor);
    EXPECT_TRUE(t.w().res<quarnel_app::player::approach::Approach>()->idle()) << "the walk has ended";
}

}  // namespace
}  // namespace vendor_road_test
