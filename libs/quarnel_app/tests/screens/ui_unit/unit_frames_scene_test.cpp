// The unit feeds end to end on the headless driver against the fake world server: the player (Ann,
// level 60) enters the world in a party with Bob beside a hostile level-70 elite, Gorehowl, who
// carries two buffs and a debuff and has Ann as his target. An interpreter made by the game side
// holds the small interface kept beside this test (ui_unit/interface: the screen, the world frame
// and three unit frames for "target", "party1" and "targettarget", each with the unit's name, its
// level, its classification, a health bar and its aura icons), loaded through the interface file
// loader from a chain of its own, and is installed as the world's.
//
// From there only the game side talks to the interpreter: its unit feeds store the snapshots, the
// token table, the group and the auras and fire the events the frames listen to, and its plate feed
// keeps name plates over both units. A click on Gorehowl's plate selects him and fills the target
// frames; the painted frames are compared with a golden picture; a values update of his health
// moves the bar in the next frame; ClearTarget() from a script empties the target frames.
//
// To take new goldens, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/ui_unit/golden/* and commit them.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/ecs/state.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/plugin.hpp"
#include "quarnel_app/game/entities/plugin.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/player/follow.hpp"
#include "quarnel_app/game/spell/plugin.hpp"
#include "quarnel_app/interface/ui_action/plugin.hpp"
#include "quarnel_app/interface/ui_aura/plugin.hpp"
#include "quarnel_app/game/target/hover.hpp"
#include "quarnel_app/interface/target/plugin.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/screens/spell_owners.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "quarnel_app/game/vplates/plugin.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/boot_vm.hpp"
#include "quarnel_app/interface/ui_script/plugin.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/interface/ui_unit/plugin.hpp"
#include "quarnel_app/game/world_backdrop/plugin.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/interface/ui_party/plugin.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_world/colliders.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/worldview/worldview.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/spell_tables.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::ui_unit::road_test_scene {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace ui_scene = quarnel_app::testing::ui_scene;
namespace golden = quarnel_app::testing::golden;
namespace us = quarnel_app::ui_script;
using engine::platform::MouseButton;
using engine::platform::MouseButtonInput;
using quarnel_app::testing::golden::match_golden;
using quarnel_app::testing::golden::Picture;
using quarnel_app::testing::golden::rgb_of;
using ::road_test::kMe;

constexpr uint32_t kW = 640, kH = 360;
constexpr std::string_view kInterfaceFiles[] = {"FrameXML.toc", "UIParent.xml", "WorldFrame.xml", "UnitPanels.lua",
                                                "UnitPanels.xml"};

constexpr uint64_t kBob = 0x11;
constexpr uint32_t kBossEntry = 1110;
constexpr uint64_t kBoss = 0xF130000000000000ull | (uint64_t(kBossEntry) << 24) | 1;
constexpr uint32_t kBossHealth = 9000, kBossMaxHealth = 10000, kHitHealth = 4000;
// Where the three stand, in served coordinates at the worldview's anchor: Ann, Bob a little to her
// left, Gorehowl ten yards ahead of her.
constexpr float kAnnX = -266, kAnnY = -300;
constexpr float kBobX = kAnnX + 2, kBobY = kAnnY + 3;
constexpr float kBossX = kAnnX + 10, kBossY = kAnnY;

using Fields = ::road_test::UnitFields;

// The auras in (slot, spell) pairs: each spell word and the slots' flag nibbles (one of the visible
// values), the level and application bytes left at 0 (one application).
void put_auras(Fields& f, const std::vector<std::pair<uint8_t, uint32_t>>& auras) {
    std::array<uint32_t, 6> flags{};
    for (const auto& [slot, spell] : auras) {
        f.emplace_back(uint16_t(47 + slot), spell);
        flags[slot / 8] |= uint32_t(0x9) << (4 * (slot % 8));
    }
    for (size_t word = 0; word < flags.size(); ++word)
        if (flags[word] != 0) f.emplace_back(uint16_t(95 + word), flags[word]);
}

