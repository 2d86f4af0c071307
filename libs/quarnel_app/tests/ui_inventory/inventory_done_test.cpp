// The bags, the action bar, the loot window and a key binding end to end: the headless client with
// the whole game group over the generated fixture installation and a per-user folder whose AddOns
// folder holds FixtureBags and whose account bindings bind its walking command to K.
//
// The client logs in through the loopback logon and world servers and enters the world as Ann with
// three items in her backpack (the third slot empty); the server sends her action buttons and
// answers the client's item queries. Pressing K walks her (the server receives the movement start)
// and letting go stops her. The server then answers a loot window. The backpack comes from the game
// side's sheet feed; the action bar and the loot window from the test's feeder, which stands in for
// the game side's feeds of them. The addon's frames match the golden bags_actions_loot_640x360.png;
// picking up the first backpack slot and dropping it on the third queues the move the items plug-in
// sends, and the server receives the swap of slots 23 and 25.
//
// The picture is of the interface: an opaque backdrop hides the world.
// To take a new golden, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/ui_inventory/golden/* and commit it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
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
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/ui_inventory/inventory_feeder.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "tests/fixtures/installation/arena_screen_art.hpp"
#include "tests/fixtures/installation/bag_addon.hpp"
#include "tests/fixtures/installation/spell_tables.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::ui_inventory::done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace golden = quarnel_app::testing::golden;
namespace scene = quarnel_app::testing::addon_scene;
namespace ui_scene = quarnel_app::testing::ui_scene;
namespace pl = engine::platform;
using namespace std::chrono_literals;
using Fields = ::road_test::UnitFields;
using quarnel_protocol::testing::WorldPeer;

constexpr uint32_t kW = 640, kH = 360;
constexpr uint64_t kMe = ::road_test::kMe;
constexpr float kAnnX = -266, kAnnY = -300, kAnnZ = 40;  // above the ground: she falls onto it

// The backpack: a blade in slot 1, five tonics in slot 2, a ring in slot 4; slot 3 is empty.
struct PackItem {
    uint8_t index;  // the backpack slot from 0
    uint64_t guid;
    uint32_t entry;
    uint32_t stack;
};
constexpr uint32_t kBlade = 2101, kTonic = 2103, kRing = 2104;
constexpr PackItem kPack[] = {{0, 0x4000000000000201ull, kBlade, 1},
                              {1, 0x4000000000000202ull, kTonic, 5},
                              {3, 0x4000000000000204ull, kRing, 1}};
// The loot: money and two items of a wolf's corpse.
constexpr uint32_t kPelt = 2201, kFang = 2202;
constexpr uint64_t kCorpse = 0xF130000460000001ull;
constexpr uint32_t kLootMoney = 125;

// The action bar's first slots (the wire's slots from 0): the installation's bolt and two spells
// with icons of their own; the third slot is empty.
constexpr uint32_t kSecondSpell = inst::kArenaMobilitySpells[0], kFourthSpell = inst::kArenaMobilitySpells[1];

constexpr uint16_t kActionButtonsOpcode = 0x129;
constexpr uint16_t kMoveStartForward = 0x0B5, kMoveStop = 0x0B7;
constexpr uint16_t kSwapInvItem = 0x10D;

fx::ItemAnswer answer_of(uint32_t entry) {
    fx::ItemAnswer a;
    a.entry = entry;
    switch (entry) {
        case kBlade:
            a.name = "Emberforged Blade", a.quality = 2, a.class_ = 2, a.subclass = 7, a.inventory_type = 13;
            break;
        case kTonic: a.name = "Sunleaf Tonic", a.quality = 1, a.class_ = 0, a.stackable = 20; break;
        case kRing: a.name = "Band of the Tide", a.quality = 3, a.class_ = 4, a.inventory_type = 11; break;
        case kPelt: a.name = "Dusk Wolf Pelt", a.quality = 1, a.class_ = 7, a.stackable = 10; break;
        case kFang: a.name = "Moonlit Fang", a.quality = 2, a.class_ = 15; break;
        default: break;
    }
    return a;
}
bool known_item(uint32_t entry) { return entry == kBlade || entry == kTonic || entry == kRing || entry == kPelt || entry == kFang; }

Fields ann_fields() {
    Fields extra = {{34, 20}, {35, 2}, {36, 2 | (1u << 8)}};
    for (const PackItem& item : kPack) {
        extra.emplace_back(uint16_t(532 + 2 * item.index), uint32_t(item.guid));
        extra.emplace_back(uint16_t(533 + 2 * item.index), uint32_t(item.guid >> 32));
    }
    return ::road_test::own_unit_fields(kMe, std::move(extra));
}

