// The character sheet, a trainer, a trade skill and a duel end to end: the headless client with the
// whole game group over the generated fixture installation (its spell, skill and spell-focus tables,
// the duel's interface strings) and a per-user folder whose AddOns folder holds FixtureNpc, a
// listener of the events these windows fire.
//
// The client logs in through the loopback logon and world servers and enters the world as Ann, a
// level-20 orc warrior with money, the duel spell, smithing and its rivets recipe, and ore for three
// rivets in her backpack. The server then puts a longsword in her main hand: the sheet's main-hand
// slot gives its item link and the damage and attack-speed events fire. A trainer beside her lists
// the strike: "TRAINER_SHOW" fires and buying the service reaches the server as its exact message.
// Bo challenges her: the request names him, the countdown counts down 3, 2, 1 in chat lines and the
// winner line follows. Walking 6 yards back from the trainer (on the addon's key) closes its window
// on the client alone: "TRAINER_CLOSED" fires and, her steps apart, nothing reaches the server.
//
// A second scene opens smithing from the spellbook and asks for three rivets: the first cast goes
// out at once, each later one only after the server's Go of the one before.
#include <bit>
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
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/core/error.hpp"
#include "engine/platform/input.hpp"
#include "quarnel_app/session/bindings/store.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/npc_addon.hpp"
#include "tests/fixtures/installation/skill_tables.hpp"
#include "tests/fixtures/installation/spell_tables.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::npc_windows::done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace scene = quarnel_app::testing::addon_scene;
using namespace std::chrono_literals;
using scene::lines_of;
using scene::WorldPeer;
using Message = std::pair<uint16_t, std::vector<uint8_t>>;
using Fields = ::road_test::UnitFields;

constexpr uint64_t kMe = ::road_test::kMe;
constexpr float kAnnX = -266, kAnnY = -300, kAnnZ = 40;  // above the ground: she falls onto it
constexpr uint32_t kPlayerTemplate = 2;
constexpr uint32_t kMoney = 5000;
// Update fields: the equipment slots two words each from 486 (the main hand is slot 15), the
// backpack's from 532, the money, the main hand's swing time and its damage.
constexpr uint16_t kMainHandField = 486 + 2 * 15, kPackField = 532, kMoneyField = 1176;
constexpr uint16_t kSwingField = 126, kMinDamageField = 134, kMaxDamageField = 135;
constexpr uint16_t kStackField = 14;

// The longsword the server puts in her main hand, and the ore in her backpack.
constexpr uint32_t kLongsword = 2601;
constexpr uint64_t kLongswordGuid = 0x4000000000000601ull, kOreGuid = 0x4000000000000602ull;
constexpr uint32_t kOreCarried = 3 * inst::kRivetOrePerCast;

// The trainer standing 2 yards ahead of her, and Bo, the other player.
constexpr uint32_t kTrainerEntry = 1170;
constexpr uint64_t kTrainer = 0xF130000000000000ull | (uint64_t(kTrainerEntry) << 24) | 7;
constexpr uint32_t kTrainerFlag = 0x10;
constexpr uint32_t kStrikeCost = 100;
constexpr uint64_t kBo = 0x42;
constexpr uint64_t kDuelFlag = 0xF110000000000000ull | (uint64_t(21680) << 24) | 8;

// The client messages the scenes check.
constexpr uint16_t kCastSpellOpcode = 0x12E;      // CMSG_CAST_SPELL: spell, target flags
constexpr uint16_t kDuelAcceptedOpcode = 0x16C;   // CMSG_DUEL_ACCEPTED: the flag
constexpr uint16_t kTrainerBuyOpcode = 0x1B2;     // CMSG_TRAINER_BUY_SPELL: trainer, spell
constexpr uint16_t kGossipHelloOpcode = 0x17B;    // CMSG_GOSSIP_HELLO
constexpr uint16_t kDuelRequestedOpcode = 0x167;  // SMSG_DUEL_REQUESTED: flag, requester
constexpr uint16_t kDuelCompleteOpcode = 0x16A;   // SMSG_DUEL_COMPLETE: fought
constexpr uint16_t kDuelWinnerOpcode = 0x16B;     // SMSG_DUEL_WINNER: retreat, winner, loser
constexpr uint16_t kDuelCountdownOpcode = 0x2B7;  // SMSG_DUEL_COUNTDOWN: milliseconds
constexpr uint16_t kInitialSpellsOpcode = 0x12A;  // SMSG_INITIAL_SPELLS

