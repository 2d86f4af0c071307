// The melee sounds: which whoosh a swing frame plays, what a strike sounds by weapon, armour,
// defence and outcome, when attackers grunt and victims cry out, and the whole road from the
// driver's messages to the kit player.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/channel.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/combat.hpp"
#include "quarnel_app/game/sound/creature.hpp"
#include "quarnel_formats/creature_tables.hpp"
#include "quarnel_formats/itemsubclass.hpp"
#include "quarnel_formats/material.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace game_sound_combat_test_file {

namespace {

namespace combat = quarnel_app::sound::combat;
using combat::CombatPlay;
using combat::CombatUnit;
using quarnel_app::creature_anim::AnimSoundEvent;
using quarnel_app::creature_anim::SwingImpact;
using quarnel_app::creature_anim::SwingMessage;
using quarnel_app::creature_anim::Wielded;
using quarnel_fixtures::DbcCell;
using quarnel_fixtures::DbcWriter;

// Materials: 1 metal, 2 mail (armour slot 2), 3 wood, 4 leather (armour slot 1).
constexpr uint32_t kMetal = 1, kMail = 2, kWood = 3;
// Displays: 100 a wolf (impact type 2), 200 a knight (impact type 3).
constexpr uint32_t kWolf = 100, kKnight = 200;
// The sound sets' kits: exertion, critical exertion, injury, critical, crushing, natural 0-3.
constexpr uint32_t kExertion = 21050, kCritExertion = 21051, kInjury = 21052, kCritInjury = 21053, kCrushing = 21054;
// The four natural attack kits run upward from here by hand number, so a natural strike with hand
// 2 expects 21055 + 2 = 21057.
constexpr uint32_t kNatural0 = 21055;

// A lookup goes from display to sound set to voice: display 100 leads to set 1, display 200 to set
// 2. Both sets hold the same voice kits and differ only in impact type, so an expected cry does
// not tell wolf from knight, but an expected impact does.
quarnel_formats::creature_sound::CreatureVoiceCatalog voices() {
    quarnel_formats::creature_sound::CreatureVoiceCatalog c;
    const auto set = [](uint32_t impact_type) {
        quarnel_formats::creature_sound::CreatureVoice v;
        // kits[column - 1] for the columns 1-21, kits[column - 2] past the unkept column 22.
        for (uint32_t col = 1; col <= 5; ++col) v.kits[col - 1] = kExertion + col - 1;
        // Columns 18 to 21 land at indices 17 to 20, still on the near side of the dropped column,
        // so they shift by one.
        for (uint32_t i = 0; i < 4; ++i) v.kits[18 + i - 1] = kNatural0 + i;
        v.kits[9 - 1] = 5;  // footstep class
        // Column 24 lies past the dropped column and shifts by two, to index 22. Shifting it by
        // one would put the impact type in the neighbouring slot.
        v.kits[24 - 2] = impact_type;
        return v;
    };
    c.display_sounds = {{kWolf, 1}, {kKnight, 2}};
    c.voices = {{1, set(2)}, {2, set(3)}};
    return c;
}

// Owns the catalogs that the melee functions only point at. The struct has to outlive each
// MeleeTables taken from it.
struct Tables {
    quarnel_formats::weapon_impact::WeaponImpactCatalog impacts;
    quarnel_formats::weapon_swing::WeaponSwingCatalog swings;
    quarnel_formats::material::MaterialCatalog materials;
    quarnel_formats::itemsubclass::ItemSubClassCatalog subclasses;
    quarnel_formats::creature_sound::CreatureVoiceCatalog voices;