// The faction templates: the players' (a group of their own, hostile to the monsters') and
// Gorehowl's, a monster's. The fixture installation has no faction tables; the test gives the
// catalog the targeting relations read.
constexpr uint32_t kPlayerTemplate = 2, kMonsterTemplate = 16;
target::relations::Factions faction_tables() {
    quarnel_formats::factions::FactionTemplate players;
    players.faction_group = 1;
    players.friend_group = 1;
    players.enemy_group = 8;
    quarnel_formats::factions::FactionTemplate monsters;
    monsters.faction_group = 8;
    monsters.enemy_group = 1;
    return {quarnel_formats::factions::FactionCatalog::from_rows({{kPlayerTemplate, players}, {kMonsterTemplate, monsters}},
                                                                 {{2, kPlayerTemplate}})};
}

// Race 2, class 1 (warrior) in the unit bytes.
constexpr uint32_t kOrcWarrior = 2 | (1u << 8);

Fields ann_fields() { return ::road_test::own_unit_fields(kMe, {{34, 60}, {35, kPlayerTemplate}, {36, kOrcWarrior}}); }

Fields bob_fields() {
    Fields f = ::road_test::own_unit_fields(kBob, {{34, 58}, {35, kPlayerTemplate}, {36, kOrcWarrior}});
    // Bob is another player: his own controls are his; he has lost some health.
    for (auto& [index, value] : f)
        if (index == 22) value = 70;
    return f;
}

Fields boss_fields() {
    Fields f = ::road_test::creature_fields(kBoss, inst::kWolfDisplay,
                                            {{3, kBossEntry},
                                             {16, uint32_t(kMe)},
                                             {17, uint32_t(kMe >> 32)},
                                             {22, kBossHealth},
                                             {28, kBossMaxHealth},
                                             {34, 70},
                                             {35, kMonsterTemplate},
                                             // Its auras are shown to everyone (the unit flag), so
                                             // the target frame lists its buffs though Ann cannot
                                             // assist it.
                                             {46, 0x08000000}});
    // The creature fields' own health comes first; the later values win in the update block.
    std::erase_if(f, [](const auto& p) { return (p.first == 22 || p.first == 28) && p.second == 100; });
    // Two buffs, and in slot 32 (the first of the debuffs) a debuff.
    put_auras(f, {{0, inst::kBoltSpell}, {1, inst::kGroundSpell}, {32, inst::kBoltSpell}});
    return f;
}

// SMSG_NAME_QUERY_RESPONSE for a player: GUID, name, realm, race, gender, class.
fx::Bytes player_name(uint64_t guid, const std::string& name) {
    return fx::Out{}.u64(guid).cstring(name).cstring("").u32(2).u32(0).u32(1).bytes;
}

// SMSG_CREATURE_QUERY_RESPONSE: entry, four names, subname, type flags, type (7 humanoid), family,
// rank (1 elite), two unknown words, display, civilian, racial leader.
fx::Bytes creature_record() {
    return fx::Out{}
        .u32(kBossEntry)
        .cstring("Gorehowl")
        .cstring("")
        .cstring("")
        .cstring("")
        .cstring("")
        .u32(0)
        .u32(7)
        .u32(0)
        .u32(1)
        .u32(0)
        .u32(0)
        .u32(inst::kWolfDisplay)
        .u8(0)
        .u8(0)
        .bytes;
}

// The small interface kept beside this test as the FrameXML folder of an archive of its own.
std::vector<quarnel_fixtures::NamedBytes> unit_interface_files() {
    std::vector<quarnel_fixtures::NamedBytes> files;
    for (std::string_view name : kInterfaceFiles) {
        const std::string text = ui_scene::read_text(ui_scene::tests_dir("ui_unit") / "interface" / name);
        EXPECT_FALSE(text.empty()) << name;
        files.emplace_back("Interface\\FrameXML\\" + std::string(name), quarnel_fixtures::text_bytes(text));
    }
    return files;
}

// The world server's side and the client: the booted app with the interface plug-in in a window of
// the test's size at interface scale 1, the road session, the entity display, targeting and the
// unit feeds.
struct UnitRun {
    std::promise<void> named_promise, hit_promise;
    std::shared_future<void> named = named_promise.get_future().share();
    std::shared_future<void> hit = hit_promise.get_future().share();
    engine::env::ScopedEnv env_;
    golden::ParkedReset parked_;
    ::road_test::RoadWorld road{"ui-unit", [this](quarnel_protocol::testing::Peer& peer) { return serve(peer); }};