const std::map<uint64_t, std::string> kNames{{kMe, "Ann"}, {kBo, "Bo"}};

bool noted(uint16_t op) {
    return op == kCastSpellOpcode || op == kDuelAcceptedOpcode || op == kTrainerBuyOpcode || op == kGossipHelloOpcode;
}

fx::ItemAnswer answer_of(uint32_t entry) {
    fx::ItemAnswer a;
    a.entry = entry;
    if (entry == kLongsword) {
        a.name = "Ashen Longsword", a.class_ = 2, a.subclass = 7, a.quality = 2, a.inventory_type = 13;
        a.damages = {{24.0f, 37.0f}}, a.delay_ms = 2600, a.max_durability = 60;
    } else if (entry == inst::kOreItem) {
        a.name = "Lump of Ore", a.class_ = 7, a.stackable = 20;
    } else if (entry == inst::kRivetItem) {
        a.name = "Iron Rivet", a.class_ = 7, a.stackable = 20;
    }
    return a;
}
bool known_item(uint32_t entry) { return entry == kLongsword || entry == inst::kOreItem || entry == inst::kRivetItem; }

// An item object (type mask 0x03) Ann owns and holds.
Fields item_fields(uint64_t guid, uint32_t entry, Fields extra = {}) {
    Fields f = {{0, uint32_t(guid)}, {1, uint32_t(guid >> 32)}, {2, 0x03}, {3, entry},
                {4, ::road_test::kScaleOne}, {6, uint32_t(kMe)}, {8, uint32_t(kMe)}, {kStackField, 1}};
    f.insert(f.end(), extra.begin(), extra.end());
    return f;
}

// Ann: level 20, an orc (race 2) warrior (class 1) with money, bare-handed damage and swing, and the
// ore in her backpack's first slot.
Fields ann_fields() {
    Fields extra = {{34, 20}, {35, kPlayerTemplate}, {36, 2 | (1u << 8)}, {kMoneyField, kMoney}, {kSwingField, 2000},
                    {kMinDamageField, std::bit_cast<uint32_t>(5.0f)}, {kMaxDamageField, std::bit_cast<uint32_t>(9.0f)}};
    scene::put_guid(extra, kPackField, kOreGuid);
    return ::road_test::own_unit_fields(kMe, std::move(extra));
}

// The world server after the login: Ann with her spells and her ore; the answers to the name,
// creature and item queries; and the client messages the scenes check, in arrival order.
struct NpcWorld {
    std::mutex mutex;
    std::vector<Message> sent;

    void answer(WorldPeer& s, uint16_t op, const std::vector<uint8_t>& body) {
        if (op == fx::kNameQueryOpcode)
            if (const auto name = kNames.find(scene::body_u32(body).value_or(0)); name != kNames.end())
                s.send(fx::kNameQueryResponseOpcode, fx::name_answer({.guid = name->first, .name = name->second}));
        if (op == fx::kCreatureQueryOpcode)
            s.send(fx::kCreatureQueryResponseOpcode,
                   fx::creature_answer({.entry = scene::body_u32(body).value_or(0), .name = "Drillmaster Oska", .type = 7,
                                        .display = inst::kWolfDisplay}));
        if (op == scene::kItemQueryOpcode) {
            const uint32_t entry = scene::body_u32(body).value_or(0);
            s.send(fx::kItemQueryResponseOpcode, known_item(entry) ? fx::item_answer(answer_of(entry)) : fx::unknown_item_answer(entry));
        }
        std::lock_guard lock(mutex);
        if (noted(op)) sent.emplace_back(op, body);
    }

    bool serve(WorldPeer& s, scene::WorldLink& link) {
        if (!::road_test::enter_world(s, ::road_test::own_character())) return false;
        {
            std::lock_guard lock(link.mutex);
            const fx::MovementPart ann = scene::land_at(s, {kAnnX, kAnnY, kAnnZ});
            s.send(kInitialSpellsOpcode, fx::initial_spells({uint16_t(inst::kDuelSpell), uint16_t(inst::kSmithingSpell),
                                                              uint16_t(inst::kRivetSpell)}));
            const fx::MovementPart none;
            s.send(0x0A9, fx::UpdateObject{}
                              .create(kMe, 4, ann, ann_fields())
                              .create(kOreGuid, 1, none, item_fields(kOreGuid, inst::kOreItem, {{kStackField, kOreCarried}}))
                              .body());
            link.peer = &s;
        }
        scene::read_until_closed(s, link, [&](uint16_t op, const std::vector<uint8_t>& body) { answer(s, op, body); });
        return true;
    }

