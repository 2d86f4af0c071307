// The interface lifecycle end to end: the headless client with the whole game group, over the
// generated fixture installation (its small core in interface.MPQ with Bindings.xml,
// WTF\DefaultBindings.wtf and the menu and option stand-ins) and a per-user folder whose AddOns
// folder holds the two fixture addons and FixtureAbacus (kept beside this test: it tallies the load
// events, keeps a panel the player can drag, has one file that fails on purpose and names one it
// does not have).
//
// The client logs in through the loopback logon and world servers and enters the world as Ann. The
// interface is then built behind the loading cover over several frames, writes FrameXML.log and
// fires ADDON_LOADED (each addon after its dependencies), VARIABLES_LOADED and PLAYER_LOGIN in that
// order. The player drags the panel with the pointer; after "/reload" (a new interpreter, a new
// session) it stands where it was dropped. The Escape key opens the game menu through
// its binding, its Options button the options window, and "/errors" the script log
// with the failing file's error: both pictures are compared with goldens. The server then ends the
// session; the saved variables written at that logout come back at the next entry.
//
// To take new goldens, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/ui_lifecycle/golden/* and commit them.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/state.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_script/lifecycle.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"
#include "quarnel_app/interface/ui_script/reference_ui/reference_ui.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_protocol/tests/fake_servers.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/boot.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/interface_files.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::ui_lifecycle::done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace golden = quarnel_app::testing::golden;
namespace ui_scene = quarnel_app::testing::ui_scene;
namespace us = quarnel_app::ui_script;
namespace pl = engine::platform;
using namespace std::chrono_literals;
using quarnel_app::char_select::ClientState;
using quarnel_protocol::testing::Peer;
using quarnel_protocol::testing::WorldPeer;

constexpr uint32_t kW = 640, kH = 360;
// At interface scale 1 the screen is 768 units high: window pixels per interface unit.
constexpr double kPixelsPerUnit = double(kH) / 768.0;
constexpr uint64_t kMe = 0x10;
constexpr std::string_view kAbacus = "FixtureAbacus";
constexpr std::string_view kAbacusFiles[] = {"FixtureAbacus.toc", "FixtureAbacus.lua", "FixtureAbacus.xml", "Broken.lua"};
// What FixtureAbacus tallies in one session: every addon after its dependencies (it sorts first in
// the folder; FixtureAddon pulls in FixtureBase), then the two login events.
constexpr std::string_view kLoadEvents =
    "ADDON_LOADED:FixtureAbacus ADDON_LOADED:FixtureBase ADDON_LOADED:FixtureAddon VARIABLES_LOADED PLAYER_LOGIN";
// The drag of the panel, in interface units (x right, y down from the screen's top left).
constexpr double kDragFromX = 40 + 90, kDragFromY = 300 + 30;
constexpr double kDragStart = 6, kDragByX = 200, kDragByY = 280;

// A screen-filling opaque frame at the bottom of the interface's strata.
constexpr std::string_view kSteadyBackdrop = R"lua(
local f = CreateFrame("Frame", "LifecycleSteadyBackdrop", UIParent);
f:SetFrameStrata("BACKGROUND");
f:SetAllPoints(UIParent);
local t = f:CreateTexture(nil, "BACKGROUND");
t:SetAllPoints(f);
t:SetTexture(0.06, 0.07, 0.1, 1);
f:Show();
)lua";

fx::CharacterEntry ann() { return {.guid = kMe, .name = "Ann", .race = 2}; }

// The world server: the character list, the login, the player's unit; then, while the client holds
// the connection, the list again for every request and a new login for every pick. The test sends
// through it too (the session's end).
struct LifecycleWorld {
    std::mutex send_mutex;
    WorldPeer* peer = nullptr;
    std::atomic<int> lists{0};  // character lists sent