    explicit UnitRun(const fs::path& data) : env_(scene_env(data)) {
        engine::App& app = road.app;
        ui_scene::boot_ui_app(app);
        app.add_plugin(us::UiScriptPlugin{});
        app.add_systems(engine::Update,
                        engine::system<&world_backdrop::claim_backdrop>("quarnel_app::world_backdrop::claim_backdrop"));
        app.world().insert_resource(us::CapturePointerPinned{false});
        // The unit feeds wait for the in-game interface; this scene's interface is up from the start.
        app.world().insert_resource(engine::State<quarnel_app::char_select::ClientState>{
            quarnel_app::char_select::ClientState::InWorld});
        ::road_test::add_road_session(app);
        app.add_plugin(quarnel_app::entities::EntitiesPlugin{});
        app.add_plugin(quarnel_app::creature_anim::CreatureAnimPlugin{});
        app.add_plugin(quarnel_app::target::TargetPlugin{});
        app.add_plugin(quarnel_app::ui_action::UiActionPlugin{});
        app.add_plugin(quarnel_app::spell::SpellPlugin{});
        quarnel_app::player::follow::plugin(app);
        quarnel_app::player::approach::plugin(app);
        app.add_plugin(UiUnitPlugin{});
        app.add_plugin(quarnel_app::vplates::VPlatesPlugin{});
        // The aura plug-in hands over the unit token table and the auras the frames show.
        app.add_plugin(quarnel_app::ui_aura::UiAuraPlugin{});
        // The party plug-in feeds the party frame; the guild plug-in would hold the guilds the feeds read.
        app.add_plugin(ui_party::UiPartyPlugin{});
        app.world().init_resource<ui_guild::GuildState>();
        ::road_test::add_spell_owners(app);
    }
    ~UnitRun() {
        for (auto* p : {&named_promise, &hit_promise}) try {
                p->set_value();
            } catch (const std::future_error&) {
            }
    }
    static golden::EnvVars scene_env(const fs::path& data) {
        auto vars = ui_scene::sized_scene_env(data, kW, kH);
        vars.emplace_back("QUARNEL_UI_SCALE", "1");
        return vars;
    }

    bool serve(quarnel_protocol::testing::Peer& peer) {
        quarnel_protocol::testing::WorldPeer s{peer, road.servers.key.get(), {}, {}};
        if (!::road_test::enter_world_at(s, ::road_test::own_character(), kAnnX, kAnnY)) return false;
        s.send(0x0A9, fx::UpdateObject{}
                          .create(kMe, 4, ::road_test::living_at(kAnnX, kAnnY), ann_fields())
                          .create(kBob, 4, ::road_test::still_at(kBobX, kBobY), bob_fields())
                          .create(kBoss, 3, ::road_test::still_at(kBossX, kBossY), boss_fields())
                          .body());
        // The names once the client is in the world (entering it forgets what the caches held).
        if (named.wait_for(60s) != std::future_status::ready) return false;
        s.send(0x051, player_name(kBob, "Bob"));
        s.send(0x051, player_name(kMe, "Ann"));
        s.send(0x061, creature_record());
        // Then Gorehowl takes a blow.
        if (hit.wait_for(120s) != std::future_status::ready) return false;
        s.send(0x0A9, fx::UpdateObject{}.values(kBoss, {{22, kHitHealth}}).body());
        while (s.read().first < 0xFFFE) {
        }
        return false;
    }

