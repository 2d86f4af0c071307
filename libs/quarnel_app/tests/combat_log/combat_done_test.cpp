// The combat log end to end: the headless client with the whole game group over the generated
// fixture installation and a per-user folder whose AddOns folder holds FixtureCombat, a combat-log
// frame and a world-state frame; the addon switches combat logging on as it loads.
//
// The client logs in through the loopback logon and world servers and enters the world as Ann. The
// server tells the world states of her map and zone, and the world-state frame lists the readouts
// of the fixture's WorldStateUI table that show there, with their values filled in. A boar comes,
// six yards ahead of her, and the server names it when asked. Ann gains an aura (an aura slot of
// her unit's update fields); then, in one burst, her melee blow on the boar, her bolt's spell
// damage, a miss and the kill. The frame shows each line composed from the fixture interface's
// global strings, each in the chat kind the interface hears it as; the per-user folder's
// Logs/CombatLog.txt holds the same lines, stamped. The bolt's number is a live floating text over
// the boar. The frames match the golden combat_scene_640x360.png. (A melee number waits for the
// impact its attacker's swing marks, which the fixture's player model has none of.)
//
// The golden picture is of the interface: an opaque backdrop hides the world, whose framing behind
// the camera that follows Ann moves by a few pixels from run to run. With the backdrop hidden, the
// bolt's number is then seen in the window: once it has risen clear of the boar's plate it is a
// small warm patch that a view taken after its life does not have.
// To take a new golden, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/combat_log/golden/* and commit it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/error.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/game/combat_text/float.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/stamped_log.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "tests/fixtures/installation/combat_addon.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/spell_tables.hpp"
#include "tests/fixtures/installation/world_state_tables.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::combat_log::done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace golden = quarnel_app::testing::golden;
namespace scene = quarnel_app::testing::addon_scene;
namespace ui_scene = quarnel_app::testing::ui_scene;
using namespace std::chrono_literals;
using quarnel_app::testing::stamped_log::logged_lines;
using quarnel_protocol::testing::WorldPeer;

constexpr uint32_t kW = 640, kH = 360;
constexpr uint64_t kMe = ::road_test::kMe;
constexpr float kAnnX = -266, kAnnY = -300, kAnnZ = 40;  // above the ground: she falls onto it

using quarnel_app::testing::addon_scene::kBoar;
using quarnel_app::testing::addon_scene::kBoarEntry;
using quarnel_app::testing::addon_scene::kMonsterTemplate;
using quarnel_app::testing::addon_scene::lines_of;
constexpr uint32_t kPlayerTemplate = 2;

// The values the server tells of the banners shown on every map and of the wardens of Green Hollow.
const std::vector<std::pair<uint32_t, uint32_t>> kStates = {{inst::kBannerState, 3}, {inst::kWardenState, 4}};

// The first aura slot of a unit's update fields: slots below 32 hold helpful auras.
constexpr uint16_t kFirstAuraSlot = 47;

// The world server after the login: Ann; then the answers to the client's name and creature
// queries for as long as the client holds on.
struct CombatWorld {
    bool serve(WorldPeer& s, scene::WorldLink& link) {
        if (!scene::enter_as_own_character(s, link, {kAnnX, kAnnY, kAnnZ}, {{34, 20}, {35, kPlayerTemplate}})) return false;
        const scene::QueryAnswers answers{
            .self = fx::NameAnswer{.guid = kMe, .name = "Ann"},
            .creature = scene::boar_answer(),
            .item = {}};
        scene::read_until_closed(s, link, [&](uint16_t op, const std::vector<uint8_t>& body) { answers.answer(s, op, body); });
        return true;
    }
};