    static void enter(WorldPeer& s) {
        s.send(0x236, fx::Out{}.u32(0).vec3(-266, -300, 40).f32(0.0f).bytes);
        fx::MovementPart living;
        living.update_flags = 0x20 | 0x01;
        living.living.x = -266, living.living.y = -300, living.living.z = 40;
        s.send(0x0A9, fx::UpdateObject{}
                          .create(kMe, 4, living, {{0, uint32_t(kMe)}, {2, 0x19}, {4, 0x3F800000}, {22, 100}, {28, 100}, {131, 49}})
                          .body());
    }
    bool serve(WorldPeer& s) {
        if (!s.handshake() || !s.expect(0x037)) return false;
        s.send(0x03B, fx::char_enum({ann()}));
        ++lists;
        if (!s.expect(0x03D)) return false;
        {
            std::lock_guard lock(send_mutex);
            enter(s);
            peer = &s;
        }
        while (true) {
            auto [op, body] = s.read();
            if (op >= 0xFFFE) break;
            std::lock_guard lock(send_mutex);
            if (op == 0x037) {
                s.send(0x03B, fx::char_enum({ann()}));
                ++lists;
            }
            if (op == 0x03D) enter(s);
        }
        std::lock_guard lock(send_mutex);
        peer = nullptr;
        return true;
    }
    void send(uint16_t opcode, const fx::Bytes& body) {
        std::lock_guard lock(send_mutex);
        if (peer) peer->send(opcode, body);
    }
    // The server ends the connection (the client keeps its write half open after a logout).
    void cut() {
        std::lock_guard lock(send_mutex);
        if (peer) peer->peer.cut();
    }
};

// Both servers outlive the test; the world side waits as long for the client's next frame.
constexpr std::chrono::seconds kServerLifetime{180};

// Two logins, each with its session key: the world connection of each login uses that login's key.
struct Servers {
    std::promise<quarnel_srp::SessionKey> key_promises[2];
    std::shared_future<quarnel_srp::SessionKey> keys[2] = {key_promises[0].get_future().share(),
                                                           key_promises[1].get_future().share()};
    LifecycleWorld world_side;
    quarnel_protocol::testing::FakeLogonServer world{[this](std::unique_ptr<Peer>& raw, int index) {
                                                         raw->set_read_timeout(kServerLifetime);
                                                         WorldPeer s{*raw, keys[std::min(index, 1)].get(), {}, {}};
                                                         return world_side.serve(s);
                                                     },
                                                     false, kServerLifetime};
    quarnel_protocol::testing::FakeLogonServer logon{[this](std::unique_ptr<Peer>& peer, int index) {
        quarnel_protocol::testing::LogonAccount account{"acc", "pw"};
        const bool ok = account.serve(*peer, {{0, 0, "Test", fmt::format("127.0.0.1:{}", world.port()), 1.0f, 1, 1, 1}});
        if (index < 2) key_promises[index].set_value(account.key);
        return ok && index < 1;
    },
                                                     false, kServerLifetime};
};

// The per-user folder: the fixture addons and FixtureAbacus in its AddOns folder.
void write_user_addons(const fs::path& home) {
    const fs::path addons = home / "AddOns";
    EXPECT_TRUE(quarnel_fixtures::installation::write_loose_addons(addons));
    for (std::string_view name : kAbacusFiles) {
        const std::string text = ui_scene::read_text(ui_scene::tests_dir("ui_lifecycle") / "interface" / kAbacus / name);
        EXPECT_FALSE(text.empty()) << name;
        quarnel_app_test::spit(addons / kAbacus / name, text);
    }
}

