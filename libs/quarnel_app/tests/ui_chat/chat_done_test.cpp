// The chat end to end: the headless client with the whole game group over the generated fixture
// installation and a per-user folder whose AddOns folder holds FixtureChat, a chat frame with its
// edit box.
//
// The client logs in through the loopback logon and world servers and enters the world as Ann,
// where the zone's two channels are joined as channels 1 and 2. The server whispers from Bo, whose
// name it answers only later, and says from Cy: the say shows at once and the whisper once Bo's
// name is known. "/join Trade" typed into the addon's edit box reaches the server as the join
// request; its answer, the player's own join, takes channel number 3, and the channel's lines show
// with that number. A plain line typed there reaches the server as
// said chat, and the server's echo shows; the played time asked for shows as its two chat lines and
// its event. The chat frame matches the golden chat_lines_1280x720.png. The addon has chat logging
// on: the per-user folder's Logs/ChatLog.txt holds every line, stamped.
//
// The interface then renames chat window 1, recolours whispers and keeps Trade on window 1; the
// client quits. A second run over the same per-user folder finds the character's chat settings
// again: the window's name and the whisper colour are back, and Trade is joined without a word typed
// beside the zone's channels. Its lines go on at the end of the same ChatLog.txt.
//
// The picture is of the interface: an opaque backdrop hides the world.
// To take a new golden, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/ui_chat/golden/* and commit it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/error.hpp"
#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/stamped_log.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "tests/fixtures/installation/chat_addon.hpp"
#include "tests/fixtures/installation/chat_tables.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::ui_chat::done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace golden = quarnel_app::testing::golden;
namespace scene = quarnel_app::testing::addon_scene;
namespace ui_scene = quarnel_app::testing::ui_scene;
using namespace std::chrono_literals;
using quarnel_protocol::testing::WorldPeer;

constexpr uint32_t kW = 1280, kH = 720;
constexpr uint64_t kMe = ::road_test::kMe;
constexpr float kAnnX = -266, kAnnY = -300, kAnnZ = 40;  // above the ground: she falls onto it

// The middle of the addon's edit box: the box is 736 x 34 interface units, 12 above the bottom of
// the 330 high chat box, itself 24 below the top of the 768 high interface.
constexpr glm::dvec2 kChatInputAt{kW / 2.0, (24 + 330 - 12 - 17) * kH / 768.0};

constexpr uint64_t kBo = 0x11, kCy = 0x12;
constexpr uint32_t kPlayedInAll = 90061, kPlayedAtLevel = 3723;  // 1 d 1 h 1 min 1 s; 1 h 2 min 3 s

// The text of a client chat message: after its chat type and language words, up to the zero.
std::string said_text(const std::vector<uint8_t>& body) {
    if (body.size() < 8) return {};
    const auto end = std::find(body.begin() + 8, body.end(), uint8_t(0));
    return std::string(body.begin() + 8, end);
}

// The world server after the login: Ann, who knows her own tongue; then the answers to what the
// client asks for as long as it holds on: the names of Ann and Cy (Bo's name the test answers
// itself, late), the player's own join for each channel joined, the echo of each said line, and
// the played time.
struct ChatWorld {
    std::mutex mutex;
    std::vector<uint64_t> name_queries;       // in arrival order
    std::vector<std::vector<uint8_t>> joins;  // CMSG_JOIN_CHANNEL bodies
    std::vector<std::vector<uint8_t>> chats;  // CMSG_MESSAGECHAT bodies
    uint32_t played_asks = 0;