    // Hands out a fresh set of pointers by value, so a test can null one of them to act out a
    // missing table without touching the catalogs that the other tests share.
    combat::MeleeTables all() const { return {&impacts, &swings, &materials, &subclasses, &voices}; }
};

// The installation's swing and impact tables, with subclass and material tables of the tests' own.
const Tables& tables() {
    // Built on the first call and kept for the rest of the run, which keeps the pointers from
    // all() valid in every test and reads the installation's tables once.
    static const Tables t = [] {
        Tables out;
        auto installed = quarnel_app_test::sound_world::sound_chain();
        auto impacts = quarnel_formats::weapon_impact::load_weapon_impact_catalog(installed->chain());
        auto swings = quarnel_formats::weapon_swing::load_weapon_swing_catalog(installed->chain());
        EXPECT_TRUE(impacts && swings);
        DbcWriter subclasses(28);
        // (class, subclass, swing size): sword, dagger, two-handed sword, a mace with an odd size, a shield.
        for (auto [cls, sub, size] : std::vector<std::array<uint32_t, 3>>{{2, 7, 1}, {2, 15, 0}, {2, 8, 2}, {2, 4, 5}, {4, 6, 0}}) {
            // Cells start at zero and only the class, the subclass and the swing size in column 9
            // are filled in. Sizes 0, 1 and 2 are light, medium and heavy; the mace's 5 lies
            // outside that range on purpose.
            std::vector<DbcCell> row(28, DbcCell(0u));
            row[0] = cls;
            row[1] = sub;
            row[9] = size;
            subclasses.row(row);
        }
        // The mask table is present but has no rows, so no expectation in these tests rests on its
        // contents.
        DbcWriter masks(11);
        DbcWriter materials(3);
        // Metal and mail share bit 0x1 and mail adds 0x2, while wood has no bits at all. The clang
        // cases use the difference between metal and wood: entry 5 for a metal weapon, entry 4 for
        // a wooden shield.
        materials.row({kMetal, 0x1, 0});
        materials.row({kMail, 0x3, 0});
        materials.row({kWood, 0x0, 21062});
        materials.row({4, 0x4, 0});
        quarnel_fixtures::MemoryChain own({{"DBFilesClient\\ItemSubClass.dbc", subclasses.bytes()},
                                           {"DBFilesClient\\ItemSubClassMask.dbc", masks.bytes()},
                                           {"DBFilesClient\\Material.dbc", materials.bytes()}});
        auto sub = quarnel_formats::itemsubclass::load_item_sub_classes(own.chain());
        auto mat = quarnel_formats::material::load_material_catalog(own.chain());
        // The text after the check is evaluated only when the check fails, so error() is not
        // called on a result that loaded.
        EXPECT_TRUE(sub) << sub.error().to_string();
        EXPECT_TRUE(mat) << mat.error().to_string();
        out.impacts = std::move(*impacts);
        out.swings = *swings;
        out.subclasses = std::move(*sub);
        out.materials = std::move(*mat);
        out.voices = voices();
        return out;
    }();
    return t;
}

// Each hand is a (class, subclass) pair that must have a row in the test's subclass table to get a
// swing size, such as {2, 8} for the two-handed sword. A hand left as nullopt is empty.
Wielded hands(std::optional<std::pair<uint8_t, uint8_t>> main, uint8_t main_material = 0,
              std::optional<std::pair<uint8_t, uint8_t>> off = std::nullopt, uint8_t off_material = 0) {
    Wielded w;
    w.main = main;
    w.material_main = main_material;
    w.off = off;
    w.material_off = off_material;
    return w;
}

// The cases use these hit_info bits: 0x4 off hand, 0x10 miss, 0x20 absorb, 0x80 critical, 0x8000
// crushing. The victim states are 0 unaffected, 1 hit, 2 dodge, 3 parry, 5 block, 6 evade, 7
// immune and 8 deflect. The default attacker suits direct calls; the road test passes a spawned
// entity, because there the swing has to be found again by its attacker.
SwingMessage swing_of(uint32_t hit_info, uint32_t victim_state, engine::Entity attacker = {}) {
    SwingMessage m;
    m.attacker = attacker;
    m.hit_info = hit_info;
    m.victim_state = victim_state;
    return m;
}

// Damage defaults to 0, and the cases that leave it there expect no cry. A case that is to show a
// cry has to pass some damage.
SwingImpact strike_of(std::optional<glm::vec3> at, uint32_t hit_info, uint32_t victim_state, uint32_t damage = 0) {
    SwingImpact m;
    m.at = at;
    m.hit_info = hit_info;
    m.victim_state = victim_state;
    m.damage = damage;
    return m;
}

// The unit borrows the Wielded through a plain pointer, so the caller's object must live as long
// as the unit; nullptr means unarmed. The embodied flag marks the player's own character, whose
// cry goes to bus 8 instead of 7.
CombatUnit unit_of(glm::vec3 position, const Wielded* wielded, std::optional<uint32_t> display, bool player = false,
                   bool embodied = false) {
    CombatUnit u;
    u.position = position;
    u.wielded = wielded;
    u.display = display;
    u.player = player;
    u.embodied = embodied;
    return u;
}

AnimSoundEvent event_of(engine::Entity entity, std::array<uint8_t, 4> tag) {
    AnimSoundEvent e;
    e.entity = entity;
    e.tag = tag;
    return e;
}

// The unit, the event and the hand have different heights (0, 1.5 and 1), so the position in an
// expected play shows which of the three was used. Misses sound at the hand and connecting swings
// at the event point.
const glm::vec3 kHere{1.0f, 0.0f, 2.0f};
const glm::vec3 kEvent{1.0f, 1.5f, 2.5f};
const glm::vec3 kHand{1.0f, 1.0f, 2.0f};

TEST(CombatWhoosh, ByOutcomeHandAndWeapon) {
    const Wielded two_hander = hands({{2, 8}});
    const Wielded dagger = hands({{2, 15}});
    const Wielded sword = hands({{2, 7}});
    // The copy keeps its two-handed sword and only gains the flag, so a light sound in its cases
    // comes from the flag and not from an empty hand.
    Wielded disarmed = two_hander;
    disarmed.disarmed = true;
    // Flag 0x4 picks the off hand here. If the main hand were used instead, the sword would sound
    // 21003. The shield's row has swing size 0, which is within range, so its silence does not
    // come from the size.
    const Wielded shield_off = hands({{2, 7}}, 0, {{4, 6}});
    const Wielded odd_mace = hands({{2, 4}});
    struct Case {
        const char* what;
        const Wielded* wielded;
        uint32_t hit_info, victim_state;
        std::optional<CombatPlay> play;
    };
    // A play lists label, kit, position, bus and volume. A miss has two kits, 7081 for the
    // two-handed sword and 7080 for the lighter cases. A connecting swing goes by size: 21001
    // light, 21003 medium, 21005 heavy, and 21004 for the critical medium one. A block, state 5,
    // counts as connecting.
    const std::vector<Case> cases{
        {"a two-handed sword on a dodge", &two_hander, 0, 2, CombatPlay{"miss whoosh", 7081, kHand, 0, 1.0f}},
        {"a dagger on an evade", &dagger, 0, 6, CombatPlay{"miss whoosh", 7080, kHand, 0, 1.0f}},
        {"unarmed, unaffected", nullptr, 0, 0, CombatPlay{"miss whoosh", 7080, kHand, 0, 1.0f}},
        {"a disarmed two-hander whooshes light", &disarmed, 0, 2, CombatPlay{"miss whoosh", 7080, kHand, 0, 1.0f}},
        {"a sword connects medium", &sword, 0, 1, CombatPlay{"connecting swing", 21003, kEvent, 6, 1.0f}},
        {"a critical sword", &sword, 0x80, 1, CombatPlay{"connecting swing", 21004, kEvent, 6, 1.0f}},
        {"a miss flag on a hit connects softly", &sword, 0x10, 1, CombatPlay{"connecting swing", 21003, kEvent, 6, 0.5f}},
        {"a two-hander connects heavy", &two_hander, 0, 5, CombatPlay{"connecting swing", 21005, kEvent, 6, 1.0f}},
        {"unarmed connects light", nullptr, 0, 1, CombatPlay{"connecting swing", 21001, kEvent, 6, 1.0f}},
        {"a disarmed hand connects light", &disarmed, 0, 1, CombatPlay{"connecting swing", 21001, kEvent, 6, 1.0f}},
        {"an off-hand shield swing is silent", &shield_off, 0x4, 1, std::nullopt},
        {"a swing size past heavy is silent", &odd_mace, 0, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        const SwingMessage swing = swing_of(c.hit_info, c.victim_state);
        // No display is given, since a whoosh comes from the weapon and the outcome and must work
        // for a unit without a sound set.
        const CombatUnit unit = unit_of(kHere, c.wielded, std::nullopt);
        EXPECT_EQ(combat::whoosh_play(swing, unit, kEvent, kHand, tables().all()), c.play) << c.what;
    }
    // The connecting swing needs both the swing table and the subclass table; a miss needs neither.
    combat::MeleeTables bare = tables().all();
    bare.subclasses = nullptr;
    const CombatUnit unit = unit_of(kHere, &sword, std::nullopt);
    EXPECT_EQ(combat::whoosh_play(swing_of(0, 1), unit, std::nullopt, kHand, bare), std::nullopt);
    // The subclass table is still null from the step above, so the next check runs with both
    // tables gone.
    bare.swings = nullptr;
    EXPECT_EQ(combat::whoosh_play(swing_of(0, 2), unit, std::nullopt, kHand, bare)->kit, 7080u);
}

TEST(CombatStrike, SoundsByWeaponArmourDefenceAndOutcome) {
    const glm::vec3 kStrike{5.0f, 1.0f, 5.0f};
    const glm::vec3 kVictimAt{6.0f, 0.0f, 5.0f};
    // Clangs, absorbs and deflects sound two units above the victim, here at (6, 2, 5), while a
    // cry sounds at the victim's position itself and an impact at the strike point.
    const glm::vec3 kAbove = kVictimAt + glm::vec3(0.0f, 2.0f, 0.0f);
    // The kits of the metal sword's row are 21030 plus the entry, so entry 7 is 21037. The unarmed
    // row starts at 21010, which gives 21017 for the same entry. A critical adds ten to the entry:
    // 7 becomes 17 for the wolf, and mail's 2 becomes 12, or 21042.
    const Wielded metal_sword = hands({{2, 7}}, kMetal);
    const Wielded wooden_shield = hands(std::nullopt, 0, {{4, 6}}, kWood);
    const CombatUnit attacker = unit_of({4.0f, 0.0f, 5.0f}, &metal_sword, kWolf);
    const CombatUnit wolf = unit_of(kVictimAt, nullptr, kWolf);
    const CombatUnit parrying_wolf = unit_of(kVictimAt, &metal_sword, kWolf);
    const CombatUnit blocking_wolf = unit_of(kVictimAt, &wooden_shield, kWolf);
    const CombatUnit knight = unit_of(kVictimAt, nullptr, kKnight, true);
    const CombatUnit me = unit_of(kVictimAt, nullptr, kKnight, true, true);
    struct Case {
        const char* what;
        SwingImpact strike;
        const CombatUnit* attacker;
        const CombatUnit* victim;
        std::vector<CombatPlay> plays;
        bool without_materials = false;
    };
    const auto hit = [&](uint32_t hit_info, uint32_t state, uint32_t damage = 0) {
        return strike_of(kStrike, hit_info, state, damage);
    };
    // The attacker still holds its metal sword and the state is a parry, yet the natural kit is
    // expected: hand_hit overrides both the weapon and the defence.
    SwingImpact natural = hit(0, 3);
    natural.hand_hit = true;
    natural.hand = 2;
    // The same critical with damage 10 gives an impact and a cry in the second case below, so the
    // silence expected here is due to the flushed flag alone.
    SwingImpact flushed = hit(0x80, 1, 10);
    flushed.flushed = true;
    // The order of the plays is part of what is checked: the impact comes first, then the absorb
    // cue or the cry. Each case with damage is a critical, a crushing blow, an absorb, a parry or
    // a flushed strike, so no expectation hangs on the roll of a plain wounding hit.
    const std::vector<Case> cases{
        {"impact type 2 takes entry 7 of the metal sword row", hit(0, 1), &attacker, &wolf,
         {{"impact", 21037, kStrike, 10, 1.0f}}},
        {"a critical takes entry 17 and always cries", hit(0x80, 1, 10), &attacker, &wolf,
         {{"impact", 21047, kStrike, 10, 1.0f}, {"injury", kCritInjury, kVictimAt, 7, 1.0f}}},
        {"a parry with a metal main-hand weapon clangs entry 5", hit(0, 3, 10), &attacker, &parrying_wolf,
         {{"defense clang", 21035, kAbove, 10, 1.0f}}},
        {"a block with a wooden shield clangs entry 4", hit(0, 5), &attacker, &blocking_wolf,
         {{"defense clang", 21034, kAbove, 10, 1.0f}}},
        {"a parry without a weapon or shield is silent", hit(0, 3), &attacker, &wolf, {}},
        {"an immune victim hears only the absorb cue", hit(0, 7), &attacker, &wolf,
         {{"absorb", 3334, kAbove, 0, 1.0f}}},
        {"a deflect plays its cue", hit(0, 8), &attacker, &wolf, {{"deflect", 3262, kAbove, 0, 1.0f}}},
        {"an absorbed hit lands but draws no cry", hit(0x20, 1, 10), &attacker, &wolf,
         {{"impact", 21037, kStrike, 10, 1.0f}, {"absorb", 3334, kAbove, 0, 1.0f}}},
        {"a crushing blow always cries its own cry", hit(0x8000, 1, 10), &attacker, &wolf,
         {{"impact", 21037, kStrike, 10, 1.0f}, {"injury", kCrushing, kVictimAt, 7, 1.0f}}},
        {"a miss lands nothing", hit(0x10, 1), &attacker, &wolf, {}},
        {"a flushed strike plays nothing", flushed, &attacker, &wolf, {}},
        {"a natural strike sounds its attack even on a parry", natural, &attacker, &wolf,
         {{"natural impact", kNatural0 + 2, kStrike, 10, 1.0f}}},
        {"a gone attacker strikes unarmed at the victim", hit(0, 1), nullptr,
         &wolf, {{"impact", 21017, kStrike, 10, 1.0f}}},
        {"without a strike point the attacker's position is used", strike_of(std::nullopt, 0, 1), &attacker, &wolf,
         {{"impact", 21037, attacker.position, 10, 1.0f}}},
        {"a player's mail chest takes armour slot 2", hit(0, 1), &attacker, &knight, {{"impact", 21032, kStrike, 10, 1.0f}}},
        {"without materials a player takes its sound set's slot", hit(0, 1), &attacker, &knight,
         {{"impact", 21039, kStrike, 10, 1.0f}}, true},
        {"the player's own cry goes to its own bus", hit(0x80, 1, 10), &attacker, &me,
         {{"impact", 21042, kStrike, 10, 1.0f}, {"injury", kCritInjury, kVictimAt, 8, 1.0f}}},
    };
    quarnel_app::sound::kit::KitRandom random;
    combat::StrikeContext context;
    // Answers mail for whichever unit is asked about. The wolf cases still expect entry 7 from the
    // impact type, which shows that the chest counts for players only.
    context.chest_material = [](const CombatUnit&) -> std::optional<uint32_t> { return kMail; };
    context.object_sound_playing = [](engine::Entity) { return false; };
    context.random = &random;
    for (const Case& c : cases) {
        // Copied anew for each case, so nulling the materials in one case does not carry over to
        // the next.
        combat::MeleeTables t = tables().all();
        if (c.without_materials) t.materials = nullptr;
        const auto plays = combat::strike_plays(c.strike, c.attacker, c.victim, t, context);
        // This has to stop the test on a mismatch, because the loop below indexes the expected
        // plays by the number of actual ones.
        ASSERT_EQ(plays.size(), c.plays.size()) << c.what;
        for (size_t i = 0; i < plays.size(); ++i) EXPECT_EQ(plays[i], c.plays[i]) << c.what << " #" << i;
    }
    // Without the item store a player's armour is slot 0.
    combat::StrikeContext no_items = context;
    // An empty function stands for the missing item store. The same strike gave 21032 with mail in
    // slot 2; slot 0 gives 21030.
    no_items.chest_material = nullptr;
    const auto plays = combat::strike_plays(hit(0, 1), &attacker, &knight, tables().all(), no_items);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].kit, 21030u);
}