golden::EnvVars lifecycle_env(const fs::path& data, const fs::path& home) {
    golden::EnvVars vars{{"QUARNEL_DATA", data.string()}, {"QUARNEL_HOME", home.string()}, {"QUARNEL_NOVSYNC", "1"},
                         {"QUARNEL_FIXED_DT", "50,0"},    {"QUARNEL_CLOCK", "720"},        {"QUARNEL_NO_PARTICLES", "1"},
                         {"QUARNEL_UI_SCALE", "1"},       {"QUARNEL_REALM", "Test"},       {"QUARNEL_CHAR", "Ann"},
                         {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"},
                         // The scene's window is windowed at the size the test opens it with, whatever
                         // the display settings say.
                         {"QUARNEL_WIN", "1"}};
    for (auto& v : golden::gpu_passthrough()) vars.push_back(std::move(v));
    return vars;
}

// The client as the program builds it (the world group and the whole game group, starting at the
// login screen) in a 640 × 360 window, over the written installation.
struct LifecycleClient {
    quarnel_app_test::TempDir home;
    fs::path folder = fs::temp_directory_path() / fmt::format("quarnel-lifecycle-done-{}", ::getpid());
    fs::path data = folder / "Data";
    bool written = [this] {
        // This process may have read another installation's interface already, or found none.
        us::reference_ui::reset_process_chain_for_tests();
        write_user_addons(home.path());
        return bool(quarnel_fixtures::installation::write_installation(data));
    }();
    engine::env::ScopedEnv env{lifecycle_env(data, home.path())};
    golden::ParkedReset parked;
    Servers servers;
    engine::App app;

    LifecycleClient() {
        pl::Window win;
        win.title = "quarnel";
        win.physical = {kW, kH};
        win.scale_factor = 1.0f;
        win.present = pl::PresentMode::AutoNoVsync;
        EXPECT_TRUE(quarnel_assets_test::mount_data_folder(app, data));
        app.add_plugins(quarnel_world::boot::tuned_default_plugins(win));
        app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
        app.add_plugins(quarnel_app::game_plugins::GamePlugins{true, ClientState::Login}.build());
        quarnel_assets::register_asset_loaders(app);
    }
    ~LifecycleClient() {
        app.world().write(engine::AppExit::success());
        app.update();
        us::reference_ui::reset_process_chain_for_tests();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    LifecycleClient(const LifecycleClient&) = delete;
    LifecycleClient& operator=(const LifecycleClient&) = delete;

    engine::World& w() { return app.world(); }
    bool has_gpu() { return w().res<engine::render::RenderCaps>() != nullptr; }
    ClientState state() {
        const auto* s = w().res<engine::State<ClientState>>();
        return s ? s->current : ClientState::Login;
    }
    quarnel_ui::script::UiScript* vm() { return us::installed_vm(w()); }
    bool ui_up() { return us::lifecycle::ingame_ui_up(w()) && vm() != nullptr; }
    std::string eval(std::string_view expression) {
        auto* host = vm();
        if (!host) return "(no interpreter)";
        auto text = host->eval_string(expression);
        return text ? *text : "error: " + text.error().message;
    }
    // Runs a chunk in the installed interpreter; its error's text, or empty.
    std::string run(std::string_view chunk) {
        auto* host = vm();
        if (!host) return "(no interpreter)";
        auto ran = host->run(chunk);
        return ran ? std::string() : ran.error().message;
    }
    bool cover_down() {
        const auto* cover = w().res<loading_screen::LoadingScreen>();
        return cover && !cover->up;
    }
    uint64_t session() {
        auto* host = vm();
        return host ? host->session() : 0;
    }
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = 30s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) app.update();
        return done();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app.update();
    }

    void log_in() {
        using namespace quarnel_app::net;
        w().res_mut<LoginSubmit>()->tx.send(io::LoginRequest{"acc", "pw", fmt::format("127.0.0.1:{}", servers.logon.port()),
                                                             w().res<LoginAbandon>()->counter->load()});
    }

    // The primary window the platform opened, for the pointer.
    pl::Window* window() {
        auto* platform = w().non_send_mut<pl::PlatformContext>();
        return platform ? w().get_mut<pl::Window>(platform->primary) : nullptr;
    }
    void point_at(double x_units, double y_units_down) {
        const glm::dvec2 at{x_units * kPixelsPerUnit, y_units_down * kPixelsPerUnit};
        if (auto* win = window()) win->cursor_physical = at;
        w().write(pl::CursorMoved{at});
        app.update();
    }
    void button(bool pressed) {
        w().write(pl::MouseButtonInput{pl::MouseButton::Left, pressed, 0});
        app.update();
    }
    void click_at(double x_units, double y_units_down) {
        point_at(x_units, y_units_down);
        button(true);
        button(false);
        app.update();
    }
    void key(pl::KeyCode code, pl::NamedKey name) {
        w().write(pl::KeyboardInput{code, pl::LogicalKey::of(name), true, std::nullopt, false});
        app.update();
        w().write(pl::KeyboardInput{code, pl::LogicalKey::of(name), false, std::nullopt, false});
        app.update();
    }
    // A frame's centre in interface units from the screen's top left (its own coordinates times its
    // effective scale: the layer's windows are drawn smaller); none when it has no rectangle.
    std::optional<std::pair<double, double>> centre_of(std::string_view frame) {
        const std::string text = eval(fmt::format(
            "local f = {0}; if not f then return '' end; local x, y = f:GetCenter(); if not x then return '' end; "
            "local s = f:GetEffectiveScale(); "
            "return x * s .. ' ' .. (GetScreenHeight() - y * s)",
            frame));
        double x = 0, y = 0;
        if (std::sscanf(text.c_str(), "%lf %lf", &x, &y) != 2) return std::nullopt;
        return std::pair(x, y);
    }
    std::optional<golden::Picture> shoot() {
        frames(4);
        return golden::shoot_primary(app, kW, kH);
    }
};

