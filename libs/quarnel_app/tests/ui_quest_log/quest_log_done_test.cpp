// The quest log and the small dialogs end to end: the headless client with the whole game group over
// the generated fixture installation and a per-user folder whose AddOns folder holds FixtureQuests
// (a quest log, a quest giver's window and a notice board).
//
// The client logs in through the loopback logon and world servers and enters the world as Ann, whose
// quest-log fields hold three quests: a boar hunt of Green Hollow, a reed gathering of Pond Shore and
// a letter of the Epic category. The client asks for the quests' templates and the server answers
// them (and the creature and item queries of their objectives); the log shows each quest under its
// header, the headers in name order. The boar hunt's counter rises: the log announces the progress
// line, the watch update and, when the last boar falls and the slot turns complete, the completion.
// The meeting stone's status, asked for at the world entry, and the instance countdown reach the
// notice board; cancelling the stone's request reaches the server. The frames then match the golden
// quest_log_640x360.png.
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

#include <gtest/gtest.h>

#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "quarnel_app/tests/ui_quest_log/quest_done_world.hpp"
#include "tests/fixtures/installation/quest_addon.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::ui_quest_log::done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace golden = quarnel_app::testing::golden;
namespace scene = quarnel_app::testing::addon_scene;
namespace ui_scene = quarnel_app::testing::ui_scene;
using namespace std::chrono_literals;
using Fields = ::road_test::UnitFields;
namespace quest = quarnel_app::testing::quest_scene;
using quest::kBoarHunt;
using quest::kGreenHollow;
using quest::kLetter;
using quest::kQuestLogField;
using quest::kReeds;
using scene::lines_of;
using scene::WorldPeer;

constexpr uint32_t kW = 640, kH = 360;
constexpr uint64_t kMe = ::road_test::kMe;
constexpr float kAnnX = -266, kAnnY = -300, kAnnZ = 40;  // above the ground: she falls onto it

constexpr uint16_t kRaidGroupOnly = 0x286, kMeetingStoneSetQueue = 0x295;
constexpr uint16_t kMeetingStoneInfo = 0x296, kMeetingStoneLeave = 0x293;

Fields ann_fields() {
    Fields extra = {{34, 6}};
    quest::put_quest_slot(extra, 0, kBoarHunt);
    quest::put_quest_slot(extra, 1, kReeds);
    quest::put_quest_slot(extra, 4, kLetter);
    return ::road_test::own_unit_fields(kMe, std::move(extra));
}

// The world server after the login: Ann with her quests; then the answers to the name, creature,
// item and quest queries and to the meeting stone's status query, and a note of the stone's leave
// requests, for as long as the client holds on.
struct QuestWorld {
    std::mutex mutex;
    std::vector<uint32_t> asked;  // the quest ids asked for
    int stone_leaves = 0;

    bool serve(WorldPeer& s, scene::WorldLink& link) {
        if (!::road_test::enter_world(s, ::road_test::own_character())) return false;
        {
            std::lock_guard lock(link.mutex);
            const fx::MovementPart ann = scene::land_at(s, {kAnnX, kAnnY, kAnnZ});
            s.send(0x0A9, fx::UpdateObject{}.create(kMe, 4, ann, ann_fields()).body());
            link.peer = &s;
        }
        const scene::QueryAnswers answers{
            .self = fx::NameAnswer{.guid = kMe, .name = "Ann"},
            .creature = scene::boar_answer(),
            .item = quest::item_template};
        scene::read_until_closed(s, link, [&](uint16_t op, const std::vector<uint8_t>& body) {
            answers.answer(s, op, body);
            std::lock_guard notes(mutex);
            quest::answer_quest_query(s, op, body, [&](uint32_t id) { asked.push_back(id); });
            if (op == kMeetingStoneInfo) s.send(kMeetingStoneSetQueue, fx::Out{}.u32(kGreenHollow).u8(1).bytes);
            if (op == kMeetingStoneLeave) ++stone_leaves;
        });
        return true;
    }
};

// Whether every one of `wanted` is among the heard lines.
std::string missing_from(const std::string& heard, const std::vector<std::string>& wanted) {
    std::string missing;
    for (const auto& line : wanted)
        if (heard.find(line) == std::string::npos) missing += line + "\n";
    return missing;
}

