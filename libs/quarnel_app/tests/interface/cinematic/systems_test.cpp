// The cinematic's systems in a small world: the start waits for the world and the loading screen and
// flies the world camera along the shot read from the archives; the letterbox bars and the cursor
// follow the cinematic; the interface hears of it once per interpreter; its requests for the opening
// cinematic reach the server.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/interface/cinematic/systems.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/game/screen_fade/fade.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/tapped_events.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/m2_builder.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::cinematic {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ep = ::engine::platform;
namespace fx = ::quarnel_fixtures;
using CK = qnet::ClientCommandKind;
using Kinds = std::vector<CK>;
using Lines = std::vector<std::string>;
using screen_fade::Phase;
using screen_fade::ScreenFade;

// The same id goes into the sequence row of the fixture archives and into every trigger message in
// these tests, so a trigger finds its sequence only while both use this constant.
constexpr uint32_t kSequence = 12;

// One sequence of one shot: the eye rises from served (0, 0, 0) to (0, 0, 10) over 2 s, looking
// at (5, 0, 0), the camera placed at (100, 200, 30).
std::shared_ptr<fx::MemoryChain> archives() {
    fx::M2CameraSpec cam;
    // The last key time, 2000 ms, is the length the first test reads back as duration_ms. The
    // frame counts in the tests rely on it: 30 frames of 100 ms must outlast the shot.
    cam.positions = fx::M2TrackSpec::spline_vec3({{0, {{{0, 0, 0}, {}, {}}}}, {2000, {{{0, 0, 10}, {}, {}}}}});
    cam.targets = fx::M2TrackSpec::spline_vec3({{0, {{{5, 0, 0}, {}, {}}}}, {2000, {{{5, 0, 0}, {}, {}}}}});
    cam.roll = fx::M2TrackSpec::spline_f32({{0, {0, 0, 0}}});
    fx::M2Builder model;
    model.cameras({cam});
    fx::DbcWriter seqs(10);
    // The third value, 4, points at the camera row below, which carries the same id; change one
    // and the other must follow, or the sequence has no shot to fly.
    seqs.row({kSequence, 0u, 4u});
    fx::DbcWriter cams(7);
    // The row names the model with the extension .mdx while the archive holds it as .m2, so a
    // cinematic plays here only if the loader maps one to the other. The three floats are the
    // placement added to the eye's path.
    cams.row({4u, "Cameras\\Rise.mdx", 0u, 100.0f, 200.0f, 30.0f, 0.0f});
    return std::make_shared<fx::MemoryChain>(std::vector<std::pair<std::string, std::vector<uint8_t>>>{
        {"DBFilesClient\\CinematicSequences.dbc", seqs.bytes()},
        {"DBFilesClient\\CinematicCamera.dbc", cams.bytes()},
        {"Cameras\\Rise.m2", model.build()}});
}