TEST(CombatVoices, RollsThresholdsAndBusyCreatures) {
    const CombatUnit player = unit_of(glm::vec3(0.0f), nullptr, kKnight, true);
    const CombatUnit creature = unit_of(glm::vec3(0.0f), nullptr, kWolf);
    combat::StrikeContext context;
    context.object_sound_playing = [](engine::Entity) { return false; };
    // Each roll decides by the unit's own threshold: 35 for players, 70 for the others.
    for (uint32_t seed : {1u, 7u, 99u, 12345u, 0x9e3779b9u, 0xdeadbeefu, 42u, 2024u}) {
        for (const auto* unit : {&player, &creature}) {
            // Two generators start from the same seed. The probe reveals the roll, and the second
            // one lets exertion_play draw that same number, so the expected outcome is known
            // without fixing any particular random values.
            quarnel_app::sound::kit::KitRandom probe{seed};
            const uint32_t r = combat::voice_roll(probe);
            ASSERT_LE(r, 100u);
            quarnel_app::sound::kit::KitRandom random{seed};
            context.random = &random;
            const auto p = combat::exertion_play(*unit, false, tables().all(), context);
            // The threshold itself still voices. A roll of 35 sounds for both units, 36 to 70 for
            // the creature only, and 71 or more for neither.
            EXPECT_EQ(p.has_value(), r <= (unit->player ? 35u : 70u)) << "seed " << seed;
            if (p) {
                EXPECT_EQ(p->kit, kExertion);
            }
        }
    }
    // A critical always voices, with the critical exertion, on bus 5.
    quarnel_app::sound::kit::KitRandom random{0xffffffffu};
    // The context still points at a generator from inside the loop, which no longer exists, so it
    // must be given a live one before the next call.
    context.random = &random;
    EXPECT_EQ(combat::exertion_play(creature, true, tables().all(), context),
              (CombatPlay{"exertion", kCritExertion, creature.position, 5, 1.0f}));
    // ...unless a creature is busy with an object sound of its own; a player is never held back.
    context.object_sound_playing = [](engine::Entity) { return true; };
    EXPECT_EQ(combat::exertion_play(creature, true, tables().all(), context), std::nullopt);
    EXPECT_TRUE(combat::exertion_play(player, true, tables().all(), context));
    // A busy creature victim is not voiced either, except by a crushing blow.
    const CombatUnit wolf = unit_of(glm::vec3(0.0f), nullptr, kWolf);
    // Gives the kit of the victim's cry, or 0 if there is none. The added miss flag 0x10 keeps the
    // impact out, as a miss lands nothing, and the damage of 5 gives the victim something to cry
    // about.
    const auto cries = [&](uint32_t hit_info) {
        const auto plays = combat::strike_plays(strike_of(glm::vec3(0.0f), hit_info | 0x10, 1, 5),
                                                nullptr, &wolf, tables().all(), context);
        return !plays.empty() && plays.back().label == "injury" ? plays.back().kit : 0u;
    };
    EXPECT_EQ(cries(0x80), 0u);
    EXPECT_EQ(cries(0x8000), kCrushing);
}

