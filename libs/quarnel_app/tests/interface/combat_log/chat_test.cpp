// Combat-log chat lines of hits, spell damage, periodic ticks, heals, power gains, drains and leeches,
// damage shields and environmental damage: which template, values, sides and chat kind each message
// gives, over a small world of classified units; the chat kinds against their interface events; the
// template table against its keys and slot orders; the range filter by affiliation; and the lines
// composed with the fixture interface's wording.
#include "quarnel_app/interface/combat_log/chat.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "quarnel_app/tests/interface/combat_log/chat_scene.hpp"
#include "quarnel_protocol/messages/combat.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/installation/global_strings_files.hpp"

namespace combat_log_chat_test {
namespace {

using namespace combat_log_scene;
namespace msg = quarnel_protocol::messages::combat;
using A = CombatAffiliation;
using quarnel_app::ui_chat::event::event_name;

// ---- chat kinds -----------------------------------------------------------------------------------

TEST(CombatLogChatKinds, EveryGroupNamesItsInterfaceEvents) {
    using G = chat::SpeakerGroup;
    struct Speaker {
        G group;
        const char* name;
    };
    // The three creature groups carry the victim in their name, because a creature's lines are
    // split by whom it attacks; the other groups name the attacker's side alone.
    const Speaker speakers[] = {
        {G::Self, "SELF"},
        {G::Pet, "PET"},
        {G::Party, "PARTY"},
        {G::FriendlyPlayer, "FRIENDLYPLAYER"},
        {G::HostilePlayer, "HOSTILEPLAYER"},
        {G::CreatureVsSelf, "CREATURE_VS_SELF"},
        {G::CreatureVsParty, "CREATURE_VS_PARTY"},
        {G::CreatureVsCreature, "CREATURE_VS_CREATURE"},
    };
    // Each name is set between a fixed prefix and suffix, so one row checks four kinds. For Pet
    // these are CHAT_MSG_COMBAT_PET_HITS, CHAT_MSG_COMBAT_PET_MISSES, CHAT_MSG_SPELL_PET_DAMAGE
    // and CHAT_MSG_SPELL_PET_BUFF. The flag is true for a melee hit and for a harmful spell.
    for (const auto& s : speakers) {
        const std::string n = s.name;
        EXPECT_EQ(event_name(chat::melee_kind(s.group, true)), "CHAT_MSG_COMBAT_" + n + "_HITS");
        EXPECT_EQ(event_name(chat::melee_kind(s.group, false)), "CHAT_MSG_COMBAT_" + n + "_MISSES");
        EXPECT_EQ(event_name(chat::spell_kind(s.group, true)), "CHAT_MSG_SPELL_" + n + "_DAMAGE");
        EXPECT_EQ(event_name(chat::spell_kind(s.group, false)), "CHAT_MSG_SPELL_" + n + "_BUFF");
    }
    using P = chat::PeriodicGroup;
    struct Periodic {
        P group;
        const char* name;
    };
    // Five groups are enough here, with no pet group and no split by victim, because a tick's
    // group depends on one unit only.
    const Periodic periodics[] = {
        {P::Self, "SELF"},
        {P::Party, "PARTY"},
        {P::FriendlyPlayer, "FRIENDLYPLAYER"},
        {P::HostilePlayer, "HOSTILEPLAYER"},
        {P::Creature, "CREATURE"},
    };
    for (const auto& p : periodics) {
        const std::string n = p.name;
        // The helpful periodic events end in BUFFS, the direct ones above in BUFF. The names are
        // compared as text, so the difference has to be kept.
        EXPECT_EQ(event_name(chat::periodic_kind(p.group, true)), "CHAT_MSG_SPELL_PERIODIC_" + n + "_DAMAGE");
        EXPECT_EQ(event_name(chat::periodic_kind(p.group, false)), "CHAT_MSG_SPELL_PERIODIC_" + n + "_BUFFS");
    }
}

TEST(CombatLogChatKinds, SpeakerAndPeriodicGroupsFollowTheAffiliations) {
    using G = chat::SpeakerGroup;
    // The order is tied to the periodic array at the end of the test, which is compared by
    // position. An affiliation added here needs its group at the same place there.
    constexpr A kAll[] = {A::Me,         A::MyPet,       A::PartyMember,   A::PartyPet, A::FriendlyPlayer,
                          A::FriendlyPet, A::HostilePlayer, A::HostilePet, A::Creature, A::Unknown};
    // Per attacker: the group against the player's side (the player, the pet, the subgroup and its
    // pets) and against anyone else.
    struct Row {
        A attacker;
        G players_side, others;
    };
    // Players change group with the victim: a party member or friendly player attacking the
    // player's side, as in a duel, is filed under HostilePlayer. Their pets do not change:
    // PartyPet stays Party and FriendlyPet stays FriendlyPlayer. An unknown attacker is treated
    // like a creature.
    const Row rows[] = {
        {A::Me, G::Self, G::Self},
        {A::MyPet, G::Pet, G::Pet},
        {A::PartyMember, G::HostilePlayer, G::Party},
        {A::PartyPet, G::Party, G::Party},
        {A::FriendlyPlayer, G::HostilePlayer, G::FriendlyPlayer},
        {A::FriendlyPet, G::FriendlyPlayer, G::FriendlyPlayer},
        {A::HostilePlayer, G::HostilePlayer, G::HostilePlayer},
        {A::HostilePet, G::HostilePlayer, G::HostilePlayer},
        {A::Creature, G::CreatureVsParty, G::CreatureVsCreature},
        {A::Unknown, G::CreatureVsParty, G::CreatureVsCreature},
    };
    // All ten attackers meet all ten victims, 100 pairs, so a group that is wrong for a single
    // pair is found.
    for (const auto& r : rows) {
        for (A victim : kAll) {
            const bool players_side = victim == A::Me || victim == A::MyPet || victim == A::PartyMember ||
                                      victim == A::PartyPet;
            // The row gives the general answer and the next step narrows it: a creature on a party
            // member's pet stays CreatureVsParty, while a creature on the player's own pet becomes
            // CreatureVsSelf. An unknown attacker is narrowed in the same way.
            G expected = players_side ? r.players_side : r.others;
            // A creature fighting the player or the player's pet is the creature-versus-self group.
            if (expected == G::CreatureVsParty && (victim == A::Me || victim == A::MyPet)) expected = G::CreatureVsSelf;
            EXPECT_EQ(chat::speaker_group(r.attacker, victim), expected) << int(r.attacker) << " on " << int(victim);
        }
    }
    using P = chat::PeriodicGroup;
    const P periodic[] = {P::Self,          P::Self,          P::Party,    P::Party,   P::FriendlyPlayer,
                          P::FriendlyPlayer, P::HostilePlayer, P::HostilePlayer, P::Creature, P::Creature};
    // The number in a failure message is a position in kAll. Unlike the speaker groups, a pet
    // shares its owner's group here: positions 0 and 1, the player and the pet, are both Self.
    for (size_t i = 0; i < std::size(kAll); ++i) EXPECT_EQ(chat::periodic_group(kAll[i]), periodic[i]) << i;
}

// ---- the template table ---------------------------------------------------------------------------

TEST(CombatLogChatTemplates, KeysAndSlotOrders) {
    namespace t = chat::templates;
    struct Row {
        // A reference, so the check reads the template object in the table itself and not a copy
        // of it.
        const cb::LineTemplate& line;
        const char* self_other_key;  // the key with the sides SelfOther
        const char* other_other_key;
        // The order in which the wording takes its values, as text. A wrong order would put a
        // right value into the wrong place of the sentence.
        const char* slots;
    };
    // Not every template has a key for each pair of sides. AURADISPEL, INSTAKILL and the
    // environmental ones end in SELF or OTHER after the leading unit alone, and the two kill lines
    // and the two faction lines give one key for both sides. The leech names the attacker twice
    // and has a second amount and power, because its sentence tells the loss and then the gain.
    const Row rows[] = {
        {t::kCombatHit, "COMBATHITSELFOTHER", "COMBATHITOTHEROTHER", "[Attacker, Victim, Amount]"},
        {t::kCombatHitSchool, "COMBATHITSCHOOLSELFOTHER", "COMBATHITSCHOOLOTHEROTHER", "[Attacker, Victim, Amount, School]"},
        {t::kCombatHitCrit, "COMBATHITCRITSELFOTHER", "COMBATHITCRITOTHEROTHER", "[Attacker, Victim, Amount]"},
        {t::kCombatHitCritSchool, "COMBATHITCRITSCHOOLSELFOTHER", "COMBATHITCRITSCHOOLOTHEROTHER",
         "[Attacker, Victim, Amount, School]"},
        {t::kMissed, "MISSEDSELFOTHER", "MISSEDOTHEROTHER", "[Attacker, Victim]"},
        {t::kVsBlock, "VSBLOCKSELFOTHER", "VSBLOCKOTHEROTHER", "[Attacker, Victim]"},
        {t::kVsDodge, "VSDODGESELFOTHER", "VSDODGEOTHEROTHER", "[Attacker, Victim]"},
        {t::kVsParry, "VSPARRYSELFOTHER", "VSPARRYOTHEROTHER", "[Attacker, Victim]"},
        {t::kVsEvade, "VSEVADESELFOTHER", "VSEVADEOTHEROTHER", "[Attacker, Victim]"},
        {t::kVsImmune, "VSIMMUNESELFOTHER", "VSIMMUNEOTHEROTHER", "[Attacker, Victim]"},
        {t::kVsDeflect, "VSDEFLECTSELFOTHER", "VSDEFLECTOTHEROTHER", "[Attacker, Victim]"},
        {t::kVsAbsorb, "VSABSORBSELFOTHER", "VSABSORBOTHEROTHER", "[Attacker, Victim]"},
        {t::kVsResist, "VSRESISTSELFOTHER", "VSRESISTOTHEROTHER", "[Attacker, Victim]"},
        {t::kSpellLog, "SPELLLOGSELFOTHER", "SPELLLOGOTHEROTHER", "[Attacker, Spell, Victim, Amount]"},
        {t::kSpellLogSchool, "SPELLLOGSCHOOLSELFOTHER", "SPELLLOGSCHOOLOTHEROTHER",
         "[Attacker, Spell, Victim, Amount, School]"},
        {t::kSpellLogCrit, "SPELLLOGCRITSELFOTHER", "SPELLLOGCRITOTHEROTHER", "[Attacker, Spell, Victim, Amount]"},
        {t::kSpellLogCritSchool, "SPELLLOGCRITSCHOOLSELFOTHER", "SPELLLOGCRITSCHOOLOTHEROTHER",
         "[Attacker, Spell, Victim, Amount, School]"},
        {t::kSpellLogAbsorb, "SPELLLOGABSORBSELFOTHER", "SPELLLOGABSORBOTHEROTHER", "[Attacker, Spell, Victim]"},
        {t::kSpellSplitDamage, "SPELLSPLITDAMAGESELFOTHER", "SPELLSPLITDAMAGEOTHEROTHER",
         "[Attacker, Spell, Victim, Amount]"},
        {t::kSpellResist, "SPELLRESISTSELFOTHER", "SPELLRESISTOTHEROTHER", "[Attacker, Spell, Victim]"},
        {t::kSpellDodged, "SPELLDODGEDSELFOTHER", "SPELLDODGEDOTHEROTHER", "[Attacker, Spell, Victim]"},
        {t::kSpellParried, "SPELLPARRIEDSELFOTHER", "SPELLPARRIEDOTHEROTHER", "[Attacker, Spell, Victim]"},
        {t::kSpellBlocked, "SPELLBLOCKEDSELFOTHER", "SPELLBLOCKEDOTHEROTHER", "[Attacker, Spell, Victim]"},
        {t::kSpellEvaded, "SPELLEVADEDSELFOTHER", "SPELLEVADEDOTHEROTHER", "[Attacker, Spell, Victim]"},
        {t::kSpellImmune, "SPELLIMMUNESELFOTHER", "SPELLIMMUNEOTHEROTHER", "[Attacker, Spell, Victim]"},
        {t::kSpellDeflected, "SPELLDEFLECTEDSELFOTHER", "SPELLDEFLECTEDOTHEROTHER", "[Attacker, Spell, Victim]"},
        {t::kSpellReflect, "SPELLREFLECTSELFOTHER", "SPELLREFLECTOTHEROTHER", "[Attacker, Spell, Victim]"},
        {t::kSpellMiss, "SPELLMISSSELFOTHER", "SPELLMISSOTHEROTHER", "[Attacker, Spell, Victim]"},
        {t::kPeriodicAuraDamage, "PERIODICAURADAMAGESELFOTHER", "PERIODICAURADAMAGEOTHEROTHER",
         "[Victim, Amount, School, Attacker, Spell]"},
        {t::kPeriodicAuraHeal, "PERIODICAURAHEALSELFOTHER", "PERIODICAURAHEALOTHEROTHER",
         "[Victim, Amount, Attacker, Spell]"},
        {t::kPowerGain, "POWERGAINSELFOTHER", "POWERGAINOTHEROTHER", "[Victim, Amount, Power, Attacker, Spell]"},
        {t::kHealed, "HEALEDSELFOTHER", "HEALEDOTHEROTHER", "[Attacker, Spell, Victim, Amount]"},
        {t::kHealedCrit, "HEALEDCRITSELFOTHER", "HEALEDCRITOTHEROTHER", "[Attacker, Spell, Victim, Amount]"},
        {t::kDamageShield, "DAMAGESHIELDSELFOTHER", "DAMAGESHIELDOTHEROTHER", "[Attacker, Amount, School, Victim]"},
        {t::kDispelFailed, "DISPELFAILEDSELFOTHER", "DISPELFAILEDOTHEROTHER", "[Attacker, Victim, Spell]"},
        {t::kAuraDispel, "AURADISPELSELF", "AURADISPELOTHER", "[Attacker, Spell]"},
        {t::kProcResist, "PROCRESISTSELFOTHER", "PROCRESISTOTHEROTHER", "[Victim, Attacker, Spell]"},
        {t::kImmuneSpell, "IMMUNESPELLSELFOTHER", "IMMUNESPELLOTHEROTHER", "[Victim, Attacker, Spell]"},
        {t::kItemEnchantmentAdd, "ITEMENCHANTMENTADDSELFOTHER", "ITEMENCHANTMENTADDOTHEROTHER",
         "[Attacker, Spell, Victim, Named]"},
        {t::kItemEnchantmentRemove, "ITEMENCHANTMENTREMOVESELF", "ITEMENCHANTMENTREMOVEOTHER",
         "[Spell, Attacker, Named]"},
        {t::kSpellPowerDrain, "SPELLPOWERDRAINSELFOTHER", "SPELLPOWERDRAINOTHEROTHER",
         "[Attacker, Spell, Amount, Power, Victim]"},
        {t::kSpellPowerLeech, "SPELLPOWERLEECHSELFOTHER", "SPELLPOWERLEECHOTHEROTHER",
         "[Attacker, Spell, Amount, Power, Victim, Attacker, Amount2, Power2]"},
        {t::kSpellHappinessDrain, "SPELLHAPPINESSDRAINSELF", "SPELLHAPPINESSDRAINOTHER", "[Attacker, Named, Amount]"},
        {t::kSpellExtraAttacks, "SPELLEXTRAATTACKSSELF", "SPELLEXTRAATTACKSOTHER", "[Attacker, Amount, Spell]"},
        {t::kSpellExtraAttacksSingular, "SPELLEXTRAATTACKSSELF_SINGULAR", "SPELLEXTRAATTACKSOTHER_SINGULAR",
         "[Attacker, Amount, Spell]"},
        {t::kTradeskillLog, "TRADESKILL_LOG_FIRSTPERSON", "TRADESKILL_LOG_THIRDPERSON", "[Attacker, Named]"},
        {t::kFeedPetLog, "FEEDPET_LOG_FIRSTPERSON", "FEEDPET_LOG_THIRDPERSON", "[Attacker, Named]"},
        {t::kSpellInterrupt, "SPELLINTERRUPTSELFOTHER", "SPELLINTERRUPTOTHEROTHER", "[Attacker, Victim, Spell]"},
        {t::kSpellDurabilityDamage, "SPELLDURABILITYDAMAGESELFOTHER", "SPELLDURABILITYDAMAGEOTHEROTHER",
         "[Attacker, Spell, Victim, Named]"},
        {t::kSpellDurabilityDamageAll, "SPELLDURABILITYDAMAGEALLSELFOTHER", "SPELLDURABILITYDAMAGEALLOTHEROTHER",
         "[Attacker, Spell, Victim]"},
        {t::kSpellDismissPet, "SPELLDISMISSPETSELF", "SPELLDISMISSPETOTHER", "[Attacker, Named]"},
        {t::kInstaKill, "INSTAKILLSELF", "INSTAKILLOTHER", "[Attacker, Spell]"},
        {t::kEnvironmental[0], "VSENVIRONMENTALDAMAGE_FATIGUE_SELF", "VSENVIRONMENTALDAMAGE_FATIGUE_OTHER", "[Attacker, Amount]"},
        {t::kEnvironmental[1], "VSENVIRONMENTALDAMAGE_DROWNING_SELF", "VSENVIRONMENTALDAMAGE_DROWNING_OTHER",
         "[Attacker, Amount]"},
        {t::kEnvironmental[2], "VSENVIRONMENTALDAMAGE_FALLING_SELF", "VSENVIRONMENTALDAMAGE_FALLING_OTHER", "[Attacker, Amount]"},
        {t::kEnvironmental[3], "VSENVIRONMENTALDAMAGE_LAVA_SELF", "VSENVIRONMENTALDAMAGE_LAVA_OTHER", "[Attacker, Amount]"},
        {t::kEnvironmental[4], "VSENVIRONMENTALDAMAGE_SLIME_SELF", "VSENVIRONMENTALDAMAGE_SLIME_OTHER", "[Attacker, Amount]"},
        {t::kEnvironmental[5], "VSENVIRONMENTALDAMAGE_FIRE_SELF", "VSENVIRONMENTALDAMAGE_FIRE_OTHER", "[Attacker, Amount]"},
        {t::kSelfKillOther, "SELFKILLOTHER", "SELFKILLOTHER", "[Attacker]"},
        {t::kPartyKillOther, "PARTYKILLOTHER", "PARTYKILLOTHER", "[Attacker, Victim]"},
        {t::kFactionStandingIncreased, "FACTION_STANDING_INCREASED", "FACTION_STANDING_INCREASED", "[Named, Amount]"},
        {t::kFactionStandingDecreased, "FACTION_STANDING_DECREASED", "FACTION_STANDING_DECREASED", "[Named, Amount]"},
    };
    for (const auto& r : rows) {
        // SelfOther is the player acting on someone else, OtherOther a line without the player.
        // The keys ending in OTHERSELF and SELFSELF are not checked here but appear as expected
        // keys in the line tests.
        EXPECT_EQ(cb::line_key(r.line, LineSides::SelfOther), r.self_other_key);
        EXPECT_EQ(cb::line_key(r.line, LineSides::OtherOther), r.other_other_key);
        EXPECT_EQ(cb::slot_list(r.line.slots), r.slots) << r.self_other_key;
    }
}

// ---- the shared rules ------------------------------------------------------------------------------

TEST(CombatLogChatRules, SpellTextHarmfulnessAndPowerDivisor) {
    // Built for its spell table alone; no builder runs over it.
    const Scene scene;
    struct Case {
        uint32_t spell;
        bool with_table;
        // A nullopt and an empty string are different answers: nullopt means that the spell is
        // hidden and makes no line, an empty string that no name is known and the line is still
        // made.
        std::optional<std::string> text;
        bool harmful;
    };
    // kHiddenLow appears twice: with the table it is hidden, but without it nothing can tell so,
    // and it gets the empty text. Whatever the table cannot answer counts as harmful, which is why
    // Renew turns harmful in the row without a table.
    const Case cases[] = {
        {kFireball, true, "Fireball", true},  // the plain name, without the rank
        {kRenew, true, "Renew", false},
        {kHiddenLow, true, std::nullopt, true},
        {kHiddenHigh, true, std::nullopt, false},
        {kNameless, true, std::nullopt, true},
        {kUnlisted, true, "", true},
        {kRenew, false, "", true},
        {kHiddenLow, false, "", true},
    };
    for (const auto& c : cases) {
        const auto* table = c.with_table ? &scene.spells : nullptr;
        EXPECT_EQ(chat::spell_text(table, c.spell), c.text) << c.spell << " table " << c.with_table;
        EXPECT_EQ(chat::is_harmful(table, c.spell), c.harmful) << c.spell << " table " << c.with_table;
    }
    // Indexed by power type. Type 1 is divided by 10 and type 4 by 1000, so 45 of type 1 reads as
    // 4 and 12999 of type 4 as 12. Types 5 and 6 show that a number past those still divides by 1
    // and not by 0.
    const uint32_t divisors[] = {1, 10, 1, 1, 1000, 1, 1};
    for (uint32_t type = 0; type < std::size(divisors); ++type) EXPECT_EQ(chat::power_divisor(type), divisors[type]);
}

// A line passes when either unit is within its affiliation's range; two unknown units, or no
// template, never pass.
TEST(CombatLogChatRules, RangeFilterByAffiliation) {
    struct Case {
        uint64_t attacker, victim;
        float creature_range, friend_range;
        bool queued;
    };
    // A unit passes when its distance is strictly below its range: the friend at 10 yards is
    // inside 50 but not inside 10, the far boar at 40 inside 41 but not inside 30. One unit in
    // range is enough, and it may be either one. An unknown unit adds nothing, so kNobody passes
    // only thanks to the boar beside it, and two of them fail even at a range of a million yards.
    // Ranges of 0 and -1 shut the boar out.
    const Case cases[] = {
        {kBoar, kFarBoar, 30, 50, true},     // the boar at 20 yards
        {kFarBoar, kBoar, 30, 50, true},
        {kFarBoar, kFarBoar, 30, 50, false}, // 40 yards
        {kFarBoar, kFarBoar, 41, 50, true},
        {kFarBoar, kMe, 30, 50, true},       // the player always passes
        {kFarBoar, kFarEnemy, 30, 50, false},
        {kFriend, kFarBoar, 30, 50, true},   // 10 yards
        {kFriend, kFarBoar, 30, 10, false},  // exactly at the range is outside it
        {kNobody, kBoar, 30, 50, true},
        {kNobody, kFarBoar, 30, 50, false},
        {kNobody, kNobody, 1e6f, 1e6f, false},
        {kBoar, kBoar, 0, 50, false},
        {kBoar, kBoar, -1, 50, false},
    };
    for (const auto& c : cases) {
        Scene scene;
        // The ranges are indexed by affiliation and only these two are changed. Other units keep
        // the defaults, such as the hostile player 100 yards away, which stays outside.
        scene.ranges.yards[size_t(A::Creature)] = c.creature_range;
        scene.ranges.yards[size_t(A::FriendlyPlayer)] = c.friend_range;
        // The return value and the queue are checked separately, because a caller that relies on
        // the result would go wrong if the two disagreed.
        bool queued = false;
        scene.run([&](const chat::Context& ctx, const cb::Stores& stores, const cb::Poses& poses, auto& log) {
            // The affiliations are worked out by the caller and passed in. They select the range
            // for each unit, so they have to come from the same context as the GUIDs.
            queued = chat::queue_reported(log, ctx, poses, Kind::CombatMiscInfo, &chat::templates::kCombatHit,
                                          c.attacker, chat::affiliation(c.attacker, ctx, stores), c.victim,
                                          chat::affiliation(c.victim, ctx, stores), F(), {});
        });
        EXPECT_EQ(queued, c.queued) << c.attacker << " on " << c.victim;
        EXPECT_EQ(scene.log.pending.size(), c.queued ? 1u : 0u);
    }
    Scene scene;
    scene.run([&](const chat::Context& ctx, const cb::Stores&, const cb::Poses& poses, auto& log) {
        // The player takes part in this line and would pass the range check, so the refusal can
        // only come from the null template.
        EXPECT_FALSE(chat::queue_reported(log, ctx, poses, Kind::CombatMiscInfo, nullptr, kMe, A::Me, kBoar,
                                          A::Creature, F(), {}));
    });
    EXPECT_TRUE(scene.log.pending.empty());
}

// ---- melee ------------------------------------------------------------------------------------------

Trailers no_trailers() { return Trailers{}; }

TEST(CombatLogChatLines, HitsAndMisses) {
    struct Case {
        const char* what;
        // Cases fill this by field name and leave the rest at their defaults, so each one shows
        // just the fields it is about.
        msg::AttackerState swing;
        std::vector<Line> expected;
    };
    // The miss flag 0x10 comes before the victim state: with state 5 it still gives MISSED, not
    // VSBLOCK. In state 1 without damage, 0x20 gives the absorb and comes before 0x40, the resist.
    // State 4 makes no line, with or without damage. A block keeps its amount of 12 but gets no
    // trailers, while a normal hit gets them even when all are zero. Resisted is read as signed,
    // so 0xFFFFFFEC becomes -20. School 0 leaves the school unset and picks a key without SCHOOL.
    const Case cases[] = {
        {"a plain hit by the player",
         {.attacker = kMe, .victim = kBoar, .hit_info = 0, .damage = 120, .victim_state = 1},
         {{"COMBATHITSELFOTHER", Kind::CombatSelfHits, LineSides::SelfOther, kMe, kBoar,
           F().amount(120).trailers(no_trailers()), {}}}},
        {"dodged", {.attacker = kMe, .victim = kBoar, .damage = 0, .victim_state = 2},
         {{"VSDODGESELFOTHER", Kind::CombatSelfMisses, LineSides::SelfOther, kMe, kBoar, F(), {}}}},
        {"state 4 without a flag", {.attacker = kMe, .victim = kBoar, .damage = 0, .victim_state = 4}, {}},
        {"state 4 with damage", {.attacker = kMe, .victim = kBoar, .damage = 9, .victim_state = 4}, {}},
        {"a creature on a party member's pet", {.attacker = kBoar, .victim = kMemberPet, .damage = 7, .victim_state = 1},
         {{"COMBATHITOTHEROTHER", Kind::CombatCreatureVsPartyHits, LineSides::OtherOther, kBoar, kMemberPet,
           F().amount(7).trailers(no_trailers()), {}}}},
        {"a duel with a party member", {.attacker = kMember, .victim = kMe, .damage = 30, .victim_state = 1},
         {{"COMBATHITOTHERSELF", Kind::CombatHostilePlayerHits, LineSides::OtherSelf, kMember, kMe,
           F().amount(30).trailers(no_trailers()), {}}}},
        {"a critical glancing school hit with notes",
         {.attacker = kMyPet, .victim = kBoar, .hit_info = 0x80 | 0x4000, .damage = 50, .victim_state = 1,
          .absorbed = 5, .resisted = 0xFFFFFFEC, .blocked = 3, .school = 2},
         {{"COMBATHITCRITSCHOOLOTHEROTHER", Kind::CombatPetHits, LineSides::OtherOther, kMyPet, kBoar,
           F().amount(50).trailers(Trailers{5, -20, 3, 0x80 | 0x4000}).school(2), {}}}},
        {"critical without a school", {.attacker = kBoar, .victim = kMe, .hit_info = 0x80, .damage = 8, .victim_state = 1},
         {{"COMBATHITCRITOTHERSELF", Kind::CombatCreatureVsSelfHits, LineSides::OtherSelf, kBoar, kMe,
           F().amount(8).trailers(Trailers{0, 0, 0, 0x80}), {}}}},
        {"a school hit", {.attacker = kEnemy, .victim = kFriend, .damage = 4, .victim_state = 1, .school = 6},
         {{"COMBATHITSCHOOLOTHEROTHER", Kind::CombatHostilePlayerHits, LineSides::OtherOther, kEnemy, kFriend,
           F().amount(4).trailers(no_trailers()).school(6), {}}}},
        {"the miss flag goes first", {.attacker = kMe, .victim = kBoar, .hit_info = 0x10 | 0x20, .damage = 0, .victim_state = 5},
         {{"MISSEDSELFOTHER", Kind::CombatSelfMisses, LineSides::SelfOther, kMe, kBoar, F(), {}}}},
        {"blocked whatever the damage", {.attacker = kFriend, .victim = kBoar, .damage = 12, .victim_state = 5},
         {{"VSBLOCKOTHEROTHER", Kind::CombatFriendlyPlayerMisses, LineSides::OtherOther, kFriend, kBoar,
           F().amount(12), {}}}},
        {"absorbed", {.attacker = kBoar, .victim = kMe, .hit_info = 0x20 | 0x40, .damage = 0, .victim_state = 1},
         {{"VSABSORBOTHERSELF", Kind::CombatCreatureVsSelfMisses, LineSides::OtherSelf, kBoar, kMe, F(), {}}}},
        {"resisted", {.attacker = kBoar, .victim = kMyPet, .hit_info = 0x40, .damage = 0, .victim_state = 1},
         {{"VSRESISTOTHEROTHER", Kind::CombatCreatureVsSelfMisses, LineSides::OtherOther, kBoar, kMyPet, F(), {}}}},
        {"deflected",
         {.attacker = kMemberPet, .victim = kBoar, .damage = 0, .victim_state = 8},
         {{"VSDEFLECTOTHEROTHER", Kind::CombatPartyMisses, LineSides::OtherOther, kMemberPet, kBoar, F(), {}}}},
        {"a spell swing that hit", {.attacker = kMe, .victim = kBoar, .damage = 3, .victim_state = 1, .spell_id = 78},
         {{"COMBATHITSELFOTHER", Kind::CombatSelfHits, LineSides::SelfOther, kMe, kBoar,
           F().amount(3).trailers(no_trailers()), {}}}},
        {"a spell swing that was dodged", {.attacker = kMe, .victim = kBoar, .damage = 0, .victim_state = 2, .spell_id = 78},
         {}},
        {"both units out of range", {.attacker = kFarBoar, .victim = kFarEnemy, .damage = 3, .victim_state = 1}, {}},
        {"both units unknown", {.attacker = kNobody, .victim = kNobody + 1, .damage = 3, .victim_state = 1}, {}},
    };
    for (const auto& c : cases) {
        Scene scene;
        scene.run([&](const auto& ctx, const auto& stores, const auto& poses, auto& log) {
            // A swing that carries a spell id is logged like any other when it hits, but its dodge
            // gives no line. A change to the avoidance branch has to keep that difference.
            chat::attacker_state(c.swing, ctx, stores, poses, log);
        });
        EXPECT_EQ(lines(scene.log), c.expected) << c.what;
    }
    // The four states between parry and deflect, as the dodge above.
    const std::pair<uint32_t, const char*> avoided[] = {{3, "VSPARRY"}, {6, "VSEVADE"}, {7, "VSIMMUNE"}};
    // Each state is sent twice, without damage and with 5. Both have to give the avoidance line,
    // because the state decides before the damage does. The key is put together from the stem, so
    // state 3 expects VSPARRYSELFOTHER.
    for (auto [state, stem] : avoided) {
        Scene scene;
        scene.run([&](const auto& ctx, const auto& stores, const auto& poses, auto& log) {
            chat::attacker_state({.attacker = kMe, .victim = kBoar, .damage = 0, .victim_state = state}, ctx, stores,
                                 poses, log);
            chat::attacker_state({.attacker = kMe, .victim = kBoar, .damage = 5, .victim_state = state}, ctx, stores,
                                 poses, log);
        });
        const auto seen = lines(scene.log);
        // An ASSERT, because the next lines index seen[0] and seen[1], which would read past the
        // end of a shorter vector.
        ASSERT_EQ(seen.size(), 2u) << stem;
        EXPECT_EQ(seen[0].key, std::string(stem) + "SELFOTHER");
        EXPECT_EQ(seen[1].key, std::string(stem) + "SELFOTHER");
        // An avoided swing has no trailers, even when damage came with it.
        EXPECT_FALSE(seen[1].fills.trailers);
    }
}

// ---- spell damage -----------------------------------------------------------------------------------

TEST(CombatLogChatLines, SpellDamage) {
    struct Case {
        const char* what;
        msg::SpellDamageLog log;
        std::vector<Line> expected;
        // These two come last with defaults, so only the cases about periodic lines or the spell
        // table have to set them.
        bool log_periodic = true;
        bool with_spells = true;
    };
    // Split damage is decided first: with the flag set, the critical bit set and periodic lines
    // off it still gives its own line, with neither school nor trailers. Otherwise a set flag
    // means a tick, which ignores the critical bit, leaves the blocked 7 out of its trailers and
    // takes its kind from the target. A direct hit picks its key by the critical bit 0x2 and by a
    // school other than 0, yet stores the school even when it is 0.
    const Case cases[] = {
        {"nothing at all", {.target = kBoar, .caster = kMe, .spell = kFireball},
         {{"SPELLLOGSELFOTHER", Kind::SpellSelfDamage, LineSides::SelfOther, kMe, kBoar,
           F().spell("Fireball").amount(0).trailers(no_trailers()).school(0), {}}}},
        {"a critical school hit", {.target = kMe, .caster = kEnemy, .spell = kFireball, .damage = 90, .school = 4,
                                   .absorbed = 1, .resisted = 2, .blocked = 3, .hit_info = 0x2},
         {{"SPELLLOGCRITSCHOOLOTHERSELF", Kind::SpellHostilePlayerDamage, LineSides::OtherSelf, kEnemy, kMe,
           F().spell("Fireball").amount(90).trailers(Trailers{1, 2, 3, 0}).school(4), {}}}},
        {"a critical hit without a school", {.target = kBoar, .caster = kFriend, .spell = kFireball, .damage = 9, .hit_info = 0x2},
         {{"SPELLLOGCRITOTHEROTHER", Kind::SpellFriendlyPlayerDamage, LineSides::OtherOther, kFriend, kBoar,
           F().spell("Fireball").amount(9).trailers(no_trailers()).school(0), {}}}},
        {"a school hit", {.target = kBoar, .caster = kMyPet, .spell = kFireball, .damage = 9, .school = 5},
         {{"SPELLLOGSCHOOLOTHEROTHER", Kind::SpellPetDamage, LineSides::OtherOther, kMyPet, kBoar,
           F().spell("Fireball").amount(9).trailers(no_trailers()).school(5), {}}}},
        {"all absorbed", {.target = kBoar, .caster = kMe, .spell = kFireball, .school = 2, .absorbed = 30, .blocked = 4},
         {{"SPELLLOGABSORBSELFOTHER", Kind::SpellSelfDamage, LineSides::SelfOther, kMe, kBoar,
           F().spell("Fireball").amount(0).school(2), {}}}},
        {"all blocked", {.target = kBoar, .caster = kMe, .spell = kFireball, .resisted = 5, .blocked = 4},
         {{"SPELLBLOCKEDSELFOTHER", Kind::SpellSelfDamage, LineSides::SelfOther, kMe, kBoar,
           F().spell("Fireball").amount(0).school(0), {}}}},
        {"all resisted", {.target = kMe, .caster = kBoar, .spell = kFireball, .resisted = 40},
         {{"SPELLRESISTOTHERSELF", Kind::SpellCreatureVsSelfDamage, LineSides::OtherSelf, kBoar, kMe,
           F().spell("Fireball").amount(0).school(0), {}}}},
        {"a vulnerability is no resist", {.target = kMe, .caster = kBoar, .spell = kFireball, .resisted = 0xFFFFFFF6},
         {{"SPELLLOGOTHERSELF", Kind::SpellCreatureVsSelfDamage, LineSides::OtherSelf, kBoar, kMe,
           F().spell("Fireball").amount(0).trailers(Trailers{0, -10, 0, 0}).school(0), {}}}},
        {"split damage", {.target = kMember, .caster = kBoar, .spell = kFireball, .damage = 11, .school = 3,
                          .absorbed = 1, .flag = true, .hit_info = 0x8 | 0x2},
         {{"SPELLSPLITDAMAGEOTHEROTHER", Kind::SpellCreatureVsPartyDamage, LineSides::OtherOther, kBoar, kMember,
           F().spell("Fireball").amount(11), {}}},
         false},
        {"a periodic tick", {.target = kBoar, .caster = kMe, .spell = kFireball, .damage = 14, .school = 3,
                             .absorbed = 2, .resisted = 1, .flag = true, .blocked = 7, .hit_info = 0x2},
         {{"PERIODICAURADAMAGESELFOTHER", Kind::SpellPeriodicCreatureDamage, LineSides::SelfOther, kMe, kBoar,
           F().spell("Fireball").amount(14).trailers(Trailers{2, 1, 0, 0}).school(3), {}}}},
        {"a periodic tick while they are not logged", {.target = kBoar, .caster = kMe, .spell = kFireball, .damage = 14, .flag = true},
         {}, false},
        {"a hidden spell", {.target = kBoar, .caster = kMe, .spell = kHiddenHigh, .damage = 14}, {}},
        {"a spell the table lacks", {.target = kBoar, .caster = kMe, .spell = kUnlisted, .damage = 14},
         {{"SPELLLOGSELFOTHER", Kind::SpellSelfDamage, LineSides::SelfOther, kMe, kBoar,
           F().spell("").amount(14).trailers(no_trailers()).school(0), {}}}},
        {"no spell table", {.target = kBoar, .caster = kMe, .spell = kHiddenHigh, .damage = 14},
         {{"SPELLLOGSELFOTHER", Kind::SpellSelfDamage, LineSides::SelfOther, kMe, kBoar,
           F().spell("").amount(14).trailers(no_trailers()).school(0), {}}},
         true, false},
    };
    // Without damage the reason is picked in a fixed order: absorbed 30 with blocked 4 reads as
    // absorbed, blocked 4 with resisted 5 as blocked, and resisted 40 alone as resisted.
    // 0xFFFFFFF6 is -10 as a signed number, so it is no resist, and that line stays an ordinary
    // one for 0 with -10 in its trailers. With none of the three set, the ordinary line for 0
    // appears too.
    for (const auto& c : cases) {
        Scene scene;
        scene.log_periodic = c.log_periodic;
        // Without a table the hidden spell cannot be recognised, so its line appears with an empty
        // name. Both flags have to be set before run, which reads them into the context.
        scene.with_spells = c.with_spells;
        scene.run([&](const auto& ctx, const auto& stores, const auto& poses, auto& log) {
            chat::spell_damage_log(c.log, ctx, stores, poses, log);
        });
        EXPECT_EQ(lines(scene.log), c.expected) << c.what;
    }
}

// ---- periodic ticks -----------------------------------------------------------------------------------

TEST(CombatLogChatLines, PeriodicTicks) {
    namespace tick = msg::tick;
    // A hostile player's spell on the player: damage and heals by the target's group, power gains
    // and drains by the caster's.
    const msg::PeriodicAuraLog aura{
        {tick::Damage{25, 3, 4, 5}, tick::Damage{25, 300, 0, 0}, tick::Heal{40}, tick::Energize{1, 45},
         tick::Energize{0, 7}, tick::PowerDrain{0, 100, 0.5f}, tick::PowerDrain{1, 5, 0.0f}},
        kMe, kEnemy, kFireball};
    // Seven ticks give six lines. Power 1 is divided by 10, so 45 reads as 4, and the last drain
    // of 5 comes to 0 and is dropped. The leech of 100 with multiplier 0.5 gains 50. A school of
    // 300 does not fit in a byte and is left unset instead of being cut down to 44. The 4 and 5 of
    // the first tick do not reach its line, which has no trailers.
    const std::vector<Line> expected = {
        {"PERIODICAURADAMAGEOTHERSELF", Kind::SpellPeriodicSelfDamage, LineSides::OtherSelf, kEnemy, kMe,
         F().spell("Fireball").amount(25).school(3), {}},
        {"PERIODICAURADAMAGEOTHERSELF", Kind::SpellPeriodicSelfDamage, LineSides::OtherSelf, kEnemy, kMe,
         F().spell("Fireball").amount(25), {}},
        {"PERIODICAURAHEALOTHERSELF", Kind::SpellPeriodicSelfBuffs, LineSides::OtherSelf, kEnemy, kMe,
         F().spell("Fireball").amount(40), {}},
        {"POWERGAINOTHERSELF", Kind::SpellPeriodicHostilePlayerBuffs, LineSides::OtherSelf, kEnemy, kMe,
         F().spell("Fireball").power(1).amount(4), {}},
        {"POWERGAINOTHERSELF", Kind::SpellPeriodicHostilePlayerBuffs, LineSides::OtherSelf, kEnemy, kMe,
         F().spell("Fireball").power(0).amount(7), {}},
        {"SPELLPOWERLEECHOTHERSELF", Kind::SpellPeriodicHostilePlayerDamage, LineSides::OtherSelf, kEnemy, kMe,
         F().spell("Fireball").power(0).power2(0).amount(100).amount2(50), {}},
    };
    Scene scene;
    scene.run([&](const auto& ctx, const auto& stores, const auto& poses, auto& log) {
        chat::periodic_aura_log(aura, ctx, stores, poses, log);
    });
    EXPECT_EQ(lines(scene.log), expected);

    // A hidden spell's ticks make no line at all.
    Scene hidden;
    // A copy of the same aura with only the spell changed, so nothing but the hidden spell can
    // explain the empty log.
    auto quiet = aura;
    quiet.spell = kHiddenLow;
    hidden.run([&](const auto& ctx, const auto& stores, const auto& poses, auto& log) {
        chat::periodic_aura_log(quiet, ctx, stores, poses, log);
    });
    EXPECT_TRUE(hidden.log.pending.empty());
}

// ---- heals, power gains, shields, environment ------------------------------------------------------------

TEST(CombatLogChatLines, HealsAndPowerGains) {
    struct Case {
        const char* what;
        std::variant<msg::SpellHealLog, msg::SpellEnergizeLog> message;
        std::vector<Line> expected;
    };
    // Both messages put the target ahead of the caster, while a Line has the caster as source:
    // {kMember, kMe} is the player healing the member. Power amounts are divided with the
    // remainder cut off, not rounded: 45 of type 1 gives 4, and 12999 of type 4 gives 12 where
    // rounding would give 13. Type 3 has divisor 1, so 25 stays 25.
    const Case cases[] = {
        {"a heal", msg::SpellHealLog{kMember, kMe, kRenew, 300, false},
         {{"HEALEDSELFOTHER", Kind::SpellSelfBuff, LineSides::SelfOther, kMe, kMember,
           F().spell("Renew").amount(300), {}}}},
        {"a critical heal", msg::SpellHealLog{kFriendPet, kFriend, kRenew, 310, true},
         {{"HEALEDCRITOTHEROTHER", Kind::SpellFriendlyPlayerBuff, LineSides::OtherOther, kFriend, kFriendPet,
           F().spell("Renew").amount(310), {}}}},
        {"a heal of a hidden spell", msg::SpellHealLog{kMe, kMe, kHiddenHigh, 300, false}, {}},
        {"rage", msg::SpellEnergizeLog{kMe, kMe, kRenew, 1, 45},
         {{"POWERGAINSELFSELF", Kind::SpellSelfBuff, LineSides::SelfSelf, kMe, kMe,
           F().spell("Renew").power(1).amount(4), {}}}},
        {"happiness", msg::SpellEnergizeLog{kMyPet, kMe, kRenew, 4, 12999},
         {{"POWERGAINSELFOTHER", Kind::SpellSelfBuff, LineSides::SelfOther, kMe, kMyPet,
           F().spell("Renew").power(4).amount(12), {}}}},
        {"energy", msg::SpellEnergizeLog{kEnemy, kEnemyPet, kRenew, 3, 25},
         {{"POWERGAINOTHEROTHER", Kind::SpellHostilePlayerBuff, LineSides::OtherOther, kEnemyPet, kEnemy,
           F().spell("Renew").power(3).amount(25), {}}}},
    };
    for (const auto& c : cases) {
        Scene scene;
        scene.run([&](const auto& ctx, const auto& stores, const auto& poses, auto& log) {
            // get_if returns null for the other message type, so the std::get below cannot throw
            // while the variant has just these two.
            if (const auto* heal = std::get_if<msg::SpellHealLog>(&c.message))
                chat::spell_heal_log(*heal, ctx, stores, poses, log);
            else
                chat::spell_energize_log(std::get<msg::SpellEnergizeLog>(c.message), ctx, stores, poses, log);
        });
        EXPECT_EQ(lines(scene.log), c.expected) << c.what;
    }
}

TEST(CombatLogChatLines, DamageShieldsAndEnvironmentalDamage) {
    struct Case {
        const char* what;
        std::variant<msg::DamageShield, msg::EnvironmentalDamageLog> message;
        std::vector<Line> expected;
    };
    // A shield's line has its owner as source and the unit it hurt as target, and its kind
    // separates shields of the player and the pet from all others. School 0 is stored, but 300
    // does not fit in a byte and leaves the school unset. Environmental damage has one unit, which
    // is source and target alike and gets the hit kind of a unit attacking itself: the boar gives
    // CombatCreatureVsCreatureHits. Types 0 to 5 index the template table, so 6 has to be refused
    // before the lookup.
    const Case cases[] = {
        {"the player's shield", msg::DamageShield{kMe, kBoar, 17, 2},
         {{"DAMAGESHIELDSELFOTHER", Kind::SpellDamageShieldsOnSelf, LineSides::SelfOther, kMe, kBoar,
           F().amount(17).school(2), {}}}},
        {"the pet's shield", msg::DamageShield{kMyPet, kBoar, 17, 0},
         {{"DAMAGESHIELDOTHEROTHER", Kind::SpellDamageShieldsOnSelf, LineSides::OtherOther, kMyPet, kBoar,
           F().amount(17).school(0), {}}}},
        {"a creature's shield, school out of a byte", msg::DamageShield{kBoar, kMe, 5, 300},
         {{"DAMAGESHIELDOTHERSELF", Kind::SpellDamageShieldsOnOthers, LineSides::OtherSelf, kBoar, kMe,
           F().amount(5), {}}}},
        {"a fall", msg::EnvironmentalDamageLog{kMe, 2, 140, 6, 7},
         {{"VSENVIRONMENTALDAMAGE_FALLING_SELF", Kind::CombatSelfHits, LineSides::SelfSelf, kMe, kMe,
           F().amount(140).trailers(Trailers{6, 7, 0, 0}), {}}}},
        {"lava under a friend", msg::EnvironmentalDamageLog{kFriend, 3, 300, 0, 0},
         {{"VSENVIRONMENTALDAMAGE_LAVA_OTHER", Kind::CombatFriendlyPlayerHits, LineSides::OtherOther, kFriend, kFriend,
           F().amount(300).trailers(no_trailers()), {}}}},
        {"fire under a boar", msg::EnvironmentalDamageLog{kBoar, 5, 3, 0, 0},
         {{"VSENVIRONMENTALDAMAGE_FIRE_OTHER", Kind::CombatCreatureVsCreatureHits, LineSides::OtherOther, kBoar, kBoar,
           F().amount(3).trailers(no_trailers()), {}}}},
        {"an unknown damage type", msg::EnvironmentalDamageLog{kMe, 6, 10, 0, 0}, {}},
        {"a far creature", msg::EnvironmentalDamageLog{kFarBoar, 0, 10, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        Scene scene;
        scene.run([&](const auto& ctx, const auto& stores, const auto& poses, auto& log) {
            if (const auto* shield = std::get_if<msg::DamageShield>(&c.message))
                chat::damage_shield(*shield, ctx, stores, poses, log);
            else
                chat::environmental_damage_log(std::get<msg::EnvironmentalDamageLog>(c.message), ctx, stores, poses, log);
        });
        EXPECT_EQ(lines(scene.log), c.expected) << c.what;
    }
}

// ---- drains and leeches -----------------------------------------------------------------------------------

TEST(CombatLogChatLines, DrainsAndLeeches) {
    // Ordered comparisons with this value are false, so a check that the multiplier is large
    // enough fails and a plain drain is expected.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        uint64_t caster, target;
        uint32_t spell, power, amount;
        // The share of the drained amount that the caster gains, which also decides between leech
        // and drain. 0x1p-22 is still a leech, even though its gain rounds to 0, while half of
        // that is a plain drain. A negative share leeches too.
        float multiplier;
        // Chooses between the periodic and the direct chat kinds. Key and values stay the same, as
        // the paired rage and Renew cases show.
        bool periodic;
        std::vector<Line> expected;
    };
    // Leaves deferred empty, so a line with a deferred name cannot be built with it; the pet's
    // happiness case writes its Line out in full for that reason.
    const auto drain = [](const char* key, Kind kind, LineSides sides, uint64_t from, uint64_t to, Fills fills) {
        return Line{key, kind, sides, from, to, std::move(fills), {}};
    };
    // The gain is worked out from the raw amount and divided afterwards: 450 rage at 0.5 gives 225
    // and then 22, whereas halving the shown 45 gives 22.5, which would round to 23. Halves round
    // away from zero, so 2.5 becomes 3 and -2.5 becomes -3. A gain too large for int32_t stops at
    // 2147483647, while the drained 4000000000 is kept whole. An amount that divides down to 0,
    // such as 5 rage or 999 happiness, makes no line.
    const Case cases[] = {
        {"rage, periodic", kEnemy, kMe, kFireball, 1, 45, 0, true,
         {drain("SPELLPOWERDRAINOTHERSELF", Kind::SpellPeriodicHostilePlayerDamage, LineSides::OtherSelf, kEnemy, kMe,
                F().spell("Fireball").power(1).power2(1).amount(4))}},
        {"rage, executed", kEnemy, kMe, kFireball, 1, 45, 0, false,
         {drain("SPELLPOWERDRAINOTHERSELF", Kind::SpellHostilePlayerDamage, LineSides::OtherSelf, kEnemy, kMe,
                F().spell("Fireball").power(1).power2(1).amount(4))}},
        {"too little rage", kEnemy, kMe, kFireball, 1, 5, 0, true, {}},
        {"no mana", kEnemy, kMe, kFireball, 0, 0, 0, true, {}},
        {"a sixth power", kEnemy, kMe, kFireball, 5, 500, 0, true, {}},
        {"a mana leech", kMe, kBoar, kFireball, 0, 100, 0.5f, true,
         {drain("SPELLPOWERLEECHSELFOTHER", Kind::SpellPeriodicSelfDamage, LineSides::SelfOther, kMe, kBoar,
                F().spell("Fireball").power(0).power2(0).amount(100).amount2(50))}},
        {"a half rounds away from zero", kMe, kBoar, kFireball, 0, 10, 0.25f, true,
         {drain("SPELLPOWERLEECHSELFOTHER", Kind::SpellPeriodicSelfDamage, LineSides::SelfOther, kMe, kBoar,
                F().spell("Fireball").power(0).power2(0).amount(10).amount2(3))}},
        {"a negative half too", kMe, kBoar, kFireball, 0, 10, -0.25f, true,
         {drain("SPELLPOWERLEECHSELFOTHER", Kind::SpellPeriodicSelfDamage, LineSides::SelfOther, kMe, kBoar,
                F().spell("Fireball").power(0).power2(0).amount(10).amount2(-3))}},
        {"a rage leech gains before the divisor", kMe, kBoar, kFireball, 1, 450, 0.5f, true,
         {drain("SPELLPOWERLEECHSELFOTHER", Kind::SpellPeriodicSelfDamage, LineSides::SelfOther, kMe, kBoar,
                F().spell("Fireball").power(1).power2(1).amount(45).amount2(22))}},
        {"the smallest leech", kMe, kBoar, kFireball, 0, 10, 0x1p-22f, true,
         {drain("SPELLPOWERLEECHSELFOTHER", Kind::SpellPeriodicSelfDamage, LineSides::SelfOther, kMe, kBoar,
                F().spell("Fireball").power(0).power2(0).amount(10).amount2(0))}},
        {"below the smallest leech", kMe, kBoar, kFireball, 0, 10, 0x1p-23f, true,
         {drain("SPELLPOWERDRAINSELFOTHER", Kind::SpellPeriodicSelfDamage, LineSides::SelfOther, kMe, kBoar,
                F().spell("Fireball").power(0).power2(0).amount(10))}},
        {"a huge leech saturates", kMe, kBoar, kFireball, 0, 4000000000u, 1e30f, true,
         {drain("SPELLPOWERLEECHSELFOTHER", Kind::SpellPeriodicSelfDamage, LineSides::SelfOther, kMe, kBoar,
                F().spell("Fireball").power(0).power2(0).amount(4000000000).amount2(2147483647))}},
        {"a not-a-number multiplier drains", kMe, kBoar, kFireball, 0, 10, kNaN, true,
         {drain("SPELLPOWERDRAINSELFOTHER", Kind::SpellPeriodicSelfDamage, LineSides::SelfOther, kMe, kBoar,
                F().spell("Fireball").power(0).power2(0).amount(10))}},
        {"a helpful spell, periodic", kFriend, kBoar, kRenew, 3, 20, 0, true,
         {drain("SPELLPOWERDRAINOTHEROTHER", Kind::SpellPeriodicFriendlyPlayerBuffs, LineSides::OtherOther, kFriend,
                kBoar, F().spell("Renew").power(3).power2(3).amount(20))}},
        {"a helpful spell, executed", kFriend, kBoar, kRenew, 3, 20, 0, false,
         {drain("SPELLPOWERDRAINOTHEROTHER", Kind::SpellFriendlyPlayerBuff, LineSides::OtherOther, kFriend, kBoar,
                F().spell("Renew").power(3).power2(3).amount(20))}},
        {"a pet's happiness names its owner", kEnemy, kMyPet, kFireball, 4, 12000, 0, true,
         {Line{"SPELLHAPPINESSDRAINSELF", Kind::CombatMiscInfo, LineSides::SelfOther, kMe, kMyPet, F().amount(12),
               cb::UnitGuid{kMyPet}}}},
        {"a far pet with a far owner", kMe, kStray, kFireball, 4, 12000, 0, true,
         {drain("SPELLPOWERDRAINSELFOTHER", Kind::SpellPeriodicSelfDamage, LineSides::SelfOther, kMe, kStray,
                F().spell("Fireball").power(4).power2(4).amount(12))}},
        {"happiness of a unit without an owner", kMe, kBoar, kFireball, 4, 12000, 0, false,
         {drain("SPELLPOWERDRAINSELFOTHER", Kind::SpellSelfDamage, LineSides::SelfOther, kMe, kBoar,
                F().spell("Fireball").power(4).power2(4).amount(12))}},
        {"too little happiness", kMe, kBoar, kFireball, 4, 999, 0, false, {}},
    };
    for (const auto& c : cases) {
        Scene scene;
        // The line for a pet's happiness is about owner and pet, so the enemy caster drops out and
        // the player becomes the source. The stray pet at 80 yards and its owner at 100 are both
        // out of range for such a line; an ordinary drain line is expected instead, and it passes
        // because the player is its caster. A creature without an owner also gets the ordinary
        // line.
        scene.run([&](const auto& ctx, const auto& stores, const auto& poses, auto& log) {
            // Dereferenced without a check, so a case may only use a spell that has text; for a
            // hidden one spell_text returns nullopt.
            const std::string text = *chat::spell_text(ctx.spells, c.spell);
            chat::power_drain_line(log, ctx, stores, poses, text, c.spell, c.caster,
                                   chat::affiliation(c.caster, ctx, stores), c.target,
                                   chat::affiliation(c.target, ctx, stores), c.power, c.amount, c.multiplier,
                                   c.periodic);
        });
        EXPECT_EQ(lines(scene.log), c.expected) << c.what;
    }
}

// ---- composition ----------------------------------------------------------------------------------

// An interpreter holding the fixture interface's global strings.
std::optional<quarnel_ui::script::UiScript> fixture_strings() {
    // Creating the interpreter can fail; the caller then gets nullopt and has to stop.
    auto vm = quarnel_ui::script::UiScript::create();
    if (!vm) return std::nullopt;
    for (const auto& [path, bytes] : quarnel_fixtures::installation::global_string_files()) {
        if (path.ends_with("ChatFrame.lua")) continue;
        // A file that fails to run is reported with its path but does not end the loop, so one
        // such failure can show up again as missing wording in the composed texts.
        EXPECT_TRUE(vm->run(std::string(bytes.begin(), bytes.end())).has_value()) << path;
    }
    return std::move(*vm);
}

// The lines read as the interface words them, the units named as the chat feed names them: each
// template's slot order takes the values in the places its wording expects.
TEST(CombatLogChatLines, ComposeWithTheFixtureWording) {
    auto host = fixture_strings();
    // Stops the test without an interpreter, because host is dereferenced for every line below.
    ASSERT_TRUE(host);
    Scene scene;
    // All messages go into one log and give one line each, so the order of the calls is the order
    // of the expected texts.
    scene.run([&](const auto& ctx, const auto& stores, const auto& poses, auto& log) {
        chat::attacker_state({.attacker = kMe, .victim = kBoar, .damage = 120, .victim_state = 1}, ctx, stores, poses,
                             log);
        // Covers several extras of one hit: school 2 reads as Fire, flag 0x4000 as glancing and
        // the absorbed 3 as soaked up.
        chat::attacker_state({.attacker = kBoar, .victim = kMe, .hit_info = 0x4000, .damage = 8, .victim_state = 1,
                              .absorbed = 3, .school = 2},
                             ctx, stores, poses, log);
        chat::attacker_state({.attacker = kMe, .victim = kBoar, .damage = 0, .victim_state = 2}, ctx, stores, poses,
                             log);
        // The resisted value is -10 as a signed number, which the wording shows as a bonus of +10
        // and not as a negative resist.
        chat::spell_damage_log({.target = kBoar, .caster = kMe, .spell = kFireball, .damage = 90, .school = 4,
                                .resisted = 0xFFFFFFF6, .hit_info = 0x2},
                               ctx, stores, poses, log);
        chat::periodic_aura_log({{msg::tick::Damage{14, 3, 0, 0}}, kBoar, kMe, kFireball}, ctx, stores, poses, log);
        chat::spell_heal_log({kMe, kMe, kRenew, 300, false}, ctx, stores, poses, log);
        chat::spell_log_miss({{{kBoar, 0}}, kMe, kFireball}, ctx, stores, poses, log);
        // A kill has the slain boar as source, so the boar is named through fills.attacker below.
        // The player's own kill uses that slot alone; the member's kill also takes the killer's
        // name from fills.victim.
        chat::party_kill_log({kMe, kBoar}, ctx, stores, poses, log);
        chat::party_kill_log({kMember, kBoar}, ctx, stores, poses, log);
    });
    // Holds every unit that takes part above. The at() calls below throw for any other GUID, so a
    // message about a further unit needs a name here.
    const std::map<uint64_t, std::string> names{{kMe, "Ann"}, {kBoar, "the boar"}, {kMember, "Bryn"}};
    std::vector<std::string> texts;
    for (const auto& item : scene.log.pending) {
        const auto& line = *std::get<quarnel_app::ui_chat::feed::pending::Combat>(item).line;
        // The queued line carries the units as GUIDs, so their names are filled into a copy just
        // before composing, and the line in the log stays as it was.
        Fills fills = line.fills;
        fills.attacker = names.at(line.source);
        fills.victim = names.at(line.target);
        // A line that cannot be composed becomes the text (none), so it fails as a mismatch at its
        // own place while the other texts are still compared.
        texts.push_back(cb::compose_line(host->lua(), line.line, line.sides, fills).value_or("(none)"));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "You strike the boar for 120.",
                         "the boar strikes you for 8 Fire. (glancing) (3 soaked up)",
                         "the boar steps aside.",
                         "Your Fireball hits the boar hard for 90 Frost. (+10 through a weakness)",
                         "the boar takes 14 Nature from your Fireball.",
                         "Your Renew mends you for 300.",
                         "Your Fireball misses the boar.",
                         "You bring down the boar.",
                         "the boar is brought down by Bryn.",
                     }));
}

}  // namespace
}  // namespace combat_log_chat_test
