// Combat-log chat lines of spell outcomes and effects: misses, kills, instant kills, resists and
// immunities, dispels and failed dispels, item enchantments, executed effects, and the lines of
// changed faction standings.
#include "quarnel_app/interface/combat_log/chat.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "quarnel_app/tests/interface/combat_log/chat_scene.hpp"
#include "quarnel_protocol/messages/combat.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace interface_combat_log_chat_outcomes_test_file {

namespace {

using namespace combat_log_scene;
namespace msg = quarnel_protocol::messages::combat;
namespace exec = msg::exec;

// Runs one builder over a scene made for this call alone and returns what it queued, so no case
// sees lines left by another. The result holds copies and outlives the scene, which is destroyed
// on return. An empty vector means that the builder filtered everything out.
template <class Build>
std::vector<Line> lines_of(Build&& build, bool log_periodic = true) {
    Scene scene;
    // The flag and the roster entry below have to be in place before run, which builds the context
    // from the scene's members when it is called.
    scene.log_periodic = log_periodic;
    // A raid member of another subgroup is no party member.
    scene.group.roster.push_back({"Away", kStranger, 1, 0x02});
    scene.run(build);
    return lines(scene.log);
}

// Builds a Line by position, so the argument order has to follow the field order of Line. Line
// compares every field, so leaving out fills and deferred asserts that the builder set no values
// and left no name to look up.
Line about(const char* key, Kind kind, LineSides sides, uint64_t source, uint64_t target, Fills fills = {},
           DeferredName deferred = {}) {
    return Line{key, kind, sides, source, target, std::move(fills), std::move(deferred)};
}

TEST(CombatLogChatOutcomes, SpellMisses) {
    struct Case {
        const char* what;
        msg::SpellLogMiss miss;
        std::vector<Line> expected;
    };
    // Source, chat kind and spell name are the same for every reason; the key varies, and the miss
    // on the player itself also passes SelfSelf.
    const auto by_me = [](const char* key, uint64_t target, LineSides sides = LineSides::SelfOther) {
        return about(key, Kind::SpellDamageShieldsOnSelf, sides, kMe, target, F().spell("Fireball"));
    };
    // Each entry pairs a unit with a reason number, and the lines keep the order of the entries.
    // Reasons 0, 1, 10 and 12 share the plain miss, 7 and 8 the immune line; the others have their
    // own. The far boar at 40 yards keeps its line against the player but loses the one against
    // the enemy at 100 yards. A spell missing from the table keeps its line with an empty name,
    // while a hidden one loses it.
    const Case cases[] = {
        {"every reason",
         {{{kBoar, 0}, {kBoar, 1}, {kBoar, 2}, {kBoar, 3}, {kBoar, 4}, {kBoar, 5}, {kBoar, 6}, {kBoar, 7}, {kBoar, 8},
           {kBoar, 9}, {kBoar, 10}, {kBoar, 11}, {kBoar, 12}, {kMe, 2}},
          kMe,
          kFireball},
         {by_me("SPELLMISSSELFOTHER", kBoar), by_me("SPELLMISSSELFOTHER", kBoar), by_me("SPELLRESISTSELFOTHER", kBoar),
          by_me("SPELLDODGEDSELFOTHER", kBoar), by_me("SPELLPARRIEDSELFOTHER", kBoar),
          by_me("SPELLBLOCKEDSELFOTHER", kBoar), by_me("SPELLEVADEDSELFOTHER", kBoar),
          by_me("SPELLIMMUNESELFOTHER", kBoar), by_me("SPELLIMMUNESELFOTHER", kBoar),
          by_me("SPELLDEFLECTEDSELFOTHER", kBoar), by_me("SPELLMISSSELFOTHER", kBoar),
          by_me("SPELLREFLECTSELFOTHER", kBoar), by_me("SPELLMISSSELFOTHER", kBoar),
          by_me("SPELLRESISTSELFSELF", kMe, LineSides::SelfSelf)}},
        {"the pet's miss", {{{kBoar, 3}}, kMyPet, kFireball},
         {about("SPELLDODGEDOTHEROTHER", Kind::SpellDamageShieldsOnSelf, LineSides::OtherOther, kMyPet, kBoar,
                F().spell("Fireball"))}},
        {"a creature's miss, and one out of range", {{{kMe, 9}, {kFarEnemy, 9}}, kFarBoar, kUnlisted},
         {about("SPELLDEFLECTEDOTHERSELF", Kind::SpellDamageShieldsOnOthers, LineSides::OtherSelf, kFarBoar, kMe,
                F().spell(""))}},
        {"a hidden spell", {{{kBoar, 2}}, kMe, kHiddenLow}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines_of([&](const auto& ctx, const auto& stores, const auto& poses, auto& log) {
                      chat::spell_log_miss(c.miss, ctx, stores, poses, log);
                  }),
                  c.expected)
            << c.what;
}

TEST(CombatLogChatOutcomes, KillsAndInstantKills) {
    struct Case {
        const char* what;
        std::variant<msg::PartyKillLog, msg::SpellInstaKillLog> message;
        std::vector<Line> expected;
    };
    // A party kill carries the killer, then the victim, and the line swaps them: {kMe, kBoar}
    // gives source kBoar, target kMe and thus OtherSelf. The death kind follows the victim: the
    // friend and the own pet are friendly deaths, while the boar, an enemy's pet and an unknown
    // unit are hostile ones. The raid member gives no line because its roster byte 0x02 differs
    // from the player's 0x01. An instant kill has one unit, which is both source and target.
    const Case cases[] = {
        // The slain unit leads the line.
        {"the player's kill", msg::PartyKillLog{kMe, kBoar},
         {about("SELFKILLOTHER", Kind::CombatHostileDeath, LineSides::OtherSelf, kBoar, kMe)}},
        {"the player kills a friend", msg::PartyKillLog{kMe, kFriend},
         {about("SELFKILLOTHER", Kind::CombatFriendlyDeath, LineSides::OtherSelf, kFriend, kMe)}},
        {"a party member's kill of an unknown unit", msg::PartyKillLog{kMember, kNobody},
         {about("PARTYKILLOTHER", Kind::CombatHostileDeath, LineSides::OtherOther, kNobody, kMember)}},
        {"a party member kills a hostile pet", msg::PartyKillLog{kMember, kEnemyPet},
         {about("PARTYKILLOTHER", Kind::CombatHostileDeath, LineSides::OtherOther, kEnemyPet, kMember)}},
        {"a party member kills the pet", msg::PartyKillLog{kMember, kMyPet},
         {about("PARTYKILLOTHER", Kind::CombatFriendlyDeath, LineSides::OtherOther, kMyPet, kMember)}},
        {"a raid member of another subgroup", msg::PartyKillLog{kStranger, kBoar}, {}},
        {"the pet's kill", msg::PartyKillLog{kMyPet, kBoar}, {}},
        {"a creature's kill", msg::PartyKillLog{kBoar, kMe}, {}},
        {"the player is killed by a spell", msg::SpellInstaKillLog{kMe, kFireball},
         {about("INSTAKILLSELF", Kind::SpellSelfDamage, LineSides::SelfSelf, kMe, kMe, F().spell("Fireball"))}},
        {"a party member is killed by a spell", msg::SpellInstaKillLog{kMember, kUnlisted},
         {about("INSTAKILLOTHER", Kind::SpellHostilePlayerDamage, LineSides::OtherOther, kMember, kMember,
                F().spell(""))}},
        {"a far creature", msg::SpellInstaKillLog{kFarBoar, kFireball}, {}},
        {"a hidden spell", msg::SpellInstaKillLog{kMe, kNameless}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines_of([&](const auto& ctx, const auto& stores, const auto& poses, auto& log) {
                      if (const auto* kill = std::get_if<msg::PartyKillLog>(&c.message))
                          chat::party_kill_log(*kill, ctx, stores, poses, log);
                      else
                          chat::spell_insta_kill_log(std::get<msg::SpellInstaKillLog>(c.message), ctx, stores, poses,
                                                     log);
                  }),
                  c.expected)
            << c.what;
}

TEST(CombatLogChatOutcomes, ResistsAndImmunities) {
    struct Case {
        const char* what;
        msg::SpellOutcomeLog outcome;
        bool immune;
        bool log_periodic;
        std::vector<Line> expected;
    };
    // With periodic lines off, a flagged immunity is dropped, but the same immunity without the
    // flag and a flagged resist still appear. A resisted Renew goes to a buff kind, while an
    // immunity to Renew goes to a damage kind. A friendly player acting on the player is filed as
    // a hostile one, hence SpellHostilePlayerBuff in the first case.
    const Case cases[] = {
        {"a resist of a helpful spell", {kFriend, kMe, kRenew, 0}, false, true,
         {about("PROCRESISTOTHERSELF", Kind::SpellHostilePlayerBuff, LineSides::OtherSelf, kFriend, kMe,
                F().spell("Renew"))}},
        {"a resist of a harmful spell", {kMe, kBoar, kFireball, 0}, false, true,
         {about("PROCRESISTSELFOTHER", Kind::SpellSelfDamage, LineSides::SelfOther, kMe, kBoar,
                F().spell("Fireball"))}},
        {"a resist of an unknown spell", {kFriend, kBoar, kUnlisted, 0}, false, true,
         {about("PROCRESISTOTHEROTHER", Kind::SpellFriendlyPlayerDamage, LineSides::OtherOther, kFriend, kBoar,
                F().spell(""))}},
        {"an immunity to a helpful spell", {kFriend, kBoar, kRenew, 0}, true, true,
         {about("IMMUNESPELLOTHEROTHER", Kind::SpellFriendlyPlayerDamage, LineSides::OtherOther, kFriend, kBoar,
                F().spell("Renew"))}},
        {"a flagged immunity", {kBoar, kMe, kFireball, 1}, true, true,
         {about("IMMUNESPELLOTHERSELF", Kind::SpellCreatureVsSelfDamage, LineSides::OtherSelf, kBoar, kMe,
                F().spell("Fireball"))}},
        {"a flagged immunity while periodic lines are off", {kBoar, kMe, kFireball, 1}, true, false, {}},
        {"an unflagged immunity while periodic lines are off", {kBoar, kMe, kFireball, 0}, true, false,
         {about("IMMUNESPELLOTHERSELF", Kind::SpellCreatureVsSelfDamage, LineSides::OtherSelf, kBoar, kMe,
                F().spell("Fireball"))}},
        {"a flagged resist while periodic lines are off", {kBoar, kMe, kFireball, 1}, false, false,
         {about("PROCRESISTOTHERSELF", Kind::SpellCreatureVsSelfDamage, LineSides::OtherSelf, kBoar, kMe,
                F().spell("Fireball"))}},
        {"a hidden spell", {kBoar, kMe, kHiddenHigh, 0}, true, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines_of(
                      [&](const auto& ctx, const auto& stores, const auto& poses, auto& log) {
                          chat::spell_outcome_log(c.outcome, c.immune, ctx, stores, poses, log);
                      },
                      c.log_periodic),
                  c.expected)
            << c.what;
}

TEST(CombatLogChatOutcomes, DispelsAndFailedDispels) {
    // The unit that lost the auras leads a dispel line; one line per spell that is not hidden.
    const auto dispelled = lines_of([](const auto& ctx, const auto& stores, const auto& poses, auto& log) {
        chat::spell_dispel_log({{kFireball, kHiddenLow, kRenew}, kBoar, kMe}, ctx, stores, poses, log);
    });
    // Three spells go in and two lines come out, in message order: the hidden one in the middle is
    // skipped without ending the loop.
    EXPECT_EQ(dispelled, (std::vector<Line>{
                             about("AURADISPELOTHER", Kind::SpellBreakAura, LineSides::OtherSelf, kBoar, kMe,
                                   F().spell("Fireball")),
                             about("AURADISPELOTHER", Kind::SpellBreakAura, LineSides::OtherSelf, kBoar, kMe,
                                   F().spell("Renew")),
                         }));
    // Both messages write into one log, so the second, whose units stand 40 and 100 yards away,
    // has to add nothing after the lines of the first.
    const auto failed = lines_of([](const auto& ctx, const auto& stores, const auto& poses, auto& log) {
        chat::dispel_failed({{kFireball, kNameless, kRenew, kUnlisted}, kMe, kEnemy}, ctx, stores, poses, log);
        chat::dispel_failed({{kFireball}, kFarBoar, kFarEnemy}, ctx, stores, poses, log);
    });
    // The kind is chosen per spell, not per message: Fireball is harmful and gives
    // SpellSelfDamage, Renew is helpful and gives SpellSelfBuff. A spell the table lacks counts as
    // harmful and keeps its line with an empty name. The nameless spell is in the table but
    // hidden, so it has no line.
    EXPECT_EQ(failed, (std::vector<Line>{
                          about("DISPELFAILEDSELFOTHER", Kind::SpellSelfDamage, LineSides::SelfOther, kMe, kEnemy,
                                F().spell("Fireball")),
                          about("DISPELFAILEDSELFOTHER", Kind::SpellSelfBuff, LineSides::SelfOther, kMe, kEnemy,
                                F().spell("Renew")),
                          about("DISPELFAILEDSELFOTHER", Kind::SpellSelfDamage, LineSides::SelfOther, kMe, kEnemy,
                                F().spell("")),
                      }));
}

TEST(CombatLogChatOutcomes, ItemEnchantments) {
    struct Case {
        const char* what;
        msg::EnchantmentLog log;  // the first GUID, then the second, on the wire
        std::vector<Line> expected;
    };
    // A first GUID of 0 makes the message a fading: the second unit then fills both source and
    // target, and flag 1 changes nothing. With both units set, the flag has to equal 1 exactly to
    // move the line to the source's buff kind; 2 leaves it in SpellItemEnchantments. The item is
    // not named in Fills: its entry number goes into deferred.
    const Case cases[] = {
        {"an enchantment on a friend's item", {kMe, kFriend, 4711, kRenew, 0},
         {about("ITEMENCHANTMENTADDSELFOTHER", Kind::SpellItemEnchantments, LineSides::SelfOther, kMe, kFriend,
                F().spell("Renew"), cb::ItemEntry{4711})}},
        {"a flagged enchantment", {kFriend, kMe, 4711, kRenew, 1},
         {about("ITEMENCHANTMENTADDOTHERSELF", Kind::SpellHostilePlayerBuff, LineSides::OtherSelf, kFriend, kMe,
                F().spell("Renew"), cb::ItemEntry{4711})}},
        {"a flag byte other than 1", {kFriend, kMe, 4711, kRenew, 2},
         {about("ITEMENCHANTMENTADDOTHERSELF", Kind::SpellItemEnchantments, LineSides::OtherSelf, kFriend, kMe,
                F().spell("Renew"), cb::ItemEntry{4711})}},
        {"an enchantment fading", {0, kMe, 4711, kRenew, 1},
         {about("ITEMENCHANTMENTREMOVESELF", Kind::SpellItemEnchantments, LineSides::SelfSelf, kMe, kMe,
                F().spell("Renew"), cb::ItemEntry{4711})}},
        {"fading from a far unit", {0, kFarEnemy, 4711, kRenew, 0}, {}},
        {"a hidden spell", {kMe, kFriend, 4711, kHiddenHigh, 0}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines_of([&](const auto& ctx, const auto& stores, const auto& poses, auto& log) {
                      chat::enchantment_log(c.log, ctx, stores, poses, log);
                  }),
                  c.expected)
            << c.what;
}

TEST(CombatLogChatOutcomes, ExecutedEffects) {
    struct Case {
        const char* what;
        // The effect number matters as well as the entry type: the same TargetOnly entry gives a
        // dismissal under 102 and nothing under 1.
        msg::ExecuteEffect effect;
        std::vector<Line> expected;
        uint64_t caster = kMe;
    };
    constexpr uint32_t kEveryItem = 0xFFFFFFFF;  // -1
    // Extra attacks put the entry's unit, not the caster, on both sides, and a count of 1 picks
    // the singular key. Created items and pet food put the caster on both sides. An interrupt
    // shows the spell of its entry, Renew, in place of the executed Fireball, yet stays in a
    // damage kind. Durability damage with both numbers at kEveryItem gives the line for all items,
    // item 7 gives a line that names it, and kEveryItem with 5 gives none.
    const Case cases[] = {
        {"a drain", {8, {exec::PowerDrain{kBoar, 30, 0, 0.0f}}},
         {about("SPELLPOWERDRAINSELFOTHER", Kind::SpellSelfDamage, LineSides::SelfOther, kMe, kBoar,
                F().spell("Fireball").power(0).power2(0).amount(30))}},
        {"heals and power gains", {10, {exec::ValueWithFlag{kMe, 30, false}, exec::TwoValues{kMe, 1, 2}}}, {}},
        {"one extra attack for the player", {19, {exec::ExtraAttacks{kMe, 1}}},
         {about("SPELLEXTRAATTACKSSELF_SINGULAR", Kind::SpellSelfDamage, LineSides::SelfSelf, kMe, kMe,
                F().spell("Fireball").amount(1))}},
        {"three for a party member", {19, {exec::ExtraAttacks{kMember, 3}}},
         {about("SPELLEXTRAATTACKSOTHER", Kind::SpellHostilePlayerDamage, LineSides::OtherOther, kMember, kMember,
                F().spell("Fireball").amount(3))}},
        {"extra attacks for units out of range or unknown",
         {19, {exec::ExtraAttacks{kFarBoar, 2}, exec::ExtraAttacks{kNobody, 2}}}, {}},
        {"a created item", {24, {exec::CreateItem{2589}}},
         {about("TRADESKILL_LOG_FIRSTPERSON", Kind::SpellTradeskills, LineSides::SelfSelf, kMe, kMe, {},
                cb::ItemEntry{2589})}},
        {"a pet fed by a friend", {101, {exec::FeedPet{117}}},
         {about("FEEDPET_LOG_THIRDPERSON", Kind::SpellTradeskills, LineSides::OtherOther, kFriend, kFriend, {},
                cb::ItemEntry{117})},
         kFriend},
        {"an item created far away", {24, {exec::CreateItem{2589}}}, {}, kFarEnemy},
        {"an interrupt names the interrupted spell", {68, {exec::Interrupt{kBoar, kRenew}, exec::Interrupt{kBoar, kHiddenLow}}},
         {about("SPELLINTERRUPTSELFOTHER", Kind::SpellSelfDamage, LineSides::SelfOther, kMe, kBoar, F().spell("Renew"))}},
        {"durability damage",
         {111, {exec::DurabilityDamage{kEnemy, kEveryItem, kEveryItem}, exec::DurabilityDamage{kEnemy, kEveryItem, 5},
                exec::DurabilityDamage{kEnemy, 7, 5}}},
         {about("SPELLDURABILITYDAMAGEALLSELFOTHER", Kind::SpellSelfDamage, LineSides::SelfOther, kMe, kEnemy,
                F().spell("Fireball")),
          about("SPELLDURABILITYDAMAGESELFOTHER", Kind::SpellSelfDamage, LineSides::SelfOther, kMe, kEnemy,
                F().spell("Fireball"), cb::ItemEntry{7})}},
        {"a dismissed pet", {102, {exec::TargetOnly{kMyPet}}},
         {about("SPELLDISMISSPETSELF", Kind::CombatMiscInfo, LineSides::SelfOther, kMe, kMyPet, {},
                cb::UnitGuid{kMyPet})}},
        {"another plain-target effect", {1, {exec::TargetOnly{kMyPet}}}, {}},
    };
    for (const auto& c : cases) {
        const msg::SpellLogExecute log{c.caster, kFireball, {c.effect}};
        EXPECT_EQ(lines_of([&](const auto& ctx, const auto& stores, const auto& poses, auto& chat_log) {
                      chat::spell_log_execute(log, ctx, stores, poses, chat_log);
                  }),
                  c.expected)
            << c.what;
    }
    // A hidden executed spell logs none of its effects.
    const msg::SpellLogExecute hidden{kMe, kHiddenLow, {{19, {exec::ExtraAttacks{kMe, 1}}}, {68, {exec::Interrupt{kBoar, kRenew}}}}};
    // Under Fireball these two effects do give lines, so the empty result comes from the executed
    // spell alone, even though the interrupt names a visible one.
    EXPECT_TRUE(lines_of([&](const auto& ctx, const auto& stores, const auto& poses, auto& log) {
                    chat::spell_log_execute(hidden, ctx, stores, poses, log);
                }).empty());
}

TEST(CombatLogChatOutcomes, FactionStandings) {
    quarnel_app::target::relations::Factions factions;
    // The catalog is keyed by faction id, while updates address a faction by its reputation index.
    // A nullopt leaves faction_names without the id and an empty string stores an empty name;
    // neither gives a line.
    const auto faction = [&](uint32_t id, int32_t index, std::optional<std::string> name) {
        quarnel_formats::factions::FactionInfo info;
        info.reputation_index = index;
        factions.catalog.factions[id] = info;
        if (name) factions.catalog.faction_names[id] = *name;
    };
    faction(72, 0, "Stormhold");
    faction(76, 1, "Ashcliff");
    faction(81, 2, std::nullopt);
    faction(90, 3, "Edgewatch");
    faction(95, 5, "Far Shore");
    faction(96, 6, "");
    // An index of -1 must match no update, not even 0xFFFFFFFF, which turns into -1 when read as a
    // signed number.
    faction(97, -1, "No standing");
    quarnel_app::net::Reputations before;
    // The position in this list is the reputation index, and the second number is the standing
    // before the updates. It ends at index 3, so the update for index 5 counts from 0.
    before.entries = {{0x01, 1200}, {0x01, 0}, {0x01, -500}, {0x01, std::numeric_limits<int32_t>::min()}};

    // Each update holds an index and the new standing, and the line shows the difference. Index 0
    // goes from 1200 to 1150, a decrease of 50; index 3 goes from -2147483648 to 2147483647, an
    // increase of 4294967295, which a 32-bit signed subtraction could not hold.
    const std::vector<quarnel_protocol::messages::FactionStanding> updates = {
        {0, 1150},                                  // down by 50
        {1, 0},                                     // unchanged
        {2, 100},                                   // a faction without a name
        {3, uint32_t(std::numeric_limits<int32_t>::max())},  // the widest change
        {5, 10},                                    // beyond the list: from 0
        {7, 10},                                    // no faction has that index
        {0x80000000u, 5},
        {6, 3},                                     // an empty name
        {0xFFFFFFFFu, 5},
    };
    // The amount has no sign, because the key tells the direction. No units take part, so source
    // and target are 0 and the sides OtherOther.
    const auto standing = [](const char* key, const char* name, int64_t amount) {
        return about(key, Kind::CombatFactionChange, LineSides::OtherOther, 0, 0, F().named(name).amount(amount));
    };
    quarnel_app::ui_chat::feed::ChatLog log;
    chat::faction_standing(updates, before, &factions, log);
    EXPECT_EQ(lines(log), (std::vector<Line>{
                              standing("FACTION_STANDING_DECREASED", "Stormhold", 50),
                              standing("FACTION_STANDING_INCREASED", "Edgewatch", 4294967295),
                              standing("FACTION_STANDING_INCREASED", "Far Shore", 10),
                          }));

    quarnel_app::ui_chat::feed::ChatLog without;
    // Without a faction catalog no index can be turned into a name, so the same updates have to
    // queue nothing and the null pointer must not be read.
    chat::faction_standing(updates, before, nullptr, without);
    EXPECT_TRUE(without.pending.empty());
}

}  // namespace
}  // namespace interface_combat_log_chat_outcomes_test_file
