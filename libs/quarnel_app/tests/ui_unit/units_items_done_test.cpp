// The unit frames, the bags and the error line end to end: the headless client with the whole game
// group over the generated fixture installation and a per-user folder whose AddOns folder holds
// FixtureUnits (a player frame, a target frame, a bag frame and an error frame).
//
// The client logs in through the loopback logon and world servers and enters the world as Ann with
// three items in her backpack (the third slot empty) and a worn bag holding a fourth; a boar stands
// ahead of her. Selecting the boar by name fills the target frame from the game side's unit feed;
// the bag frame shows the items' icons from the game side's container feed. Picking up the first
// backpack slot and dropping it on the third sends the swap of slots 23 and 25, which the server
// receives, and locks the slot; the server's inventory failure then shows its error line in the error
// frame and releases the lock. The frames then match the golden units_bags_640x360.png.
//
// The picture is of the interface: an opaque backdrop hides the world.
// To take a new golden, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/ui_unit/golden/* and commit it.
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
#include <gtest/gtest.h>

#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/unit_bag_addon.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::ui_unit::units_items_done_test {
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

// The items: three in the backpack (slots from 0), one inside the worn bag; each shows one of the
// installation's item icons.
struct Carried {
    uint64_t guid;
    uint32_t entry;
    uint32_t stack;
    uint32_t display;
};
constexpr uint32_t kBlade = 2301, kTonic = 2302, kRing = 2303, kSatchel = 2304, kPebble = 2305;
constexpr Carried kBladeItem{0x4000000000000301ull, kBlade, 1, inst::kItemIconDisplays[0]};
constexpr Carried kTonicItem{0x4000000000000302ull, kTonic, 5, inst::kItemIconDisplays[1]};
constexpr Carried kRingItem{0x4000000000000304ull, kRing, 1, inst::kItemIconDisplays[2]};
constexpr Carried kPebbleItem{0x4000000000000306ull, kPebble, 3, inst::kItemIconDisplays[3]};
constexpr uint64_t kSatchelGuid = 0x4000000000000305ull;
constexpr uint32_t kSatchelSlots = 6;
constexpr std::pair<uint8_t, Carried> kPack[] = {{0, kBladeItem}, {1, kTonicItem}, {3, kRingItem}};

constexpr uint16_t kSwapInvItem = 0x10D;
constexpr uint16_t kInventoryChangeFailure = 0x112;
constexpr uint8_t kInventoryFull = 50;

fx::ItemAnswer answer_of(uint32_t entry) {
    fx::ItemAnswer a;
    a.entry = entry;
    switch (entry) {
        case kBlade: a.name = "Emberforged Blade", a.quality = 2, a.class_ = 2, a.inventory_type = 13, a.display = kBladeItem.display; break;
        case kTonic: a.name = "Sunleaf Tonic", a.stackable = 20, a.display = kTonicItem.display; break;
        case kRing: a.name = "Band of the Tide", a.quality = 3, a.class_ = 4, a.inventory_type = 11, a.display = kRingItem.display; break;
        case kSatchel: a.name = "Reed Satchel", a.class_ = 1, a.inventory_type = 18, a.container_slots = kSatchelSlots; break;
        case kPebble: a.name = "River Pebble", a.stackable = 10, a.display = kPebbleItem.display; break;
        default: break;
    }
    return a;
}
bool known_item(uint32_t entry) { return entry >= kBlade && entry <= kPebble; }

// Ann: level 20, 70 of 100 health, the satchel in the first bag slot and the backpack items.
Fields ann_fields() {
    Fields extra = {{22, 70}, {34, 20}, {35, kPlayerTemplate}, {36, 2 | (1u << 8)}};
    put_guid(extra, uint16_t(486 + 2 * 19), kSatchelGuid);
    for (const auto& [slot, item] : kPack) put_guid(extra, uint16_t(532 + 2 * slot), item.guid);
    return ::road_test::own_unit_fields(kMe, std::move(extra));
}

// An item object Ann owns and holds; a container (type mask 0x07) with its slot count and contents.
Fields item_fields(uint64_t guid, uint32_t entry, uint32_t stack, uint32_t mask = 0x03) {
    Fields f = {{0, uint32_t(guid)}, {1, uint32_t(guid >> 32)}, {2, mask}, {3, entry}, {4, ::road_test::kScaleOne},
                {6, uint32_t(kMe)}, {7, 0}, {8, uint32_t(kMe)}, {9, 0}, {14, stack}};
    return f;
}
Fields satchel_fields() {
    Fields f = item_fields(kSatchelGuid, kSatchel, 1, 0x07);
    f.emplace_back(48, kSatchelSlots);
    put_guid(f, 50, kPebbleItem.guid);
    return f;
}

// The world server after the login: Ann, her bag and items, then the boar; then the answers to the
// name, creature and item queries, and a note of the item messages, for as long as the client holds on.
struct UnitsWorld {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> swaps;    // CMSG_SWAP_INV_ITEM bodies
    std::vector<uint16_t> other_item_messages;  // other swaps, splits and auto-stores