// What the frames of one world entry showed of the staged load.
struct EntryWatch {
    int pending_frames = 0;          // frames that ended with the load still pending
    int pending_uncovered = 0;       // of those, frames without the loading cover up
    int pending_installed = 0;       // of those, frames that ended with an interpreter installed
    std::vector<float> fractions;    // the progress each of those frames ended with
};

// Runs frames until the in-game interface is up, watching the pending load on the way.
bool enter_and_watch(LifecycleClient& c, EntryWatch& watch) {
    return c.frames_until([&] {
        if (const auto* pending = c.w().res<us::lifecycle::PendingEntryUiLoad>()) {
            ++watch.pending_frames;
            const auto* cover = c.w().res<loading_screen::LoadingScreen>();
            if (!cover || !cover->up) ++watch.pending_uncovered;
            if (c.vm()) ++watch.pending_installed;
            watch.fractions.push_back(pending->fraction());
        }
        return c.state() == ClientState::InWorld && c.ui_up();
    });
}

std::string read_file(const fs::path& path) { return ui_scene::read_text(path); }

TEST(LifecycleDone, TheInterfaceLivesThroughEntryReloadAndLogout) {
    const bool update = golden::update_requested();  // before the client's environment replaces the process's
    {
        // An earlier test of the process read the stock interface where there was no game data.
        engine::env::ScopedEnv none({{"QUARNEL_DATA", ""}});
        us::reference_ui::reset_process_chain_for_tests();
        EXPECT_FALSE(us::reference_ui::read("Interface\\FrameXML\\FrameXML.toc"));
    }
    LifecycleClient c;
    ASSERT_TRUE(c.written) << "the fixture installation could not be written";
    ASSERT_TRUE(c.servers.world.ok() && c.servers.logon.ok());
    engine::log::clear_recent();
    engine::log::set_ring_capacity(50000);
    c.app.update();
    if (!c.has_gpu()) {
        ADD_FAILURE() << "no GPU: the render plug-in made none";
        return;
    }

    // Login, realm, character: the client's own policies take "Test" and Ann.
    c.log_in();
    ASSERT_TRUE(c.frames_until([&] { return c.state() == ClientState::InWorld; })) << "never entered the world";
    EntryWatch first;
    ASSERT_TRUE(enter_and_watch(c, first)) << "the in-game interface never came up";

    // The load spanned frames behind the cover (the frame of the entry, the cover's first two frames
    // on screen, then the work), the half-built interpreter parked between them, its progress never
    // going back; its closing line names the new session.
    EXPECT_GE(first.pending_frames, 3);
    EXPECT_EQ(first.pending_uncovered, 0);
    EXPECT_EQ(first.pending_installed, 0);
    EXPECT_TRUE(std::ranges::is_sorted(first.fractions));
    EXPECT_FALSE(c.w().has_resource<us::lifecycle::PendingEntryUiLoad>());
    EXPECT_EQ(quarnel_fixtures::log_lines_with(fmt::format("(behind the cover: true, vm session: {})", c.session())), 1u);

    // The load log: only what had something to report, FixtureAbacus with the file its table of
    // contents names but does not have; lines ending in CR LF.
    const fs::path log_file = c.home.path() / "Logs" / "FrameXML.log";
    const std::string log = read_file(log_file);
    for (std::string_view line : {"  Loading add-on FixtureAbacus\r\n",
                                  "  ** Loading table of contents Interface\\AddOns\\FixtureAbacus\\FixtureAbacus.toc\r\n",
                                  "  Couldn't open Interface\\AddOns\\FixtureAbacus\\Missing.xml\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("FixtureBase"), std::string::npos) << log;
    EXPECT_TRUE(log.ends_with("\r\n")) << log;

    // The load events, in order; the saved variables are new.
    EXPECT_EQ(c.eval("return FixtureAbacus_Events()"), kLoadEvents);
    EXPECT_EQ(c.eval("return FixtureAbacusDB.sessions .. ' ' .. FixtureAddonDB.loads"), "1 1");

    // Once the world stands and the cover is gone, the player drags the panel.
    ASSERT_TRUE(c.frames_until([&] { return c.cover_down(); })) << "the loading cover never dropped";
    c.frames(10);
    // The drag starts with the first motion past a few units; the panel follows from there.
    c.point_at(kDragFromX, kDragFromY);
    c.button(true);
    c.point_at(kDragFromX + kDragStart, kDragFromY);
    for (int step = 1; step <= 4; ++step)
        c.point_at(kDragFromX + kDragStart + kDragByX * step / 4, kDragFromY + kDragByY * step / 4);
    c.button(false);
    c.frames(2);
    const std::string placed = c.eval("return FixtureAbacusFrame:GetLeft() .. ' ' .. FixtureAbacusFrame:GetTop()");
    EXPECT_EQ(placed, fmt::format("{} {}", 40 + int(kDragByX), 768 - 300 - int(kDragByY)));

    // "/reload": the next frame ends this session and builds a new one, where the panel stands where
    // it was dropped and the saved variables have been through a write and a read.
    const uint64_t before_reload = c.session();
    EXPECT_EQ(c.run("SlashCmdList['QUARNEL_RELOAD']('')"), "");
    int reload_frames = 0;  // frames run before the new session stood
    ASSERT_TRUE(c.frames_until([&] {
        if (c.ui_up() && c.session() != before_reload) return true;
        ++reload_frames;
        return false;
    })) << "no reload";
    // The request is taken after the frame's interface input, the reload runs first thing in the next.
    EXPECT_LE(reload_frames, 2) << "the reload builds the whole interface in one frame";
    EXPECT_GT(c.session(), before_reload);
    EXPECT_EQ(c.eval("return FixtureAbacusFrame:GetLeft() .. ' ' .. FixtureAbacusFrame:GetTop()"), placed);
    EXPECT_EQ(c.eval("return FixtureAbacus_Events()"), kLoadEvents);
    EXPECT_EQ(c.eval("return FixtureAbacusDB.sessions .. ' ' .. FixtureAddonDB.loads"), "2 2");

    // The pictures are of the interface: an opaque backdrop under it hides the world, and the fixture
    // addon's bar is left to fill (two seconds of updates) so that it stands still.
    EXPECT_EQ(c.run(kSteadyBackdrop), "");
    ASSERT_TRUE(c.frames_until([&] { return c.eval("return FixtureAddon.elapsed >= 2 and 'full' or 'filling'") == "full"; }))
        << "the fixture addon's bar never filled";

    // Escape opens the game menu; its Options button the options window.
    c.key(pl::KeyCode::Escape, pl::NamedKey::Escape);
    ASSERT_TRUE(c.frames_until([&] { return c.eval("return GameMenuFrame:IsVisible() and 'shown' or 'hidden'") == "shown"; }, 2s))
        << "Escape did not open the game menu";
    const auto options_button = c.centre_of("GameMenuButtonOptions");
    ASSERT_TRUE(options_button);
    c.click_at(options_button->first, options_button->second);
    ASSERT_TRUE(c.frames_until(
        [&] { return c.eval("return QuarnelOptionsFrame and QuarnelOptionsFrame:IsVisible() and 'shown' or 'hidden'") == "shown"; }, 2s))
        << "the Options button did not open the options window";
    if (auto picture = c.shoot()) golden::match_golden(*picture, "options_window_640x360.png", update, ui_scene::golden_dir("ui_lifecycle"));

    // Escape closes only the options window; "/errors" shows the failing file's error.
    c.key(pl::KeyCode::Escape, pl::NamedKey::Escape);
    c.frames(2);
    EXPECT_EQ(c.eval("return QuarnelOptionsFrame:IsVisible() and 'shown' or 'hidden'"), "hidden");
    EXPECT_EQ(c.eval("return GameMenuFrame:IsVisible() and 'shown' or 'hidden'"), "hidden");
    EXPECT_EQ(c.run("SlashCmdList['QUARNEL_ERRORS']('')"), "");
    c.frames(2);
    EXPECT_NE(c.eval("return QuarnelScriptLogFrame and QuarnelScriptLogFrame:IsVisible() and 'shown' or 'hidden'"), "hidden");
    if (auto picture = c.shoot()) golden::match_golden(*picture, "script_log_640x360.png", update, ui_scene::golden_dir("ui_lifecycle"));

    // The server ends the session: the interface's last saves, the character screen; the next entry
    // reads them back.
    const uint64_t before_logout = c.session();
    c.servers.world_side.send(0x04D, {});
    ASSERT_TRUE(c.frames_until([&] { return c.state() != ClientState::InWorld; })) << "the session did not end";
    const fs::path saved_abacus = c.home.path() / "saved" / "FixtureAbacus.lua";
    EXPECT_NE(read_file(saved_abacus).find("[\"sessions\"] = 2"), std::string::npos) << read_file(saved_abacus);
    std::error_code ec;
    EXPECT_FALSE(fs::is_empty(c.home.path() / "layout", ec)) << "no window layout written";
    // The account logs in again and Ann is picked from the new character list, as the screen's Enter
    // World does.
    const int lists_before = c.servers.world_side.lists;
    c.servers.world_side.cut();  // this server answers one connection at a time
    c.log_in();
    ASSERT_TRUE(c.frames_until([&] {
        return c.servers.world_side.lists > lists_before && c.state() == ClientState::CharSelect &&
               !c.w().res<quarnel_app::char_select::Roster>()->characters.empty();
    })) << "no character list after the logout";
    c.frames(2);
    quarnel_app::char_select::send_pick(*c.w().res_mut<quarnel_app::char_select::Roster>(),
                                        c.w().res_mut<quarnel_app::net::CharPick>(), kMe);
    EntryWatch second;
    ASSERT_TRUE(c.frames_until([&] { return c.state() == ClientState::InWorld; })) << "never entered the world again";
    ASSERT_TRUE(enter_and_watch(c, second)) << "the in-game interface never came up again";
    EXPECT_NE(c.session(), before_logout);
    EXPECT_GE(second.pending_frames, 3);
    EXPECT_EQ(second.pending_uncovered, 0);
    EXPECT_EQ(second.pending_installed, 0);
    EXPECT_EQ(c.eval("return FixtureAbacus_Events()"), kLoadEvents);
    EXPECT_EQ(c.eval("return FixtureAbacusDB.sessions .. ' ' .. FixtureAddonDB.loads"), "3 3");
    EXPECT_EQ(c.eval("return FixtureAbacusFrame:GetLeft() .. ' ' .. FixtureAbacusFrame:GetTop()"), placed);
}

}  // namespace
}  // namespace quarnel_app::ui_lifecycle::done_test
