// Equipment resolution's steps run alone: each hand's sheath state, the wielded hands from the
// hand items, a disarm frozen over several runs, a creature's helm and shoulders from its extra
// display, the grip and freeze that are stored, and the key that lets an idle unit skip its run.
#include <gtest/gtest.h>

#include "engine/ecs/world.hpp"
#include "quarnel_app/game/dressing/equipment_steps.hpp"
#include "quarnel_app/game/entities/display.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace dressing_equipment_steps_test {
namespace {

namespace dr = quarnel_app::dressing;
namespace steps = dr::equipment_steps;
namespace ca = quarnel_app::creature_anim;
using dr::ItemModelKind;
using steps::Hand;
using steps::Hands;

constexpr uint32_t kDisarmed = 0x200000;

// (display, inventory type, sheath type, class, subclass, material)
Hand sword(uint32_t display = 100) { return Hand{display, 13, 1, 2, 7, 1}; }  // one-handed, on the hip
Hand shield(uint32_t display = 200) { return Hand{display, 14, 4, 4, 6, 2}; }
Hand thrown(uint32_t display = 300) { return Hand{display, 25, 0, 2, 16, 1}; }
Hand bow(uint32_t display = 400) { return Hand{display, 15, 0, 2, 2, 1}; }

steps::Ctx bare(engine::World& w) {
    return steps::Ctx{w, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}

TEST(DressEquipSteps, HandStateFollowsTheVisualSheath) {
    const dr::VisualSheath vs{{1, 2}};
    const Hands with_thrown{sword(), std::nullopt, thrown()}, with_bow{sword(), std::nullopt, bow()},
        no_ranged{sword(), std::nullopt, std::nullopt};
    struct Case {
        uint8_t hand;
        const dr::VisualSheath* vs;
        const Hands* hands;
        uint8_t want;
    };
    const Case cases[] = {
        {0, nullptr, &with_bow, 7}, {2, nullptr, &with_bow, 7},  // no visual sheath: the shown state, every hand
        {0, &vs, &with_bow, 1},     {1, &vs, &with_bow, 2},
        {2, &vs, &with_bow, 2},     {2, &vs, &with_thrown, 1},  // thrown weapons go with the main hand
        {2, &vs, &no_ranged, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(steps::hand_state(c.hand, c.vs, 7, *c.hands), c.want) << int(c.hand) << " vs " << (c.vs != nullptr);
}

TEST(DressEquipSteps, WieldedHandsFromTheHandItems) {
    const ca::Wielded w = steps::wielded_of(Hands{sword(), shield(), bow()}, kDisarmed | 0x8);
    EXPECT_TRUE(w.disarmed);
    EXPECT_EQ(w.main, (ca::ItemKind{2, 7}));
    EXPECT_EQ(w.off, (ca::ItemKind{4, 6}));
    EXPECT_EQ(w.ranged, (ca::ItemKind{2, 2}));
    EXPECT_EQ(std::tuple(w.sheath_main, w.sheath_off, w.sheath_ranged), std::tuple(1, 4, 0));
    EXPECT_EQ(std::tuple(w.material_main, w.material_off, w.material_ranged), std::tuple(1, 2, 1));
    EXPECT_EQ(w.ranged_inventory_type, 15u);
    const ca::Wielded empty = steps::wielded_of(Hands{}, 0);
    EXPECT_EQ(empty, ca::Wielded{});
}

// A creature's frames through a disarm: the hand items it holds, whether its stored record was
// disarmed, and the main hand's sheath state; what its main hand shows and what is frozen.
TEST(DressEquipSteps, ADisarmFreezesTheSheathedWeaponAndHidesTheDrawnOne) {
    struct Frame {
        const char* what;
        uint32_t display;
        bool disarmed;
        uint8_t state;                 // the main hand's sheath state
        std::optional<uint16_t> shown;  // the main hand slot's attachment
        std::optional<dr::DisarmFreeze> freeze;
    };
    const dr::DisarmFreeze kept{true, 26, 100, 0}, hidden{false, 0, 100, 0};
    const std::vector<std::vector<Frame>> runs = {
        {
            {"sheathed", 100, false, 0, 26, std::nullopt},
            {"the disarm begins: it stays on the back", 100, true, 0, 26, kept},
            {"drawing does not move it", 100, true, 1, 26, kept},
            {"another weapon hides", 101, true, 0, std::nullopt, kept},
            {"the disarm ends", 100, false, 1, 1, std::nullopt},
        },
        {
            {"drawn", 100, false, 1, 1, std::nullopt},
            {"the disarm begins: the weapon in hand vanishes", 100, true, 1, std::nullopt, hidden},
            {"sheathing does not bring it back", 100, true, 0, std::nullopt, hidden},
        },
    };
    engine::World world;
    const steps::Ctx c = bare(world);
    const quarnel_app::net::ObjectFields fields;
    for (const auto& run : runs) {
        std::optional<ca::Wielded> stored_wielded;
        std::optional<dr::DisarmFreeze> stored_freeze;
        for (const Frame& f : run) {
            const Hands hands{sword(f.display), std::nullopt, std::nullopt};
            const ca::Wielded wielded = steps::wielded_of(hands, f.disarmed ? kDisarmed : 0);
            steps::Disarm disarm =
                steps::disarm_of(hands, wielded.disarmed, stored_wielded ? &*stored_wielded : nullptr,
                                 stored_freeze ? &*stored_freeze : nullptr);
            const dr::VisualSheath vs{{f.state, 0}};
            steps::UnitKey key;
            key.visual_sheath = &vs;
            dr::HeldItems held;
            dr::DressKey dress;
            steps::hold_hands(c, fields, false, true, hands, disarm, key, held, dress);
            EXPECT_EQ(held.slots[0] ? std::optional(held.slots[0]->attach) : std::nullopt, f.shown) << f.what;
            EXPECT_EQ(disarm.freeze, f.freeze) << f.what;
            // The dressed hand names the item whether it shows or not.
            ASSERT_TRUE(dress.hands[0]) << f.what;
            EXPECT_EQ(dress.hands[0]->display, f.display) << f.what;
            stored_wielded = wielded;
            stored_freeze = disarm.freeze;
        }
    }
}

TEST(DressEquipSteps, DisarmTakesTheMainHandWeaponFirst) {
    struct Case {
        Hands hands;
        int hand;
    };
    const Case cases[] = {
        {{sword(), sword(101), std::nullopt}, 0},
        {{std::nullopt, sword(101), std::nullopt}, 1},
        {{shield(), sword(101), std::nullopt}, 1},
        {{std::nullopt, shield(), bow()}, -1},
    };
    const ca::Wielded armed;
    for (const Case& c : cases) {
        const steps::Disarm d = steps::disarm_of(c.hands, true, &armed, nullptr);
        EXPECT_EQ(d.hand, c.hand);
        EXPECT_EQ(d.begins, c.hand >= 0);
    }
    EXPECT_EQ(steps::disarm_of(cases[0].hands, false, &armed, nullptr).hand, -1);
    // A unit seen disarmed from its first run has no moment where the disarm began.
    EXPECT_FALSE(steps::disarm_of(cases[0].hands, true, nullptr, nullptr).begins);
}

TEST(DressEquipSteps, CreatureHelmAndShouldersFromItsExtraDisplay) {
    engine::World world;
    const steps::Ctx c = bare(world);
    const quarnel_app::net::ObjectFields fields;
    quarnel_app::entities::display::DisplayModel model;
    model.extra.emplace();
    model.extra->equipment[0] = 55;
    model.extra->equipment[1] = 66;
    model.extra->race = 5;
    model.extra->sex = 1;
    dr::HeldItems held;
    steps::head_and_shoulders(c, fields, 0, false, true, &model, held);
    EXPECT_EQ(held.slots[3], (dr::HeldSlot{55, 0, 11, ItemModelKind::head(5, true)}));
    EXPECT_EQ(held.slots[4], (dr::HeldSlot{66, 0, 6, ItemModelKind::of(ItemModelKind::ShoulderLeft)}));
    EXPECT_EQ(held.slots[5], (dr::HeldSlot{66, 0, 5, ItemModelKind::of(ItemModelKind::ShoulderRight)}));
    // Without the extra display, or for a player, the creature's looks give nothing.
    dr::HeldItems none;
    steps::head_and_shoulders(c, fields, 0, false, true, nullptr, none);
    steps::head_and_shoulders(c, fields, 0, true, true, &model, none);
    EXPECT_EQ(none, dr::HeldItems{});
}

TEST(DressEquipSteps, StoredGripFollowsTheHandSlotsAndTheFreezeGoesWithTheDisarm) {
    engine::World w;
    const engine::Entity e = w.spawn();
    dr::HeldItems held;
    held.slots[0] = dr::HeldSlot{100, 0, 1, ItemModelKind::of(ItemModelKind::Weapon)};   // right hand
    held.slots[1] = dr::HeldSlot{200, 0, 27, ItemModelKind::of(ItemModelKind::Shield)};  // on the back
    const dr::DisarmFreeze freeze{true, 27, 200, 1};
    steps::store_held(w, e, held, ca::Wielded{}, freeze, nullptr);
    EXPECT_EQ(*w.get<ca::HandGrip>(e), (ca::HandGrip{true, false}));
    EXPECT_EQ(*w.get<dr::HeldItems>(e), held);
    EXPECT_EQ(*w.get<dr::DisarmFreeze>(e), freeze);
    held.slots[1]->attach = 2;  // now in the left hand
    steps::store_held(w, e, held, ca::Wielded{}, std::nullopt, w.get<dr::DisarmFreeze>(e));
    EXPECT_EQ(*w.get<ca::HandGrip>(e), (ca::HandGrip{true, true}));
    EXPECT_FALSE(w.has<dr::DisarmFreeze>(e));
}

TEST(DressEquipSteps, AnIdleUnitSkipsUnlessTheRunMust) {
    engine::World w;
    const engine::Entity e = w.spawn();
    const dr::ResolveKey key{std::nullopt, std::array<uint8_t, 2>{1, 0}, false, 1};
    EXPECT_TRUE(steps::note_key(w, e, key, false)) << "no key stored yet";
    EXPECT_EQ(*w.get<dr::ResolveKey>(e), key);
    EXPECT_FALSE(steps::note_key(w, e, key, false));
    EXPECT_TRUE(steps::note_key(w, e, key, true));
    dr::ResolveKey drawn = key;
    drawn.sheath = 2;
    EXPECT_TRUE(steps::note_key(w, e, drawn, false));
    EXPECT_EQ(*w.get<dr::ResolveKey>(e), drawn);
}

}  // namespace
}  // namespace dressing_equipment_steps_test
