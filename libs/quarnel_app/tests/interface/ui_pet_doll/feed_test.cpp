// The pet paper doll over a real script host: the booth following the pet and the model frame's
// facing, the pet's record pushed with every statistics event once, only the changed groups after
// it, and the record withdrawn without events when the pet or its object goes.
#include "quarnel_app/interface/ui_pet_doll/feed.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "quarnel_app/tests/interface/ui_pet/pet_world.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_pet_doll {
namespace {

using namespace ::quarnel_app::ui_pet::testing;
using Events = std::vector<std::string>;

// The tests compare whole vectors, so the order of the events counts as well as their number.
const Events kEveryGroup{"UNIT_STATS pet",       "UNIT_RESISTANCES pet",         "UNIT_DAMAGE pet",
                         "UNIT_ATTACK_SPEED pet", "UNIT_ATTACK_POWER pet",        "UNIT_RANGED_ATTACK_POWER pet",
                         "UNIT_RANGEDDAMAGE pet", "UNIT_ATTACK pet"};
constexpr uint16_t kArmorField = 155, kMinDamageField = 134, kMaxDamageField = 135, kOffHandAttackTimeField = 127;

struct DollWorld : PetWorld {
    // The feed runs when frame() asks for it, so a test can change several fields first and see
    // them as one frame.
    Registered feed{w, &feed_pet_doll};
    DollWorld() {
        // booth() dereferences this resource without a check, so it has to exist before a test
        // reads it.
        w.init_resource<portrait::PetDollBooth>();
        pet_fields().insert(kArmorField, 250);
        // Object fields are 32-bit words, so a float is stored by its bit pattern: 10.0f goes in
        // as 0x41200000, not as the integer 10.
        pet_fields().insert(kMinDamageField, std::bit_cast<uint32_t>(10.0f));
        pet_fields().insert(kMaxDamageField, std::bit_cast<uint32_t>(14.0f));
    }
    void reload() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        // The tap belongs to the interpreter, so a new one needs it switched on before the next
        // frame, or frame() would find no events to report.
        vm->set_event_tap(true);
        w.insert_non_send_resource(std::move(*vm));
    }
    // One run of the feed; the events it fired with their unit.
    Events frame() {
        feed.run();
        Events out;
        // Taking the events also empties the tap, so each call reports what was fired since the
        // previous one.
        for (auto& [name, args] : host().take_tapped_events()) {
            std::string line = name;
            // Only string arguments are added to the line: UNIT_DAMAGE with the argument "pet"
            // becomes "UNIT_DAMAGE pet", while a number would be left out.
            for (const auto& arg : args)
                if (const auto* text = std::get_if<std::string>(&arg.value)) line += " " + *text;
            out.push_back(std::move(line));
        }
        return out;
    }
    const portrait::PetDollBooth& booth() { return *w.res<portrait::PetDollBooth>(); }
    // The effective armour the interface reads for the pet.
    std::string armor() {
        // UnitArmor returns several values and the second is the one checked. A script error comes
        // back as text, so a failed comparison prints its message.
        const auto text = host().eval_string("local _, armor = UnitArmor('pet') return tostring(armor)");
        return text ? *text : "error: " + text.error().message;
    }
    void facing(float radians) {
        // The frame is created on the first call and reused later, so a second facing turns the
        // same model frame.
        ASSERT_TRUE(host().eval("if not PetModelFrame then CreateFrame('Model', 'PetModelFrame') end "
                                "PetModelFrame:SetFacing(" +
                                std::to_string(radians) + ")"));
    }
};

TEST(PetDollFeed, AFreshInterfaceGetsThePetsRecordAndEveryEventOnce) {
    DollWorld t;
    quarnel_fixtures::DebugLines lines;
    EXPECT_EQ(t.frame(), kEveryGroup);
    EXPECT_EQ(t.armor(), "250");
    EXPECT_EQ(t.booth().pet, std::optional<engine::Entity>(t.pet));
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_pet_doll: pet stats resolved — 250 armor, 10-14 damage"), 1u);
    EXPECT_EQ(t.frame(), Events{}) << "an unchanged pet pushes nothing";

    t.pet_fields().insert(kArmorField, 300);
    EXPECT_EQ(t.frame(), Events{"UNIT_RESISTANCES pet"});
    EXPECT_EQ(t.armor(), "300");
    // The two edits are made in separate frames so that each can be tied to its own event.
    t.pet_fields().insert(kOffHandAttackTimeField, 1500);
    EXPECT_EQ(t.frame(), Events{"UNIT_ATTACK_SPEED pet"}) << "the pet's record carries its off-hand attack time";

    t.reload();
    EXPECT_EQ(t.frame(), kEveryGroup) << "a reloaded interface starts again";
    // The capture has been open since the start, so the count is one line for the first push and
    // one for the reload; the two field changes added none.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_pet_doll: pet stats resolved"), 2u);
}

TEST(PetDollFeed, APetThatGoesWithdrawsItsRecordAndTheNextCountsAsFirst) {
    struct Case {
        const char* what;
        void (*away)(DollWorld&);
        void (*back)(DollWorld&);
    };
    // The second case leaves the pet's GUID on the bar and its entity alive, and removes just the
    // index entry that leads from one to the other.
    const Case cases[] = {
        {"no pet on the bar", [](DollWorld& t) { t.bar().pet_guid = 0; }, [](DollWorld& t) { t.bar().pet_guid = kPet; }},
        {"the pet's object not created yet", [](DollWorld& t) { t.w.res_mut<qnet::GuidIndex>()->map.erase(kPet); },
         [](DollWorld& t) { t.index(kPet, t.pet); }},
    };
    for (const Case& c : cases) {
        DollWorld t;
        EXPECT_EQ(t.frame(), kEveryGroup) << c.what;
        c.away(t);
        EXPECT_EQ(t.frame(), Events{}) << c.what << ": withdrawn without events";
        EXPECT_EQ(t.armor(), "0") << c.what;
        EXPECT_EQ(t.booth().pet, std::nullopt) << c.what;
        EXPECT_EQ(t.frame(), Events{}) << c.what << ": withdrawn once";
        // Opened after the withdrawal, this capture counts the line of the returning pet and not
        // that of the first push.
        quarnel_fixtures::DebugLines lines;
        c.back(t);
        // The returning pet has the same values as before, yet every event fires, because the
        // withdrawal also cleared what the feed compares against.
        EXPECT_EQ(t.frame(), kEveryGroup) << c.what;
        EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_pet_doll: pet stats resolved"), 1u) << c.what;
        EXPECT_EQ(t.booth().pet, std::optional<engine::Entity>(t.pet)) << c.what;
    }
}

TEST(PetDollFeed, TheBoothTakesTheFramesFacingWithOrWithoutAPet) {
    DollWorld t;
    t.bar().pet_guid = 0;
    // Both facings used here, 1.5 and 0.25, are exact in binary and in the six decimals of
    // std::to_string, so they can be compared with plain equality.
    t.facing(1.5f);
    EXPECT_EQ(t.frame(), Events{});
    EXPECT_EQ(t.booth().facing, 1.5f);
    EXPECT_EQ(t.booth().pet, std::nullopt);
    t.bar().pet_guid = kPet;
    t.facing(0.25f);
    (void)t.frame();
    EXPECT_EQ(t.booth().facing, 0.25f);
    EXPECT_EQ(t.booth().pet, std::optional<engine::Entity>(t.pet));
}

}  // namespace
}  // namespace quarnel_app::ui_pet_doll