    bool serve(WorldPeer& s, scene::WorldLink& link) {
        if (!::road_test::enter_world(s, ::road_test::own_character())) return false;
        {
            std::lock_guard lock(link.mutex);
            s.send(0x236, fx::Out{}.u32(0).vec3(kAnnX, kAnnY, kAnnZ).f32(0.0f).bytes);
            fx::MovementPart ann = ::road_test::living_at(kAnnX, kAnnY);
            ann.living.z = kAnnZ;
            fx::UpdateObject update;
            // Ann knows her own tongue: its spell, and its line at full skill in her first skill slot.
            s.send(0x12A, fx::initial_spells({uint16_t(inst::kOrcishLanguageSpell)}));
            update.create(kMe, 4, ann,
                          ::road_test::own_unit_fields(kMe, {{34, 20}, {35, 2}, {36, 2 | (1u << 8)},
                                                             {718, inst::kOrcishLanguageSkill},
                                                             {719, inst::kFullLanguageSkill | (inst::kFullLanguageSkill << 16)}}));
            s.send(0x0A9, update.body());
            link.peer = &s;
        }
        while (true) {
            auto [op, body] = s.read();
            if (op >= 0xFFFE) break;
            std::lock_guard lock(link.mutex);
            std::lock_guard notes(mutex);
            if (op == fx::kNameQueryOpcode && body.size() >= 8) {
                const uint64_t guid = uint64_t(*scene::body_u32(body, 4)) << 32 | *scene::body_u32(body);
                name_queries.push_back(guid);
                if (guid == kMe) s.send(fx::kNameQueryResponseOpcode, fx::name_answer({.guid = kMe, .name = "Ann"}));
                if (guid == kCy) s.send(fx::kNameQueryResponseOpcode, fx::name_answer({.guid = kCy, .name = "Cy", .race = 8}));
            } else if (op == fx::kJoinChannelOpcode) {
                joins.push_back(body);
                const auto end = std::find(body.begin(), body.end(), uint8_t(0));
                s.send(fx::kChannelNotifyOpcode, fx::channel_you_joined(std::string(body.begin(), end)));
            } else if (op == fx::kClientMessageChatOpcode) {
                chats.push_back(body);
                if (scene::body_u32(body) == 0u)
                    s.send(fx::kMessageChatOpcode,
                           fx::message_chat({.type = 0, .language = scene::body_u32(body, 4).value_or(0), .sender = kMe,
                                             .text = said_text(body)}));
            } else if (op == fx::kPlayedTimeRequestOpcode) {
                ++played_asks;
                s.send(fx::kPlayedTimeOpcode, fx::played_time(kPlayedInAll, kPlayedAtLevel));
            }
        }
        return true;
    }

    template <class F>
    auto with(F f) {
        std::lock_guard lock(mutex);
        return f(*this);
    }
};

engine::Result<void> write_home(const fs::path& home) { return inst::write_chat_addon(home / "AddOns"); }

scene::ClientOptions options(std::string tag, const fs::path& home, ChatWorld& world_side) {
    return {.tag = std::move(tag),
            .width = kW,
            .height = kH,
            .write_home = write_home,
            .world_side = [&world_side](WorldPeer& s, scene::WorldLink& link) { return world_side.serve(s, link); },
            .home = home};
}

using quarnel_app::testing::stamped_log::logged_lines;

// The text's lines with the last `tail` of them sorted: lines whose order among themselves the
// client does not fix.
std::vector<std::string> with_sorted_tail(const std::string& text, size_t tail) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    std::sort(out.end() - std::ptrdiff_t(std::min(tail, out.size())), out.end());
    return out;
}

// The zone channels the character is in on entering the world: the zone walk claims them slots 1
// and 2 as it joins them, before the server confirms.
constexpr const char* kCommons = "Commons - Green Hollow";
constexpr const char* kWatch = "Watch - Green Hollow";
const std::string kZoneJoined = "[1. Commons - Green Hollow] notice YOU_JOINED\n[2. Watch - Green Hollow] notice YOU_JOINED";

std::vector<uint8_t> join_body(const std::string& name) { return fx::Out{}.cstring(name).cstring("").bytes; }

// The log without the zone channels' join lines: those may come in the frame the interface is
// entered, before its logging switch is applied.
std::vector<std::string> without_zone_joins(std::vector<std::string> lines) {
    std::erase_if(lines, [](const std::string& l) {
        return l.starts_with("Now in channel") && (l.find(kCommons) != std::string::npos || l.find(kWatch) != std::string::npos);
    });
    return lines;
}

// The player link the chat log writes for a speaker.
std::string link(const std::string& name) { return "|Hplayer:" + name + "|h[" + name + "]|h"; }

