// The tooltips and the character sheet end to end: the headless client with the whole game group,
// over the generated fixture installation (its core interface with the world frame, GameTooltip and
// the tooltip phrases; its skill tables) and a per-user folder whose AddOns folder holds FixtureSheet.
//
// The client logs in through the loopback logon and world servers and enters the world as Ann, an
// orc warrior with a sword in her backpack and a damaged sword in her main hand; the server answers
// the client's item queries and sends her reputation list. The game side's feeds store the item
// templates, the slots, the statistics, the reputation rows and the skill rows; the addon shows
// GameTooltip:SetBagItem beside a second tooltip's SetInventoryItem of the worn sword and fills its
// character panel (golden sheet_and_tooltips_640x360.png). A hostile wolf then comes; the pointer
// over its name plate makes it the mouse-over unit, and the mouse-over feed fills GameTooltip as the
// world tooltip with its name, level and health bar (golden world_tooltip_640x360.png). The server's
// blow moves the bar.
//
// The pictures are of the interface: an opaque backdrop hides the world and the name plates.
// To take new goldens, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/ui_char/golden/* and commit them.
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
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
#include "engine/assets/plugin.hpp"
#include "engine/core/env.hpp"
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
#include "quarnel_app/game/target/hover.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"
#include "quarnel_app/interface/ui_script/reference_ui/reference_ui.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_protocol/tests/fake_servers.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/boot.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/sheet_addon.hpp"
#include "tests/fixtures/installation/skill_tables.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::ui_char::sheet_done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace golden = quarnel_app::testing::golden;
namespace ui_scene = quarnel_app::testing::ui_scene;
namespace us = quarnel_app::ui_script;
namespace pl = engine::platform;
using namespace std::chrono_literals;
using quarnel_app::char_select::ClientState;
using quarnel_protocol::testing::Peer;
using quarnel_protocol::testing::WorldPeer;
using Fields = ::road_test::UnitFields;

constexpr uint32_t kW = 640, kH = 360;
constexpr uint64_t kMe = ::road_test::kMe;
// Ann enters above the ground and falls onto it.
constexpr float kAnnX = -266, kAnnY = -300, kAnnZ = 40;

// The swords: one in the first backpack slot, one worn in the main hand with 4 of 30 durability.
constexpr uint32_t kBagSword = 2101, kWornSword = 2102;
constexpr uint64_t kBagSwordGuid = 0x4000000000000101ull, kWornSwordGuid = 0x4000000000000102ull;
constexpr uint32_t kWornDurability = 4, kMaxDurability = 30;

// The wolf: hostile, level 18, 90 of 120 health; the server's blow leaves 45.
constexpr uint32_t kWolfEntry = 1120;
constexpr uint64_t kWolf = 0xF130000000000000ull | (uint64_t(kWolfEntry) << 24) | 1;
constexpr uint32_t kWolfHealth = 90, kWolfMaxHealth = 120, kWolfHitHealth = 45;

// The faction templates (the players' group and the monsters', enemies of each other) and the two
// factions of the reputation list, by list id. The fixture installation has no faction table (it
// would change every other scene's targeting colours); the test gives the client the catalog.
constexpr uint32_t kPlayerTemplate = 2, kMonsterTemplate = 16;
target::relations::Factions faction_tables() {
    namespace fc = quarnel_formats::factions;
    fc::FactionTemplate players;
    players.faction_group = 1;
    players.friend_group = 1;
    players.enemy_group = 8;
    fc::FactionTemplate monsters;
    monsters.faction_group = 8;
    monsters.enemy_group = 1;
    fc::FactionCatalog catalog =
        fc::FactionCatalog::from_rows({{kPlayerTemplate, players}, {kMonsterTemplate, monsters}}, {{2, kPlayerTemplate}});
    const auto faction = [&](uint32_t id, int32_t list_id, std::string name) {
        fc::FactionInfo info;
        info.reputation_index = list_id;
        info.race_masks[0] = 1u << 1;  // orcs
        catalog.factions[id] = info;
        catalog.faction_names[id] = std::move(name);
    };
    faction(501, 0, "Emberwatch");
    faction(502, 1, "Saltmarsh Traders");
    return {std::move(catalog)};
}

uint32_t f32_bits(float f) { return std::bit_cast<uint32_t>(f); }