    size_t count() {
        std::lock_guard lock(mutex);
        return sent.size();
    }
    std::vector<Message> taken(uint16_t op) {
        std::lock_guard lock(mutex);
        std::vector<Message> out;
        for (const Message& m : sent)
            if (m.first == op) out.push_back(m);
        return out;
    }
};

// The per-user folder: FixtureNpc in AddOns and the account set's binding of its walk to J.
engine::Result<void> write_home(const fs::path& home) {
    if (auto r = inst::write_npc_addon(home / "AddOns"); !r) return r;
    const std::string bindings =
        fmt::format("{}\nbind {} J\n", quarnel_app::bindings::store::kHeader, inst::kNpcWalkBackCommand);
    if (auto r = quarnel_app::local_state::write_atomic(home / "bindings" / "account.txt", bindings); !r)
        return engine::fail("writing the account bindings: " + r.error().message());
    return {};
}

// The scene's client over NpcWorld, entered and landed with FixtureNpc loaded.
struct NpcScene {
    NpcWorld world_side;
    scene::AddonClient c;
    std::vector<std::string> heard;

    explicit NpcScene(std::string tag)
        : c({.tag = std::move(tag),
             .write_home = write_home,
             .world_side = [this](WorldPeer& s, scene::WorldLink& link) { return world_side.serve(s, link); }}) {}

    // The events heard since the last call, kept for the failure messages as well.
    std::vector<std::string> events() {
        auto now = lines_of(c.eval("return FixtureNpc_Events()"));
        heard.insert(heard.end(), now.begin(), now.end());
        return now;
    }
    // Steps frames until `line` was heard (since the last look); the lines heard on the way, with it.
    bool hear(std::string_view line, std::chrono::milliseconds limit = 20s) {
        size_t from = heard.size();
        return c.frames_until([&] {
            events();
            for (size_t k = from; k < heard.size(); ++k)
                if (heard[k] == line) return true;
            return false;
        }, limit);
    }
    std::string heard_text() const {
        std::string out;
        for (const auto& line : heard) out += line + "\n";
        return out;
    }
    // A creature `ahead` yards ahead of her on her ground.
    fx::MovementPart ahead_of_her(float ahead) {
        fx::MovementPart at = ::road_test::still_at(kAnnX + ahead, kAnnY);
        at.living.z = c.feet(kMe)->y;
        return at;
    }
};

