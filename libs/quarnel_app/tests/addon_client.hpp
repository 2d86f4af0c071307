// The addon scenes' client: the program's own plug-ins (the world group and the whole game group,
// starting at the login screen) in a window of the test's size, over a fixture installation written
// for the test and a per-user folder whose AddOns folder holds the scene's fixture addon; the
// loopback logon and world servers, the world side played by the test (a function given the
// connection once the client entered). The helpers read and drive what every such scene needs: the
// interpreter's expressions, the entry and the landing, the pointer, the pictures.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/core/env.hpp"
#include "engine/core/error.hpp"
#include "engine/ecs/state.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"
#include "quarnel_app/interface/ui_script/reference_ui/reference_ui.hpp"
#include "quarnel_assets/coords.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_protocol/tests/fake_servers.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/boot.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::testing::addon_scene {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quarnel_protocol::testing::WorldPeer;

inline constexpr std::chrono::seconds kServerLifetime{180};

// The world connection as the test's thread sends through it while the server's thread serves:
// one lock for both, and no peer before the entry or after the connection ended.
struct WorldLink {
    std::mutex mutex;
    WorldPeer* peer = nullptr;

    void send(uint16_t opcode, const quarnel_fixtures::world::Bytes& body) {
        std::lock_guard lock(mutex);
        if (peer) peer->send(opcode, body);
    }
};

// The entry of a client message's little-endian word at `at`; none when the body is shorter.
inline std::optional<uint32_t> body_u32(const std::vector<uint8_t>& body, size_t at = 0) {
    if (body.size() < at + 4) return std::nullopt;
    return uint32_t(body[at]) | uint32_t(body[at + 1]) << 8 | uint32_t(body[at + 2]) << 16 | uint32_t(body[at + 3]) << 24;
}
inline constexpr uint16_t kItemQueryOpcode = 0x056;  // CMSG_ITEM_QUERY_SINGLE: entry, item guid

// Lands the entered player at `at` (the new-world message) and gives the living movement part of a
// player standing there, for the player's own create.
inline quarnel_fixtures::world::MovementPart land_at(WorldPeer& s, glm::vec3 at) {
    s.send(0x236, quarnel_fixtures::world::Out{}.u32(0).vec3(at.x, at.y, at.z).f32(0.0f).bytes);
    quarnel_fixtures::world::MovementPart part = ::road_test::living_at(at.x, at.y);
    part.living.z = at.z;
    return part;
}

// Enters the world as the fixture's own character, lands her at `at` with her unit fields (plus
// `extra`) and makes this peer the link's; false when the entry failed.
inline bool enter_as_own_character(WorldPeer& s, WorldLink& link, glm::vec3 at, ::road_test::UnitFields extra = {}) {
    namespace fx = quarnel_fixtures::world;
    if (!::road_test::enter_world(s, ::road_test::own_character())) return false;
    std::lock_guard lock(link.mutex);
    const fx::MovementPart part = land_at(s, at);
    s.send(0x0A9, fx::UpdateObject{}.create(::road_test::kMe, 4, part, ::road_test::own_unit_fields(::road_test::kMe, std::move(extra))).body());
    link.peer = &s;
    return true;
}

// Reads the client's messages until the connection ends, handing each, under the link's lock, to
// `on_message(opcode, body)`.
template <class OnMessage>
void read_until_closed(WorldPeer& s, WorldLink& link, OnMessage&& on_message) {
    while (true) {
        auto [op, body] = s.read();
        if (op >= 0xFFFE) return;
        std::lock_guard lock(link.mutex);
        on_message(op, body);
    }
}

// The answers a scene's server gives to the client's name, creature and item queries: the player's
// own name, one creature's record and the item templates the scene knows (none: the unknown-item
// answer).
struct QueryAnswers {
    std::optional<quarnel_fixtures::world::NameAnswer> self;
    std::optional<quarnel_fixtures::world::CreatureAnswer> creature;
    std::function<std::optional<quarnel_fixtures::world::ItemAnswer>(uint32_t entry)> item;

