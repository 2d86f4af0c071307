// The guild roster, the friends list, the who list and the tabard designer end to end: the headless
// client with the whole game group over the generated fixture installation and a per-user folder
// whose AddOns folder holds FixtureGuild.
//
// The client logs in through the loopback logon and world servers and enters the world as Ann, the
// guild master of the Dusk Wardens with 25 gold on her. The client asks for her guild's name, ranks
// and emblem; the server answers, then sends the guild roster of three members with the message of
// the day, her friend list and a who answer. The three frames show them in their own orders and
// match the golden guild_friends_who_1280x720.png. A click on the roster's level button orders it by
// level, a second click reverses that. AddFriend and SendWho reach the server as their messages. A
// tabard vendor beside her opens the designer; a click moves the emblem one style on and a click on
// Save sends the new design with the vendor; the server's success makes the client ask for the
// guild's record again.
//
// The picture is of the interface: an opaque backdrop hides the world.
// To take a new golden, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/ui_guild/golden/* and commit it.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/ui_guild/guild_done_world.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "tests/fixtures/installation/guild_addon.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::ui_guild::guild_social_done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace golden = quarnel_app::testing::golden;
namespace scene = quarnel_app::testing::addon_scene;
namespace gs = quarnel_app::testing::guild_scene;
namespace ui_scene = quarnel_app::testing::ui_scene;
using namespace std::chrono_literals;
using scene::lines_of;
using scene::WorldPeer;
using Message = std::pair<uint16_t, std::vector<uint8_t>>;

constexpr uint32_t kW = 1280, kH = 720;
constexpr uint64_t kMe = ::road_test::kMe;
constexpr float kAnnX = -266, kAnnY = -300, kAnnZ = 40;  // above the ground: she falls onto it
constexpr uint32_t kPlayerTemplate = 2;
constexpr uint32_t kGreenHollow = 1, kPondShore = 2;  // the installation's zones

constexpr uint32_t kGuild = 77;
constexpr uint16_t kGuildIdField = 191, kGuildRankField = 192, kMoneyField = 1176;
constexpr uint32_t kMoney = 250000;  // 25 gold: enough for an emblem
constexpr std::array<uint32_t, 5> kEmblem{12, 3, 2, 7, 20};
constexpr uint64_t kBo = 0x11, kCy = 0x12, kDee = 0x21, kEli = 0x22;

// The tabard vendor: a creature of the players' faction template two yards beside her.
constexpr uint32_t kVendorEntry = 1150;
constexpr uint64_t kVendor = 0xF130000000000000ull | (uint64_t(kVendorEntry) << 24) | 3;

const std::map<uint64_t, std::string> kNames{{kMe, "Ann"}, {kDee, "Dee"}, {kEli, "Eli"}};

// The world server after the login: Ann in her guild; the answers to the name, guild and creature
// queries; the emblem save's success; and the client messages the scene checks, in arrival order.
struct GuildWorld {
    std::mutex mutex;
    std::vector<Message> sent;   // the friend, who and emblem messages
    uint32_t guild_queries = 0;  // of the player's guild

    void answer(WorldPeer& s, uint16_t op, const std::vector<uint8_t>& body) {
        if (op == fx::kNameQueryOpcode)
            if (const auto name = kNames.find(scene::body_u32(body).value_or(0)); name != kNames.end())
                s.send(fx::kNameQueryResponseOpcode, fx::name_answer({.guid = name->first, .name = name->second}));
        if (op == fx::kCreatureQueryOpcode)
            s.send(fx::kCreatureQueryResponseOpcode,
                   fx::creature_answer({.entry = kVendorEntry, .name = "Tabard Keeper", .type = 7, .display = inst::kWolfDisplay}));
        std::lock_guard lock(mutex);
        if (op == gs::kGuildQueryOpcode && scene::body_u32(body) == kGuild) {
            ++guild_queries;
            s.send(gs::kGuildQueryResponseOpcode,
                   gs::guild_query_answer({.id = kGuild,
                                           .name = "Dusk Wardens",
                                           .ranks = {"Warden", "Officer", "Member", "Initiate", "Recruit"},
                                           .emblem = kEmblem}));
        }
        if (op == gs::kSaveGuildEmblemOpcode) s.send(gs::kSaveGuildEmblemOpcode, fx::Out{}.u32(0).bytes);
        if (op == gs::kAddFriendOpcode || op == gs::kWhoOpcode || op == gs::kSaveGuildEmblemOpcode) sent.emplace_back(op, body);
    }