// Ann: a level-20 orc (race 2) warrior (class 1) with her statistics, the worn sword (equipment slot
// 15), the bag sword (backpack slot 0) and two weapon skills (three words per skill slot from 718:
// line, value | max << 16, temporary | permanent bonus << 16).
Fields ann_fields() {
    Fields f = ::road_test::own_unit_fields(
        kMe, {{34, 20}, {35, kPlayerTemplate}, {36, 2 | (1u << 8)}, {126, 2000}, {134, f32_bits(21.0f)},
              {135, f32_bits(33.0f)}, {150, 48}, {151, 31}, {152, 44}, {153, 22}, {154, 27}, {155, 410}, {165, 96},
              {486 + 2 * 15, uint32_t(kWornSwordGuid)}, {486 + 2 * 15 + 1, uint32_t(kWornSwordGuid >> 32)},
              {532, uint32_t(kBagSwordGuid)}, {533, uint32_t(kBagSwordGuid >> 32)},
              {718, inst::kSwordSkill}, {719, 95 | (100u << 16)}, {720, 2u << 16},
              {721, inst::kAxeSkill}, {722, 40 | (100u << 16)}});
    return f;
}

// An item object (type mask 0x03) of the entry held by Ann; a soulbound one has item flag 0x1.
Fields item_fields(uint64_t guid, uint32_t entry, std::optional<uint32_t> durability, bool soulbound) {
    Fields f = {{0, uint32_t(guid)}, {1, uint32_t(guid >> 32)}, {2, 0x03}, {3, entry}, {4, ::road_test::kScaleOne},
                {6, uint32_t(kMe)}, {7, 0},  {8, uint32_t(kMe)}, {9, 0}, {14, 1}, {21, soulbound ? 1u : 0u}};
    if (durability) {
        f.emplace_back(46, *durability);
        f.emplace_back(47, kMaxDurability);
    }
    return f;
}

// The two swords' templates as the server answers them.
fx::ItemAnswer sword_answer(uint32_t entry) {
    fx::ItemAnswer a;
    a.entry = entry;
    a.class_ = 2;
    a.subclass = 7;
    a.inventory_type = 13;
    a.required_level = 12;
    a.max_durability = kMaxDurability;
    a.sell_price = 250;
    a.bonding = 2;
    if (entry == kBagSword) {
        a.name = "Emberforged Blade";
        a.quality = 2;
        a.damages = {{18.0f, 34.0f}};
        a.delay_ms = 2400;
        a.stats = {{4, 5}, {7, 3}};
    } else {
        a.name = "Notched Shortsword";
        a.quality = 1;
        a.damages = {{11.0f, 21.0f}};
        a.delay_ms = 1900;
        a.stats = {{4, 2}};
    }
    return a;
}

// SMSG_CREATURE_QUERY_RESPONSE: entry, four names, subname, type flags, type (1 beast), family,
// rank (0 normal), two unknown words, display, civilian, racial leader.
fx::Bytes wolf_record() {
    return fx::Out{}
        .u32(kWolfEntry)
        .cstring("Dusk Wolf")
        .cstring("")
        .cstring("")
        .cstring("")
        .cstring("")
        .u32(0)
        .u32(1)
        .u32(0)
        .u32(0)
        .u32(0)
        .u32(0)
        .u32(inst::kWolfDisplay)
        .u8(0)
        .u8(0)
        .bytes;
}

Fields wolf_fields() {
    Fields f = ::road_test::creature_fields(kWolf, inst::kWolfDisplay,
                                            {{3, kWolfEntry}, {22, kWolfHealth}, {28, kWolfMaxHealth}, {34, 18},
                                             {35, kMonsterTemplate}});
    // The creature fields' own health comes first; the later values win in the update block.
    std::erase_if(f, [](const auto& p) { return (p.first == 22 || p.first == 28) && p.second == 100; });
    return f;
}

// The world server: the character list, the login with Ann, her swords and her reputation list;
// then the answers to the client's item and creature queries for as long as the client holds the
// connection. The test sends through it too (the wolf and the blow).
struct SheetWorld {
    std::mutex send_mutex;
    WorldPeer* peer = nullptr;
    std::atomic<int> item_queries{0};