// Holds a world with just the resources the cinematic systems use, and runs those systems by hand
// in a fixed order. Members initialise in declaration order: app must come before w, and w before
// the systems and the camera that are built from it.
struct CinematicWorld {
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};
    std::shared_ptr<fx::MemoryChain> data = archives();
    // The first half is copied into NetCommands for the systems to send on, and the second stays
    // here to be read. Because the fixture keeps its own sender, the channel stays open even after
    // a test removes the resource.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity camera = w.spawn(engine::Transform{}, quarnel_world::view::WorldCamera{});
    engine::Entity window;

    CinematicWorld() {
        app.add_message<qnet::CinematicTriggeredMessage>();
        w.insert_resource(Cinematic{});
        w.insert_resource(ScreenFade{});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(engine::State<char_select::ClientState>{char_select::ClientState::InWorld});
        // The aliasing shared_ptr points at the chain inside the fixture but shares ownership of
        // the whole MemoryChain, so the assets keep the archive bytes alive.
        w.insert_resource(quarnel_assets::WorldAssets(std::shared_ptr<const quarnel_formats::chain::Chain>(data, &data->chain())));
        w.insert_resource(engine::FrameTime{});
        ep::Window win;
        win.physical = {1920, 1080};
        window = w.spawn(win, ep::PrimaryWindow{});
        // Runs once, after WorldAssets is inserted, because the catalog is read from those
        // archives. Its result is the Cinematics resource the first test asserts on.
        systems.run<&load_catalog>("load_catalog");
        systems.run<&spawn_letterbox>("spawn_letterbox");
    }
    // Puts in a fresh interpreter; a second call stands for a reload of the interface. The tap is
    // switched on before the interpreter is moved into the world, so no event is missed. A failed
    // ASSERT here leaves only this function, not the calling test.
    void install() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        vm->set_event_tap(true);
        ui_script::install_vm(w, std::move(*vm));
    }
    // Dereferences the installed interpreter without a check, so install() must have run first.
    quarnel_ui::script::UiScript& ui() { return *ui_script::installed_vm(w); }
    // One frame of the module, the fade completing each step at once.
    void frame() {
        // Time moves before the systems run, so a shot that starts in this frame is already 100 ms
        // in when drive_cinematic places the camera.
        w.res_mut<engine::FrameTime>()->advance_by(std::chrono::milliseconds(100));
        systems.run<&take_triggers>("take_trigger");
        systems.run<&start_pending_cinematic>("start_pending");
        systems.run<&drive_cinematic>("drive");
        systems.run<&drive_letterbox>("drive_letterbox");
        // Tests that never call install() run without an interpreter, and feed_ui is skipped for
        // them; send_opening_cinematic below still runs and has to cope with none.
        if (ui_script::installed_vm(w)) systems.run<&feed_ui>("feed_ui");
        systems.run<&send_opening_cinematic>("send_opening_cinematic");
        // The fade is settled after the systems, so they see its result only in the next frame. A
        // trigger therefore takes two frames: in the first the fade goes Out and is set to Black
        // here, in the second the cinematic starts. Out becomes Black, not In, so at most one step
        // completes per frame.
        ScreenFade& f = *w.res_mut<ScreenFade>();
        if (f.phase == Phase::Out) f = {1, 0, Phase::Black};
        if (f.phase == Phase::In) f = {0, 0, Phase::Clear};
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Takes the commands out of the channel, so each call reports only what was sent since the one
    // before.
    Kinds sent() { return app_test::take_sent_kinds(channel.second); }
    const Cinematic& cinematic() { return *w.res<Cinematic>(); }
    std::vector<std::pair<engine::Visibility, engine::Val>> bars() {
        std::vector<std::pair<engine::Visibility, engine::Val>> out;
        for (auto [e, node, visibility, depth] :
             w.query<engine::Entity, const engine::Node&, const engine::Visibility&, const engine::GlobalZIndex&>()) {
            // The query matches any node with a visibility and a depth, so other interface nodes
            // are filtered out here. The depth is checked along the way for each bar.
            if (!w.get<LetterboxBar>(e)) continue;
            EXPECT_EQ(depth.v, 900);
            out.emplace_back(visibility, node.height);
        }
        return out;
    }
};

