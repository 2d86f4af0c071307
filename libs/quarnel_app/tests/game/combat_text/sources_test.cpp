// Where floating texts come from: the words of swings and missed missiles, whose hit it was, the
// colour and switch rules, and the two systems that turn melee impacts and missile misses into
// texts over the victim, never over the player and never for anyone else's hits.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/combat_text/law.hpp"
#include "quarnel_app/game/combat_text/plugin.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game/entities/missile.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"

namespace game_combat_text_sources_test_file {

namespace {

namespace qa = quarnel_app;
namespace law = qa::combat_text::law;
using law::SpellText;
using qa::combat_text::CombatTextSpawn;

// Both GUIDs fit in 32 bits, so the upper half that owned_by writes for them is zero.
constexpr uint64_t kMe = 0x10, kStranger = 0x20;
// White has no constant: a white text is expected with an empty colour, {}.
constexpr uint32_t kOrange = 0xFFFF8400u, kYellow = 0xFFFFDE00u;
constexpr uint32_t kCrit = 0x80, kAbsorb = 0x20, kResist = 0x40;

// Builds a unit's field store holding only the owners given. A GUID fills two 32-bit fields, low
// half first: kStranger as summoner gives field 12 = 0x20 and field 13 = 0. An empty optional
// writes no field at all, so the owner is absent rather than zero.
qa::net::ObjectStore owned_by(std::optional<uint64_t> summoner, std::optional<uint64_t> creator) {
    std::vector<std::pair<uint16_t, uint32_t>> pairs;
    const auto put = [&](uint16_t at, uint64_t guid) {
        pairs.emplace_back(at, uint32_t(guid));
        pairs.emplace_back(uint16_t(at + 1), uint32_t(guid >> 32));
    };
    if (summoner) put(12, *summoner);
    if (creator) put(14, *creator);
    return qa::net::ObjectStore{qa::net::ObjectFields::from_pairs(pairs)};
}

TEST(CombatTextSources, SourceClassOwnPetOrOther) {
    struct Case {
        const char* name;
        bool is_player;
        std::optional<uint64_t> self;
        std::optional<uint64_t> summoner, creator;
        bool has_store;
        // 0 is the player, 1 a unit the player summoned or created, 2 everyone else.
        uint8_t expected;
    };
    // One matching owner field is enough, even when the other names a stranger. The player's own
    // character is class 0 without a known GUID, but a pet can't be matched until that GUID is
    // there and stays in class 2.
    const Case cases[] = {
        {"the player's character", true, kMe, {}, {}, true, 0},
        {"the player before its GUID is known", true, {}, {}, {}, false, 0},
        {"summoned by the player", false, kMe, kMe, {}, true, 1},
        {"created by the player", false, kMe, {}, kMe, true, 1},
        {"summoned by another, created by the player", false, kMe, kStranger, kMe, true, 1},
        {"a party member's pet", false, kMe, kStranger, kStranger, true, 2},
        {"the pet before the player's GUID is known", false, {}, kMe, {}, true, 2},
        {"a unit without fields", false, kMe, {}, {}, false, 2},
        {"a unit nobody owns", false, kMe, {}, {}, true, 2},
    };
    for (const Case& c : cases) {
        // The store is built for each case, but a null pointer is passed when has_store is false.
        // That keeps a unit without a store apart from one whose store names no owner.
        const auto store = owned_by(c.summoner, c.creator);
        EXPECT_EQ(law::source_class(c.is_player, c.self, c.has_store ? &store : nullptr), c.expected) << c.name;
    }
}

TEST(CombatTextSources, MeleeTextsAvoidanceFirstThenDamageAbsorbResistMiss) {
    struct Case {
        uint32_t victim_state, hit_info, damage;
        // The number in SpellText is the text's style: 0 for plain damage, 1 for an absorb, 2 for
        // a critical hit, 3 for the other words.
        SpellText expected;
    };
    // The victim state is looked at first, so state 5 with 30 damage gives "Block". States without
    // a word of their own, such as 1, 4 and 9, go on to the damage, then to absorb before resist,
    // and end at "Miss". The last row checks that the largest 32-bit damage prints unsigned.
    const Case cases[] = {
        {1, 0, 57, {0, "57"}},
        {1, kCrit, 120, {2, "120"}},
        {1, kCrit | kAbsorb, 120, {2, "120"}},  // damage got through: the number
        {2, 0, 0, {3, "Dodge"}},
        {3, 0, 0, {3, "Parry"}},
        {5, 0, 30, {3, "Block"}},  // a blocked swing that still did damage shows the block
        {6, 0, 0, {3, "Evade"}},
        {7, 0, 0, {3, "Immune"}},
        {8, 0, 0, {3, "Deflect"}},
        {4, 0, 12, {0, "12"}},  // an interrupt falls through to the numbers
        {4, 0, 0, {3, "Miss"}},
        {0, kAbsorb | kResist, 0, {1, "Absorb"}},
        {1, kResist, 0, {3, "Resist"}},
        {9, 0, 0, {3, "Miss"}},
        {1, 0, 4294967295u, {0, "4294967295"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(law::melee_text(c.victim_state, c.hit_info, c.damage), c.expected)
            << c.victim_state << " " << c.hit_info << " " << c.damage;
}

TEST(CombatTextSources, MissileWordsByCode) {
    // The index is the miss code. Codes 7 and 8 share "Immune", while 0 and 12, at either end of
    // the words, give no text.
    const std::optional<SpellText> expected[] = {
        std::nullopt,      {{3, "Miss"}},   {{3, "Resist"}}, {{3, "Dodge"}},   {{3, "Parry"}},  {{3, "Block"}},
        {{3, "Evade"}},    {{3, "Immune"}}, {{3, "Immune"}}, {{3, "Deflect"}}, {{1, "Absorb"}}, {{3, "Reflect"}},
        std::nullopt,
    };
    // The bound must stay at the last index of the 13 entries above. The cast to int makes a
    // failure print the code as a number, not as a character.
    for (uint8_t code = 0; code <= 12; ++code) EXPECT_EQ(law::missile_text(code), expected[code]) << int(code);
    EXPECT_EQ(law::missile_text(255), std::nullopt);
}

TEST(CombatTextSources, SwitchesAndColoursBySourceAndStyle) {
    struct Case {
        uint8_t source;
        bool melee_style;
        law::DamageTextGates gates;
        std::optional<law::Shown> expected;
    };
    // The switches are listed as combat damage, pet melee, pet spell, and a default value has all
    // three on.
    const law::DamageTextGates on{}, no_damage{false, true, true}, no_melee{true, false, true}, no_spell{true, true, false};
    // A default Shown means shown in white. It differs from the empty optional, written {} in the
    // cases, which means no text at all.
    const law::Shown white{}, orange{kOrange}, yellow{kYellow};
    // The pet switches don't touch source 0: the player's melee text stays white with pet melee
    // off. The combat damage switch silences the player and the pet alike, and source 2 shows
    // nothing even with all switches on.
    const Case cases[] = {
        {0, true, on, white},         {0, false, on, yellow},         {0, true, no_melee, white},
        {0, false, no_spell, yellow}, {0, true, no_damage, {}},       {1, true, on, orange},
        {1, false, on, yellow},       {1, true, no_melee, {}},        {1, false, no_melee, yellow},
        {1, false, no_spell, {}},     {1, true, no_spell, orange},    {1, true, no_damage, {}},
        {2, true, on, {}},            {2, false, on, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(law::shown_as(c.source, c.melee_style, c.gates), c.expected)
            << int(c.source) << " " << c.melee_style << " " << c.gates.combat_damage << c.gates.pet_melee_damage
            << c.gates.pet_spell_damage;
}

// ---- the two systems in the plug-in --------------------------------------------------------------

constexpr uint32_t kSpellMelee = 100, kSpellBolt = 200, kSpellUnknown = 300;

// The plug-in with the player, the player's pet, a party member's pet and a foe.
struct Sources {
    engine::App app;
    // For the source rule these are class 0, 1, 2 and 2, in the order declared.
    engine::Entity me, pet, other_pet, foe;

    // Without spells the Spells resource is left out altogether, which is a different case from a
    // table that lacks the cast spell.
    explicit Sources(bool with_spells = true) {
        auto& w = app.world();
        // This must be the GUID that the pet's summoner field holds, or the pet would count as a
        // stranger's.
        w.insert_resource(qa::net::SelfGuid{kMe});
        me = w.spawn(qa::net::SelfPlayer{}, qa::net::ObjectStore{});
        pet = w.spawn(owned_by(kMe, {}));
        other_pet = w.spawn(owned_by(kStranger, {}));
        foe = w.spawn(owned_by({}, {}));
        if (with_spells) {
            quarnel_formats::spells::Displays displays;
            quarnel_formats::spells::SpellDisplay melee, bolt;
            melee.id = kSpellMelee;
            // This bit is what makes the spell melee-style. The bolt keeps the default attributes,
            // and kSpellUnknown is left out of the table on purpose.
            melee.attributes_ex3 = 0x8000;
            bolt.id = kSpellBolt;
            displays.insert(kSpellMelee, melee);
            displays.insert(kSpellBolt, bolt);
            w.insert_resource(
                qa::ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(displays)), {}});
        }
        app.add_plugin(std::make_unique<qa::combat_text::CombatTextPlugin>());
    }
    // The switch changes within the trigger, without a frame, so it already holds for events
    // written before the next frame().
    void set(const char* name, const char* value) { app.world().trigger(qa::cvars::CvarChanged{name, "", value}); }
    // Only queues the impact; frame() has to run before a text can appear. The defaults describe
    // an ordinary hit: no hit flags and victim state 1 show the damage as a plain number.
    void swing(engine::Entity attacker, engine::Entity victim, uint32_t damage, uint32_t hit_info = 0,
               uint32_t victim_state = 1, bool shown = true) {
        qa::creature_anim::SwingImpact i;
        i.attacker = attacker;
        i.victim = victim;
        i.damage = damage;
        i.hit_info = hit_info;
        i.victim_state = victim_state;
        i.melee_text = shown;
        app.world().write(i);
    }
    void miss(engine::Entity caster, engine::Entity target, uint32_t spell, uint8_t code) {
        app.world().write(qa::entities::missile::MissileMiss{caster, target, spell, code});
    }
    // Runs a frame and returns the texts it asked for.
    std::vector<CombatTextSpawn> frame() {
        // The update comes first, as the systems write their texts during it.
        app.update();
        std::vector<CombatTextSpawn> out;
        for (const CombatTextSpawn* m : app.world().res<engine::Messages<CombatTextSpawn>>()->read(seen)) out.push_back(*m);
        return out;
    }
    // Kept between frames so that each frame() returns only texts not read before. With a new
    // cursor per call, texts of an earlier frame could show up again.
    engine::MessageCursor seen;
};

TEST(CombatTextSources, SwingsOfThePlayerAndThePetFloatOverTheVictim) {
    Sources s;
    // The expected texts follow the order in which the swings were written.
    s.swing(s.pet, s.foe, 120, kCrit);
    s.swing(s.me, s.foe, 40, 0, 5);             // blocked: the word
    s.swing(s.foe, s.me, 33);                   // at the player: never
    s.swing(s.other_pet, s.foe, 20);            // a party member's pet: class 2
    s.swing(s.me, s.foe, 50, 0, 1, false);      // not marked for display
    // The player's own pet may be a victim: the text floats over it, and 0 damage with the absorb
    // flag gives the word in style 1.
    s.swing(s.me, s.pet, 0, kAbsorb);
    EXPECT_EQ(s.frame(), (std::vector<CombatTextSpawn>{
                             {"120", kOrange, s.foe, 2}, {"Block", {}, s.foe, 3}, {"Absorb", {}, s.pet, 1}}));

    // Only the pet's swing falls silent; the player's 7 in the same frame still shows.
    s.set("PetMeleeDamage", "0");
    s.swing(s.pet, s.foe, 120, kCrit);
    s.swing(s.me, s.foe, 7);
    EXPECT_EQ(s.frame(), (std::vector<CombatTextSpawn>{{"7", {}, s.foe, 0}}));

    s.set("COMBATDAMAGE", "0.0");
    s.swing(s.me, s.foe, 7);
    EXPECT_TRUE(s.frame().empty());
    s.set("CombatDamage", "  1 ");
    s.swing(s.me, s.foe, 8);
    EXPECT_EQ(s.frame(), (std::vector<CombatTextSpawn>{{"8", {}, s.foe, 0}}));
}

TEST(CombatTextSources, MissedMissilesShowTheirWordUnderTheSwitches) {
    struct Case {
        const char* name;
        bool with_spells;
        const char* setting;  // set to "0" first
        bool by_pet;
        uint32_t spell;
        uint8_t code;
        // An empty value means that no text is asked for. The target can't stand in the table
        // because the foe is spawned anew for each case.
        std::optional<CombatTextSpawn> expected;  // target filled in
    };
    // A spell that can't be looked up counts as melee-style, whether the table lacks it or there
    // is no table. So without a table the pet's bolt turns from yellow to orange and obeys
    // PetMeleeDamage instead of PetSpellDamage.
    const Case cases[] = {
        {"the player's spell", true, nullptr, false, kSpellBolt, 2, CombatTextSpawn{"Resist", kYellow, {}, 3}},
        {"the player's melee-style spell", true, nullptr, false, kSpellMelee, 3, CombatTextSpawn{"Dodge", {}, {}, 3}},
        {"an unknown spell of the player", true, nullptr, false, kSpellUnknown, 8,
         CombatTextSpawn{"Immune", {}, {}, 3}},
        {"the pet's spell", true, nullptr, true, kSpellBolt, 10, CombatTextSpawn{"Absorb", kYellow, {}, 1}},
        {"the pet's melee-style spell", true, nullptr, true, kSpellMelee, 1, CombatTextSpawn{"Miss", kOrange, {}, 3}},
        {"the pet's spell without pet spell texts", true, "PetSpellDamage", true, kSpellBolt, 1, std::nullopt},
        {"the pet's melee-style spell without pet melee texts", true, "PetMeleeDamage", true, kSpellMelee, 1,
         std::nullopt},
        {"the pet's spell without pet melee texts", true, "PetMeleeDamage", true, kSpellBolt, 1,
         CombatTextSpawn{"Miss", kYellow, {}, 3}},
        {"no spell table: the pet's miss is a swing", false, nullptr, true, kSpellBolt, 11,
         CombatTextSpawn{"Reflect", kOrange, {}, 3}},
        {"no spell table and no pet melee texts", false, "PetMeleeDamage", true, kSpellBolt, 11, std::nullopt},
        {"no spell table: the player's miss takes white", false, nullptr, false, kSpellBolt, 9,
         CombatTextSpawn{"Deflect", {}, {}, 3}},
        {"all texts off", true, "CombatDamage", false, kSpellBolt, 1, std::nullopt},
        {"all texts off, no spell table", false, "CombatDamage", false, kSpellBolt, 1, std::nullopt},
        {"code 0", true, nullptr, false, kSpellBolt, 0, std::nullopt},
        {"code 12", true, nullptr, false, kSpellBolt, 12, std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh world per case keeps a switch turned off in one row from reaching the next.
        Sources s(c.with_spells);
        if (c.setting) s.set(c.setting, "0");
        s.miss(c.by_pet ? s.pet : s.me, s.foe, c.spell, c.code);
        std::vector<CombatTextSpawn> expected;
        if (c.expected) {
            expected.push_back(*c.expected);
            expected.back().target = s.foe;
        }
        EXPECT_EQ(s.frame(), expected) << c.name;
    }
}

TEST(CombatTextSources, MissilesNeverFloatOverThePlayerOrForOthers) {
    Sources s;
    // Code 1 gives "Miss" and all switches are on, so an empty result can only come from who cast
    // and who was the target.
    s.miss(s.foe, s.me, kSpellBolt, 1);
    // The caster passes here, being the player's own pet; the target alone rules the text out.
    s.miss(s.pet, s.me, kSpellBolt, 1);
    s.miss(s.other_pet, s.foe, kSpellBolt, 1);
    // The pet is a valid target, so this one is dropped for its caster, a foe of class 2.
    s.miss(s.foe, s.pet, kSpellBolt, 1);
    EXPECT_TRUE(s.frame().empty());
}

}  // namespace
}  // namespace game_combat_text_sources_test_file
