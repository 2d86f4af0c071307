// The action bar, the party frames and the world tooltip end to end: the headless client with the
// whole game group over the generated fixture installation and a per-user folder whose AddOns folder
// holds FixtureBars (an action bar of four slots and four party frames).
//
// The client logs in through the loopback logon and world servers and enters the world as Ann, who
// knows the fixture's bolt and rain spells and carries five tonics. The server sends her action bar
// (the bolt, the rain and the tonic on the first three slots), a cooldown on the rain, her party (Bob
// and Cat, both out of view) and the members' statistics; a boar stands ahead of her. The bar shows the
// spells' and the tonic's icons with the tonic's count and the rain veiled while it cools down; the
// party frames show the members with their health from the statistics. Pressing the bolt's slot with
// the boar selected sends the cast of the bolt at the boar; InviteByName sends the invitation; the
// pointer over the boar's name plate shows the boar in the world tooltip. The frames then match the
// golden bars_party_640x360.png.
//
// The picture is of the interface: an opaque backdrop hides the world.
// To take a new golden, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/ui_action/golden/* and commit it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "tests/fixtures/installation/bars_addon.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/spell_tables.hpp"
#include "tests/fixtures/installation/unit_bag_addon.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::ui_action::bars_party_done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace golden = quarnel_app::testing::golden;
namespace scene = quarnel_app::testing::addon_scene;
namespace ui_scene = quarnel_app::testing::ui_scene;
using namespace std::chrono_literals;
using Fields = ::road_test::UnitFields;
using scene::kBoar;
using scene::kBoarEntry;
using scene::kMonsterTemplate;
using scene::lines_of;
using scene::put_guid;
using scene::WorldPeer;

constexpr uint32_t kW = 640, kH = 360;
constexpr uint64_t kMe = ::road_test::kMe;
constexpr float kAnnX = -266, kAnnY = -300, kAnnZ = 40;  // above the ground: she falls onto it

constexpr uint32_t kPlayerTemplate = 2;

// The party: Ann leads, Bob and Cat are far away.
constexpr uint64_t kBob = 0x21, kCat = 0x22;

constexpr uint32_t kTonic = 2302;
constexpr uint64_t kTonicGuid = 0x4000000000000302ull;
constexpr uint32_t kTonics = 5;

constexpr uint32_t kItemAction = 0x80u << 24;
constexpr uint16_t kActionButtons = 0x129, kInitialSpells = 0x12A, kSpellCooldown = 0x134;
constexpr uint16_t kGroupList = 0x07D, kPartyMemberStats = 0x07E;
constexpr uint16_t kCastSpell = 0x12E, kGroupInvite = 0x06E;
constexpr uint32_t kRainCooldownMs = 60000;

// Ann: level 20, full health, the tonics in the first backpack slot.
Fields ann_fields() {
    Fields extra = {{22, 100}, {34, 20}, {35, kPlayerTemplate}, {36, 2 | (1u << 8)}};
    put_guid(extra, 532, kTonicGuid);
    return ::road_test::own_unit_fields(kMe, std::move(extra));
}

Fields tonic_fields() {
    return {{0, uint32_t(kTonicGuid)}, {1, uint32_t(kTonicGuid >> 32)}, {2, 0x03}, {3, kTonic}, {4, ::road_test::kScaleOne},
            {6, uint32_t(kMe)},        {7, 0},                          {8, uint32_t(kMe)}, {9, 0}, {14, kTonics}};
}

// The group list: Ann's party of three in sub-group 0 with Ann leading, free-for-all loot.
fx::Bytes group_list() {
    fx::Out o;
    o.u8(0).u8(0).u32(2);
    o.cstring("Bob").u64(kBob).u8(1).u8(0);
    o.cstring("Cat").u64(kCat).u8(1).u8(0);
    o.u64(kMe).u8(0).u64(0).u8(2).u8(0);
    return o.bytes;
}

