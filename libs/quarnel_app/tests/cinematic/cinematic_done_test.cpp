// A cinematic end to end: the whole client over the generated fixture installation (with its
// one-shot cinematic) enters the world as Ann through the loopback servers. The world server
// triggers the cinematic: the screen darkens, the world camera flies the shot between the letterbox
// bars while the cursor is hidden, the interface hears it start and stop, the server hears the shot
// start and the cinematic complete, once each, and afterwards the camera is the player's again.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/platform/window.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/game/screen_fade/fade.hpp"
#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/installation/cinematic_files.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::cinematic::cinematic_done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace scene = quarnel_app::testing::addon_scene;
using namespace std::chrono_literals;
using quarnel_protocol::testing::WorldPeer;
using screen_fade::Phase;
using screen_fade::ScreenFade;

constexpr uint64_t kMe = ::road_test::kMe;
constexpr float kAnnX = -266, kAnnY = -300, kAnnZ = 40;  // above the ground: she falls onto it

constexpr uint16_t kTriggerCinematic = 0x0FA;    // SMSG_TRIGGER_CINEMATIC: the sequence id
constexpr uint16_t kNextCinematicCamera = 0x0FB;  // CMSG_NEXT_CINEMATIC_CAMERA
constexpr uint16_t kCompleteCinematic = 0x0FC;    // CMSG_COMPLETE_CINEMATIC

// The world server after the login: Ann, her name, and a count of the cinematic's notices.
struct CinematicWorld {
    int next_camera = 0, complete = 0;  // under the link's lock

    bool serve(WorldPeer& s, scene::WorldLink& link) {
        if (!scene::enter_as_own_character(s, link, {kAnnX, kAnnY, kAnnZ})) return false;
        const scene::QueryAnswers answers{.self = fx::NameAnswer{.guid = kMe, .name = "Ann"}, .creature = {}, .item = {}};
        scene::read_until_closed(s, link, [&](uint16_t op, const std::vector<uint8_t>& body) {
            if (answers.answer(s, op, body)) return;
            if (op == kNextCinematicCamera) ++next_camera;
            if (op == kCompleteCinematic) ++complete;
        });
        return true;
    }
};

// The served game's point in engine axes.
glm::vec3 engine_point(std::array<float, 3> served) { return {-served[1], served[2], -served[0]}; }

// The cover's step, standing in for the screen-fade plug-in when the program runs without it.
void cover_step(ScreenFade& f) {
    const float step = f.seconds > 0 ? 0.05f / f.seconds : 1.0f;
    if (f.phase == Phase::Out && (f.alpha = std::min(f.alpha + step, 1.0f)) >= 1) f.phase = Phase::Black;
    if (f.phase == Phase::In && (f.alpha = std::max(f.alpha - step, 0.0f)) <= 0) f.phase = Phase::Clear;
}