TEST(QuestLogDone, TheLogShowsTheServersQuestsUnderTheirHeadersAnnouncesProgressAndTheDialogsReachTheNotices) {
    const bool update = golden::update_requested();  // before the client's environment replaces the process's
    QuestWorld world_side;
    scene::AddonClient c({.tag = "quest-log-done",
                          .width = kW,
                          .height = kH,
                          .write_home = [](const fs::path& home) { return inst::write_quest_addon(home / "AddOns"); },
                          .world_side = [&](WorldPeer& s, scene::WorldLink& link) { return world_side.serve(s, link); }});
    if (const auto failed = c.open_scene({kAnnX, kAnnY, kAnnZ}, {"FixtureQuests"})) FAIL() << *failed;
    const auto lines = [&] { return lines_of(c.eval("return FixtureQuests_Lines()")); };
    const auto notices = [&] { return c.eval("return FixtureQuests_Notices()"); };
    std::string heard_so_far;  // every event the addon heard, for the checks that span the steps
    const auto heard = [&] {
        const std::string fresh = c.eval("return FixtureQuests_Events()");
        heard_so_far += fresh + "\n";
        return fresh;
    };

    // The three quests under their headers: Epic, Green Hollow, Pond Shore; each header's quests by level.
    std::vector<std::string> shown = {
        "log 6 entries 3 quests",
        "1 header Epic",
        "2 quest [4] A Letter Home",
        "3 header Green Hollow",
        "4 quest [5] Boar Trouble",
        "4 objective Bristle Boar slain: 0/3",
        "5 header Pond Shore",
        "6 quest [6] Reeds for the Thatch",
        "6 objective Pond Reed: 0/5",
        "giver hidden",
    };
    ASSERT_TRUE(c.frames_until([&] { return lines() == shown; }, 60s))
        << "the log shows:\n" << c.eval("return FixtureQuests_Lines()");
    {
        std::lock_guard lock(world_side.mutex);
        EXPECT_EQ(world_side.asked, (std::vector<uint32_t>{kBoarHunt, kReeds, kLetter})) << "each template is asked once";
    }
    EXPECT_NE(heard().find("QUEST_LOG_UPDATE nil"), std::string::npos);

    // A boar falls: the progress line, then the watch update with the hunt's entry.
    c.servers.link.send(0x0A9, fx::UpdateObject{}.values(kMe, {{kQuestLogField + 1, 1}}).body());
    shown[5] = "4 objective Bristle Boar slain: 1/3";
    ASSERT_TRUE(c.frames_until([&] { return lines() == shown; }, 20s))
        << "the log shows:\n" << c.eval("return FixtureQuests_Lines()");
    EXPECT_EQ(heard(),
              "QUEST_LOG_UPDATE nil\nUI_INFO_MESSAGE Bristle Boar slain: 1/3\nQUEST_WATCH_UPDATE 4");

    // The last two fall and the slot turns complete: the line, the completion, the watch update.
    c.servers.link.send(0x0A9, fx::UpdateObject{}.values(kMe, {{kQuestLogField + 1, 3 | 1u << 24}}).body());
    shown[4] = "4 quest [5] Boar Trouble complete";
    shown[5] = "4 objective Bristle Boar slain: 3/3 done";
    ASSERT_TRUE(c.frames_until([&] { return lines() == shown; }, 20s))
        << "the log shows:\n" << c.eval("return FixtureQuests_Lines()");
    const std::string completed = heard();
    EXPECT_EQ(missing_from(completed, {"QUEST_LOG_UPDATE nil\nUI_INFO_MESSAGE Bristle Boar slain: 3/3\n",
                                       "Boar Trouble: every task done", "QUEST_WATCH_UPDATE 4"}),
              "")
        << "heard:\n" << completed;
    EXPECT_LT(completed.find("Boar Trouble: every task done"), completed.find("QUEST_WATCH_UPDATE 4")) << completed;

    // The selected quest's text.
    EXPECT_EQ(c.run("SelectQuestLogEntry(4); FixtureQuests_DrawLog()"), "");
    EXPECT_EQ(lines_of(c.eval("return FixtureQuests_Lines()")).at(9), "selected The boars trample the fields.");

    // The meeting stone's status, asked for when she entered; cancelling the request reaches the server.
    ASSERT_TRUE(c.frames_until([&] { return notices().find("Stone: Waiting for company in Green Hollow") != std::string::npos; }, 20s))
        << "the notices:\n" << notices();
    EXPECT_NE(notices().find("You wait for company in Green Hollow"), std::string::npos) << notices();
    EXPECT_EQ(c.eval("return IsInMeetingStoneQueue() and 'queued' or 'not queued'"), "queued");
    EXPECT_EQ(c.run("CancelMeetingStoneRequest()"), "");
    ASSERT_TRUE(c.frames_until([&] {
        std::lock_guard lock(world_side.mutex);
        return world_side.stone_leaves > 0;
    }, 20s)) << "the server never heard the stone's leave request";

    // The instance countdown starts, then stops because only a band may stay.
    c.servers.link.send(kRaidGroupOnly, fx::Out{}.u32(60000).u32(0).bytes);
    ASSERT_TRUE(c.frames_until([&] { return notices().find("The instance will put you out soon") != std::string::npos; }, 20s))
        << "the notices:\n" << notices();
    // Whole seconds of the monotonic clock: a slow machine may have spent a few of them since.
    EXPECT_EQ(c.eval("local left = GetInstanceBootTimeRemaining(); return (left > 0 and left <= 60) and 'counting' or left"),
              "counting");
    c.servers.link.send(kRaidGroupOnly, fx::Out{}.u32(0).u32(1).bytes);
    ASSERT_TRUE(c.frames_until([&] { return notices().find("Only a band may stay here") != std::string::npos; }, 20s))
        << "the notices:\n" << notices();
    EXPECT_EQ(c.eval("return GetInstanceBootTimeRemaining()"), "0");
    heard();
    EXPECT_EQ(missing_from(heard_so_far, {"MEETINGSTONE_CHANGED nil", "INSTANCE_BOOT_START nil\nINSTANCE_BOOT_STOP nil\n"
                                          "UI_ERROR_MESSAGE Only a band may stay here"}), "")
        << "heard:\n" << heard_so_far;

    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
    const auto picture = c.shoot();
    ASSERT_TRUE(picture) << "no picture";
    golden::match_golden(*picture, "quest_log_640x360.png", update, ui_scene::golden_dir("ui_quest_log"));
}

}  // namespace
}  // namespace quarnel_app::ui_quest_log::done_test