// Each case blocks the start in one way, checks that the trigger is kept and nothing is sent, then
// lifts the block and follows the shot to its end. The second case has no LoadingScreen resource
// at all, so its absence must count as no cover.
TEST(CinematicSystems, TheStartWaitsForTheWorldThenFliesTheCamera) {
    struct Case {
        const char* name;
        void (*hold)(CinematicWorld&);
        void (*release)(CinematicWorld&);
    };
    const Case cases[] = {
        {"the loading screen is up",
         [](CinematicWorld& t) {
             loading_screen::LoadingScreen cover;
             cover.up = true;
             t.w.insert_resource(std::move(cover));
         },
         [](CinematicWorld& t) { t.w.res_mut<loading_screen::LoadingScreen>()->up = false; }},
        {"not in the world yet",
         [](CinematicWorld& t) { t.w.res_mut<engine::State<char_select::ClientState>>()->current = char_select::ClientState::CharSelect; },
         [](CinematicWorld& t) { t.w.res_mut<engine::State<char_select::ClientState>>()->current = char_select::ClientState::InWorld; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CinematicWorld t;
        ASSERT_TRUE(t.w.res<Cinematics>());
        k.hold(t);
        t.w.write(qnet::CinematicTriggeredMessage{kSequence});
        // One frame more than an unblocked start needs, so a start that ignored the block would
        // show up here.
        t.frames(3);
        EXPECT_EQ(t.cinematic().pending, kSequence);
        EXPECT_EQ(t.w.res<ScreenFade>()->phase, Phase::Clear) << "nothing darkens while it waits";
        EXPECT_EQ(t.sent(), Kinds{});
        k.release(t);
        t.frames(2);  // darkens, then starts
        ASSERT_TRUE(t.cinematic().playing);
        EXPECT_EQ(t.sent(), Kinds{CK::NextCinematicCamera});
        EXPECT_EQ(t.cinematic().playing->paths.at(0).duration_ms, 2000u);
        // 100 ms into the shot: the eye at served (100, 200, 30.5), engine (-200, 30.5, -100).
        const glm::vec3 at = t.w.get<engine::Transform>(t.camera)->translation;
        // Served (x, y, z) becomes engine (-y, z, -x). The height is the placement plus the part
        // of the rise done so far: 30 + 10 * 100 / 2000 = 30.5.
        EXPECT_NEAR(at.x, -200, 1e-3);
        EXPECT_NEAR(at.y, 30.5, 1e-2);
        EXPECT_NEAR(at.z, -100, 1e-3);
        // 3 s of frames against a 2 s shot leaves room for the closing fade as well.
        t.frames(30);
        EXPECT_FALSE(t.cinematic().playing);
        EXPECT_EQ(t.sent(), Kinds{CK::CompleteCinematic});
    }
}

// With a second WorldCamera in the world the cinematic still plays, but the fixture's camera must
// stay at the origin. The exact comparison works because nothing may write to it; a driven camera
// would be near (-200, 30, -100).
TEST(CinematicSystems, TwoCamerasOrNoneAreLeftAlone) {
    CinematicWorld t;
    t.w.spawn(engine::Transform::from_xyz(1, 2, 3), quarnel_world::view::WorldCamera{});
    t.w.write(qnet::CinematicTriggeredMessage{kSequence});
    t.frames(4);
    ASSERT_TRUE(t.cinematic().playing);
    EXPECT_EQ(t.w.get<engine::Transform>(t.camera)->translation, glm::vec3(0));
}

TEST(CinematicSystems, LetterboxAndCursorFollowTheCinematic) {
    CinematicWorld t;
    const auto cursor = [&] { return t.w.get<ep::Window>(t.window)->cursor.visible; };
    t.frame();
    using V = engine::Visibility;
    // Both bars are expected to be equal, so the order in which the query returns them does not
    // matter.
    const std::vector<std::pair<V, engine::Val>> hidden{{V::Hidden, engine::Val::px(0)}, {V::Hidden, engine::Val::px(0)}};
    EXPECT_EQ(t.bars(), hidden);
    EXPECT_TRUE(cursor());
    t.w.write(qnet::CinematicTriggeredMessage{kSequence});
    // The second frame is the one in which the cinematic starts. The bars and the cursor must
    // already have changed then, since drive_letterbox runs after the start within the same frame.
    t.frames(2);
    ASSERT_TRUE(t.cinematic().playing);
    const std::vector<std::pair<V, engine::Val>> shown{{V::Inherited, engine::Val::px(60)}, {V::Inherited, engine::Val::px(60)}};
    EXPECT_EQ(t.bars(), shown);
    EXPECT_FALSE(cursor());
    t.frames(30);
    ASSERT_FALSE(t.cinematic().playing);
    EXPECT_EQ(t.bars(), hidden);
    EXPECT_TRUE(cursor()) << "the cursor the cinematic hid comes back";

    // A cursor someone else hid stays hidden.
    t.w.get_mut<ep::Window>(t.window)->cursor.visible = false;
    // No cinematic is playing in these frames, so a system that simply set the cursor visible
    // whenever idle would fail here; it may only undo its own hiding.
    t.frames(2);
    EXPECT_FALSE(cursor());
}

// The interface hears "CINEMATIC_START" and "CINEMATIC_STOP" on change; a reloaded one during a
// cinematic hears the start once, and one reloaded outside of it hears nothing.
TEST(CinematicSystems, TheInterfaceHearsOncePerInterpreter) {
    CinematicWorld t;
    t.install();
    t.frames(2);
    EXPECT_EQ(app_test::tapped_lines(t.ui()), Lines{});
    t.w.write(qnet::CinematicTriggeredMessage{kSequence});
    // The start falls in the second frame; the third shows that the event is not repeated while
    // the cinematic goes on. Reading the tapped lines also empties them, so each later check sees
    // only new events.
    t.frames(3);
    ASSERT_TRUE(t.cinematic().playing);
    EXPECT_EQ(app_test::tapped_lines(t.ui()), Lines{"CINEMATIC_START"});
    t.install();
    t.frames(2);
    EXPECT_EQ(app_test::tapped_lines(t.ui()), Lines{"CINEMATIC_START"}) << "the reloaded interface is told once";
    t.frames(30);
    ASSERT_FALSE(t.cinematic().playing);
    EXPECT_EQ(app_test::tapped_lines(t.ui()), Lines{"CINEMATIC_STOP"});
    // This interpreter never heard a start, so it must not be told of a stop either.
    t.install();
    t.frames(2);
    EXPECT_EQ(app_test::tapped_lines(t.ui()), Lines{});
}

// Two requests made in one script run must give two commands, not one merged command. Without
// NetCommands the system has to run on quietly and send nothing.
TEST(CinematicSystems, OpeningCinematicRequestsReachTheServer) {
    CinematicWorld t;
    t.install();
    ::quarnel_app::testing::expect_eval(t.ui(), "OpeningCinematic(); OpeningCinematic()");
    t.frame();
    EXPECT_EQ(t.sent(), (Kinds{CK::OpeningCinematic, CK::OpeningCinematic}));
    t.w.remove_resource<qnet::NetCommands>();
    ::quarnel_app::testing::expect_eval(t.ui(), "OpeningCinematic()");
    t.frame();
    EXPECT_EQ(t.sent(), Kinds{});
}

// The world counts as presentable only when progress exists, something was wanted, every wanted
// tile is done, no merges are pending and the cover is down. Each case but the first breaks one of
// these.
TEST(CinematicSystems, PresentableWorld) {
    using P = quarnel_world::terrain::WorldLoadProgress;
    struct Case {
        const char* name;
        std::optional<P> progress;
        bool cover_up, presentable;
    };
    P ready;
    ready.total = ready.done = 4;
    ready.complete = true;
    P busy = ready;
    busy.merges_pending = 1;
    // Total stays at its default while complete is set, so the complete flag alone must not be
    // enough; the case with 3 of 4 tiles done checks the same from the other side.
    P unstarted;
    unstarted.complete = true;
    P short_of = ready;
    short_of.done = 3;
    const Case cases[] = {
        {"loaded", ready, false, true},       {"loaded under the cover", ready, true, false},
        {"merges pending", busy, false, false}, {"nothing wanted yet", unstarted, false, false},
        {"a tile short", short_of, false, false}, {"no progress", std::nullopt, false, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(world_presentable(k.progress ? &*k.progress : nullptr, k.cover_up), k.presentable) << k.name;
}

}  // namespace
}  // namespace quarnel_app::cinematic
