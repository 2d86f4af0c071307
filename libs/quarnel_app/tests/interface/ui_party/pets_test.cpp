// The pets of group members: a pet coming, going and being replaced, the view of a pet out of view,
// the player's own pet in a raid and a pet whose name arrives later.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/tests/interface/ui_party/feed_app.hpp"

namespace quarnel_app::ui_party::pets_test {
namespace {

using namespace feed_app;

// The middle six hex digits hold the creature entry, 0x123 for the wolf and 0x456 for the cat. The
// last test stores its creature record under 0x123, so a change to the wolf's GUID has to be
// matched there.
constexpr uint64_t kWolf = 0xF130000123000001ull, kCat = 0xF130000456000002ull;

// Compares whole event texts, so an event for another unit whose token merely begins the same way
// is not counted.
size_t count(const Events& events, const std::string& e) { return size_t(std::ranges::count(events, e)); }

TEST(PartyPets, APetComingGoingOrReplacedFiresUnitPetOnce) {
    FeedApp t;
    const Pairs ann = unit_pairs(kAnn, true, 70, 30);
    t.spawn(kAnn, with_pet(ann, kWolf));
    t.spawn(kWolf, pet_pairs(kWolf, kAnn, 55));
    t.spawn(kCat, pet_pairs(kCat, kAnn, 44));
    // The units are spawned before the list arrives, so the first frame already finds Ann's pet in
    // view.
    t.list(0, 0, {member("Ann", kAnn)}, kAnn);
    // The slot's first member: its pet is shown without an edge.
    Events e = t.frame();
    EXPECT_EQ(count(e, "UNIT_PET party1"), 0u);
    EXPECT_EQ(count(e, "UNIT_HEALTH partypet1"), 1u);
    ASSERT_TRUE(t.vm().unit("partypet1"));
    EXPECT_EQ(t.vm().unit("partypet1")->health, 55u);

    struct Step {
        const char* what;
        uint64_t pet;
        std::optional<uint64_t> shown;
    };
    const Step steps[] = {
        {"dismissed", 0, std::nullopt},
        {"another summoned", kCat, kCat},
        {"replaced at once", kWolf, kWolf},
    };
    // The steps share one app and build on each other: wolf to none, none to cat, then cat
    // straight to wolf with no petless frame between. Each transition has to give exactly one
    // event, so reordering the steps changes what they test.
    for (const Step& s : steps) {
        t.set(kAnn, with_pet(ann, s.pet));
        e = t.frame();
        EXPECT_EQ(count(e, "UNIT_PET party1"), 1u) << s.what;
        const auto view = t.vm().unit("partypet1");
        // A missing view becomes nullopt, so the dismissal and the two summonings go through one
        // comparison and an empty view is not dereferenced.
        EXPECT_EQ(view ? std::optional(view->guid) : std::nullopt, s.shown) << s.what;
    }
    // The pet's own change is no pet edge.
    t.set(kWolf, pet_pairs(kWolf, kAnn, 20));
    // Only the wolf's health moved, from 55 to 20, while Ann still names the same pet.
    e = t.frame();
    EXPECT_EQ(count(e, "UNIT_PET party1"), 0u);
    EXPECT_EQ(count(e, "UNIT_HEALTH partypet1"), 1u);
}

TEST(PartyPets, MovingAMemberToAnotherSlotFiresNoUnitPet) {
    FeedApp t;
    t.spawn(kAnn, with_pet(unit_pairs(kAnn, true, 70, 30), kWolf));
    t.spawn(kBo, with_pet(unit_pairs(kBo, true, 70, 30), kCat));
    t.spawn(kWolf, pet_pairs(kWolf, kAnn, 55));
    t.spawn(kCat, pet_pairs(kCat, kBo, 44));
    t.list(0, 0, {member("Ann", kAnn), member("Bo", kBo)}, kAnn);
    (void)t.frame();
    // The same two members in reverse order: partypet1 goes from the wolf to the cat and partypet2
    // the other way. The pet of each slot changes but the pet of each member does not, so
    // comparing pets slot by slot would fire UNIT_PET here and fail.
    t.list(0, 0, {member("Bo", kBo), member("Ann", kAnn)}, kAnn);
    EXPECT_EQ(only(t.frame(), {"UNIT_PET"}), Events{});
    EXPECT_EQ(t.vm().unit("partypet1")->guid, kCat);
    EXPECT_EQ(t.vm().unit("partypet2")->guid, kWolf);
}

TEST(PartyPets, APetOutOfViewIsMadeFromItsOwnersStatistics) {
    struct Case {
        const char* what;
        bool raid;
        uint8_t status;
        uint8_t power_type;
        uint16_t power;
        bool has_view;
        bool exists, connected;
        uint32_t shown_power;
    };
    // The power shown depends on its type: type 4 turns 60000 into 60 and type 1 turns 500 into
    // 50. With status 0x00 the 10 in the message is shown as 0, and only the raid member keeps a
    // view at all.
    const Case cases[] = {
        {"a party member offline", false, 0x00, 0, 10, false, false, false, 0},
        {"a raid member offline", true, 0x00, 0, 10, true, false, false, 0},
        {"happiness in thousandths", false, 0x01, 4, 60000, true, true, true, 60},
        {"rage in tenths", true, 0x01, 1, 500, true, true, true, 50},
    };
    for (const Case& c : cases) {
        FeedApp t;
        t.list(c.raid ? 1 : 0, 0, {member("Ann", kAnn)}, kAnn);
        MemberStats s;
        s.status = c.status;
        s.pet_guid = kWolf;
        s.pet_name = "Fang";
        s.pet_health = 40;
        s.pet_max_health = 50;
        s.pet_power_type = c.power_type;
        s.pet_power = c.power;
        s.pet_max_power = c.power;
        // The test spawns neither Ann nor the wolf, so these statistics are what the view has to
        // be built from.
        t.stats(kAnn, s);
        (void)t.frame();
        // The player takes the first raid row, which makes Ann's pet raidpet2. A party has no slot
        // for the player, so there it is partypet1.
        const auto view = t.vm().unit(c.raid ? "raidpet2" : "partypet1");
        ASSERT_EQ(view.has_value(), c.has_view) << c.what;
        if (!view) continue;
        EXPECT_EQ(view->guid, kWolf) << c.what;
        EXPECT_EQ(view->exists, c.exists) << c.what;
        EXPECT_EQ(view->connected, c.connected) << c.what;
        EXPECT_FALSE(view->visible) << c.what;
        EXPECT_EQ(view->name, c.connected ? std::optional<std::string>("Fang") : std::nullopt) << c.what;
        EXPECT_EQ(view->power, c.shown_power) << c.what;
        EXPECT_EQ(view->health, c.connected ? 40u : 0u) << c.what;
        EXPECT_EQ(view->owner, c.exists ? kAnn : 0u) << c.what;
    }
}

TEST(PartyPets, ThePlayersOwnPetInARaidHasATokenButNoUnitPet) {
    FeedApp t;
    const Pairs me = unit_pairs(kMe, true, 100, 60);
    t.set(kMe, with_pet(me, kWolf));
    t.spawn(kWolf, pet_pairs(kWolf, kMe, 55));
    t.list(1, 0, {member("Ann", kAnn)}, kAnn);
    (void)t.frame();
    ASSERT_TRUE(t.vm().unit("raidpet1"));
    EXPECT_EQ(t.vm().unit("raidpet1")->guid, kWolf);
    // These pairs name no pet, so the token has to empty. The filter goes by event name, so a
    // UNIT_PET under some other token would fail the test as well.
    t.set(kMe, me);
    EXPECT_EQ(only(t.frame(), {"UNIT_PET"}), Events{});
    EXPECT_FALSE(t.vm().unit("raidpet1"));
}

TEST(PartyPets, APetsNameArrivingLaterReachesItsView) {
    FeedApp t;
    t.spawn(kAnn, with_pet(unit_pairs(kAnn, true, 70, 30), kWolf));
    t.spawn(kWolf, pet_pairs(kWolf, kAnn, 55));
    t.list(0, 0, {member("Ann", kAnn)}, kAnn);
    (void)t.frame();
    EXPECT_EQ(t.vm().unit("partypet1")->name, std::nullopt);
    names::CreatureRecord fang;
    fang.name = "Fang";
    t.w.res_mut<names::NameCache>()->insert_creature(0x123, fang);
    // Only the name cache changed since the last frame; no unit field was touched. The view
    // therefore has to notice the cached name by itself and report it once.
    EXPECT_EQ(only(t.frame(), {"UNIT_NAME_UPDATE"}), Events{"UNIT_NAME_UPDATE partypet1"});
    EXPECT_EQ(t.vm().unit("partypet1")->name, "Fang");
}

}  // namespace
}  // namespace quarnel_app::ui_party::pets_test
