// The developer's free flight and landing: Ctrl+Shift+F turning free flight on and off, the hints
// when there is nothing to land, the ".go xyz" say command from the camera's place, control back on
// the server's teleport, and the warning when none comes.
#include <gtest/gtest.h>

#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/input_state.hpp"
#include "quarnel_app/game/player/land.hpp"
#include "quarnel_app/tests/game/player/player_harness.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_player_land_test_file {

namespace {

using namespace quarnel_app::player;
using namespace quarnel_app::player::land;
using namespace player_test;
namespace net = quarnel_app::net;
using quarnel_fixtures::log_lines_with;

// Drains the recorder and returns the text of each chat command it held, so a second call sees
// only what was sent since. The checks are EXPECT, because GoogleTest's ASSERT macros cannot be
// used in a function that returns a value. The skip for a command of another kind is therefore
// needed: without it the null pointer would be dereferenced below.
std::vector<std::string> said(Recorder& rec) {
    std::vector<std::string> out;
    for (const auto& c : rec.take()) {
        const auto* chat = c.get<ClientCommandKind::Chat>();
        EXPECT_TRUE(chat) << net::to_string(c.kind());
        if (!chat) continue;
        EXPECT_EQ(std::get<0>(*chat), net::ChatKind::Say);
        EXPECT_FALSE(std::get<1>(*chat));
        EXPECT_FALSE(std::get<3>(*chat)) << "the writer's default language";
        out.emplace_back(std::get<2>(*chat));
    }
    return out;
}

// The served axes are a permutation of the engine's: served x is minus engine z, served y is minus
// engine x, and served z is engine y. So {1, 2, 3} becomes -3, -1, 2.
TEST(Land, CommandTextInServedCoordinates) {
    EXPECT_EQ(go_command({1, 2, 3}, 530u), ".go xyz -3.00 -1.00 2.00 530");
    // Without a map the command ends after the height. The value 0.125 lies exactly between two
    // results with two decimals and is printed as 0.12, the even one.
    EXPECT_EQ(go_command({-0.125f, 7.25f, 10}, std::nullopt), ".go xyz -10.00 0.12 7.25");
}

// Ctrl+Shift+F going down turns free flight on and off for a placed player; held on, with Alt, or
// before the placement it does nothing.
TEST(Land, TheDeveloperChordTogglesFreeFlight) {
    using engine::platform::KeyCode;
    engine::World w;
    Player placed;
    placed.inactive = false;
    w.insert_resource(placed);
    // The reference points into the world's own resource, so key changes made through it are what
    // the system reads on its next run.
    auto& input = w.insert_resource(engine::platform::InputState{});
    const auto toggle = w.register_system("toggle", &toggle_free_flight);
    // Plays one frame in which the given keys go down afresh, and returns the free flight flag
    // after it. The reset first lets go of the keys of the frame before; otherwise a repeated
    // chord would count as held and not as pressed.
    auto frame = [&](std::initializer_list<KeyCode> keys) {
        input.keys.reset_all();
        for (const KeyCode k : keys) input.keys.press(k);
        EXPECT_TRUE(w.run_system(toggle));
        return w.res<Player>()->free_fly;
    };
    EXPECT_TRUE(frame({KeyCode::ControlLeft, KeyCode::ShiftLeft, KeyCode::KeyF})) << "on";
    // Unlike the full reset in the helper, this leaves the keys held and only ends their going
    // down, which is how a second frame of the same chord looks.
    input.keys.clear();
    EXPECT_TRUE(w.run_system(toggle));
    EXPECT_TRUE(w.res<Player>()->free_fly) << "the chord held on changes nothing";
    EXPECT_FALSE(frame({KeyCode::ControlRight, KeyCode::ShiftRight, KeyCode::KeyF})) << "off";
    // Free flight is off since the right-hand chord, so this and the following checks expect it to
    // stay off. A chord accepted by mistake would turn it on.
    EXPECT_FALSE(frame({KeyCode::ControlLeft, KeyCode::KeyF})) << "without Shift";
    EXPECT_FALSE(frame({KeyCode::ControlLeft, KeyCode::ShiftLeft, KeyCode::AltLeft, KeyCode::KeyF})) << "with Alt";
    w.res_mut<Player>()->inactive = true;
    EXPECT_FALSE(frame({KeyCode::ControlLeft, KeyCode::ShiftLeft, KeyCode::KeyF})) << "not placed yet";
}

// Each case asks for a landing that must be turned down: no command goes out, no deadline is set
// and the flight flag stays as it was.
TEST(Land, OnlyAFreeFlyingPlayerIsLanded) {
    struct Case {
        const char* what;
        bool inactive, free_fly;
        std::optional<glm::vec3> camera;
        // Null where no hint is expected; the log is then not checked.
        const char* hint;
    };
    const std::vector<Case> cases = {
        {"not in the world", true, false, glm::vec3(1), "land: not in the world yet — nothing to land"},
        {"walking", false, false, glm::vec3(1), "land: not free-flying — press Ctrl+Shift+F, fly somewhere, then land"},
        {"no single world camera", false, true, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player p;
        p.inactive = c.inactive;
        p.free_fly = c.free_fly;
        LandingMemo memo;
        Recorder rec;
        // Log lines add up over the whole process, so the hint is counted before and after the
        // step, and only the difference is compared.
        const size_t before = c.hint ? log_lines_with(c.hint) : 0;
        // The step's input is, in order, the time, whether a teleport arrived, whether a landing
        // was asked for, the camera's place and the map.
        land_step(p, memo, {1.0, false, true, c.camera, 1u}, &rec.commands);
        EXPECT_TRUE(rec.take().empty());
        EXPECT_FALSE(memo.deadline);
        EXPECT_EQ(p.free_fly, c.free_fly);
        if (c.hint) {
            EXPECT_EQ(log_lines_with(c.hint) - before, 1u);
        }
    }
}

// Follows one landing from the request to its end, once with the teleport arriving and once
// without. Player, memo and recorder are made anew for each round, so nothing is left from the
// round before.
TEST(Land, TeleportBringsControlBackAndSilenceWarns) {
    for (const bool arrives : {true, false}) {
        SCOPED_TRACE(arrives ? "the teleport comes" : "refused");
        Player p;
        p.inactive = false;
        p.free_fly = true;
        LandingMemo memo;
        Recorder rec;
        // Map 0 is a real map and must appear in the command; only an empty optional leaves the
        // map out.
        land_step(p, memo, {10.0, false, true, glm::vec3(1, 2, 3), 0u}, &rec.commands);
        EXPECT_EQ(said(rec), (std::vector<std::string>{".go xyz -3.00 -1.00 2.00 0"}));
        // Asked for at 10.0 with five seconds to wait, the landing runs out after 15.0.
        ASSERT_EQ(memo.deadline, std::optional<double>(15.0));
        const size_t warned = log_lines_with("land: no teleport came back within 5s");
        // The comparison with the deadline is strict: at exactly 15.0 the landing is still
        // awaited, and only the step at 15.5 can give the warning.
        land_step(p, memo, {15.0, false, false, std::nullopt, std::nullopt}, &rec.commands);
        EXPECT_TRUE(p.free_fly) << "the deadline itself is still in time";
        land_step(p, memo, {15.5, arrives, false, std::nullopt, std::nullopt}, &rec.commands);
        EXPECT_FALSE(memo.deadline);
        // A refused landing leaves the player in free flight, so that another landing can be asked
        // for; only the teleport gives control back.
        EXPECT_EQ(p.free_fly, !arrives);
        EXPECT_EQ(log_lines_with("land: no teleport came back within 5s") - warned, arrives ? 0u : 1u);
        // A teleport without an awaited landing changes nothing.
        p.free_fly = true;
        // The deadline was cleared by the step before, so this teleport belongs to no landing, for
        // example one the server made for its own reasons. It must not end a free flight.
        land_step(p, memo, {16.0, true, false, std::nullopt, std::nullopt}, &rec.commands);
        EXPECT_TRUE(p.free_fly);
        EXPECT_TRUE(rec.take().empty());
    }
}

TEST(Land, SystemReadsTheWorldCameraAndTheMap) {
    engine::World w;
    double t = 2.0;
    // The clock reads the local variable by reference, so assigning to it moves the time the
    // system sees.
    w.insert_resource(PlayerClock{[&t] { return t; }});
    Player p;
    p.inactive = false;
    p.free_fly = true;
    w.insert_resource(p);
    Recorder rec;
    // The recorder still receives what is sent through the moved commands, which is why it can be
    // read after the system has run.
    w.insert_resource(std::move(rec.commands));
    w.insert_resource(CurrentMap{1});
    w.insert_resource(engine::Messages<LandHere>{});
    w.insert_resource(engine::Messages<net::TeleportMessage>{});
    w.insert_resource(engine::Messages<net::WorldportMessage>{});
    engine::Transform at;
    at.translation = {4, 5, 6};
    w.spawn(at, quarnel_world::view::WorldCamera{});
    // One registered system is run twice, since the second run must still know of the landing
    // awaited from the first; a teleport alone would change nothing.
    const auto id = w.register_system("land", &land_here);
    w.res_mut<engine::Messages<LandHere>>()->write({});
    ASSERT_TRUE(w.run_system(id));
    // The camera at {4, 5, 6} gives -6, -4, 5 after the change of axes, and the current map adds
    // the 1.
    EXPECT_EQ(said(rec), (std::vector<std::string>{".go xyz -6.00 -4.00 5.00 1"}));
    w.res_mut<engine::Messages<net::TeleportMessage>>()->write({});
    // Asked for at 2.0, the landing is awaited until 7.0, so the teleport read at 3.0 is in time.
    t = 3.0;
    ASSERT_TRUE(w.run_system(id));
    EXPECT_FALSE(w.res<Player>()->free_fly);
}

}  // namespace
}  // namespace game_player_land_test_file
