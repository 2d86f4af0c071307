// Chat, the quest giver's details, the trainer's list, a trade skill and the guild roster end to
// end: the headless client with the whole game group over the generated fixture installation and a
// per-user folder whose AddOns folder holds FixtureSocial.
//
// The client logs in through the loopback logon and world servers and enters the world as Ann. Text
// typed into the addon's chat box (a click on its edit box, the keys, Enter) goes out through
// SendChatMessage and reaches the server with its chat type and language. The server then sends a
// quest giver's details, a trainer's list and the guild roster, and answers the client's item
// queries; the player opens her trade skill. The test's feeder stands in for the game side's
// quest-giver, trainer, trade-skill, guild and language feeds; the chat goes out through the
// client's own sends. The addon's frames show its snapshots and match the golden chat_quest_trainer_tradeskill_guild_1280x720.png;
// ChangeChatColor recolours the chat line, and the chat box matches chat_recoloured_672x128.png.
//
// The picture is of the interface: an opaque backdrop hides the world.
// To take a new golden, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/ui_social/golden/* and commit it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/error.hpp"
#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "quarnel_app/tests/ui_social/social_feeder.hpp"
#include "tests/fixtures/installation/social_addon.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::ui_social::done_test {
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

// The middle of the chat box's edit box: the box is 664 x 34 interface units, 14 above the bottom
// of the 120 high chat box, itself 24 below the top of the 768 high interface.
constexpr glm::dvec2 kChatInputAt{kW / 2.0, (24 + 120 - 14 - 17) * kH / 768.0};

constexpr uint16_t kMessageChat = 0x095;
constexpr uint32_t kOrcish = 1, kTaurahe = 3;

constexpr uint32_t kLinen = 2301, kCharm = 2302, kMap = 2305, kThread = 2320;
constexpr uint32_t kBolt = 2310, kCloak = 2311, kShirt = 2312;  // made by the recipes
constexpr uint64_t kQuestGiver = 0xF130000990000001ull;
constexpr uint64_t kTrainer = 0xF130000880000001ull;
constexpr uint64_t kBo = 0x11, kCy = 0x12;
constexpr uint32_t kDuskVale = 12, kAmberShore = 40;
constexpr uint32_t kFireball = 1601, kFrostBolt = 1602, kFrostNova = 1603, kFrostArmor = 1604;

fx::ItemAnswer answer_of(uint32_t entry) {
    fx::ItemAnswer a;
    a.entry = entry;
    switch (entry) {
        case kLinen: a.name = "Dusk Linen", a.quality = 1, a.class_ = 7, a.stackable = 20; break;
        case kCharm: a.name = "Amber Charm", a.quality = 3, a.class_ = 4, a.inventory_type = 12; break;
        case kMap: a.name = "Harbour Map", a.quality = 0, a.class_ = 15; break;
        case kThread: a.name = "Spool of Thread", a.quality = 1, a.class_ = 7, a.stackable = 20; break;
        default: break;
    }
    return a;
}
bool known_item(uint32_t entry) { return entry == kLinen || entry == kCharm || entry == kMap || entry == kThread; }

// The client's spell table as far as the trainer's list needs it.
scene_feeder::SceneTables scene_tables() {
    scene_feeder::SceneTables t;
    t.trainer_spells = {{kFireball, {"Fireball", "Rank 3", "Fire", 8}},
                        {kFrostBolt, {"Frost Bolt", "Rank 2", "Frost", 6}},
                        {kFrostNova, {"Frost Nova", "Rank 1", "Frost", 6}},
                        {kFrostArmor, {"Frost Armor", "Rank 1", "Frost", 6}}};
    t.guild_name = "Dusk Wardens";
    t.guild_ranks = {"Warden", "Officer", "Member"};
    t.zones = {{kDuskVale, "Dusk Vale"}, {kAmberShore, "Amber Shore"}};
    t.me = kMe;
    t.languages = {{kOrcish, "Orcish"}, {2, "Darnassian"}, {kTaurahe, "Taurahe"}, {7, "Common"}};
    t.spoken = {"Orcish", "Taurahe"};
    t.default_language = "Orcish";
    return t;
}