// A member's statistics: online, health of most, level.
fx::Bytes member_stats(uint64_t guid, uint16_t health, uint16_t most, uint16_t level) {
    return fx::Out{}.packed_guid(guid).u32(0x1 | 0x2 | 0x4 | 0x40).u8(1).u16(health).u16(most).u16(level).bytes;
}

// The world server after the login: Ann and her tonics, her spells, bar and party; then the answers
// to the name, creature and item queries and a note of the casts and invitations, for as long as the
// client holds on.
struct BarsWorld {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> casts;    // CMSG_CAST_SPELL bodies
    std::vector<std::vector<uint8_t>> invites;  // CMSG_GROUP_INVITE bodies

    bool serve(WorldPeer& s, scene::WorldLink& link) {
        if (!::road_test::enter_world(s, ::road_test::own_character())) return false;
        {
            std::lock_guard lock(link.mutex);
            const fx::MovementPart ann = scene::land_at(s, {kAnnX, kAnnY, kAnnZ});
            fx::UpdateObject update;
            update.create(kMe, 4, ann, ann_fields());
            update.create(kTonicGuid, 1, fx::MovementPart{}, tonic_fields());
            s.send(0x0A9, update.body());
            s.send(kInitialSpells, fx::initial_spells({uint16_t(inst::kBoltSpell), uint16_t(inst::kGroundSpell)}));
            std::vector<uint32_t> bar(120, 0);
            bar[0] = inst::kBoltSpell;
            bar[1] = inst::kGroundSpell;
            bar[2] = kItemAction | kTonic;
            s.send(kActionButtons, fx::action_buttons(bar));
            s.send(kSpellCooldown, fx::Out{}.u64(kMe).u32(inst::kGroundSpell).u32(kRainCooldownMs).bytes);
            s.send(kGroupList, group_list());
            s.send(kPartyMemberStats, member_stats(kBob, 300, 400, 18));
            s.send(kPartyMemberStats, member_stats(kCat, 150, 500, 19));
            link.peer = &s;
        }
        const scene::QueryAnswers answers{
            .self = fx::NameAnswer{.guid = kMe, .name = "Ann"},
            .creature = scene::boar_answer(),
            .item = [](uint32_t entry) {
                if (entry != kTonic) return std::optional<fx::ItemAnswer>();
                fx::ItemAnswer a;
                a.entry = kTonic, a.name = "Sunleaf Tonic", a.stackable = 20, a.display = inst::kItemIconDisplays[1];
                return std::optional(a);
            }};
        scene::read_until_closed(s, link, [&](uint16_t op, const std::vector<uint8_t>& body) {
            answers.answer(s, op, body);
            std::lock_guard notes(mutex);
            if (op == kCastSpell) casts.push_back(body);
            if (op == kGroupInvite) invites.push_back(body);
        });
        return true;
    }
};