    // Answers the message when it is one of those queries; whether it was.
    bool answer(WorldPeer& s, uint16_t op, const std::vector<uint8_t>& body) const {
        namespace fx = quarnel_fixtures::world;
        if (op == fx::kNameQueryOpcode && self && body_u32(body) == uint32_t(self->guid)) {
            s.send(fx::kNameQueryResponseOpcode, fx::name_answer(*self));
            return true;
        }
        if (op == fx::kCreatureQueryOpcode && creature) {
            s.send(fx::kCreatureQueryResponseOpcode, fx::creature_answer(*creature));
            return true;
        }
        if (op == kItemQueryOpcode && item) {
            const uint32_t entry = body_u32(body).value_or(0);
            const auto known = item(entry);
            s.send(fx::kItemQueryResponseOpcode, known ? fx::item_answer(*known) : fx::unknown_item_answer(entry));
            return true;
        }
        return false;
    }
};

// The text's lines, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A GUID as the two update fields from `field` on.
inline void put_guid(::road_test::UnitFields& fields, uint16_t field, uint64_t guid) {
    fields.emplace_back(field, uint32_t(guid));
    fields.emplace_back(uint16_t(field + 1), uint32_t(guid >> 32));
}

// The scenes' boar: a creature of the monsters' faction template, named "Bristle Boar", drawn as the
// installation's wolf.
inline constexpr uint32_t kBoarEntry = 1130;
inline constexpr uint64_t kBoar = 0xF130000000000000ull | (uint64_t(kBoarEntry) << 24) | 1;
inline constexpr uint32_t kMonsterTemplate = 16;
inline quarnel_fixtures::world::CreatureAnswer boar_answer() {
    return {.entry = kBoarEntry, .name = "Bristle Boar", .display = quarnel_fixtures::installation::kWolfDisplay};
}

// The world side of a scene: after the client entered, `serve` holds the connection (it returns
// when the client left: false when something failed). The link is set for as long as it serves.
using WorldSide = std::function<bool(WorldPeer&, WorldLink&)>;

// The loopback logon and world servers of account "acc" / "pw" and realm "Test".
struct Servers {
    explicit Servers(WorldSide side) : world_side(std::move(side)) {}
    WorldSide world_side;
    WorldLink link;
    std::promise<quarnel_srp::SessionKey> key_promise;
    std::shared_future<quarnel_srp::SessionKey> key = key_promise.get_future().share();
    quarnel_protocol::testing::FakeLogonServer world{[this](std::unique_ptr<quarnel_protocol::testing::Peer>& raw, int) {
                                                         raw->set_read_timeout(kServerLifetime);
                                                         WorldPeer s{*raw, key.get(), {}, {}};
                                                         const bool served = world_side(s, link);
                                                         std::lock_guard lock(link.mutex);
                                                         link.peer = nullptr;
                                                         return served && false;
                                                     },
                                                     false, kServerLifetime};
    quarnel_protocol::testing::FakeLogonServer logon{[this](std::unique_ptr<quarnel_protocol::testing::Peer>& peer, int) {
        quarnel_protocol::testing::LogonAccount account{"acc", "pw"};
        const bool ok = account.serve(*peer, {{0, 0, "Test", fmt::format("127.0.0.1:{}", world.port()), 1.0f, 1, 1, 1}});
        key_promise.set_value(account.key);
        return ok && false;
    },
                                                     false, kServerLifetime};
};

// The capture run's settings: a fixed frame time and clock, no particles, the interface at scale 1,
// the realm and character to enter with, the headless video and audio drivers.
inline golden::EnvVars scene_env(const fs::path& data, const fs::path& home) {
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

// A screen-filling opaque frame low in the strata: it hides the world and the name plates (whose
// place follows the camera from run to run) and takes no pointer, so that the pictures are of the
// interface alone.
inline constexpr std::string_view kSteadyBackdrop = R"lua(
local f = CreateFrame("Frame", "SceneSteadyBackdrop", UIParent);
f:SetFrameStrata("LOW");
f:SetAllPoints(UIParent);
local t = f:CreateTexture(nil, "BACKGROUND");
t:SetAllPoints(f);
t:SetTexture(0.06, 0.07, 0.1, 1);
f:Show();
)lua";