TEST(NpcWindowsDone, TheSheetShowsTheNewSwordTheTrainerSellsTheDuelCountsDownAndWalkingAwayClosesTheTrainer) {
    NpcScene n("npc-windows-done");
    scene::AddonClient& c = n.c;
    if (const auto failed = c.open_scene({kAnnX, kAnnY, kAnnZ}, {inst::kNpcAddon})) FAIL() << *failed;
    // What the entry fired is not the scene's business: the window starts after it.
    c.frames(10);
    (void)n.events();
    n.heard.clear();

    // The server puts the longsword in her main hand, with its damage and swing.
    {
        const fx::MovementPart none;
        Fields fields = {{kSwingField, 2600},
                         {kMinDamageField, std::bit_cast<uint32_t>(24.0f)},
                         {kMaxDamageField, std::bit_cast<uint32_t>(37.0f)}};
        scene::put_guid(fields, kMainHandField, kLongswordGuid);
        c.servers.link.send(0x0A9, fx::UpdateObject{}
                                       .create(kLongswordGuid, 1, none, item_fields(kLongswordGuid, kLongsword))
                                       .values(kMe, std::move(fields))
                                       .body());
    }
    const std::string link = "|cff1eff00|Hitem:2601:0:0:0|h[Ashen Longsword]|h|r";
    ASSERT_TRUE(c.frames_until([&] { return c.eval("return GetInventoryItemLink('player', 16) or ''") == link; }, 30s))
        << "the main-hand slot shows " << c.eval("return GetInventoryItemLink('player', 16) or 'nothing'");
    ASSERT_TRUE(n.hear("UNIT_ATTACK_SPEED player")) << n.heard_text();
    c.frames(2);
    n.events();
    EXPECT_NE(n.heard_text().find("UNIT_DAMAGE player\n"), std::string::npos) << n.heard_text();
    EXPECT_NE(n.heard_text().find("UNIT_INVENTORY_CHANGED player\n"), std::string::npos) << n.heard_text();

    // The trainer beside her lists the strike; buying it reaches the server.
    c.servers.link.send(0x0A9, fx::UpdateObject{}
                                   .create(kTrainer, 3, n.ahead_of_her(2),
                                           ::road_test::creature_fields(kTrainer, inst::kWolfDisplay,
                                                                        {{3, kTrainerEntry}, {34, 30}, {35, kPlayerTemplate},
                                                                         {147, kTrainerFlag}}))
                                   .body());
    ASSERT_TRUE(c.frames_until([&] { return c.feet(kTrainer).has_value(); }, 30s)) << "the trainer never arrived";
    c.servers.link.send(fx::kTrainerListOpcode,
                        fx::trainer_list(kTrainer, 0, {{.spell = inst::kStrikeTeachSpell, .cost = kStrikeCost, .level = 10}},
                                         "Steel yourself."));
    ASSERT_TRUE(n.hear("TRAINER_SHOW Drillmaster Oska")) << n.heard_text();
    EXPECT_EQ(c.eval("return GetTrainerServiceInfo(2)"), std::string(inst::kStrikeSpellName));
    EXPECT_EQ(c.eval("return FixtureNpc_BuyFirst()"), "2");
    ASSERT_TRUE(c.frames_until([&] { return !n.world_side.taken(kTrainerBuyOpcode).empty(); }, 20s))
        << "the purchase never reached the server";
    EXPECT_EQ(n.world_side.taken(kTrainerBuyOpcode),
              (std::vector<Message>{{kTrainerBuyOpcode, fx::Out{}.u64(kTrainer).u32(inst::kStrikeTeachSpell).bytes}}));

    // Bo, beside her, challenges her: she accepts, the countdown counts down and the winner line follows.
    {
        Fields bo = {{0, uint32_t(kBo)}, {2, 0x19}, {4, ::road_test::kScaleOne}, {22, 100}, {28, 100},
                     {34, 20}, {35, kPlayerTemplate}, {131, 49}};
        fx::MovementPart at = ::road_test::living_at(kAnnX, kAnnY + 3);
        at.living.z = c.feet(kMe)->y;
        c.servers.link.send(0x0A9, fx::UpdateObject{}.create(kBo, 4, at, std::move(bo)).body());
    }
    ASSERT_TRUE(c.frames_until([&] { return c.feet(kBo).has_value(); }, 30s)) << "Bo never arrived";
    c.servers.link.send(kDuelRequestedOpcode, fx::Out{}.u64(kDuelFlag).u64(kBo).bytes);
    ASSERT_TRUE(n.hear("DUEL_REQUESTED Bo")) << n.heard_text();
    EXPECT_EQ(c.run("AcceptDuel()"), "");
    ASSERT_TRUE(c.frames_until([&] { return !n.world_side.taken(kDuelAcceptedOpcode).empty(); }, 20s))
        << "the acceptance never reached the server";
    EXPECT_EQ(n.world_side.taken(kDuelAcceptedOpcode),
              (std::vector<Message>{{kDuelAcceptedOpcode, fx::Out{}.u64(kDuelFlag).bytes}}));
    c.servers.link.send(kDuelCountdownOpcode, fx::Out{}.u32(3000).bytes);
    for (const std::string_view line : {"CHAT_MSG_SYSTEM The duel starts in 3", "CHAT_MSG_SYSTEM The duel starts in 2",
                                        "CHAT_MSG_SYSTEM The duel starts in 1"})
        ASSERT_TRUE(n.hear(line)) << n.heard_text();
    c.servers.link.send(kDuelCompleteOpcode, fx::Out{}.u8(1).bytes);
    c.servers.link.send(kDuelWinnerOpcode, fx::Out{}.u8(0).cstring("Ann").cstring("Bo").bytes);
    ASSERT_TRUE(n.hear("CHAT_MSG_SYSTEM Ann beat Bo in a duel")) << n.heard_text();
    EXPECT_NE(n.heard_text().find("DUEL_FINISHED nil\n"), std::string::npos) << n.heard_text();

    // She walks backwards from the trainer on the addon's key; six yards from it, past the reach of
    // 30.864 square yards, its window has closed on the client alone.
    ASSERT_EQ(c.eval("return GetNumTrainerServices() > 0 and 'open' or 'closed'"), "open");
    ASSERT_EQ(c.eval(fmt::format("return GetBindingKey('{}') or 'unbound'", inst::kNpcWalkBackCommand)), "J");
    const auto apart = [&] {
        const auto trainer = c.feet(kTrainer), ann = c.feet(kMe);
        return trainer && ann ? glm::distance(glm::vec2(trainer->x, trainer->z), glm::vec2(ann->x, ann->z)) : 0.0f;
    };
    namespace pl = engine::platform;
    const auto key_j = [](bool down) {
        return pl::KeyboardInput{pl::KeyCode::KeyJ, pl::LogicalKey::character("j"), down, std::nullopt, false};
    };
    const size_t before_walking = n.world_side.count();
    c.w().write(key_j(true));
    const bool away = c.frames_until([&] { return apart() >= 6.0f; }, 20s);
    c.w().write(key_j(false));
    ASSERT_TRUE(away) << "she never got 6 yards away: " << apart();
    ASSERT_TRUE(n.hear("TRAINER_CLOSED nil")) << n.heard_text();
    EXPECT_EQ(c.eval("return GetNumTrainerServices() > 0 and 'open' or 'closed'"), "closed");
    c.frames(5);
    EXPECT_EQ(n.world_side.count(), before_walking) << "walking away tells the server nothing but her steps";
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
}