    bool serve(WorldPeer& s, scene::WorldLink& link) {
        if (!::road_test::enter_world(s, ::road_test::own_character())) return false;
        {
            std::lock_guard lock(link.mutex);
            const fx::MovementPart ann = scene::land_at(s, {kAnnX, kAnnY, kAnnZ});
            ::road_test::UnitFields extra = {
                {34, 20}, {35, kPlayerTemplate}, {kGuildIdField, kGuild}, {kGuildRankField, 0}, {kMoneyField, kMoney}};
            s.send(0x0A9, fx::UpdateObject{}.create(kMe, 4, ann, ::road_test::own_unit_fields(kMe, std::move(extra))).body());
            link.peer = &s;
        }
        scene::read_until_closed(s, link, [&](uint16_t op, const std::vector<uint8_t>& body) { answer(s, op, body); });
        return true;
    }

    std::vector<Message> taken() {
        std::lock_guard lock(mutex);
        return sent;
    }
    uint32_t queries() {
        std::lock_guard lock(mutex);
        return guild_queries;
    }
};

TEST(GuildSocialDone, RosterFriendsAndWhoShowTheServersListsTheRosterSortsByLevelAndRequestsReachTheServer) {
    const bool update = golden::update_requested();  // before the client's environment replaces the process's
    GuildWorld world_side;
    scene::AddonClient c({.tag = "guild-social-done",
                          .width = kW,
                          .height = kH,
                          .write_home = [](const fs::path& home) { return inst::write_guild_addon(home / "AddOns"); },
                          .world_side = [&](WorldPeer& s, scene::WorldLink& link) { return world_side.serve(s, link); }});
    if (const auto failed = c.open_scene({kAnnX, kAnnY, kAnnZ}, {"FixtureGuild"})) FAIL() << *failed;
    const auto lines = [&] { return lines_of(c.eval("return FixtureGuild_Lines()")); };
    const auto click = [&](std::string_view frame) {
        return scene::click_frame(c, fmt::format("return FixtureGuild_Middle('{}')", frame));
    };

    // Her guild's record, asked for as soon as her guild is known.
    ASSERT_TRUE(c.frames_until([&] { return c.eval("return (GetGuildInfo('player'))") == "Dusk Wardens"; }, 30s))
        << "the guild's record never arrived; the roster frame shows:\n" << c.eval("return FixtureGuild_Lines()");

    // The roster, the friend list and a who answer.
    c.servers.link.send(fx::kGuildRosterOpcode,
                        fx::guild_roster("Raid at dusk.", "We keep the vale.", {0x1F1FF, 0x1F1, 0x43, 0x43, 0x43},
                                         {{.guid = kMe, .name = "Ann", .rank = 0, .level = 20, .class_ = 1, .zone = kGreenHollow},
                                          {.guid = kBo, .name = "Bo", .rank = 2, .level = 14, .class_ = 8, .zone = kPondShore},
                                          {.guid = kCy, .online = false, .name = "Cy", .rank = 1, .level = 31, .class_ = 4,
                                           .zone = kGreenHollow, .days_offline = 2.5f}}));
    c.servers.link.send(gs::kFriendListOpcode,
                        gs::friend_list({{.guid = kEli, .status = 0},
                                         {.guid = kDee, .status = 1, .area = kPondShore, .level = 22, .class_ = 3}}));
    c.servers.link.send(gs::kWhoResponseOpcode,
                        gs::who_answer({{.name = "Gus", .guild = "Dusk Wardens", .level = 60, .class_ = 1, .race = 2, .zone = kPondShore},
                                        {.name = "Hal", .level = 58, .class_ = 8, .race = 5, .zone = kGreenHollow},
                                        {.name = "Ivy", .level = 60, .class_ = 5, .race = 8, .zone = kGreenHollow}},
                                       3));
    // The roster by rank (the guild master last), the friends by name, the who rows by zone, then
    // level.
    std::vector<std::string> shown = {"guild Dusk Wardens Warden 0",
                                      "motd Raid at dusk.",
                                      "members 3",
                                      "member 1 Bo Member 14 Mage Pond Shore on",
                                      "member 2 Cy Officer 31 Rogue Green Hollow off",
                                      "member 3 Ann Warden 20 Warrior Green Hollow on",
                                      "friends 2",
                                      "friend 1 Dee 22 Hunter Pond Shore on",
                                      "friend 2 Eli 0 - - off",
                                      "who 3 3",
                                      "who 1 Hal - 58 Undead Mage Green Hollow",
                                      "who 2 Ivy - 60 Troll Priest Green Hollow",
                                      "who 3 Gus Dusk Wardens 60 Orc Warrior Pond Shore",
                                      "tabard hidden"};
    ASSERT_TRUE(c.frames_until([&] { return lines() == shown; }, 60s))
        << "the frames show:\n" << c.eval("return FixtureGuild_Lines()");
    const std::string heard = c.eval("return FixtureGuild_Events()");
    for (const char* event : {"GUILD_ROSTER_UPDATE", "GUILD_MOTD Raid at dusk.", "FRIENDLIST_UPDATE", "WHO_LIST_UPDATE"})
        EXPECT_NE(heard.find(event), std::string::npos) << event << " was not heard:\n" << heard;
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
    const auto picture = c.shoot();
    ASSERT_TRUE(picture) << "no picture";
    golden::match_golden(*picture, "guild_friends_who_1280x720.png", update, ui_scene::golden_dir("ui_guild"));

    // By level, then by level reversed: the order is the client's own.
    const auto roster_rows = [&] {
        std::vector<std::string> rows;
        for (const std::string& line : lines())
            if (line.starts_with("member ")) rows.push_back(line);
        return rows;
    };
    ASSERT_TRUE(click(inst::kGuildSortLevelButton)) << "no place for the level button";
    const std::vector<std::string> by_level = {"member 1 Bo Member 14 Mage Pond Shore on",
                                               "member 2 Ann Warden 20 Warrior Green Hollow on",
                                               "member 3 Cy Officer 31 Rogue Green Hollow off"};
    ASSERT_TRUE(c.frames_until([&] { return roster_rows() == by_level; }, 20s))
        << "the roster shows:\n" << c.eval("return FixtureGuild_Lines()");
    ASSERT_TRUE(click(inst::kGuildSortLevelButton)) << "no place for the level button";
    const std::vector<std::string> by_level_down = {"member 1 Cy Officer 31 Rogue Green Hollow off",
                                                    "member 2 Ann Warden 20 Warrior Green Hollow on",
                                                    "member 3 Bo Member 14 Mage Pond Shore on"};
    ASSERT_TRUE(c.frames_until([&] { return roster_rows() == by_level_down; }, 20s))
        << "the roster shows:\n" << c.eval("return FixtureGuild_Lines()");

    // A friend added by name and a who query for a name at one level.
    EXPECT_EQ(c.run("AddFriend('Jory'); SendWho('n-Smith 60')"), "");
    ASSERT_TRUE(c.frames_until([&] { return world_side.taken().size() >= 2; }, 20s)) << "the requests never arrived";
    const std::vector<Message> asked = {
        {gs::kAddFriendOpcode, fx::Out{}.cstring("Jory").bytes},
        {gs::kWhoOpcode, fx::Out{}.u32(60).u32(60).cstring("Smith").cstring("").u32(0xFFFFFFFF).u32(0xFFFFFFFF).u32(0).u32(0).bytes}};
    EXPECT_EQ(world_side.taken(), asked);

    // The vendor beside her opens the designer, which starts from the guild's emblem.
    {
        const auto feet = c.feet(kMe);
        ASSERT_TRUE(feet);
        fx::MovementPart vendor_at = ::road_test::still_at(kAnnX, kAnnY + 2);
        vendor_at.living.z = feet->y;
        c.servers.link.send(0x0A9, fx::UpdateObject{}
                                       .create(kVendor, 3, vendor_at,
                                               ::road_test::creature_fields(kVendor, inst::kWolfDisplay,
                                                                            {{3, kVendorEntry}, {22, 100}, {28, 100}, {34, 30},
                                                                             {35, kPlayerTemplate}}))
                                       .body());
    }
    ASSERT_TRUE(c.frames_until([&] { return c.feet(kVendor).has_value(); }, 30s)) << "the vendor never arrived";
    c.servers.link.send(gs::kTabardVendorActivateOpcode, fx::Out{}.u64(kVendor).bytes);
    ASSERT_TRUE(c.frames_until([&] { return lines().back() == "tabard shown"; }, 20s)) << "the designer never opened";
    const uint32_t queries_before = world_side.queries();

    // One emblem style on, then Save: the design goes out with the vendor.
    ASSERT_TRUE(click(inst::kGuildTabardNextButton)) << "no place for the emblem button";
    ASSERT_TRUE(click(inst::kGuildTabardSaveButton)) << "no place for the save button";
    ASSERT_TRUE(c.frames_until([&] { return world_side.taken().size() >= 3; }, 20s))
        << "the design never reached the server; the addon heard:\n" << c.eval("return FixtureGuild_Events()");
    fx::Out design;
    design.u64(kVendor).u32(kEmblem[0] + 1);
    for (size_t part = 1; part < kEmblem.size(); ++part) design.u32(kEmblem[part]);
    EXPECT_EQ(world_side.taken().back(), (Message{gs::kSaveGuildEmblemOpcode, design.bytes}));
    EXPECT_NE(c.eval("return FixtureGuild_Events()").find("TABARD_SAVE_PENDING"), std::string::npos);
    // The saved emblem makes the guild's record stale: it is asked for again.
    ASSERT_TRUE(c.frames_until([&] { return world_side.queries() > queries_before; }, 20s))
        << "the guild's record was not asked for again after the save";
    EXPECT_EQ(world_side.taken().size(), 3u);
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarnel_app::ui_guild::guild_social_done_test