    engine::World& w() { return road.w(); }
    bool has_gpu() { return w().res<engine::render::RenderCaps>() != nullptr; }
    quarnel_ui::script::UiScript* vm() { return us::installed_vm(w()); }
    std::string eval(std::string_view expression) {
        if (!vm()) return "(no interpreter)";
        auto text = vm()->eval_string(expression);
        return text ? *text : "error: " + text.error().message;
    }
    bool placed(uint64_t guid) {
        const auto* index = w().res<net::GuidIndex>();
        const auto e = index ? index->find(guid) : std::nullopt;
        return e && w().has<engine::GlobalTransform>(*e);
    }
    std::optional<uint32_t> health_of(uint64_t guid) {
        const auto e = w().res<net::GuidIndex>()->find(guid);
        const auto* store = e ? w().get<net::ObjectStore>(*e) : nullptr;
        return store ? store->fields.unit_health() : std::nullopt;
    }
    std::optional<glm::vec3> feet(uint64_t guid) {
        const auto e = w().res<net::GuidIndex>()->find(guid);
        const auto* at = e ? w().get<engine::GlobalTransform>(*e) : nullptr;
        return at ? std::optional(at->translation()) : std::nullopt;
    }

    // The world camera, taken from the viewer's flight: behind Ann and above her, looking past her
    // at Gorehowl.
    void aim_camera() {
        std::vector<engine::Entity> cameras;
        for (auto [e] : w().query<engine::Entity, engine::With<quarnel_world::view::WorldCamera>>()) cameras.push_back(e);
        for (const engine::Entity e : cameras) {
            w().remove<quarnel_world::worldview::ViewCam>(e);
            const glm::vec3 eye = feet(kMe).value_or(glm::vec3(0)) +
                                  quarnel_world::terrain_stream::collider::to_engine(-8.0f, 0.0f, 4.0f);
            const glm::vec3 look = feet(kBoss).value_or(glm::vec3(0)) + glm::vec3(0, 1, 0);
            auto& t = *w().get_mut<engine::Transform>(e);
            t.translation = eye;
            t.rotation = glm::quatLookAt(glm::normalize(look - eye), glm::vec3(0, 1, 0));
        }
    }

    engine::platform::Window* window() {
        auto* platform = w().non_send_mut<engine::platform::PlatformContext>();
        return platform ? w().get_mut<engine::platform::Window>(platform->primary) : nullptr;
    }
    void point_at(glm::dvec2 at) {
        if (auto* win = window()) win->cursor_physical = at;
    }
    void mouse(bool pressed) { w().write(MouseButtonInput{MouseButton::Left, pressed, 0}); }
    std::optional<glm::dvec2> plate_middle(uint64_t guid) { return ui_scene::plate_middle(w(), guid); }
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = 30s) { return road.frames_until(done, limit); }
};

class UnitFramesScene : public quarnel_app::testing::golden::InstalledScene<UnitFramesScene> {
protected:
    std::optional<Picture> shoot(UnitRun& run) {
        auto shot = quarnel_app::testing::golden::capture_primary(run.road.app);
        if (!shot) {
            ADD_FAILURE() << "no capture";
            return std::nullopt;
        }
        EXPECT_EQ(std::pair(shot->desc.w, shot->desc.h), std::pair(kW, kH));
        return rgb_of(*shot);
    }

public:
    static constexpr const char* kFolder = "quarnel-ui-unit";
};