// An item object (type mask 0x03) Ann owns and holds.
Fields item_fields(const PackItem& item) {
    return {{0, uint32_t(item.guid)}, {1, uint32_t(item.guid >> 32)}, {2, 0x03}, {3, item.entry},
            {4, ::road_test::kScaleOne}, {6, uint32_t(kMe)}, {7, 0}, {8, uint32_t(kMe)}, {9, 0}, {14, item.stack}};
}

std::vector<uint32_t> action_words() {
    std::vector<uint32_t> words(120, 0);
    words[0] = inst::kBoltSpell;  // type 0 (a spell) in the high byte
    words[1] = kSecondSpell;
    words[3] = kFourthSpell;
    return words;
}

// The world server after the login: Ann, her items and her action buttons; then the answers to the
// item queries, and a note of the movement and item messages, for as long as the client holds on.
struct InventoryWorld {
    std::mutex mutex;
    std::vector<uint16_t> moves;                       // the movement opcodes, in arrival order
    std::vector<std::vector<uint8_t>> swaps;           // CMSG_SWAP_INV_ITEM bodies
    std::vector<uint16_t> other_item_messages;         // other swaps, splits and auto-stores
    std::vector<uint32_t> item_queries;                // the entries asked for, in arrival order

    bool serve(WorldPeer& s, scene::WorldLink& link) {
        if (!::road_test::enter_world(s, ::road_test::own_character())) return false;
        {
            std::lock_guard lock(link.mutex);
            const fx::MovementPart ann = scene::land_at(s, {kAnnX, kAnnY, kAnnZ});
            const fx::MovementPart none;
            fx::UpdateObject update;
            update.create(kMe, 4, ann, ann_fields());
            for (const PackItem& item : kPack) update.create(item.guid, 1, none, item_fields(item));
            s.send(0x0A9, update.body());
            s.send(kActionButtonsOpcode, fx::action_buttons(action_words()));
            link.peer = &s;
        }
        const scene::QueryAnswers answers{
            .self = std::nullopt,
            .creature = std::nullopt,
            .item = [](uint32_t entry) { return known_item(entry) ? std::optional(answer_of(entry)) : std::nullopt; }};
        scene::read_until_closed(s, link, [&](uint16_t op, const std::vector<uint8_t>& body) {
            if (answers.answer(s, op, body)) {
                std::lock_guard notes(mutex);
                item_queries.push_back(scene::body_u32(body).value_or(0));
            }
            std::lock_guard notes(mutex);
            if (op >= 0x0B5 && op <= 0x0EE) moves.push_back(op);
            if (op == kSwapInvItem) swaps.push_back(body);
            if (op == 0x10C || op == 0x10E || op == 0x10F) other_item_messages.push_back(op);  // swap, split, auto-store
        });
        return true;
    }
    bool moved(uint16_t opcode) {
        std::lock_guard lock(mutex);
        return std::ranges::find(moves, opcode) != moves.end();
    }
};

// The per-user folder: FixtureBags in AddOns and the account set's binding of its command to K.
engine::Result<void> write_home(const fs::path& home) {
    if (auto r = inst::write_bag_addon(home / "AddOns"); !r) return r;
    const std::string bindings =
        fmt::format("{}\nbind {} K\n", quarnel_app::bindings::store::kHeader, inst::kBagWalkCommand);
    if (auto r = quarnel_app::local_state::write_atomic(home / "bindings" / "account.txt", bindings); !r)
        return engine::fail("writing the account bindings: " + r.error().message());
    return {};
}

pl::KeyboardInput key_k(bool down) {
    return pl::KeyboardInput{pl::KeyCode::KeyK, pl::LogicalKey::character("k"), down, std::nullopt, false};
}