// Tailoring as the player's spell book and bags give it: five Dusk Linen carried, no thread.
scene_feeder::SceneTradeSkill tailoring() {
    using D = quarnel_ui::script::tradeskill::TradeSkillDifficulty;
    const quarnel_ui::script::tradeskill::TradeSkillSubclass cloth{4, 1, "Cloth"}, goods{7, 0, "Trade Goods"};
    return {.name = "Tailoring",
            .skill_line = 197,
            .rank = 75,
            .max_rank = 150,
            .recipes = {{.name = "Bolt of Dusk Linen", .spell = 2963, .product = kBolt, .subclass = goods,
                         .reagents = {{kLinen, 2, 5}}, .difficulty = D::Optimal},
                        {.name = "Dusk Linen Cloak", .spell = 2387, .product = kCloak, .subclass = cloth,
                         .reagents = {{kLinen, 3, 5}, {kThread, 1, 0}}, .difficulty = D::Easy},
                        {.name = "Dusk Linen Shirt", .spell = 2393, .product = kShirt, .subclass = cloth,
                         .reagents = {{kLinen, 1, 5}}, .difficulty = D::Trivial}}};
}

// The world server after the login: Ann; then the answers to the item queries for as long as the
// client holds on.
struct SocialWorld {
    std::mutex mutex;
    std::vector<uint32_t> item_queries;       // the entries asked for, in arrival order
    std::vector<std::vector<uint8_t>> chats;  // CMSG_MESSAGECHAT bodies

    bool serve(WorldPeer& s, scene::WorldLink& link) {
        if (!::road_test::enter_world(s, ::road_test::own_character())) return false;
        {
            std::lock_guard lock(link.mutex);
            s.send(0x236, fx::Out{}.u32(0).vec3(kAnnX, kAnnY, kAnnZ).f32(0.0f).bytes);
            fx::MovementPart ann = ::road_test::living_at(kAnnX, kAnnY);
            ann.living.z = kAnnZ;
            fx::UpdateObject update;
            update.create(kMe, 4, ann, ::road_test::own_unit_fields(kMe, {{34, 20}, {35, 2}, {36, 2 | (1u << 8)}}));
            s.send(0x0A9, update.body());
            link.peer = &s;
        }
        while (true) {
            auto [op, body] = s.read();
            if (op >= 0xFFFE) break;
            std::lock_guard lock(link.mutex);
            std::lock_guard notes(mutex);
            if (op == scene::kItemQueryOpcode) {
                const uint32_t entry = scene::body_u32(body).value_or(0);
                item_queries.push_back(entry);
                s.send(fx::kItemQueryResponseOpcode,
                       known_item(entry) ? fx::item_answer(answer_of(entry)) : fx::unknown_item_answer(entry));
            }
            if (op == kMessageChat) chats.push_back(body);
        }
        return true;
    }
};

// The part of a picture from (x, y), w wide and h high.
golden::Picture cut(const golden::Picture& whole, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    golden::Picture part{w, h, {}};
    part.rgb.reserve(size_t(w) * h * 3);
    for (uint32_t row = y; row < y + h; ++row) {
        const uint8_t* from = golden::pixel(whole, x, row);
        part.rgb.insert(part.rgb.end(), from, from + size_t(w) * 3);
    }
    return part;
}
// The chat box with a margin: 700 x 120 interface units, centred, 24 below the top.
golden::Picture chat_box(const golden::Picture& whole) { return cut(whole, 304, 16, 672, 128); }

engine::Result<void> write_home(const fs::path& home) { return inst::write_social_addon(home / "AddOns"); }