TEST_F(UnitFramesScene, PartyTargetAndPlatesFollowTheWorld) {
    UnitRun run(*data_);
    run.road.app.update();
    if (!run.has_gpu()) {
        [&] { QUARNEL_NO_GPU("the render plug-in made none"); }();
        return;
    }
    run.w().insert_resource(faction_tables());
    // The party is the roster the group list leaves behind: Bob.
    run.w().res_mut<ui_party::GroupState>()->roster = {{"Bob", kBob, 1, 0}};
    run.road.log_in();
    ASSERT_TRUE(run.frames_until([&] { return run.placed(kMe) && run.placed(kBob) && run.placed(kBoss); }))
        << "the three units are not in the world";
    run.named_promise.set_value();
    ASSERT_TRUE(run.frames_until([&] {
        const auto* names = run.w().res<names::NameCache>();
        return names && names->peek(kBob) && names->creature_record(kBossEntry);
    })) << "the names did not arrive";

    // Entering the world: an interpreter holding the unit frames replaces the boot one.
    auto vm = us::lifecycle::new_vm(run.w());
    ASSERT_TRUE(vm.has_value());
    quarnel_fixtures::MemoryChain interface_chain(unit_interface_files());
    const ui_scene::TocReport load = ui_scene::load_core(*vm, ui_scene::chain_reader(interface_chain.shared()));
    EXPECT_EQ(load.warnings, std::vector<std::string>{});
    EXPECT_EQ(load.errors, std::vector<std::string>{});
    EXPECT_EQ(load.missing, std::vector<std::string>{});
    vm->fire_event("VARIABLES_LOADED", {});
    vm->fire_event("PLAYER_ENTERING_WORLD", {});
    us::install_vm(run.w(), std::move(*vm));
    ASSERT_NE(run.vm(), nullptr);
    ASSERT_TRUE(run.vm()->run("ShowNameplates() ShowFriendNameplates()"));

    run.aim_camera();
    run.point_at(glm::dvec2(4, kH - 4));
    for (int i = 0; i < 4; ++i) run.road.app.update();
    // Nothing is targeted yet; Bob fills the party frame.
    EXPECT_EQ(run.eval("return UnitPanelTargetName:GetText() or ''"), "");
    EXPECT_EQ(run.eval("return UnitPanelParty1Name:GetText() or ''"), "Bob");
    EXPECT_EQ(run.vm()->nameplate_pool_len(), 2u) << "a plate over Bob and one over Gorehowl";

    // A click on Gorehowl's plate selects him.
    const auto plate = run.plate_middle(kBoss);
    ASSERT_TRUE(plate);
    run.point_at(*plate);
    run.road.app.update();
    run.mouse(true);
    run.road.app.update();
    run.mouse(false);
    ASSERT_TRUE(run.frames_until([&] { return run.w().res<target::Selection>()->target == kBoss; }, 5s))
        << "the plate click selected nothing";
    run.point_at(glm::dvec2(4, kH - 4));
    for (int i = 0; i < 4; ++i) run.road.app.update();
    EXPECT_EQ(run.eval("return UnitPanelTargetName:GetText() or ''"), "Gorehowl");
    EXPECT_EQ(run.eval("return UnitPanelTargetLevel:GetText()"), "??");
    EXPECT_EQ(run.eval("return UnitPanelTargetClass:GetText()"), "elite");
    EXPECT_EQ(run.eval("return UnitPanelTargetHealth:GetValue()"), "9000");
    EXPECT_EQ(run.eval("return UnitPanelTargetTargetName:GetText() or ''"), "Ann");
    EXPECT_EQ(run.eval("return tostring(UnitPanelTargetBuff2:IsShown()) .. ' ' .. tostring(UnitPanelTargetDebuff1:IsShown())"),
              "1 1");
    EXPECT_EQ(run.eval("return UnitPanelTargetBuff1:GetTexture()"), "Interface\\Icons\\Spell_Test_Bolt");

    std::vector<std::pair<std::string, Picture>> pictures;
    if (auto picture = shoot(run)) pictures.emplace_back("target", std::move(*picture));

    // The server's blow: the bar moves in the frame whose network stage stored the new health.
    run.hit_promise.set_value();
    ASSERT_TRUE(run.frames_until([&] { return run.health_of(kBoss) == kHitHealth; }, 5s)) << "no blow arrived";
    EXPECT_EQ(run.eval("return UnitPanelTargetHealth:GetValue()"), "4000");

    // A script's ClearTarget(): the game side ends the selection and the frames empty.
    EXPECT_EQ(run.eval("ClearTarget(); return 'ok'"), "ok");
    ASSERT_TRUE(run.frames_until([&] { return !run.w().res<target::Selection>()->target; }, 5s));
    run.road.app.update();
    EXPECT_EQ(run.eval("return UnitPanelTargetName:GetText() or ''"), "");
    EXPECT_EQ(run.eval("return UnitPanelTargetTargetName:GetText() or ''"), "");
    EXPECT_EQ(run.eval("return tostring(UnitPanelTargetBuff1:IsShown())"), "nil");
    EXPECT_EQ(run.vm()->take_errors(), std::vector<std::string>{});

    for (const auto& [name, picture] : pictures)
        match_golden(picture, "unit_" + name + "_640x360.png", update_, ui_scene::golden_dir("ui_unit"));
}

}  // namespace
}  // namespace quarnel_app::ui_unit::road_test_scene