// Smithing opens from the spellbook; three rivets go out as three casts, each after the Go of the
// cast before it, and the ore the server takes leaves none for a fourth.
TEST(NpcWindowsDone, ThreeRivetsAreThreeCastsEachAfterTheGoOfTheOneBefore) {
    NpcScene n("npc-windows-tradeskill");
    scene::AddonClient& c = n.c;
    if (const auto failed = c.open_scene({kAnnX, kAnnY, kAnnZ}, {inst::kNpcAddon})) FAIL() << *failed;
    c.frames(10);
    (void)n.events();
    n.heard.clear();

    EXPECT_EQ(c.run(fmt::format("CastSpellByName('{}')", inst::kSmithingSpellName)), "");
    ASSERT_TRUE(n.hear(fmt::format("TRADE_SKILL_SHOW nil"))) << n.heard_text();
    EXPECT_EQ(c.eval("return GetTradeSkillLine()"), std::string(inst::kSmithingSkillName));
    EXPECT_EQ(n.world_side.taken(kCastSpellOpcode), std::vector<Message>{}) << "the opener stays on the client";
    std::string index;
    ASSERT_TRUE(c.frames_until([&] {
        index = c.eval(fmt::format("return FixtureNpc_Recipe('{}')", inst::kRivetSpellName));
        return index != "0";
    }, 20s)) << "the rivets are not listed";

    const Message cast{kCastSpellOpcode, fx::Out{}.u32(inst::kRivetSpell).u16(0).bytes};
    const auto casts = [&] { return n.world_side.taken(kCastSpellOpcode); };
    EXPECT_EQ(c.run(fmt::format("DoTradeSkill({}, 3)", index)), "");
    ASSERT_TRUE(c.frames_until([&] { return !casts().empty(); }, 20s)) << "the first cast never went out";
    c.frames(10);
    EXPECT_EQ(casts(), std::vector<Message>{cast}) << "the second waits for the first one's Go";
    const fx::SpellCast rivet{.cast_object = kMe, .caster = kMe, .spell = inst::kRivetSpell, .hits = {kMe}};
    for (uint32_t go = 1; go <= 3; ++go) {
        c.servers.link.send(fx::kSpellStartOpcode, fx::spell_start(rivet));
        c.servers.link.send(fx::kSpellGoOpcode, fx::spell_go(rivet));
        c.servers.link.send(0x0A9, fx::UpdateObject{}
                                       .values(kOreGuid, {{kStackField, kOreCarried - go * inst::kRivetOrePerCast}})
                                       .body());
        const size_t wanted = go < 3 ? go + 1 : 3;
        ASSERT_TRUE(c.frames_until([&] { return casts().size() >= wanted; }, 20s)) << "Go " << go << " cast nothing";
        c.frames(10);
        EXPECT_EQ(casts(), std::vector<Message>(wanted, cast)) << "after Go " << go;
    }
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarnel_app::npc_windows::done_test