// Writes the scene's files into the per-user folder (its addon into AddOns, settings beside it).
using HomeWriter = std::function<engine::Result<void>(const fs::path& home)>;

// The whole client, starting at the login screen, in a window of `width` × `height` over the
// installation at `data`.
inline void add_full_client(engine::App& app, const fs::path& data, uint32_t width, uint32_t height) {
    namespace pl = engine::platform;
    pl::Window win;
    win.title = "quarnel";
    win.physical = {width, height};
    win.scale_factor = 1.0f;
    win.present = pl::PresentMode::AutoNoVsync;
    EXPECT_TRUE(quarnel_assets_test::mount_data_folder(app, data));
    app.add_plugins(quarnel_world::boot::tuned_default_plugins(win));
    app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
    app.add_plugins(quarnel_app::game_plugins::GamePlugins{true, char_select::ClientState::Login}.build());
    quarnel_assets::register_asset_loaders(app);
}

// Its last frame, then the scene's folder goes.
inline void end_full_client(engine::App& app, const fs::path& folder) {
    app.world().write(engine::AppExit::success());
    app.update();
    ui_script::reference_ui::reset_process_chain_for_tests();
    std::error_code ec;
    fs::remove_all(folder, ec);
}

struct ClientOptions {
    std::string tag;  // names the installation's folder: quarnel-<tag>-<pid>
    uint32_t width = 640, height = 360;
    HomeWriter write_home;
    WorldSide world_side;
    // The per-user folder to run over, kept by the caller (a second run over the first one's
    // folder); a fresh one, removed with the client, when none.
    std::optional<fs::path> home = std::nullopt;
    // Writes further archives into the installation's Data folder after the installation itself.
    std::function<engine::Result<void>(const fs::path& data)> write_data = nullptr;
};

class AddonClient {
public:
    explicit AddonClient(ClientOptions options)
        : options_(std::move(options)),
          folder_(fs::temp_directory_path() / fmt::format("quarnel-{}-{}", options_.tag, ::getpid())),
          data_(folder_ / "Data"),
          written_(write_all()),
          env_(scene_env(data_, home())),
          servers(options_.world_side) {
        add_full_client(app, data_, options_.width, options_.height);
    }
    ~AddonClient() { end_full_client(app, folder_); }
    AddonClient(const AddonClient&) = delete;
    AddonClient& operator=(const AddonClient&) = delete;