TEST(BarsPartyDone, TheBarAndPartyShowTheServersStateAPressCastsAnInviteIsSentAndAHoverShowsTheTooltip) {
    const bool update = golden::update_requested();  // before the client's environment replaces the process's
    BarsWorld world_side;
    scene::AddonClient c({.tag = "bars-party-done",
                          .width = kW,
                          .height = kH,
                          .write_home = [](const fs::path& home) { return inst::write_bars_addon(home / "AddOns"); },
                          .world_side = [&](WorldPeer& s, scene::WorldLink& link) { return world_side.serve(s, link); }});
    if (const auto failed = c.open_scene({kAnnX, kAnnY, kAnnZ}, {"FixtureBars"})) FAIL() << *failed;
    const auto lines = [&] { return lines_of(c.eval("return FixtureBars_Lines()")); };

    const std::string bolt_icon = "Interface\\Icons\\Spell_Test_Bolt";
    const std::string tonic_icon = "Interface\\Icons\\" + inst::item_icon_name(1);
    const std::vector<std::string> shown = {
        "action 1 " + bolt_icon + " 0",
        "action 2 " + bolt_icon + " 0 cooling",
        "action 3 " + tonic_icon + " 5",
        "action 4 empty 0",
        "party1 Bob 18 300/400",
        "party2 Cat 19 150/500",
        "party3 none",
        "party4 none",
        "tooltip hidden",
    };
    ASSERT_TRUE(c.frames_until([&] { return lines() == shown; }, 60s))
        << "the frames show:\n" << c.eval("return FixtureBars_Lines()");
    const std::string heard = c.eval("return FixtureBars_Events()");
    for (const char* event : {"ACTIONBAR_SLOT_CHANGED 1", "ACTIONBAR_SLOT_CHANGED 3", "ACTIONBAR_UPDATE_COOLDOWN nil",
                              "PARTY_MEMBERS_CHANGED nil"})
        EXPECT_NE(heard.find(event), std::string::npos) << event << " was not heard; heard:\n" << heard;

    // The boar comes, six yards ahead of her on her ground, and is named and selected.
    if (const auto failed = c.boar_arrives(kMe, {kAnnX, kAnnY}, 6,
                                           {{3, kBoarEntry}, {22, 30}, {28, 40}, {34, 12}, {35, kMonsterTemplate}}))
        FAIL() << *failed;
    EXPECT_EQ(c.run("TargetByName('Bristle Boar')"), "");
    ASSERT_TRUE(c.frames_until([&] { return c.w().res<target::Selection>()->target == kBoar; }, 20s))
        << "the boar was never selected";

    // The bolt's slot pressed: the cast of the bolt at the boar.
    EXPECT_EQ(c.run("FixtureBars_Press(1)"), "");
    ASSERT_TRUE(c.frames_until([&] {
        std::lock_guard lock(world_side.mutex);
        return !world_side.casts.empty();
    }, 20s)) << "the server never received the cast";
    {
        std::lock_guard lock(world_side.mutex);
        const fx::Bytes bolt_at_boar = fx::Out{}.u32(inst::kBoltSpell).u16(0x0002).packed_guid(kBoar).bytes;
        EXPECT_EQ(world_side.casts, std::vector<std::vector<uint8_t>>{bolt_at_boar});
    }

    // An invitation by name.
    EXPECT_EQ(c.run("InviteByName('Dan')"), "");
    ASSERT_TRUE(c.frames_until([&] {
        std::lock_guard lock(world_side.mutex);
        return !world_side.invites.empty();
    }, 20s)) << "the server never received the invitation";
    {
        std::lock_guard lock(world_side.mutex);
        EXPECT_EQ(world_side.invites, (std::vector<std::vector<uint8_t>>{{'D', 'a', 'n', 0}}));
    }

    // The pointer over the boar's name plate: the world tooltip shows the boar.
    EXPECT_EQ(c.run("ShowNameplates()"), "");
    c.frames(4);
    ASSERT_TRUE(c.plate_middle(kBoar)) << "the boar is out of view";
    // The pointer follows the plate until the tooltip shows: the plate settles over a few frames
    // while the boar's place and the plate layout catch up.
    ASSERT_TRUE(c.frames_until([&] {
        if (const auto plate = c.plate_middle(kBoar)) c.point_at(*plate);
        return lines().back() == "tooltip Bristle Boar";
    }, 20s)) << "the frames show:\n" << c.eval("return FixtureBars_Lines()");
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
    const auto picture = c.shoot();
    EXPECT_EQ(lines().back(), "tooltip Bristle Boar") << "the tooltip went while the picture was taken";

    ASSERT_TRUE(picture) << "no picture";
    golden::match_golden(*picture, "bars_party_640x360.png", update, ui_scene::golden_dir("ui_action"));
}

}  // namespace
}  // namespace quarnel_app::ui_action::bars_party_done_test