TEST(WornChestMaterial, FromTheChestItemsTemplateAskedOnce) {
    using quarnel_app::net::ClientCommand;
    using quarnel_protocol::messages::update_object::fields::ObjectFields;
    // The high half of the GUID is not zero, so the lookup succeeds only if both 32-bit words,
    // 0x40000000 and 0x20, are read and joined in the right order.
    constexpr uint64_t kChest = 0x4000000000000020ull;
    constexpr uint32_t kRobe = 300, kUnasked = 301;
    engine::World w;
    quarnel_app::net::GuidIndex index;
    quarnel_app::items::Items items;
    quarnel_app::items::ItemInfo robe;
    robe.material = 7;
    items.insert_template(kRobe, robe);
    // The commands hold the sending end and the test keeps the receiving end, where it counts the
    // template requests.
    auto channel = engine::unbounded<ClientCommand>();
    quarnel_app::net::NetCommands commands{channel.first};
    // The chest's GUID takes two fields, 494 for the low word and 495 for the high word. With
    // nothing worn, both are left out instead of being set to zero.
    const auto wearing = [](std::optional<uint64_t> chest) {
        std::vector<std::pair<uint16_t, uint32_t>> pairs{{0, 1}};
        if (chest) pairs.insert(pairs.end(), {{486 + 8, uint32_t(*chest)}, {487 + 8, uint32_t(*chest >> 32)}});
        return ObjectFields::from_pairs(pairs);
    };
    struct Case {
        const char* what;
        std::optional<uint64_t> chest;
        std::optional<uint32_t> entry;  // the chest item's object and entry; none: no object
        std::optional<uint32_t> material;
        size_t asks;
    };
    // The order matters: the item store is shared by all the cases, and the last one expects no
    // request because the case before it has already asked for entry 301.
    const std::vector<Case> cases{
        {"a robe whose template is held", kChest, kRobe, 7, 0},
        {"nothing worn", std::nullopt, kRobe, std::nullopt, 0},
        {"a chest item the store does not hold", kChest, std::nullopt, std::nullopt, 0},
        {"a template not held yet is asked for", kChest, kUnasked, std::nullopt, 1},
        {"and asked only once", kChest, kUnasked, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        index.map.clear();
        // Field 3 holds the item's entry, which leads to its template. Without an entry the GUID
        // stays out of the index, as for an item the client has not been told about.
        if (c.entry) index.map[kChest] = w.spawn(quarnel_app::net::ObjectStore{ObjectFields::from_pairs({{3, *c.entry}})});
        const quarnel_app::net::Objects objects(index, w.query<const quarnel_app::net::ObjectStore&>(),
                                                w.query<engine::Entity, engine::With<quarnel_app::net::SelfPlayer>>());
        EXPECT_EQ(quarnel_app::sound::worn_chest_material(wearing(c.chest), objects, items, &commands), c.material)
            << c.what;
        // Draining the channel also empties it, so the next case counts only its own requests.
        size_t asks = 0;
        while (channel.second.try_recv()) ++asks;
        EXPECT_EQ(asks, c.asks) << c.what;
    }
}

TEST(CombatMemory, ForgetsDepartedAttackersOnlyPastTheLimit) {
    std::map<engine::Entity, SwingMessage> remembered;
    // Units of odd index have despawned.
    const auto is_unit = [](engine::Entity e) { return e.index % 2 == 0; };
    // Fills the memory to exactly the limit. Half of these attackers have departed, yet the first
    // call must drop none of them, because cleaning starts only above the limit.
    for (uint32_t i = 0; i < combat::LAST_SWING_LIMIT; ++i) remembered[engine::Entity{i, 0}] = SwingMessage{};
    combat::forget_departed(remembered, is_unit);
    EXPECT_EQ(remembered.size(), combat::LAST_SWING_LIMIT);
    // One entry more crosses the limit. With 128 entries before it, the 64 odd ones are dropped
    // and 64 + 1 = 65 remain; index 1000 is even and so counts as present.
    remembered[engine::Entity{1000, 0}] = SwingMessage{};
    combat::forget_departed(remembered, is_unit);
    EXPECT_EQ(remembered.size(), combat::LAST_SWING_LIMIT / 2 + 1);  // the even of the first 128, and 1000
    EXPECT_FALSE(remembered.contains(engine::Entity{1, 0}));
    EXPECT_TRUE(remembered.contains(engine::Entity{0, 0}));
    EXPECT_TRUE(remembered.contains(engine::Entity{1000, 0}));
}

TEST(CombatRoad, SwingThenSwingFrameWhooshesAtTheHand) {
    quarnel_app_test::sound_world::SoundWorld sw;
    sw.frame();
    // Inserted after the first frame, so that the test's own voices are in place whatever start-up
    // has loaded.
    sw.world().insert_resource(quarnel_app::sound::creature::CreatureVoices{voices()});
    engine::Transform at;
    at.translation = glm::vec3(3.0f, 0.0f, 4.0f);
    const engine::Entity wolf = sw.world().spawn(at, quarnel_app::net::NetEntity{quarnel_app::net::EntityKind::Unit, kWolf},
                                                 hands({{2, 8}}));
    // An unaffected swing is remembered without a grunt.
    sw.world().write(swing_of(0, 0, wolf));
    sw.frame();
    EXPECT_TRUE(sw.heard().empty());
    // Frames later its swing frame whooshes with the two-hander's sound, at the hand's default
    // height above the unit (its model has no attachment to pose).
    sw.frame();
    // The event carries only the entity and the tag. The outcome and the weapon have to come from
    // the swing remembered for this wolf and from what it wields.
    sw.world().write(event_of(wolf, {'$', 'C', 'S', 'S'}));
    sw.frame();
    const auto heard = sw.heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kit, 7081u);
    // Must hold before the next line reads through the optional position.
    ASSERT_TRUE(heard[0].position);
    EXPECT_FLOAT_EQ(heard[0].position->y, 1.0f);
    EXPECT_EQ(heard[0].bus, 0);
    // A critical strike on a player sounds the impact and the cry, and a lower-case tag nothing.
    engine::Transform there;
    there.translation = glm::vec3(4.0f, 0.0f, 4.0f);
    const engine::Entity knight = sw.world().spawn(
        there, quarnel_app::net::NetEntity{quarnel_app::net::EntityKind::Player, kKnight});
    // A critical is used because it cries without depending on a roll, which keeps the expected
    // list fixed.
    SwingImpact blow = strike_of(glm::vec3(3.5f, 1.0f, 4.0f), 0x80, 1, 12);
    blow.attacker = wolf;
    blow.victim = knight;
    sw.world().write(blow);
    sw.world().write(event_of(wolf, {'$', 'c', 's', 's'}));
    sw.frame();
    std::vector<uint32_t> kits;
    for (const auto& h : sw.heard()) kits.push_back(h.kit);
    // The impact table has no row for two-handed swords: the blow lands silently, the cry sounds.
    EXPECT_EQ(kits, (std::vector<uint32_t>{kCritInjury}));
}

TEST(CombatRoad, LoadsTheTablesAtStartUp) {
    // Clears earlier log lines, so that the count below covers this start-up only.
    engine::log::clear_recent();
    quarnel_app_test::sound_world::SoundWorld sw;
    sw.frame();
    EXPECT_TRUE(sw.world().has_resource<combat::WeaponSwings>());
    EXPECT_TRUE(sw.world().has_resource<combat::WeaponImpacts>());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("sound: 2 weapon impact rows"), 1u);
}

}  // namespace
}  // namespace game_sound_combat_test_file
