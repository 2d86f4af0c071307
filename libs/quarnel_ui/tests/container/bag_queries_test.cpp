// The bag snapshots through the Lua functions that read them.
#include <gtest/gtest.h>

#include <string>

#include "bag_fixture.hpp"
#include "quarnel_ui/script/char_stats/records.hpp"

namespace quarnel_ui::script::testing {
namespace {

// Adds one helper to BagHost for picking the lock out of a joined answer. The tests put snapshots
// in through the host or the model and read them back as comma-joined Lua results.
class BagQueries : public BagHost {
protected:
    // The lock GetContainerItemInfo reports, its third result.
    std::string lock_of(int container, int slot) {
        // The lock lies between the second and third commas, so
        // "Interface\\Icons\\Item2589,20,false,1,false" gives "false". This relies on the texture
        // path holding no comma.
        const std::string all = results("GetContainerItemInfo(" + std::to_string(container) + ", " + std::to_string(slot) + ")");
        const size_t first = all.find(',');
        const size_t second = all.find(',', first + 1);
        const size_t third = all.find(',', second + 1);
        return first == std::string::npos ? "<none>" : all.substr(second + 1, third - second - 1);
    }
};

TEST_F(BagQueries, SizeNameLinkAndItemInfo) {
    // Before stock() there is no backpack. The size falls back to 0 and the name to nil, while the
    // item info gives no values at all.
    EXPECT_EQ(results("GetContainerNumSlots(0)"), "0");
    EXPECT_EQ(results("GetBagName(0)"), "nil");
    EXPECT_EQ(results("GetContainerItemInfo(0, 1)"), "");
    stock();
    EXPECT_EQ(results("GetContainerNumSlots(0)"), "16");
    EXPECT_EQ(results("GetBagName(0)"), "Backpack");
    EXPECT_EQ(results("GetBagName(1)"), "nil");
    // The five values are texture, count, lock, quality and readable, in that order.
    EXPECT_EQ(results("GetContainerItemInfo(0, 2)"), "Interface\\Icons\\Item2589,20,false,1,false");
    // An empty slot answers no values at all.
    EXPECT_EQ(results("GetContainerItemInfo(0, 4)"), "");
    EXPECT_EQ(results("GetContainerItemLink(0, 3)"), "|cffffffff|Hitem:4306|h[Item 4306]|h|r");
    EXPECT_EQ(results("GetContainerItemLink(0, 4)"), "nil");
    {
        auto m = model();
        // The slot map is keyed by the script's own slot number, so slots[3] is what
        // GetContainerItemInfo(0, 3) reads, with no shift by one.
        auto& slot = m->containers[0].slots[3];
        slot.texture.reset();
        slot.quality.reset();
        slot.readable = true;
    }
    // A texture or quality that is not set comes out as nil in its place, so the later values keep
    // their positions.
    EXPECT_EQ(results("GetContainerItemInfo(0, 3)"), "nil,1,false,nil,true");
    // Whole numbers given as text are whole numbers.
    EXPECT_EQ(results("GetContainerNumSlots('0')"), "16");
}

// A bad argument raises an error that names its position instead of answering nil. 4294967296 is
// 2^32, one more than 32 unsigned bits can hold, and is refused rather than wrapped to slot 0.
TEST_F(BagQueries, DeclaredIntegersRefuseWhatIsNotOne) {
    const std::pair<const char*, const char*> cases[] = {
        {"GetContainerItemInfo(0, 1.5)", "bad argument #2 (number has no integer representation)"},
        {"GetContainerItemInfo(0, -1)", "bad argument #2 (number out of range)"},
        {"GetContainerItemInfo(0)", "bad argument #2 (number expected, got nil)"},
        {"GetContainerNumSlots({})", "bad argument #1 (number expected, got table)"},
        {"GetBagName('bag')", "bad argument #1 (number expected, got string)"},
        {"PickupContainerItem(0, 4294967296)", "bad argument #2 (number out of range)"},
        {"UseContainerItem(0.5, 1)", "bad argument #1 (number has no integer representation)"},
    };
    for (const auto& [call, message] : cases) EXPECT_NE(lua_error(call).find(message), std::string::npos) << call;
}

TEST_F(BagQueries, LockFollowsTheCursorAndTheGiftWrap) {
    stock();
    EXPECT_EQ(lock_of(0, 1), "false");
    // The first pickup locks its source slot alone. The second, on the same slot, puts the item
    // back and unlocks it.
    run("PickupContainerItem(0, 1)");
    EXPECT_EQ(lock_of(0, 1), "true");
    EXPECT_EQ(lock_of(0, 2), "false");
    run("PickupContainerItem(0, 1)");
    EXPECT_EQ(lock_of(0, 1), "false");
    run("PickupContainerItem(0, 1) ClearCursor()");
    EXPECT_EQ(lock_of(0, 1), "false");
    // Arming the gift wrap locks its slot with nothing on the cursor.
    host().arm_gift_wrap(0, 3);
    EXPECT_EQ(lock_of(0, 3), "true");
    // The snapshot's own flag is a third source of the lock, independent of the cursor and the
    // gift wrap.
    model()->containers[0].slots[2].locked = true;
    EXPECT_EQ(lock_of(0, 2), "true");
}

TEST_F(BagQueries, CooldownEdges) {
    container::ContainerState pack;
    pack.size = 16;
    pack.slots[1] = item(5512);
    // Start and duration are stored in milliseconds and answered in seconds: 100'000 and 30'000
    // come out as 100 and 30.
    pack.slots[1].cooldown = container::SlotCooldown{100'000, 30'000, true};
    pack.slots[2] = item(5513);
    pack.slots[2].cooldown = container::SlotCooldown{100'000, 30'000, false};
    pack.slots[3] = item(5514);
    host().set_container(0, pack);
    container::ContainerState bag;
    bag.size = 4;
    bag.slots[1] = item(5512);
    // The same item as in backpack slot 1, with the same cooldown. Removing the backpack later
    // must leave this one running, which shows that cooldowns belong to the container and not to
    // the item id.
    bag.slots[1].cooldown = container::SlotCooldown{100'000, 30'000, true};
    host().set_container(1, bag);
    struct Case {
        double now;
        const char* call;
        const char* answer;
    };
    // A cooldown with the flag set ends at start plus duration: it still shows at 120 but at 130
    // reads 0,0,1. With the flag off the stored times come back whatever the clock says, at 50,
    // 120 and 500 alike. A slot without a cooldown, an empty slot and an absent container share
    // the answer 0,0,1.
    const Case cases[] = {
        {120, "GetContainerItemCooldown(0, 1)", "100,30,1"},
        {130, "GetContainerItemCooldown(0, 1)", "0,0,1"},
        {50, "GetContainerItemCooldown(0, 2)", "100,30,0"},
        {120, "GetContainerItemCooldown(0, 2)", "100,30,0"},
        {500, "GetContainerItemCooldown(0, 2)", "100,30,0"},
        {120, "GetContainerItemCooldown(0, 3)", "0,0,1"},
        {120, "GetContainerItemCooldown(0, 9)", "0,0,1"},
        {120, "GetContainerItemCooldown(3, 1)", "0,0,1"},
    };
    for (const Case& c : cases) {
        host().set_now(c.now);
        EXPECT_EQ(results(c.call), c.answer) << c.call << " at " << c.now;
    }
    // Removing the backpack drops its cooldowns, and only its own.
    host().set_now(120);
    host().set_container(0, std::nullopt);
    EXPECT_EQ(results("GetContainerItemCooldown(0, 1)"), "0,0,1");
    EXPECT_EQ(results("GetContainerItemCooldown(1, 1)"), "100,30,1");
    // A new snapshot of a container without cooldowns leaves it none.
    bag.slots[1].cooldown.reset();
    host().set_container(1, bag);
    EXPECT_EQ(results("GetContainerItemCooldown(1, 1)"), "0,0,1");
}

TEST_F(BagQueries, KeyRingAndInventoryIds) {
    EXPECT_EQ(results("HasKey()"), "nil");
    host().set_has_key(true);
    EXPECT_EQ(results("HasKey()"), "1");
    // Ids from -1 to 4 map to 19 + id, so 4 gives 23; from 5 up they map to 59 + id, so 5 gives 64
    // and 10 gives 69. A fraction is cut off here, 4.9 counting as 4, unlike the declared integers
    // tested above. Numeric text may have spaces around it.
    const std::pair<const char*, const char*> cases[] = {
        {"ContainerIDToInventoryID(1)", "20"},   {"ContainerIDToInventoryID(4.9)", "23"},
        {"ContainerIDToInventoryID('7')", "66"}, {"ContainerIDToInventoryID(10)", "69"},
        {"ContainerIDToInventoryID(0)", "19"},   {"ContainerIDToInventoryID(-1)", "18"},
        {"ContainerIDToInventoryID(' 5 ')", "64"},
    };
    for (const auto& [call, answer] : cases) EXPECT_EQ(results(call), answer) << call;
    for (const char* call : {"ContainerIDToInventoryID({})", "ContainerIDToInventoryID()", "ContainerIDToInventoryID('x')"})
        EXPECT_NE(lua_error(call).find("Usage: ContainerIDToInventoryID(containerID)"), std::string::npos) << call;
}

TEST_F(BagQueries, BagPortrait) {
    // The backslashes are escaped once for C++ and once for Lua, so the stored path has a single
    // one.
    run("PortraitTex = CreateFrame('Frame'):CreateTexture() PortraitTex:SetTexture('Interface\\\\Old')");
    // Containers below 1 change nothing; above 10 is an error.
    run("SetBagPortaitTexture(PortraitTex, 0)");
    EXPECT_EQ(results("PortraitTex:GetTexture()"), "Interface\\Old");
    EXPECT_NE(lua_error("SetBagPortaitTexture(PortraitTex, 11)").find("Invalid slot in SetBagPortaitTexture"),
              std::string::npos);
    // An empty bag slot clears the texture.
    run("SetBagPortaitTexture(PortraitTex, 2)");
    EXPECT_EQ(results("PortraitTex:GetTexture()"), "nil");
    // A worn bag (inventory slot 20) gives its icon.
    char_stats::EquipmentSlots worn{};
    char_stats::InvSlotView bag;
    bag.item_id = 4496;
    bag.texture = "Interface\\Icons\\INV_Misc_Bag_07";
    // Container 1 is read from inventory slot 20, the number ContainerIDToInventoryID(1) gives,
    // and the array is indexed by that number directly.
    worn[20] = bag;
    host().set_inventory_slots(worn);
    run("SetBagPortaitTexture(PortraitTex, 1)");
    EXPECT_EQ(results("PortraitTex:GetTexture()"), "Interface\\Icons\\INV_Misc_Bag_07");
    // A plain table is no texture and raises an error. The wording is left open; "<no error>"
    // stands for a call that went through.
    EXPECT_NE(lua_error("SetBagPortaitTexture({}, 1)"), "<no error>");
}

}  // namespace
}  // namespace quarnel_ui::script::testing