TEST(ChatDone, LinesShowWithChannelNumbersTypedLinesReachTheServerAndTheChatSettingsComeBackAtTheNextRun) {
    const bool update = golden::update_requested();  // before the client's environment replaces the process's
    quarnel_app_test::TempDir home;
    const fs::path chat_log = home.path() / "Logs" / "ChatLog.txt";
    const std::vector<std::string> first_run_log = {
        link("Cy") + " said: well met",
        link("Bo") + " whispered: meet me by the well",
        "Now in channel 3. Trade",
        "[3. Trade] " + link("Cy") + ": selling dusk linen",
        // Her own line is in her race's base language, the default one: logged without its language.
        link("Ann") + " said: hello there",
        "Total time played: 1 days, 1 hours, 1 minutes, 1 seconds",
        "Time played this level: 0 days, 1 hours, 2 minutes, 3 seconds",
    };
    {
        ChatWorld world_side;
        scene::AddonClient c(options("chat-done", home.path(), world_side));
        if (const auto failed = c.open_scene({kAnnX, kAnnY, kAnnZ}, {"FixtureChat"})) FAIL() << *failed;
        const auto lines = [&] { return c.eval("return FixtureChat_Lines()"); };

        // Entering the world joins the zone's channels.
        ASSERT_TRUE(c.frames_until([&] { return lines() == kZoneJoined; }, 20s))
            << "the zone channels were not joined with their numbers; the frame shows:\n" << lines();

        // A whisper from Bo, whose name the server has not told yet, then a say from Cy: the say
        // overtakes the whisper, which waits for Bo's name.
        c.servers.link.send(fx::kMessageChatOpcode, fx::message_chat({.type = 6, .sender = kBo, .text = "meet me by the well"}));
        c.servers.link.send(fx::kMessageChatOpcode, fx::message_chat({.type = 0, .sender = kCy, .text = "well met"}));
        ASSERT_TRUE(c.frames_until([&] {
            return lines() == kZoneJoined + "\n[Cy] says: well met" &&
                   world_side.with([](ChatWorld& w) { return std::ranges::count(w.name_queries, kBo) == 1; });
        }, 20s)) << "the say never showed alone, or Bo's name was never asked for; the frame shows:\n" << lines();
        c.frames(10);
        EXPECT_EQ(lines(), kZoneJoined + "\n[Cy] says: well met") << "the whisper showed before its sender's name was known";
        c.servers.link.send(fx::kNameQueryResponseOpcode, fx::name_answer({.guid = kBo, .name = "Bo"}));
        ASSERT_TRUE(c.frames_until([&] { return lines() == kZoneJoined + "\n[Cy] says: well met\n[Bo] whispers: meet me by the well"; }, 20s))
            << "the whisper never showed once Bo's name came; the frame shows:\n" << lines();

        // "/join Trade" typed into the edit box goes out as the join; the server's answer, the
        // player's own join, takes the next channel number, 3, and the channel's lines carry it.
        c.click(kChatInputAt);
        c.type("/join Trade");
        EXPECT_EQ(c.eval("return FixtureChatInput:GetText()"), "/join Trade");
        c.key(engine::platform::KeyCode::Enter);
        ASSERT_TRUE(c.frames_until([&] { return lines().ends_with("\n[3. Trade] notice YOU_JOINED"); }, 20s))
            << "the join's notice never showed with its number; the frame shows:\n" << lines();
        EXPECT_EQ(world_side.with([](ChatWorld& w) { return w.joins; }),
                  (std::vector<std::vector<uint8_t>>{join_body(kCommons), join_body(kWatch), join_body("Trade")}))
            << "the zone channels, then one join of Trade without a password";
        EXPECT_EQ(c.eval("local number, name = GetChannelName(3); return number .. ' ' .. (name or 'none')"), "3 Trade");
        c.servers.link.send(fx::kMessageChatOpcode,
                            fx::message_chat({.type = 14, .sender = kCy, .channel = "Trade", .text = "selling dusk linen"}));

        // A plain line typed there is said; the server's echo of it shows.
        c.click(kChatInputAt);
        c.type("hello there");
        c.key(engine::platform::KeyCode::Enter);
        EXPECT_EQ(c.eval("return FixtureChatInput:GetText()"), "");
        ASSERT_TRUE(c.frames_until([&] { return lines().ends_with("\n[Ann] says: hello there"); }, 20s))
            << "the said line never came back; the frame shows:\n" << lines();
        EXPECT_EQ(world_side.with([](ChatWorld& w) { return w.chats; }),
                  std::vector<std::vector<uint8_t>>{fx::Out{}.u32(0).u32(1).cstring("hello there").bytes})
            << "one say, in Orcish (Ann's language), of the typed text";

        // The played time asked for: its two chat lines and its event.
        EXPECT_EQ(c.run("RequestTimePlayed()"), "");
        ASSERT_TRUE(c.frames_until([&] { return lines().find("played 90061 s") != std::string::npos; }, 20s))
            << "the played time never showed; the frame shows:\n" << lines();
        c.frames(4);
        EXPECT_EQ(world_side.with([](ChatWorld& w) { return w.played_asks; }), 1u);
        // The played time's event and its two chat lines come in no fixed order among themselves.
        EXPECT_EQ(with_sorted_tail(lines(), 3), (std::vector<std::string>{
                                                    "[1. Commons - Green Hollow] notice YOU_JOINED",
                                                    "[2. Watch - Green Hollow] notice YOU_JOINED",
                                                    "[Cy] says: well met",
                                                    "[Bo] whispers: meet me by the well",
                                                    "[3. Trade] notice YOU_JOINED",
                                                    "[3. Trade] [Cy]: selling dusk linen",
                                                    "[Ann] says: hello there",
                                                    "Time played this level: 0 days, 1 hours, 2 minutes, 3 seconds",
                                                    "Total time played: 1 days, 1 hours, 1 minutes, 1 seconds",
                                                    "played 90061 s, 3723 s at this level",
                                                }));
        EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
        const auto picture = c.shoot();
        ASSERT_TRUE(picture) << "no picture";
        golden::match_golden(*picture, "chat_lines_1280x720.png", update, ui_scene::golden_dir("ui_chat"));

        // Every line shown is in the chat log, stamped, as a chat frame prints it.
        EXPECT_EQ(without_zone_joins(logged_lines(chat_log)), first_run_log);

        // The character's chat settings change: window 1's name and the whisper colour (Trade is on
        // window 1 since the join); then the client quits.
        EXPECT_EQ(c.run("SetChatWindowName(1, 'Tavern'); ChangeChatColor('WHISPER', 1, 0.5, 1)"), "");
        c.frames(2);
    }
    const fs::path chat_folder = home.path() / "chat";
    ASSERT_TRUE(fs::is_directory(chat_folder)) << "no chat settings were written";
    {
        ChatWorld world_side;
        scene::AddonClient c(options("chat-done-again", home.path(), world_side));
        ASSERT_TRUE(c.written());
        ASSERT_TRUE(c.servers.world.ok() && c.servers.logon.ok());
        c.app.update();
        if (const auto failed = c.enter_and_land({kAnnX, kAnnY, kAnnZ})) FAIL() << *failed;
        const auto lines = [&] { return c.eval("return FixtureChat_Lines()"); };
        // The restored custom channel and the zone's channels are joined again, in no fixed order
        // between the two: each keeps a number of its own.
        const auto joined_notices = [&] {
            auto shown = with_sorted_tail(lines(), 0);
            std::sort(shown.begin(), shown.end());
            return shown;
        };
        ASSERT_TRUE(c.frames_until([&] { return joined_notices().size() == 3; }, 20s))
            << "Trade and the zone channels were not joined again; the frame shows:\n" << lines();
        const auto notices = joined_notices();
        EXPECT_TRUE(std::ranges::all_of(notices, [](const std::string& l) { return l.ends_with("] notice YOU_JOINED"); }))
            << lines();
        EXPECT_EQ(std::ranges::count_if(notices, [](const std::string& l) { return l.find(". Trade]") != std::string::npos; }), 1)
            << lines();
        auto joins = world_side.with([](ChatWorld& w) { return w.joins; });
        std::sort(joins.begin(), joins.end());
        auto wanted = std::vector<std::vector<uint8_t>>{join_body(kCommons), join_body(kWatch), join_body("Trade")};
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(joins, wanted) << "the restored channel is joined once, without a word typed, beside the zone's";
        EXPECT_EQ(c.eval("return (GetChatWindowInfo(1))"), "Tavern");
        EXPECT_EQ(c.eval("local c = FixtureChatColors.WHISPER; return c and string.format('%.2f %.2f %.2f', c[1], c[2], c[3]) or 'none'"),
                  "1.00 0.50 1.00");
        EXPECT_EQ(c.eval("local list = { GetChatWindowChannels(1) }; return list[1] or 'none'"), "Trade");
        c.servers.link.send(fx::kMessageChatOpcode, fx::message_chat({.type = 0, .sender = kCy, .text = "back again"}));
        ASSERT_TRUE(c.frames_until([&] { return lines().ends_with("\n[Cy] says: back again"); }, 20s))
            << "the frame shows:\n" << lines();
        EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
    }
    // The second run's lines go on at the end of the same log. (Its join notice may come before the
    // interface's logging switch is applied, in the frame the interface is entered, and so may be
    // missing from it.)
    auto both_runs = without_zone_joins(logged_lines(chat_log));
    std::erase_if(both_runs, [](const std::string& l) { return l.starts_with("Now in channel") && l.ends_with(". Trade"); });
    auto expected = first_run_log;
    std::erase(expected, "Now in channel 3. Trade");
    expected.push_back(link("Cy") + " said: back again");
    EXPECT_EQ(both_runs, expected);
}

}  // namespace
}  // namespace quarnel_app::ui_chat::done_test
