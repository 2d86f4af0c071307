// The loot window and the quest giver end to end: the headless client with the whole game group over
// the generated fixture installation and a per-user folder whose AddOns folder holds FixtureLoot (a
// loot window) and FixtureQuests (the quest log, the quest giver's window and the notices).
//
// The client logs in through the loopback logon and world servers and enters the world as Ann, with
// the boar hunt in her quest log. A dead boar lies ahead of her and a quest giver stands beside her.
// The boar's loot opens (the test holds the loot latch in place of the right-click that asks for it)
// with coins and two items, one of which binds when picked up; the giver offers the reed gathering at
// the same time, and the frames match the golden loot_quest_640x360.png. Clicks on the rows take the
// coins and the pelt; the fang asks for a confirmation first, and the confirmation takes it; the
// emptied loot is released and the window closes. A click on Accept sends the acceptance, the window
// closes, the server puts the quest into her log and the log shows it under its zone's header.
//
// The picture is of the interface: an opaque backdrop hides the world.
// To take a new golden, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/ui_quest_log/golden/* and commit it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/ui_quest_log/quest_done_world.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/loot_addon.hpp"
#include "tests/fixtures/installation/quest_addon.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::ui_quest_log::loot_quest_done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace golden = quarnel_app::testing::golden;
namespace scene = quarnel_app::testing::addon_scene;
namespace quest = quarnel_app::testing::quest_scene;
namespace ui_scene = quarnel_app::testing::ui_scene;
using namespace std::chrono_literals;
using Fields = ::road_test::UnitFields;
using scene::kBoar;
using scene::kBoarEntry;
using scene::lines_of;
using scene::WorldPeer;

constexpr uint32_t kW = 640, kH = 360;
constexpr uint64_t kMe = ::road_test::kMe;
constexpr float kAnnX = -266, kAnnY = -300, kAnnZ = 40;  // above the ground: she falls onto it
constexpr uint32_t kPlayerTemplate = 2;

// The quest giver: a creature of the players' faction template two yards beside her.
constexpr uint32_t kGiverEntry = 1140;
constexpr uint64_t kGiver = 0xF130000000000000ull | (uint64_t(kGiverEntry) << 24) | 2;

constexpr uint32_t kLootCoins = 125;
constexpr uint16_t kLootMoney = 0x15E, kAutostoreLootItem = 0x108, kLootRelease = 0x15F;
constexpr uint16_t kLootReleaseResponse = 0x161, kLootRemoved = 0x162, kLootClearMoney = 0x165;
constexpr uint16_t kQuestgiverAccept = 0x189;

// The client's loot and quest-giver messages and the server's answers to them: the coins and slots
// taken, the release, and the accepted quest written into the second quest-log slot.
struct LootQuestWorld {
    std::mutex mutex;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> sent;  // the loot and acceptance messages

    void answer(WorldPeer& s, uint16_t op, const std::vector<uint8_t>& body) {
        if (op == kLootMoney) s.send(kLootClearMoney, {});
        if (op == kAutostoreLootItem && !body.empty()) s.send(kLootRemoved, {body[0]});
        if (op == kLootRelease) s.send(kLootReleaseResponse, fx::Out{}.u64(kBoar).u8(1).bytes);
        if (op == kQuestgiverAccept) {
            fx::UpdateObject update;
            Fields slot;
            quest::put_quest_slot(slot, 1, quest::kReeds);
            s.send(0x0A9, update.values(kMe, slot).body());
        }
        if (op == kLootMoney || op == kAutostoreLootItem || op == kLootRelease || op == kQuestgiverAccept) {
            std::lock_guard lock(mutex);
            sent.emplace_back(op, body);
        }
    }

    bool serve(WorldPeer& s, scene::WorldLink& link) {
        if (!::road_test::enter_world(s, ::road_test::own_character())) return false;
        {
            std::lock_guard lock(link.mutex);
            const fx::MovementPart ann = scene::land_at(s, {kAnnX, kAnnY, kAnnZ});
            Fields extra = {{34, 6}, {35, kPlayerTemplate}};
            quest::put_quest_slot(extra, 0, quest::kBoarHunt);
            s.send(0x0A9, fx::UpdateObject{}.create(kMe, 4, ann, ::road_test::own_unit_fields(kMe, std::move(extra))).body());
            link.peer = &s;
        }
        const scene::QueryAnswers answers{
            .self = fx::NameAnswer{.guid = kMe, .name = "Ann"}, .creature = std::nullopt, .item = quest::item_template};
        scene::read_until_closed(s, link, [&](uint16_t op, const std::vector<uint8_t>& body) {
            answers.answer(s, op, body);
            if (op == fx::kCreatureQueryOpcode) {
                const bool giver = scene::body_u32(body) == kGiverEntry;
                s.send(fx::kCreatureQueryResponseOpcode,
                       fx::creature_answer(giver ? fx::CreatureAnswer{.entry = kGiverEntry, .name = "Old Maren", .type = 7,
                                                                      .display = inst::kWolfDisplay}
                                                 : scene::boar_answer()));
            }
            quest::answer_quest_query(s, op, body, [](uint32_t) {});
            answer(s, op, body);
        });
        return true;
    }

    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> taken() {
        std::lock_guard lock(mutex);
        return sent;
    }
};