    bool serve(WorldPeer& s, scene::WorldLink& link) {
        if (!::road_test::enter_world(s, ::road_test::own_character())) return false;
        {
            std::lock_guard lock(link.mutex);
            const fx::MovementPart ann = scene::land_at(s, {kAnnX, kAnnY, kAnnZ});
            const fx::MovementPart none;
            fx::UpdateObject update;
            update.create(kMe, 4, ann, ann_fields());
            update.create(kSatchelGuid, 2, none, satchel_fields());
            for (const auto& [slot, item] : kPack) update.create(item.guid, 1, none, item_fields(item.guid, item.entry, item.stack));
            update.create(kPebbleItem.guid, 1, none, item_fields(kPebbleItem.guid, kPebbleItem.entry, kPebbleItem.stack));
            s.send(0x0A9, update.body());
            link.peer = &s;
        }
        const scene::QueryAnswers answers{
            .self = fx::NameAnswer{.guid = kMe, .name = "Ann"},
            .creature = scene::boar_answer(),
            .item = [](uint32_t entry) { return known_item(entry) ? std::optional(answer_of(entry)) : std::nullopt; }};
        scene::read_until_closed(s, link, [&](uint16_t op, const std::vector<uint8_t>& body) {
            answers.answer(s, op, body);
            std::lock_guard notes(mutex);
            if (op == kSwapInvItem) swaps.push_back(body);
            if (op == 0x10C || op == 0x10E || op == 0x10F) other_item_messages.push_back(op);  // swap, split, auto-store
        });
        return true;
    }
};

std::string icon(size_t index) { return "Interface\\Icons\\" + inst::item_icon_name(index); }

TEST(UnitsItemsDone, TheUnitAndBagFramesShowTheServersObjectsAMoveSendsTheSwapAndAFailureShowsItsLine) {
    const bool update = golden::update_requested();  // before the client's environment replaces the process's
    UnitsWorld world_side;
    scene::AddonClient c({.tag = "units-items-done",
                          .width = kW,
                          .height = kH,
                          .write_home = [](const fs::path& home) { return inst::write_unit_bag_addon(home / "AddOns"); },
                          .world_side = [&](WorldPeer& s, scene::WorldLink& link) { return world_side.serve(s, link); }});
    if (const auto failed = c.open_scene({kAnnX, kAnnY, kAnnZ}, {"FixtureUnits"})) FAIL() << *failed;
    const auto lines = [&] { return lines_of(c.eval("return FixtureUnits_Lines()")); };

    // The boar comes, six yards ahead of her on her ground, hurt, and is named.
    if (const auto failed = c.boar_arrives(kMe, {kAnnX, kAnnY}, 6,
                                           {{3, kBoarEntry}, {22, 30}, {28, 40}, {34, 12}, {35, kMonsterTemplate}}))
        FAIL() << *failed;
    EXPECT_EQ(c.run("TargetByName('Bristle Boar')"), "");

    const std::vector<std::string> shown = {
        "player Ann 20 70/100",
        "target Bristle Boar 12 30/40",
        "bags Backpack 16 Reed Satchel 6",
        "0/1 " + icon(0) + " 1",
        "0/2 " + icon(1) + " 5",
        "0/3 empty 0",
        "0/4 " + icon(2) + " 1",
        "1/1 " + icon(3) + " 3",
        "error -",
    };
    ASSERT_TRUE(c.frames_until([&] { return lines() == shown; }, 60s))
        << "the frames show:\n" << c.eval("return FixtureUnits_Lines()");
    const std::string heard = c.eval("return FixtureUnits_Events()");
    for (const char* event : {"PLAYER_ENTERING_WORLD nil", "PLAYER_TARGET_CHANGED nil", "UNIT_HEALTH target",
                              "UNIT_NAME_UPDATE player", "BAG_UPDATE 0", "BAG_UPDATE 1"})
        EXPECT_NE(heard.find(event), std::string::npos) << event << " was not heard; heard:\n" << heard;
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});

    // The first slot picked up and dropped on the empty third: the game side sends the swap.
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
    // Both slots are locked until the server answers; it refuses: the packs are full.
    EXPECT_TRUE(c.frames_until([&] { return lines().at(3).ends_with(" locked"); }, 20s)) << "the moved slot never locked";
    c.servers.link.send(kInventoryChangeFailure,
                        fx::Out{}.u8(kInventoryFull).u64(kBladeItem.guid).u64(0).u8(0).bytes);
    EXPECT_TRUE(c.frames_until([&] { return lines().back() == "error Your packs have no room."; }, 20s))
        << "the frames show:\n" << c.eval("return FixtureUnits_Lines()");
    EXPECT_TRUE(c.frames_until([&] { return !lines().at(3).ends_with(" locked"); }, 20s)) << "the refused move kept its lock";
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
    const auto picture = c.shoot();

    ASSERT_TRUE(picture) << "no picture";
    golden::match_golden(*picture, "units_bags_640x360.png", update, ui_scene::golden_dir("ui_unit"));
}

}  // namespace
}  // namespace quarnel_app::ui_unit::units_items_done_test
