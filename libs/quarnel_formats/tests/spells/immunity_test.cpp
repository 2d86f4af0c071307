/*
 * Checks when one spell's auras make it immune to another, and which active aura still blocks a
 * cast after such immunity is counted. grants_immunity compares an immunity aura with a target
 * spell and one effect index. cc_exemption walks the aura slots, looks each spell up in a catalog
 * and passes over those the cast spell is immune to.
 */
#include "quarnel_formats/spells/immunity.hpp"

#include <array>

#include <gtest/gtest.h>

#include "quarnel_formats/spells/catalog.hpp"

namespace quarnel_formats::spells::immunity {
namespace {

// Effect 0 is made an aura effect of kind 6, and attribute 0x8000 switches the immunity on;
// clearing that bit is enough to lose it.
SpellDisplay immunity_aura(uint32_t aura_kind, int32_t misc) {
    SpellDisplay s;
    s.attributes_ex = 0x8000;
    s.effect_kinds[0] = 6;
    s.effect_aura_kinds[0] = aura_kind;
    s.effect_misc_values[0] = misc;
    return s;
}

TEST(GrantsImmunity, ByAuraKindSchoolDispelAndMechanic) {
    SpellDisplay target;
    target.school = 2;
    target.dispel_type = 1;
    target.mechanic = 12;
    target.effect_aura_kinds = {0, 0, 5};
    target.effect_mechanics = {0, 0, 7};

    // For aura kind 39 the misc value is a mask of schools: school 2 is bit 1 << 2 = 4.
    EXPECT_TRUE(grants_immunity(immunity_aura(39, 4), target, 0));
    SpellDisplay no_attr = immunity_aura(39, 4);
    no_attr.attributes_ex = 0;
    EXPECT_FALSE(grants_immunity(no_attr, target, 0));
    SpellDisplay school_off = target;
    // This bit on the target turns off the match by school even though the mask still fits.
    school_off.attributes_ex2 = 0x4000000;
    EXPECT_FALSE(grants_immunity(immunity_aura(39, 4), school_off, 0));
    SpellDisplay unstoppable = target;
    unstoppable.attributes = 0x20000000;
    EXPECT_FALSE(grants_immunity(immunity_aura(41, 1), unstoppable, 0));
    SpellDisplay far_school = target;
    far_school.school = 40;  // no shift past bit 31
    // The mask -1 has all 32 bits set, so every school from 0 to 31 would match; school 40 has no
    // bit and must fail.
    EXPECT_FALSE(grants_immunity(immunity_aura(39, -1), far_school, 0));

    EXPECT_TRUE(grants_immunity(immunity_aura(41, 1), target, 0));
    EXPECT_TRUE(grants_immunity(immunity_aura(77, 12), target, 0));
    // Index 5 reads effect 2.
    EXPECT_TRUE(grants_immunity(immunity_aura(38, 5), target, 5));
    EXPECT_TRUE(grants_immunity(immunity_aura(77, 7), target, 5));
    // Effect 0 has no mechanic of its own and the spell's is 12, so 7 matches only through effect
    // 2.
    EXPECT_FALSE(grants_immunity(immunity_aura(77, 7), target, 0));
    // A negative misc value reads as 0xFFFFFFFF.
    target.dispel_type = 0xFFFFFFFFu;
    EXPECT_TRUE(grants_immunity(immunity_aura(41, -1), target, 0));
}

TEST(CcExemption, FirstBlockingEffectInSlotOrderDecides) {
    Displays displays;
    SpellDisplay stun_a;
    stun_a.id = 1;
    stun_a.mechanic = 12;
    stun_a.effect_aura_kinds = {12, 0, 12};
    SpellDisplay stun_b;
    stun_b.id = 2;
    stun_b.mechanic = 12;
    stun_b.effect_aura_kinds = {12, 0, 0};
    stun_b.effect_mechanics = {9, 0, 0};
    displays.insert(1, stun_a);
    displays.insert(2, stun_b);
    const auto catalog = SpellCatalog::from_displays(std::move(displays));

    // The cast spell is immune to stun 1 (by its dispel type) but not to stun 2.
    SpellDisplay cast = immunity_aura(41, 5);
    std::array<std::optional<uint32_t>, 48> auras{};
    auras[3] = 1;
    auras[5] = 999;  // not in the catalog: skipped
    auras[10] = 2;
    SpellDisplay stun_a_dispel = stun_a;
    (void)stun_a_dispel;
    // Make stun 1 carry dispel type 5.
    Displays d2;
    // The dispel type is set only for the second catalog. The first one got stun 1 without it, and
    // the last expectation relies on that.
    stun_a.dispel_type = 5;
    d2.insert(1, stun_a);
    d2.insert(2, stun_b);
    const auto catalog2 = SpellCatalog::from_displays(std::move(d2));
    // Stun 1 is passed over and the unknown 999 skipped, so slot 10 decides. It reports the
    // effect's own mechanic 9 rather than the spell's 12, and the flag stays false because
    // something still blocks.
    EXPECT_EQ(cc_exemption(cast, auras, 12, &catalog2), (CcExemption{9, false}));
    auras[10] = std::nullopt;
    // With stun 2 gone nothing blocks, and true records that an aura was exempted.
    EXPECT_EQ(cc_exemption(cast, auras, 12, &catalog2), (CcExemption{0, true}));
    // Neither stun has an aura of kind 7, so nothing blocks and nothing was exempted either.
    EXPECT_EQ(cc_exemption(cast, auras, 7, &catalog2), (CcExemption{0, false}));
    EXPECT_EQ(cc_exemption(cast, auras, 12, nullptr), (CcExemption{0, false}));
    // Without immunity, stun 1 blocks at effect 0 with the spell's mechanic.
    EXPECT_EQ(cc_exemption(SpellDisplay{}, auras, 12, &catalog), (CcExemption{12, false}));
}

}  // namespace
}  // namespace quarnel_formats::spells::immunity