    [[nodiscard]] bool written() const { return written_; }
    [[nodiscard]] const fs::path& home() const { return options_.home ? *options_.home : own_home_->path(); }
    engine::World& w() { return app.world(); }
    bool has_gpu() { return w().res<engine::render::RenderCaps>() != nullptr; }
    // The first frame, once the installation, the per-user folder and both servers are there; what
    // is missing otherwise (a scene cannot go on without it, and a missing GPU is a failure).
    std::optional<std::string> start() {
        if (!written()) return "the fixture installation or the per-user folder could not be written";
        if (!servers.world.ok() || !servers.logon.ok()) return "the loopback servers did not start";
        app.update();
        if (!has_gpu()) return "no GPU: the render plug-in made none";
        return std::nullopt;
    }
    char_select::ClientState state() {
        const auto* s = w().res<engine::State<char_select::ClientState>>();
        return s ? s->current : char_select::ClientState::Login;
    }
    quarnel_ui::script::UiScript* vm() { return ui_script::installed_vm(w()); }
    bool ui_up() { return ui_script::lifecycle::ingame_ui_up(w()) && vm() != nullptr; }
    // An expression's first result as text, or the error's text.
    std::string eval(std::string_view expression) {
        auto* host = vm();
        if (!host) return "(no interpreter)";
        auto text = host->eval_string(expression);
        return text ? *text : "error: " + text.error().message;
    }
    // Runs a chunk: empty, or the error's text.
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
    // Steps frames until `done` (each frame followed by `each`, when given) or the limit passes.
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = 30s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) step();
        return done();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    // Runs after each frame the helpers step (a test's feeder).
    std::function<void(engine::World&)> after_frame;

    void log_in() {
        using namespace quarnel_app::net;
        w().res_mut<LoginSubmit>()->tx.send(io::LoginRequest{"acc", "pw", fmt::format("127.0.0.1:{}", servers.logon.port()),
                                                             w().res<LoginAbandon>()->counter->load()});
    }
    // The opening every addon scene shares: starts the client, enters the world landing at `entered`,
    // checks that each of `addons` is loaded and hides the world behind the steady backdrop. The
    // first problem met, if any.
    std::optional<std::string> open_scene(glm::vec3 entered, std::initializer_list<std::string_view> addons) {
        if (auto failed = start()) return failed;
        if (auto failed = enter_and_land(entered)) return failed;
        for (const std::string_view addon : addons)
            if (eval(fmt::format("return IsAddOnLoaded('{}') and 'loaded' or 'not loaded'", addon)) != "loaded")
                return fmt::format("the addon {} is not loaded", addon);
        if (const std::string error = run(kSteadyBackdrop); !error.empty()) return "the steady backdrop: " + error;
        return std::nullopt;
    }
    // Logs in and waits for the in-game interface, the loading cover's drop and the player's
    // landing (her feet still within a centimetre for ten frames); a failure is the returned text.
    // `entered` is where the server put her (served x, y, z): when the ground was not there yet she
    // falls through it, and the server puts her back there (a teleport) as often as it takes. The
    // fall onto the slope can carry her along it, the further the slower the frames; then the server
    // sets her down again over the entry point, a little above the ground, so that every scene finds
    // her where it placed her, however loaded the machine.
    std::optional<std::string> enter_and_land(glm::vec3 entered, uint64_t me = ::road_test::kMe) {
        log_in();
        if (!frames_until([&] { return state() == char_select::ClientState::InWorld && ui_up(); }, 90s))
            return "the in-game interface never came up";
        if (!frames_until([&] { return cover_down(); }, 60s)) return "the loading cover never dropped";
        uint32_t teleports = 0;
        const auto teleport = [&](glm::vec3 to) {
            quarnel_fixtures::world::Movement back;
            back.x = to.x, back.y = to.y, back.z = to.z;
            servers.link.send(0x0C7, quarnel_fixtures::world::Out{}  // MSG_MOVE_TELEPORT_ACK
                                         .packed_guid(me)
                                         .u32(++teleports)
                                         .raw(quarnel_fixtures::world::movement_info(back))
                                         .bytes);
        };
        std::optional<glm::vec3> last;
        for (int set_down = 0;; ++set_down) {
            int still = 0;
            last.reset();
            if (!frames_until([&] {
                    const auto now = feet(me);
                    if (now && now->y < entered.z - 200.0f) {
                        teleport(entered);
                        frames(5);
                        last.reset();
                        return false;
                    }
                    still = now && last && glm::distance(*now, *last) < 0.01f ? still + 1 : 0;
                    last = now;
                    return still >= 10;
                }, 60s))
                return "the player never landed; her feet last at " +
                       (last ? fmt::format("{} {} {}", last->x, last->y, last->z) : std::string("(none)"));
            const glm::vec3 over = quarnel_assets::coords::game_to_engine(glm::vec3(entered.x, entered.y, 0.0f));
            const float off = std::hypot(last->x - over.x, last->z - over.z);
            if (off <= 0.1f) return std::nullopt;
            if (set_down == 4) return fmt::format("the player keeps landing {} yd from where she was put", off);
            // High enough above her landing for any walkable slope back to the entry point.
            teleport({entered.x, entered.y, last->y + off + 0.1f});
            frames(5);
        }
    }
    std::optional<glm::vec3> feet(uint64_t guid) {
        const auto* index = w().res<net::GuidIndex>();
        const auto e = index ? index->find(guid) : std::nullopt;
        const auto* at = e ? w().get<engine::GlobalTransform>(*e) : nullptr;
        return at ? std::optional(at->translation()) : std::nullopt;
    }
    engine::platform::Window* window() {
        auto* platform = w().non_send_mut<engine::platform::PlatformContext>();
        return platform ? w().get_mut<engine::platform::Window>(platform->primary) : nullptr;
    }
    void point_at(glm::dvec2 at) {
        if (auto* win = window()) win->cursor_physical = at;
        w().write(engine::platform::CursorMoved{at});
    }
    // The left button pressed and released over `at` (window pixels), each in a frame of its own.
    void click(glm::dvec2 at) {
        namespace pl = engine::platform;
        point_at(at);
        step();
        w().write(pl::MouseButtonInput{pl::MouseButton::Left, true, 0});
        step();
        w().write(pl::MouseButtonInput{pl::MouseButton::Left, false, 0});
        step();
    }
    // One key pressed and released, each in a frame of its own; `text` is what the press typed.
    void key(engine::platform::KeyCode code, std::optional<std::string> text = std::nullopt) {
        namespace pl = engine::platform;
        const pl::LogicalKey logical = text ? pl::LogicalKey::character(*text) : pl::LogicalKey{};
        w().write(pl::KeyboardInput{code, logical, true, text, false});
        step();
        w().write(pl::KeyboardInput{code, logical, false, std::nullopt, false});
        step();
    }
    // Types letters, digits, spaces and slashes, one key each, into whatever has the keyboard (a
    // capital is its letter's key typing the capital).
    void type(std::string_view text) {
        namespace pl = engine::platform;
        for (const char c : text) {
            const std::string typed(1, c);
            if (c == ' ') key(pl::KeyCode::Space, typed);
            else if (c == '/') key(pl::KeyCode::Slash, typed);
            else if (c >= 'a' && c <= 'z') key(pl::KeyCode(int(pl::KeyCode::KeyA) + (c - 'a')), typed);
            else if (c >= 'A' && c <= 'Z') key(pl::KeyCode(int(pl::KeyCode::KeyA) + (c - 'A')), typed);
            else if (c >= '0' && c <= '9') key(pl::KeyCode(int(pl::KeyCode::Digit0) + (c - '0')), typed);
            else ADD_FAILURE() << "no key types '" << c << "'";
        }
    }
    // The boar comes `ahead` yards ahead of the player (standing at `at`, facing +x) on her ground,
    // with `fields` (its entry and faction template included), and is named; a text of what failed.
    std::optional<std::string> boar_arrives(uint64_t me, glm::vec2 at, float ahead, ::road_test::UnitFields fields) {
        namespace fx = quarnel_fixtures::world;
        const auto feet_of_me = feet(me);
        if (!feet_of_me) return "the player has no place";
        fx::MovementPart boar_at = ::road_test::still_at(at.x + ahead, at.y);
        boar_at.living.z = feet_of_me->y;
        servers.link.send(0x0A9, fx::UpdateObject{}
                                     .create(kBoar, 3, boar_at,
                                             ::road_test::creature_fields(kBoar, quarnel_fixtures::installation::kWolfDisplay,
                                                                          std::move(fields)))
                                     .body());
        if (!frames_until([&] {
                const auto* names = w().res<names::NameCache>();
                return feet(kBoar) && names && names->creature_record(kBoarEntry);
            }, 60s))
            return "the boar or its name never arrived";
        return std::nullopt;
    }
    // The middle of the unit's name plate in window pixels.
    std::optional<glm::dvec2> plate_middle(uint64_t guid) { return ui_scene::plate_middle(w(), guid); }
    std::optional<golden::Picture> shoot() {
        frames(4);
        return golden::shoot_primary(app, options_.width, options_.height);
    }