    bool serve(WorldPeer& s) {
        if (!::road_test::enter_world(s, ::road_test::own_character())) return false;
        {
            std::lock_guard lock(send_mutex);
            s.send(0x236, fx::Out{}.u32(0).vec3(kAnnX, kAnnY, kAnnZ).f32(0.0f).bytes);
            fx::MovementPart ann = ::road_test::living_at(kAnnX, kAnnY);
            ann.living.z = kAnnZ;
            const fx::MovementPart none;
            s.send(0x0A9, fx::UpdateObject{}
                              .create(kMe, 4, ann, ann_fields())
                              .create(kWornSwordGuid, 1, none, item_fields(kWornSwordGuid, kWornSword, kWornDurability, true))
                              .create(kBagSwordGuid, 1, none, item_fields(kBagSwordGuid, kBagSword, kMaxDurability, false))
                              .body());
            s.send(fx::kInitializeFactionsOpcode, fx::initial_factions({{0x01, 3500}, {0x01, -1200}}));
            peer = &s;
        }
        while (true) {
            auto [op, body] = s.read();
            if (op >= 0xFFFE) break;
            std::lock_guard lock(send_mutex);
            if (op == 0x056 && body.size() >= 4) {  // CMSG_ITEM_QUERY_SINGLE: entry, item guid
                const uint32_t entry = uint32_t(body[0]) | uint32_t(body[1]) << 8 | uint32_t(body[2]) << 16 |
                                       uint32_t(body[3]) << 24;
                ++item_queries;
                s.send(fx::kItemQueryResponseOpcode, entry == kBagSword || entry == kWornSword
                                                         ? fx::item_answer(sword_answer(entry))
                                                         : fx::unknown_item_answer(entry));
            }
            if (op == 0x060) s.send(0x061, wolf_record());  // CMSG_CREATURE_QUERY
        }
        std::lock_guard lock(send_mutex);
        peer = nullptr;
        return true;
    }
    void send(uint16_t opcode, const fx::Bytes& body) {
        std::lock_guard lock(send_mutex);
        if (peer) peer->send(opcode, body);
    }
};

constexpr std::chrono::seconds kServerLifetime{180};

struct Servers {
    std::promise<quarnel_srp::SessionKey> key_promise;
    std::shared_future<quarnel_srp::SessionKey> key = key_promise.get_future().share();
    SheetWorld world_side;
    quarnel_protocol::testing::FakeLogonServer world{[this](std::unique_ptr<Peer>& raw, int) {
                                                         raw->set_read_timeout(kServerLifetime);
                                                         WorldPeer s{*raw, key.get(), {}, {}};
                                                         return world_side.serve(s) && false;
                                                     },
                                                     false, kServerLifetime};
    quarnel_protocol::testing::FakeLogonServer logon{[this](std::unique_ptr<Peer>& peer, int) {
        quarnel_protocol::testing::LogonAccount account{"acc", "pw"};
        const bool ok = account.serve(*peer, {{0, 0, "Test", fmt::format("127.0.0.1:{}", world.port()), 1.0f, 1, 1, 1}});
        key_promise.set_value(account.key);
        return ok && false;
    },
                                                     false, kServerLifetime};
};

golden::EnvVars sheet_env(const fs::path& data, const fs::path& home) {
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

// A screen-filling opaque frame above the world frame's strata: it hides the world and the name
// plates (whose place follows the camera from run to run) and takes no pointer, so the plate under
// it is still hovered.
constexpr std::string_view kSteadyBackdrop = R"lua(
local f = CreateFrame("Frame", "SheetSteadyBackdrop", UIParent);
f:SetFrameStrata("LOW");
f:SetAllPoints(UIParent);
local t = f:CreateTexture(nil, "BACKGROUND");
t:SetAllPoints(f);
t:SetTexture(0.06, 0.07, 0.1, 1);
f:Show();
)lua";

// The client as the program builds it (the world group and the whole game group, starting at the
// login screen) in a 640 × 360 window, over the written installation, with FixtureSheet in the
// per-user AddOns folder.
struct SheetClient {
    quarnel_app_test::TempDir home;
    fs::path folder = fs::temp_directory_path() / fmt::format("quarnel-sheet-done-{}", ::getpid());
    fs::path data = folder / "Data";
    bool written = [this] {
        // This process may have read another installation's interface already.
        us::reference_ui::reset_process_chain_for_tests();
        return bool(inst::write_sheet_addon(home.path() / "AddOns")) && bool(inst::write_installation(data));
    }();
    engine::env::ScopedEnv env{sheet_env(data, home.path())};
    golden::ParkedReset parked;
    Servers servers;
    engine::App app;