TEST(LootQuestDone, ClicksTakeTheLootAndConfirmTheBoundItemAndAnAcceptedQuestReachesTheLog) {
    const bool update = golden::update_requested();  // before the client's environment replaces the process's
    LootQuestWorld world_side;
    scene::AddonClient c({.tag = "loot-quest-done",
                          .width = kW,
                          .height = kH,
                          .write_home =
                              [](const fs::path& home) -> engine::Result<void> {
                                  if (auto written = inst::write_loot_addon(home / "AddOns"); !written) return written;
                                  return inst::write_quest_addon(home / "AddOns");
                              },
                          .world_side = [&](WorldPeer& s, scene::WorldLink& link) { return world_side.serve(s, link); }});
    if (const auto failed = c.open_scene({kAnnX, kAnnY, kAnnZ}, {"FixtureLoot", "FixtureQuests"})) FAIL() << *failed;
    const auto loot = [&] { return lines_of(c.eval("return FixtureLoot_Lines()")); };
    const auto quests = [&] { return lines_of(c.eval("return FixtureQuests_Lines()")); };
    const auto click = [&](std::string_view middle) { return scene::click_frame(c, middle); };

    // The dead boar ahead of her and the giver beside her.
    if (const auto failed = c.boar_arrives(kMe, {kAnnX, kAnnY}, 3,
                                           {{3, kBoarEntry}, {22, 0}, {28, 40}, {34, 12}, {35, scene::kMonsterTemplate}}))
        FAIL() << *failed;
    {
        const auto feet = c.feet(kMe);
        ASSERT_TRUE(feet);
        fx::MovementPart giver_at = ::road_test::still_at(kAnnX, kAnnY + 2);
        giver_at.living.z = feet->y;
        c.servers.link.send(0x0A9, fx::UpdateObject{}
                                       .create(kGiver, 3, giver_at,
                                               ::road_test::creature_fields(kGiver, inst::kWolfDisplay,
                                                                            {{3, kGiverEntry}, {22, 100}, {28, 100}, {34, 10},
                                                                             {35, kPlayerTemplate}}))
                                       .body());
    }

    // The boar's loot (asked for by the right-click the latch stands in for) and the giver's offer.
    c.w().res_mut<ui_loot::LootLatch>()->guid = kBoar;
    c.servers.link.send(fx::kLootResponseOpcode,
                        fx::loot_response(kBoar, kLootCoins,
                                          {{.slot = 0, .entry = quest::kPelt, .count = 3, .display = inst::kItemIconDisplays[0]},
                                           {.slot = 1, .entry = quest::kFang, .display = inst::kItemIconDisplays[1]}}));
    c.servers.link.send(fx::kQuestDetailsOpcode,
                        fx::quest_details({.giver = kGiver,
                                           .quest = quest::kReeds,
                                           .title = "Reeds for the Thatch",
                                           .details = "The roof leaks.",
                                           .objectives = "Bring five reeds.",
                                           .rewards = {{.entry = quest::kHat, .count = 1}},
                                           .money = 300}));
    const std::vector<std::string> loot_open = {"loot open 3", "row 1 coin 1 Silver 25 Copper", "row 2 Dusk Wolf Pelt 3 1",
                                                "row 3 Moonlit Fang 1 3"};
    ASSERT_TRUE(c.frames_until([&] { return loot() == loot_open; }, 60s)) << "the loot shows:\n" << c.eval("return FixtureLoot_Lines()");
    std::vector<std::string> log = {"log 2 entries 1 quests", "1 header Green Hollow", "2 quest [5] Boar Trouble",
                                    "2 objective Bristle Boar slain: 0/3"};
    std::vector<std::string> offered = log;
    for (const char* line : {"giver Reeds for the Thatch", "giver text The roof leaks.", "giver objective Bring five reeds.",
                             "giver reward 1 Thatcher's Hat 1", "giver money 300"})
        offered.emplace_back(line);
    ASSERT_TRUE(c.frames_until([&] { return quests() == offered; }, 60s))
        << "the quest frames show:\n" << c.eval("return FixtureQuests_Lines()");
    EXPECT_NE(c.eval("return FixtureLoot_Events()").find("LOOT_OPENED nil"), std::string::npos);
    EXPECT_NE(c.eval("return FixtureQuests_Events()").find("QUEST_DETAIL nil"), std::string::npos);
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
    const auto picture = c.shoot();
    ASSERT_TRUE(picture) << "no picture";
    golden::match_golden(*picture, "loot_quest_640x360.png", update, ui_scene::golden_dir("ui_quest_log"));

    // The coins and the pelt: a click each, and the server empties their rows.
    ASSERT_TRUE(click("return FixtureLoot_Middle('FixtureLootButton1')")) << "no place for the coin row";
    ASSERT_TRUE(c.frames_until([&] { return loot().at(1) == "row 1 empty"; }, 20s)) << c.eval("return FixtureLoot_Lines()");
    ASSERT_TRUE(click("return FixtureLoot_Middle('FixtureLootButton2')")) << "no place for the pelt's row";
    ASSERT_TRUE(c.frames_until([&] { return loot().at(2) == "row 2 empty"; }, 20s)) << c.eval("return FixtureLoot_Lines()");
    EXPECT_EQ(c.eval("return FixtureLoot_Events()"), "LOOT_SLOT_CLEARED 1\nLOOT_SLOT_CLEARED 2");

    // The fang binds when picked up: its click asks first and sends nothing.
    ASSERT_TRUE(click("return FixtureLoot_Middle('FixtureLootButton3')")) << "no place for the fang's row";
    ASSERT_TRUE(c.frames_until([&] { return loot().size() == 5 && loot().back() == "confirm 3"; }, 20s))
        << c.eval("return FixtureLoot_Lines()");
    EXPECT_EQ(c.eval("return FixtureLoot_Events()"), "LOOT_BIND_CONFIRM 3");
    EXPECT_EQ(world_side.taken().size(), 2u) << "the fang went out before it was confirmed";

    // The confirmation takes it; the emptied loot is released and the window closes.
    ASSERT_TRUE(click("return FixtureLoot_Middle('FixtureLootConfirm')")) << "no place for the confirmation";
    ASSERT_TRUE(c.frames_until([&] { return loot() == std::vector<std::string>{"loot closed"}; }, 20s))
        << c.eval("return FixtureLoot_Lines()");
    EXPECT_EQ(c.eval("return FixtureLoot_Events()"), "LOOT_SLOT_CLEARED 3\nLOOT_CLOSED nil");
    const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> looted = {
        {kLootMoney, {}}, {kAutostoreLootItem, {0}}, {kAutostoreLootItem, {1}}, {kLootRelease, fx::Out{}.u64(kBoar).bytes}};
    EXPECT_EQ(world_side.taken(), looted);

    // Accept: the acceptance goes out, the window closes, and the quest reaches the log.
    ASSERT_TRUE(click("return FixtureQuests_Middle('FixtureQuestsGiverAccept')")) << "no place for Accept";
    log = {"log 4 entries 2 quests", "1 header Green Hollow", "2 quest [5] Boar Trouble", "2 objective Bristle Boar slain: 0/3",
           "3 header Pond Shore", "4 quest [6] Reeds for the Thatch", "4 objective Pond Reed: 0/5", "giver hidden"};
    ASSERT_TRUE(c.frames_until([&] { return quests() == log; }, 30s))
        << "the quest frames show:\n" << c.eval("return FixtureQuests_Lines()");
    const auto sent = world_side.taken();
    ASSERT_EQ(sent.size(), looted.size() + 1);
    EXPECT_EQ(sent.back(), (std::pair<uint16_t, std::vector<uint8_t>>{kQuestgiverAccept,
                                                                      fx::Out{}.u64(kGiver).u32(quest::kReeds).bytes}));
    const std::string heard = c.eval("return FixtureQuests_Events()");
    EXPECT_NE(heard.find("QUEST_FINISHED nil"), std::string::npos) << heard;
    EXPECT_NE(heard.find("QUEST_LOG_UPDATE nil"), std::string::npos) << heard;
    ASSERT_TRUE(c.frames_until([&] {
        return c.eval("return FixtureQuests_Notices()").find("Taken on: Reeds for the Thatch") != std::string::npos;
    }, 20s)) << "the notices:\n" << c.eval("return FixtureQuests_Notices()");
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarnel_app::ui_quest_log::loot_quest_done_test
