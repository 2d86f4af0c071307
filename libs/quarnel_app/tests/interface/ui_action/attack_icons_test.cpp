// The Attack and Shoot icons follow the form and the held weapons; a toggle is on while its aura is.
#include "quarnel_app/interface/ui_action/attack_icons.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "quarnel_app/tests/interface/ui_action/action_world.hpp"

namespace quarnel_app::ui_action {
namespace {

using testing::ActionWorld;
namespace qnet = ::quarnel_app::net;
namespace t = testing;

// The icons as the feed would ask for them this frame.
struct Icons {
    std::string melee;
    std::optional<std::string> ranged;
    std::optional<std::string> attack_spell;
    std::optional<std::string> plain_spell;
};

// Registers a one-shot system, runs it once and hands back what the four icon calls returned. The
// icon functions work on queries and resources, which a system receives as its parameters. The
// lambda writes through a reference to the local `out`, so the system is unregistered before the
// function returns.
Icons icons_of(ActionWorld& a) {
    Icons out;
    const auto id = a.w.register_system(
        "icons", [&](engine::Res<qnet::GuidIndex> index, engine::Query<const qnet::ObjectStore&> stores,
                     engine::Query<engine::Entity, engine::With<qnet::SelfPlayer>> self, engine::Res<items::Items> items,
                     engine::Res<entities::ItemDisplays> displays, engine::Res<Spells> spells,
                     engine::ResMut<qnet::NetCommands> commands,
                     engine::Query<const qnet::ObjectStore&, engine::With<qnet::SelfPlayer>> mine) {
            const qnet::Objects objects(*index, stores, self);
            // An icon lookup may have to ask the server for an item template, so the tables carry
            // the command queue. Taking it through bypass_change_detection keeps a mere icon read
            // from marking NetCommands as changed.
            const HeldIconTables tables{objects, *items, &displays->catalog, &commands.bypass_change_detection()};
            const qnet::ObjectFields& fields = std::get<0>(*mine.single()).fields;
            out.melee = melee_auto_attack_icon(fields, &spells->forms, tables);
            out.ranged = ranged_weapon_icon(fields, tables);
            out.attack_spell = auto_attack_icon(*spells->get(t::kAttack), &fields, &spells->forms, tables);
            out.plain_spell = auto_attack_icon(*spells->get(t::kBolt), &fields, &spells->forms, tables);
        });
    EXPECT_TRUE(a.w.run_system(id));
    a.w.unregister_system(id);
    return out;
}

TEST(AttackIcons, TheAttackIconIsTheFormsThenTheMainHandsElseTheBareHand) {
    // An item id without a template: the last case must fall back to the bare hand and send a
    // query.
    constexpr uint32_t kUnknown = 99999;
    struct Case {
        const char* what;
        uint8_t form;
        uint32_t main_hand;
        bool disarmed;
        std::string_view icon;
    };
    // The cases walk down the order of precedence. The cat form has an icon and beats the sword;
    // the bear form has none, so the sword shows through; a weapon that is disarmed, absent or
    // unknown leaves the bare hand.
    const Case cases[] = {
        {"a form with an icon, a sword in hand", t::kCat, t::kSword, false, t::kCatIcon},
        {"a form without an icon", t::kBear, t::kSword, false, t::kSwordIcon},
        {"no form: the weapon", 0, t::kAxe, false, t::kAxeIcon},
        {"disarmed with a weapon", 0, t::kSword, true, kBareHandIcon},
        {"an empty main hand", 0, 0, false, kBareHandIcon},
        {"a weapon whose template is not known yet", 0, kUnknown, false, kBareHandIcon},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps equipment and sent commands from carrying over, which
        // the count of asks below depends on.
        ActionWorld a;
        a.shapeshift(c.form);
        a.equip(items::kMainHandSlot, c.main_hand);
        a.disarm(c.disarmed);
        const Icons icons = icons_of(a);
        EXPECT_EQ(icons.melee, c.icon) << c.what;
        EXPECT_EQ(icons.attack_spell, std::optional<std::string>(c.icon)) << c.what << ": the attack spell shows it";
        EXPECT_EQ(icons.plain_spell, std::nullopt) << c.what;
        const auto asks = a.sent_kinds();
        // Two of the icons above depend on the main hand, yet an unknown template gives a count of
        // 1, so the second lookup does not ask again.
        EXPECT_EQ(asks.size(), c.main_hand == kUnknown ? 1u : 0u) << c.what << ": an unknown template is asked for";
    }
}

TEST(AttackIcons, TheShootIconIsTheRangedWeaponsButNeverAThrownOnes) {
    struct Case {
        const char* what;
        uint32_t ranged;
        std::optional<std::string_view> icon;
    };
    const Case cases[] = {
        {"a bow", t::kBow, t::kBowIcon},
        {"a throwing knife", t::kKnife, std::nullopt},
        {"nothing in the ranged slot", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        ActionWorld a;
        // Slot 17 is the ranged slot, and item id 0 leaves it empty.
        a.equip(17, c.ranged);
        const auto icon = icons_of(a).ranged;
        EXPECT_EQ(icon, c.icon ? std::optional<std::string>(*c.icon) : std::nullopt) << c.what;
    }
}

TEST(ActiveActionToggle, OnWhileTheSpellsOwnAuraCarriesItsFirstFlagBit) {
    const Spells spells = t::action_spells();
    struct Case {
        const char* what;
        uint32_t spell;
        uint32_t aura;
        uint8_t flags;
        bool on;
    };
    // 0x9 is binary 1001 and 0x8 is 1000, so the first two cases differ in bit 0 alone. The last
    // case has the right aura with bit 0 set and is still off, because the spell has no active
    // icon.
    const Case cases[] = {
        {"its aura with bit 0", t::kProwl, t::kProwl, 0x9, true},
        {"its aura without bit 0", t::kProwl, t::kProwl, 0x8, false},
        {"another spell's aura", t::kProwl, t::kBolt, 0x9, false},
        {"a spell without an active icon", t::kBolt, t::kBolt, 0x9, false},
    };
    for (const Case& c : cases) {
        ActionWorld a;
        a.aura(c.aura, c.flags);
        EXPECT_EQ(active_action_toggle(c.spell, *spells.get(c.spell), a.me()), c.on) << c.what;
    }
}

}  // namespace
}  // namespace quarnel_app::ui_action