    SheetClient() {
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
    ~SheetClient() {
        app.world().write(engine::AppExit::success());
        app.update();
        us::reference_ui::reset_process_chain_for_tests();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    SheetClient(const SheetClient&) = delete;
    SheetClient& operator=(const SheetClient&) = delete;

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
    std::optional<glm::vec3> feet(uint64_t guid) {
        const auto* index = w().res<net::GuidIndex>();
        const auto e = index ? index->find(guid) : std::nullopt;
        const auto* at = e ? w().get<engine::GlobalTransform>(*e) : nullptr;
        return at ? std::optional(at->translation()) : std::nullopt;
    }
    std::optional<uint32_t> health_of(uint64_t guid) {
        const auto* index = w().res<net::GuidIndex>();
        const auto e = index ? index->find(guid) : std::nullopt;
        const auto* store = e ? w().get<net::ObjectStore>(*e) : nullptr;
        return store ? store->fields.unit_health() : std::nullopt;
    }
    pl::Window* window() {
        auto* platform = w().non_send_mut<pl::PlatformContext>();
        return platform ? w().get_mut<pl::Window>(platform->primary) : nullptr;
    }
    void point_at(glm::dvec2 at) {
        if (auto* win = window()) win->cursor_physical = at;
        w().write(pl::CursorMoved{at});
    }
    // The middle of the unit's plate in window pixels.
    std::optional<glm::dvec2> plate_middle(uint64_t guid) { return ui_scene::plate_middle(w(), guid); }
    std::optional<golden::Picture> shoot() {
        frames(4);
        return golden::shoot_primary(app, kW, kH);
    }
};

TEST(CharSheetDone, TooltipsCompareTheSwordsTheSheetFillsAndTheWolfsTooltipFollowsItsHealth) {
    const bool update = golden::update_requested();  // before the client's environment replaces the process's
    SheetClient c;
    ASSERT_TRUE(c.written) << "the fixture installation could not be written";
    ASSERT_TRUE(c.servers.world.ok() && c.servers.logon.ok());
    c.app.update();
    if (!c.has_gpu()) {
        ADD_FAILURE() << "no GPU: the render plug-in made none";
        return;
    }
    c.w().insert_resource(faction_tables());

    c.log_in();
    ASSERT_TRUE(c.frames_until([&] { return c.state() == ClientState::InWorld && c.ui_up(); }, 90s))
        << "the in-game interface never came up";
    ASSERT_TRUE(c.frames_until([&] { return c.cover_down(); }, 60s)) << "the loading cover never dropped";
    EXPECT_EQ(c.eval("return IsAddOnLoaded('FixtureSheet') and 'loaded' or 'not loaded'"), "loaded");

    // Ann falls onto the ground: her feet stand still (within a centimetre) for ten frames. When the
    // ground was not there yet she falls through it; the server then puts her back where she entered
    // (a teleport), as often as it takes.
    std::optional<glm::vec3> last;
    int still = 0;
    uint32_t teleports = 0;
    ASSERT_TRUE(c.frames_until([&] {
        const auto now = c.feet(kMe);
        if (now && now->y < kAnnZ - 200.0f) {
            fx::Movement back;
            back.x = kAnnX, back.y = kAnnY, back.z = kAnnZ;
            c.servers.world_side.send(0x0C7, fx::Out{}.packed_guid(kMe).u32(++teleports).raw(fx::movement_info(back)).bytes);
            c.frames(5);
            last.reset();
            return false;
        }
        still = now && last && glm::distance(*now, *last) < 0.01f ? still + 1 : 0;
        last = now;
        return still >= 10;
    }, 60s)) << "Ann never landed; her feet last at "
             << (last ? fmt::format("{} {} {}", last->x, last->y, last->z) : std::string("(none)"));

    // The templates: the feeds asked the server for both swords when their objects came; GetItemInfo
    // answers once the answers are stored.
    ASSERT_TRUE(c.frames_until([&] {
        return c.eval(fmt::format("return (GetItemInfo({}) and GetItemInfo({})) and 'both' or 'waiting'", kBagSword,
                                  kWornSword)) == "both";
    }, 60s)) << "the item answers never reached the interface";
    EXPECT_EQ(c.servers.world_side.item_queries.load(), 2) << "each sword is asked for once";

    EXPECT_EQ(c.run(kSteadyBackdrop), "");
    EXPECT_EQ(c.run("FixtureSheet_ShowItems(0, 1, 16) FixtureSheet_FillPanel()"), "");
    c.frames(2);
    EXPECT_EQ(c.eval("return GameTooltipTextLeft1:GetText()"), "Emberforged Blade");
    EXPECT_EQ(c.eval("return GameTooltipTextLeft4:GetText() .. ' | ' .. GameTooltipTextRight4:GetText()"),
              "Hits for 18 to 34 | Swing 2.40");
    EXPECT_EQ(c.eval("return FixtureSheetWornTipTextLeft1:GetText() .. ' | ' .. FixtureSheetWornTipTextLeft2:GetText()"),
              "Notched Shortsword | Tied to you");
    std::string worn_lines;
    for (int i = 1; i <= 12; ++i)
        worn_lines += c.eval(fmt::format("return FixtureSheetWornTipTextLeft{0} and FixtureSheetWornTipTextLeft{0}:IsShown() "
                                         "and FixtureSheetWornTipTextLeft{0}:GetText() or ''",
                                         i)) +
                      "\n";
    EXPECT_NE(worn_lines.find("Wear 4 of 30\n"), std::string::npos) << worn_lines;
    std::string panel;
    for (int i = 1; i <= 16; ++i)
        panel += c.eval(fmt::format("return FixtureSheetPanelLine{0} and FixtureSheetPanelLine{0}:GetText() or ''", i)) + "\n";
    EXPECT_EQ(panel,
              "Strength 48\nAgility 31\nStamina 44\nIntellect 22\nSpirit 27\nArmour 410\nDamage 21 to 33\n"
              "Attack power 96\nMain hand alert 3\nOther\n  Emberwatch 500 / 6000\n  Saltmarsh Traders 1800 / 3000\n"
              "Weapon Skills\n  Axes 40 / 100\n  Swords 97 / 102\n\n");
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
    std::vector<std::pair<std::string, golden::Picture>> pictures;
    if (auto picture = c.shoot()) pictures.emplace_back("sheet_and_tooltips", std::move(*picture));

    // The wolf comes, at Ann's height ten yards ahead of her; the pointer goes over its plate.
    EXPECT_EQ(c.run("FixtureSheet_HideAll()"), "");
    const float ground = c.feet(kMe)->y;
    fx::MovementPart wolf_at = ::road_test::still_at(kAnnX + 10, kAnnY);
    wolf_at.living.z = ground;
    c.servers.world_side.send(0x0A9, fx::UpdateObject{}.create(kWolf, 3, wolf_at, wolf_fields()).body());
    ASSERT_TRUE(c.frames_until([&] {
        const auto* names = c.w().res<names::NameCache>();
        return c.feet(kWolf) && names && names->creature_record(kWolfEntry);
    }, 60s)) << "the wolf or its name never arrived";
    EXPECT_EQ(c.run("ShowNameplates()"), "");
    c.frames(4);
    const auto plate = c.plate_middle(kWolf);
    ASSERT_TRUE(plate) << "the wolf is out of view";
    c.point_at(*plate);
    ASSERT_TRUE(c.frames_until([&] { return c.eval("return GameTooltipTextLeft1:GetText() or ''") == "Dusk Wolf"; }, 20s))
        << "no world tooltip over the wolf's plate";
    EXPECT_TRUE(c.vm()->world_tooltip_up());
    EXPECT_EQ(c.eval("return GameTooltipTextLeft2:GetText()"), "Level 18 Beast") << "the wolf's creature type";
    EXPECT_EQ(c.eval("return GameTooltipStatusBar:IsShown() and GameTooltipStatusBar:GetValue()"), "90");
    if (auto picture = c.shoot()) pictures.emplace_back("world_tooltip", std::move(*picture));

    // The server's blow moves the bar.
    c.servers.world_side.send(0x0A9, fx::UpdateObject{}.values(kWolf, {{22, kWolfHitHealth}}).body());
    ASSERT_TRUE(c.frames_until([&] { return c.health_of(kWolf) == kWolfHitHealth; }, 20s)) << "no blow arrived";
    c.frames(1);
    EXPECT_EQ(c.eval("return GameTooltipStatusBar:GetValue()"), "45");
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});

    for (const auto& [name, picture] : pictures)
        golden::match_golden(picture, name + "_640x360.png", update, ui_scene::golden_dir("ui_char"));
}

}  // namespace
}  // namespace quarnel_app::ui_char::sheet_done_test