TEST(SocialDone, ChatReachesTheServerAndTheQuestTrainerTradeSkillAndGuildFramesShowItsAnswers) {
    const bool update = golden::update_requested();  // before the client's environment replaces the process's
    SocialWorld world_side;
    scene::AddonClient c({.tag = "social-done",
                          .width = kW,
                          .height = kH,
                          .write_home = write_home,
                          .world_side = [&](WorldPeer& s, scene::WorldLink& link) { return world_side.serve(s, link); }});
    if (const auto failed = c.start()) FAIL() << *failed;
    scene_feeder::SocialFeeder feeder(c.app, scene_tables());
    c.after_frame = [&feeder](engine::World& w) { feeder(w); };

    if (const auto failed = c.enter_and_land({kAnnX, kAnnY, kAnnZ})) FAIL() << *failed;
    EXPECT_EQ(c.eval("return IsAddOnLoaded('FixtureSocial') and 'loaded' or 'not loaded'"), "loaded");
    EXPECT_EQ(c.run(scene::kSteadyBackdrop), "");

    // A click on the chat box's edit box gives it the keyboard; Enter sends what was typed, as the
    // box's chat type in its language (the default one while it names none), and shows it on the
    // chat line.
    c.click(kChatInputAt);
    c.type("to arms and hello there");
    EXPECT_EQ(c.eval("return FixtureSocialInput:GetText()"), "to arms and hello there");
    c.key(engine::platform::KeyCode::Enter);
    EXPECT_EQ(c.eval("return FixtureSocialInput:GetText()"), "");
    EXPECT_EQ(c.run("FixtureSocialInput.chatType = 'yell'; FixtureSocialInput.language = 'Taurahe'"), "");
    c.click(kChatInputAt);
    c.type("for the vale");
    c.key(engine::platform::KeyCode::Enter);
    ASSERT_TRUE(c.frames_until([&] {
        std::lock_guard lock(world_side.mutex);
        return world_side.chats.size() >= 2;
    }, 20s)) << "the server never received both chat messages";
    {
        std::lock_guard lock(world_side.mutex);
        EXPECT_EQ(world_side.chats, (std::vector<std::vector<uint8_t>>{
                                        fx::Out{}.u32(0).u32(kOrcish).cstring("to arms and hello there").bytes,
                                        fx::Out{}.u32(5).u32(kTaurahe).cstring("for the vale").bytes}))
            << "a say in Orcish, then a yell in Taurahe";
    }

    // A quest giver offers a quest, a trainer shows its list, the guild roster arrives; the player
    // opens her trade skill.
    feeder.open_trade_skill(tailoring());
    c.servers.link.send(fx::kQuestDetailsOpcode,
                        fx::quest_details({.giver = kQuestGiver,
                                           .quest = 1201,
                                           .title = "The Lost Lantern",
                                           .details = "Find my lantern by the pond.",
                                           .objectives = "Bring back the lantern.",
                                           .choices = {{kLinen, 4}, {kCharm, 1}},
                                           .rewards = {{kMap, 1}},
                                           .money = 250}));
    c.servers.link.send(fx::kTrainerListOpcode,
                        fx::trainer_list(kTrainer, 0,
                                         {{.spell = kFrostBolt, .state = 0, .cost = 100, .level = 8},
                                          {.spell = kFrostNova, .state = 1, .cost = 300, .level = 10},
                                          {.spell = kFrostArmor, .state = 2, .cost = 10, .level = 1},
                                          {.spell = kFireball, .state = 0, .cost = 450, .level = 12}},
                                         "Well met, student."));
    c.servers.link.send(fx::kGuildRosterOpcode,
                        fx::guild_roster("Raid at dusk.", "We keep the vale.", {0x1F1FF, 0x1F1, 0x43},
                                         {{.guid = kMe, .name = "Ann", .rank = 0, .level = 20, .class_ = 1, .zone = kDuskVale,
                                           .note = "Founder"},
                                          {.guid = kBo, .name = "Bo", .rank = 2, .level = 14, .class_ = 8, .zone = kAmberShore},
                                          {.guid = kCy, .online = false, .name = "Cy", .rank = 1, .level = 9, .class_ = 4,
                                           .zone = kDuskVale, .days_offline = 2.5f, .note = "Away", .officer_note = "Back soon"}}));
    ASSERT_TRUE(c.frames_until([&] {
        return c.eval("return (GetQuestItemInfo('choice', 1) ~= '' and GetQuestItemInfo('choice', 2) ~= ''"
                      " and GetQuestItemInfo('reward', 1) ~= '' and GetNumTrainerServices() == 5"
                      " and GetTradeSkillReagentInfo(2, 2) and GetNumGuildMembers() == 3"
                      " and FixtureSocialQuest:IsShown() and FixtureSocialTrainer:IsShown()"
                      " and FixtureSocialTradeSkill:IsShown() and FixtureSocialGuild:IsShown()) and 'shown' or 'waiting'") ==
               "shown";
    }, 60s)) << "the quest, trainer, trade-skill and guild frames never showed their snapshots";
    {
        std::lock_guard lock(world_side.mutex);
        std::vector<uint32_t> asked = world_side.item_queries;
        std::ranges::sort(asked);
        EXPECT_EQ(asked, (std::vector<uint32_t>{kLinen, kCharm, kMap, kThread})) << "each item is asked for once";
    }
    c.frames(2);
    // The used service is filtered out and the trainer's groups come by name; the recipes group by
    // the class of what they make, armour before trade goods.
    EXPECT_EQ(c.eval("return FixtureSocial_Lines()"),
              "chat YELL 6 [Ann] for the vale 255 64 64\n"
              "quest The Lost Lantern\n"
              "quest text Find my lantern by the pond.\n"
              "quest objective Bring back the lantern.\n"
              "quest choice 1 Dusk Linen 4 1\n"
              "quest choice 2 Amber Charm 1 3\n"
              "quest reward 1 Harbour Map 1 0\n"
              "quest money 250\n"
              "trainer 5 Well met, student.\n"
              "trainer 1 header Fire 1\n"
              "trainer 2 available Fireball Rank 3 450 12\n"
              "trainer 3 header Frost 1\n"
              "trainer 4 available Frost Bolt Rank 2 100 8\n"
              "trainer 5 unavailable Frost Nova Rank 1 300 10\n"
              "tradeskill Tailoring 75 150 5\n"
              "tradeskill 1 header Cloth\n"
              "tradeskill 2 easy Dusk Linen Cloak 0 3 Dusk Linen (5), 1 Spool of Thread (0)\n"
              "tradeskill 3 trivial Dusk Linen Shirt 5 1 Dusk Linen (5)\n"
              "tradeskill 4 header Trade Goods\n"
              "tradeskill 5 optimal Bolt of Dusk Linen 2 2 Dusk Linen (5)\n"
              "guild 3 Raid at dusk.\n"
              "guild 1 Ann Warden 0 20 Warrior Dusk Vale Founder 1\n"
              "guild 2 Bo Member 2 14 Mage Amber Shore  1\n"
              "guild 3 Cy Officer 1 9 Rogue Dusk Vale Away -");
    EXPECT_EQ(c.eval("local y, m, d, h = GetGuildRosterLastOnline(3); return y .. ' ' .. m .. ' ' .. d .. ' ' .. h"),
              "0 0 2 12");
    EXPECT_EQ(c.eval("local _, _, _, _, _, _, _, officer = GetGuildRosterInfo(3); return officer"), "Back soon");
    EXPECT_EQ(c.eval("return (IsGuildLeader() and CanGuildInvite()) and 'leads' or 'does not lead'"), "leads");
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
    const auto picture = c.shoot();
    ASSERT_TRUE(picture) << "no picture";
    golden::match_golden(*picture, "chat_quest_trainer_tradeskill_guild_1280x720.png", update, ui_scene::golden_dir("ui_social"));

    // ChangeChatColor recolours the chat line of its own chat type only.
    const auto chat_line = [&] { return c.eval("local _, _, line = string.find(FixtureSocial_Lines(), '^([^\\n]*)'); return line"); };
    const std::string yell_line = chat_line();
    EXPECT_EQ(c.run("ChangeChatColor('SAY', 0, 1, 0)"), "");
    c.frames(2);
    EXPECT_EQ(chat_line(), yell_line);
    EXPECT_EQ(c.run("ChangeChatColor('YELL', 0.2, 0.6, 1)"), "");
    c.frames(2);
    EXPECT_EQ(chat_line(), "chat YELL 6 [Ann] for the vale 51 153 255");
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
    const auto recoloured = c.shoot();
    ASSERT_TRUE(recoloured) << "no picture";
    const auto [mean, off] = golden::distance(chat_box(*picture), chat_box(*recoloured), 8);
    EXPECT_GT(off, 500u) << "the chat line's pixels barely changed colour (mean difference " << mean << ")";
    golden::match_golden(chat_box(*recoloured), "chat_recoloured_672x128.png", update, ui_scene::golden_dir("ui_social"));
}

}  // namespace
}  // namespace quarnel_app::ui_social::done_test