TEST(CombatDone, CombatLinesShowInTheFrameAndTheLogFileTheBoltsNumberRisesOverTheTargetAndWorldStatesAreListed) {
    const bool update = golden::update_requested();  // before the client's environment replaces the process's
    CombatWorld world_side;
    scene::AddonClient c({.tag = "combat-done",
                          .width = kW,
                          .height = kH,
                          .write_home = [](const fs::path& home) { return inst::write_combat_addon(home / "AddOns"); },
                          .world_side = [&world_side](WorldPeer& s, scene::WorldLink& link) { return world_side.serve(s, link); }});
    if (const auto failed = c.open_scene({kAnnX, kAnnY, kAnnZ}, {"FixtureCombat"})) FAIL() << *failed;
    const auto lines = [&] { return lines_of(c.eval("return FixtureCombat_Lines()")); };
    const auto states = [&] { return c.eval("return FixtureCombat_States()"); };

    // The world states of her map and zone: the readouts shown there with their values filled in,
    // each followed by its state; the raiders' readout too, as she keeps the watch (the zone's watch
    // channel is joined on entering).
    c.servers.link.send(fx::kInitWorldStatesOpcode, fx::init_world_states(inst::kMapId, inst::kHollowZone, kStates));
    ASSERT_TRUE(c.frames_until([&] { return !states().empty(); }, 20s)) << "the world-state frame was never filled";
    EXPECT_EQ(states(), "Banners: 3 / 2000 (3)\nWardens on watch: 4 (4)\nRaiders near the hollow: 0 (1)");

    // The boar comes, six yards ahead of her on her ground, and is named.
    if (const auto failed = c.boar_arrives(kMe, {kAnnX, kAnnY}, 6, {{3, kBoarEntry}, {34, 12}, {35, kMonsterTemplate}}))
        FAIL() << *failed;

    // Ann gains an aura.
    c.servers.link.send(0x0A9, fx::UpdateObject{}.values(kMe, {{kFirstAuraSlot, inst::kGroundSpell}}).body());
    ASSERT_TRUE(c.frames_until([&] { return lines().size() == 1; }, 20s)) << "no aura line";

    // The blow, the bolt, the miss and the kill, in one burst.
    c.servers.link.send(fx::kAttackerStateOpcode, fx::attacker_state({.attacker = kMe, .victim = kBoar, .damage = 12}));
    c.servers.link.send(fx::kSpellDamageLogOpcode, fx::spell_damage_log({.target = kBoar, .caster = kMe,
                                                                          .spell = inst::kBoltSpell, .damage = 30, .school = 2}));
    c.servers.link.send(fx::kAttackerStateOpcode,
                        fx::attacker_state({.hit_info = 0x10, .attacker = kMe, .victim = kBoar, .damage = 0, .victim_state = 0}));
    c.servers.link.send(fx::kPartyKillLogOpcode, fx::party_kill_log(kMe, kBoar));
    ASSERT_TRUE(c.frames_until([&] { return lines().size() >= 5; }, 20s)) << "the frame shows:\n" << c.eval("return FixtureCombat_Lines()");

    const std::vector<std::string> shown = {
        "SPELL_PERIODIC_SELF_BUFFS: You gain Test Rain.",
        "COMBAT_SELF_HITS: You strike Bristle Boar for 12.",
        "SPELL_SELF_DAMAGE: Your Test Bolt hits Bristle Boar for 30 Fire.",
        "COMBAT_SELF_MISSES: You miss Bristle Boar.",
        "COMBAT_HOSTILE_DEATH: You bring down Bristle Boar.",
    };
    EXPECT_EQ(lines(), shown);
    // The bolt's number rises over the boar.
    const auto* floating = c.w().res<combat_text::WorldTexts>();
    const auto* index = c.w().res<net::GuidIndex>();
    const auto boar = index ? index->find(kBoar) : std::nullopt;
    ASSERT_TRUE(floating && boar);
    EXPECT_TRUE(std::ranges::any_of(floating->texts, [&](const combat_text::WorldText& t) { return t.text == "30" && t.target == *boar; }))
        << "no floating 30 over the boar";
    const auto picture = c.shoot();
    ASSERT_TRUE(picture) << "no picture";
    golden::match_golden(*picture, "combat_scene_640x360.png", update, ui_scene::golden_dir("combat_log"));
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});

    // With the backdrop gone the world shows, and over it the bolt's yellow number once it has faded
    // in; after its life the same view has none of that yellow.
    EXPECT_EQ(c.run("SceneSteadyBackdrop:Hide()"), "");
    const auto bolt_age = [&]() -> std::optional<double> {
        const auto* texts = c.w().res<combat_text::WorldTexts>();
        const auto* time = c.w().res<engine::FrameTime>();
        if (!texts || !time) return std::nullopt;
        for (const combat_text::WorldText& t : texts->texts)
            if (t.text == "30") return time->elapsed_secs_f64() - t.born;
        return std::nullopt;
    };
    ASSERT_TRUE(c.frames_until([&] { return bolt_age().value_or(1.0) >= 0.6; }, 20s));
    ASSERT_TRUE(bolt_age() && *bolt_age() < 0.76) << "the bolt's number was past its steady part before the shot";
    const auto risen = c.shoot();
    ASSERT_TRUE(c.frames_until([&] { return !bolt_age(); }, 20s)) << "the bolt's number never expired";
    const auto gone = c.shoot();
    ASSERT_TRUE(risen && gone);
    // What the number changes: pixels that differ from the later view, warm where it drew, all in
    // one small place above the boar's plate.
    size_t changed = 0, warm = 0;
    uint32_t left = risen->w, right = 0, top = risen->h, bottom = 0;
    for (uint32_t y = 0; y < risen->h; ++y)
        for (uint32_t x = 0; x < risen->w; ++x) {
            const uint8_t* a = golden::pixel(*risen, x, y);
            const uint8_t* b = golden::pixel(*gone, x, y);
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 60) continue;
            ++changed;
            if (a[0] > a[2] + 60) ++warm;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    EXPECT_GE(warm, 15u) << changed << " pixels changed, " << warm << " of them warm";
    EXPECT_LE(right - left, 60u) << "changes spread over " << left << ".." << right;
    EXPECT_LE(bottom - top, 40u) << "changes spread over " << top << ".." << bottom;

    // Every line shown is in the combat log, stamped, in the order shown.
    std::vector<std::string> texts;
    for (const std::string& line : shown) texts.push_back(line.substr(line.find(": ") + 2));
    EXPECT_EQ(logged_lines(c.home() / "Logs" / "CombatLog.txt"), texts);
}

}  // namespace
}  // namespace quarnel_app::combat_log::done_test