private:
    bool write_all() {
        // This process may have read another installation's interface already.
        ui_script::reference_ui::reset_process_chain_for_tests();
        if (options_.write_home && !options_.write_home(home())) return false;
        if (!quarnel_fixtures::installation::write_installation(data_)) return false;
        return !options_.write_data || bool(options_.write_data(data_));
    }
    void step() {
        app.update();
        if (after_frame) after_frame(w());
    }

    ClientOptions options_;
    std::optional<quarnel_app_test::TempDir> own_home_ =
        options_.home ? std::nullopt : std::optional<quarnel_app_test::TempDir>(std::in_place);
    fs::path folder_;
    fs::path data_;
    bool written_;
    engine::env::ScopedEnv env_;
    golden::ParkedReset parked_;

public:
    Servers servers;
    engine::App app;
};

}  // namespace quarnel_app::testing::addon_scene

// ---- the loot and quest scenes ---------------------------------------------------------------------

#include <cstdio>

#include "quarnel_protocol/messages/quest.hpp"

namespace quarnel_app::testing::addon_scene {

inline constexpr uint16_t kQuestQueryOpcode = 0x05C;          // CMSG_QUEST_QUERY: the quest id
inline constexpr uint16_t kQuestQueryResponseOpcode = 0x05D;  // SMSG_QUEST_QUERY_RESPONSE

// The quest query's answer: the template in the wire's field order (the two words after the
// reputation go out as 0).
inline quarnel_fixtures::world::Bytes quest_template_answer(const quarnel_protocol::messages::quest::QuestTemplate& q) {
    quarnel_fixtures::world::Out o;
    for (const uint32_t v : {q.id, q.method, q.level, q.zone_or_sort, q.type, q.rep_faction, q.rep_value}) o.u32(v);
    o.u32(0).u32(0);
    for (const uint32_t v : {q.next_in_chain, q.money, q.money_at_max_level, q.reward_spell, q.source_item, q.flags}) o.u32(v);
    for (const uint32_t v : q.reward_items) o.u32(v);
    for (const uint32_t v : q.choice_items) o.u32(v);
    o.u32(q.poi_map).f32(q.poi_x).f32(q.poi_y).u32(q.poi_option);
    o.cstring(q.title).cstring(q.objectives_text).cstring(q.details_text).cstring(q.end_text);
    for (const auto& objective : q.objectives)
        o.u32(objective.creature_or_go).u32(objective.required_count).u32(objective.item_id).u32(objective.item_count);
    for (const auto& objective : q.objectives) o.cstring(objective.text);
    return o.bytes;
}

// The window pixel under the middle of an interface frame, from `middle` (a Lua expression giving
// "x y" in interface units from the bottom left, the interface UIParent's size); none when the
// interpreter does not answer with two numbers.
inline std::optional<glm::dvec2> frame_pixel(AddonClient& c, std::string_view middle) {
    double x = 0, y = 0, width = 0, height = 0;
    const std::string at = c.eval(middle);
    const std::string size = c.eval("return UIParent:GetWidth() .. ' ' .. UIParent:GetHeight()");
    if (std::sscanf(at.c_str(), "%lf %lf", &x, &y) != 2 || std::sscanf(size.c_str(), "%lf %lf", &width, &height) != 2 ||
        width <= 0 || height <= 0)
        return std::nullopt;
    const auto* win = c.window();
    if (!win) return std::nullopt;
    return glm::dvec2(x / width * win->physical.x, (height - y) / height * win->physical.y);
}

// A click on the middle of an interface frame (`middle` as for frame_pixel) once the pointer has
// rested there: the press goes to the frame the interface last found under the pointer, so the
// pointer moves a few frames ahead of it. False when the middle is not known.
inline bool click_frame(AddonClient& c, std::string_view middle) {
    const auto at = frame_pixel(c, middle);
    if (!at) return false;
    c.point_at(*at);
    c.frames(2);
    c.click(*at);
    return true;
}

}  // namespace quarnel_app::testing::addon_scene