TEST(CinematicDone, ATriggerPlaysTheShotLetterboxedAcksAndHandsTheCameraBack) {
    CinematicWorld world_side;
    scene::AddonClient c({.tag = "cinematic-done",
                          .write_home = [](const fs::path&) { return engine::Result<void>{}; },
                          .world_side = [&world_side](WorldPeer& s, scene::WorldLink& link) { return world_side.serve(s, link); }});
    if (const auto failed = c.open_scene({kAnnX, kAnnY, kAnnZ}, {})) FAIL() << *failed;
    if (!c.w().res<ScreenFade>()) {
        c.w().insert_resource(ScreenFade{});
        c.after_frame = [](engine::World& w) { cover_step(*w.res_mut<ScreenFade>()); };
    }
    ASSERT_TRUE(c.w().res<Cinematics>()) << "the installation's cinematic tables did not load";
    ASSERT_EQ(c.run("CinHeard = {}; local f = CreateFrame('Frame'); f:RegisterEvent('CINEMATIC_START');"
                    "f:RegisterEvent('CINEMATIC_STOP'); f:SetScript('OnEvent', function() CinHeard[#CinHeard + 1] = event end)"),
              "");
    const auto heard = [&] { return c.eval("return table.concat(CinHeard, ',')"); };
    const auto camera = [&]() -> std::optional<glm::vec3> {
        std::optional<glm::vec3> at;
        int n = 0;
        for (auto [t] : c.w().query<const engine::Transform&, engine::With<quarnel_world::view::WorldCamera>>()) {
            at = t.translation;
            ++n;
        }
        return n == 1 ? at : std::nullopt;
    };
    const auto bars = [&] {
        std::vector<std::pair<engine::Visibility, engine::Val>> out;
        for (auto [node, visibility] : c.w().query<const engine::Node&, const engine::Visibility&, engine::With<LetterboxBar>>())
            out.emplace_back(visibility, node.height);
        return out;
    };
    const auto notices = [&] {
        std::lock_guard lock(c.servers.link.mutex);
        return std::pair{world_side.next_camera, world_side.complete};
    };
    const auto playing = [&] { return c.w().res<Cinematic>()->is_playing(); };
    const std::optional<glm::vec3> before = camera();
    ASSERT_TRUE(before);

    c.servers.link.send(kTriggerCinematic, fx::Out{}.u32(inst::kOneShotCinematic).bytes);
    ASSERT_TRUE(c.frames_until(playing, 20s)) << "the cinematic never started";

    // The first frames of the shot: its eye where the shot begins, between 20 px bars (a 640 × 360
    // window shows a 640 × 320 picture), the cursor hidden.
    const glm::vec3 origin = engine_point(inst::kOneShotOrigin);
    const glm::vec3 from = origin + engine_point(inst::kOneShotEyeFrom) , to = origin + engine_point(inst::kOneShotEyeTo);
    const std::optional<glm::vec3> start = camera();
    ASSERT_TRUE(start);
    EXPECT_LT(glm::distance(*start, from), 1.5f) << "the camera is not at the shot's start";
    using V = engine::Visibility;
    const std::vector<std::pair<V, engine::Val>> shown{{V::Inherited, engine::Val::px(20)}, {V::Inherited, engine::Val::px(20)}};
    EXPECT_EQ(bars(), shown);
    ASSERT_NE(c.window(), nullptr);
    EXPECT_FALSE(c.window()->cursor.visible);
    EXPECT_EQ(notices(), (std::pair{1, 0}));
    EXPECT_EQ(heard(), "CINEMATIC_START");
    EXPECT_EQ(c.eval("return tostring(InCinematic())"), "1");

    // Half-way the eye has moved along the path, away from where the player's camera was.
    c.frames(20);
    ASSERT_TRUE(playing());
    const std::optional<glm::vec3> middle = camera();
    ASSERT_TRUE(middle);
    EXPECT_GT(glm::distance(*middle, from), 2.0f);
    EXPECT_LT(glm::distance(*middle, to), glm::distance(from, to));

    // The end: one acknowledgement, the screen cleared once the world is there (at most 8 s later).
    ASSERT_TRUE(c.frames_until([&] { return !playing(); }, 20s));
    ASSERT_TRUE(c.frames_until([&] {
        const Cinematic& k = *c.w().res<Cinematic>();
        return !k.settle && c.w().res<ScreenFade>()->phase == Phase::Clear;
    }, 30s)) << "the screen never cleared after the cinematic";
    c.frames(10);
    EXPECT_EQ(notices(), (std::pair{1, 1}));
    EXPECT_EQ(heard(), "CINEMATIC_START,CINEMATIC_STOP");
    const std::vector<std::pair<V, engine::Val>> hidden{{V::Hidden, engine::Val::px(0)}, {V::Hidden, engine::Val::px(0)}};
    EXPECT_EQ(bars(), hidden);
    EXPECT_TRUE(c.window()->cursor.visible);
    const std::optional<glm::vec3> after = camera();
    ASSERT_TRUE(after);
    EXPECT_LT(glm::distance(*after, *before), 1.0f) << "the camera is the player's again";
    EXPECT_GT(glm::distance(*after, to), 2.0f);
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarnel_app::cinematic::cinematic_done_test