TEST(InventoryDone, TheKeyWalksTheWindowsShowTheServersItemsAndLootAndADropSwapsTheSlots) {
    const bool update = golden::update_requested();  // before the client's environment replaces the process's
    InventoryWorld world_side;
    scene::AddonClient c({.tag = "inventory-done",
                          .width = kW,
                          .height = kH,
                          .write_home = write_home,
                          .world_side = [&](WorldPeer& s, scene::WorldLink& link) { return world_side.serve(s, link); }});
    if (const auto failed = c.start()) FAIL() << *failed;
    scene_feeder::InventoryFeeder feeder(c.app);
    c.after_frame = [&feeder](engine::World& w) { feeder(w); };

    if (const auto failed = c.enter_and_land({kAnnX, kAnnY, kAnnZ})) FAIL() << *failed;
    EXPECT_EQ(c.eval("return IsAddOnLoaded('FixtureBags') and 'loaded' or 'not loaded'"), "loaded");
    EXPECT_EQ(c.eval(fmt::format("return GetBindingKey('{}') or 'unbound'", inst::kBagWalkCommand)), "K");

    // K walks Ann: the server hears the start, her feet leave their place; letting go stops her.
    const glm::vec3 before = *c.feet(kMe);
    c.w().write(key_k(true));
    ASSERT_TRUE(c.frames_until([&] { return world_side.moved(kMoveStartForward); }, 20s))
        << "the server never received the movement start";
    c.frames(10);
    EXPECT_GT(glm::distance(*c.feet(kMe), before), 0.5f) << "Ann did not walk";
    c.w().write(key_k(false));
    EXPECT_TRUE(c.frames_until([&] { return world_side.moved(kMoveStop); }, 20s)) << "the server never received the stop";

    // The backpack's items and the action buttons reach the interface; then the loot window.
    ASSERT_TRUE(c.frames_until([&] {
        return c.eval("return (GetContainerItemLink(0, 1) and GetContainerItemLink(0, 2) and GetContainerItemLink(0, 4)"
                      " and HasAction(1)) and 'all' or 'waiting'") == "all";
    }, 60s)) << "the backpack or the action bar never filled";
    c.servers.link.send(fx::kLootResponseOpcode,
                        fx::loot_response(kCorpse, kLootMoney, {{.slot = 0, .entry = kPelt, .count = 3}, {.slot = 1, .entry = kFang}}));
    ASSERT_TRUE(c.frames_until([&] {
        return c.eval("local _, a = GetLootSlotInfo(2); local _, b = GetLootSlotInfo(3); "
                      "return (GetNumLootItems() == 3 and a ~= '' and b ~= '') and 'named' or 'waiting'") == "named";
    }, 60s)) << "the loot window never showed the named items";
    {
        std::lock_guard lock(world_side.mutex);
        std::vector<uint32_t> asked = world_side.item_queries;
        std::ranges::sort(asked);
        EXPECT_EQ(asked, (std::vector<uint32_t>{kBlade, kTonic, kRing, kPelt, kFang})) << "each item is asked for once";
    }

    EXPECT_EQ(c.run(scene::kSteadyBackdrop), "");
    EXPECT_EQ(c.run("FixtureBags_Refresh()"), "");
    c.frames(2);
    EXPECT_EQ(c.eval("return FixtureBags_Lines()"),
              fmt::format("pack Backpack 16\n"
                          "pack 1 |cff1eff00|Hitem:{}:0:0:0|h[Emberforged Blade]|h|r 1 2\n"
                          "pack 2 |cffffffff|Hitem:{}:0:0:0|h[Sunleaf Tonic]|h|r 5 1\n"
                          "pack 3 empty\n"
                          "pack 4 |cff0070dd|Hitem:{}:0:0:0|h[Band of the Tide]|h|r 1 3\n"
                          "bar 1 Interface\\Icons\\Spell_Test_Bolt\n"
                          "bar 2 {}\n"
                          "bar 3 empty\n"
                          "bar 4 {}\n"
                          "loot 3\n"
                          "loot 1 coin 1 Silver 25 Copper\n"
                          "loot 2 Dusk Wolf Pelt 3 1\n"
                          "loot 3 Moonlit Fang 1 2",
                          kBlade, kTonic, kRing, inst::arena_icon_path(kSecondSpell), inst::arena_icon_path(kFourthSpell)));
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
    const auto picture = c.shoot();

    // The first slot picked up and dropped on the empty third: the items plug-in sends the queued move.
    EXPECT_EQ(c.run("PickupContainerItem(0, 1); PickupContainerItem(0, 3)"), "");
    ASSERT_TRUE(c.frames_until([&] {
        std::lock_guard lock(world_side.mutex);
        return !world_side.swaps.empty();
    }, 20s)) << "the server never received the swap";
    {
        std::lock_guard lock(world_side.mutex);
        EXPECT_EQ(world_side.swaps, (std::vector<std::vector<uint8_t>>{{23, 25}}));
        EXPECT_EQ(world_side.other_item_messages, std::vector<uint16_t>{});
    }
    EXPECT_EQ(c.vm()->take_container_moves(), std::vector<quarnel_ui::script::cursor::ContainerMove>{})
        << "the move was taken from the interface's queue";
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});

    ASSERT_TRUE(picture) << "no picture";
    golden::match_golden(*picture, "bags_actions_loot_640x360.png", update, ui_scene::golden_dir("ui_inventory"));
}

}  // namespace
}  // namespace quarnel_app::ui_inventory::done_test
