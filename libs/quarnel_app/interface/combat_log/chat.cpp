// The chat kinds, the shared rules and queueing of combat-log lines, and the builders of hits,
// spell damage, periodic ticks, heals, power gains and drains, damage shields and environmental
// damage.
#include "quarnel_app/interface/combat_log/chat.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <variant>

#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_protocol/messages/combat.hpp"

namespace quarnel_app::combat_log::chat {

namespace cb = ui_chat::combat;
namespace tpl = templates;
using A = CombatAffiliation;
using K = ChatEventKind;

namespace {

// Melee and spell kinds by speaker group: hits, misses, damage, buff.
struct SpeakerKinds {
    // Hits and misses are picked by melee_kind, damage and buff by spell_kind.
    K hits, misses, damage, buff;
};
// Indexed by the numeric value of SpeakerGroup, so the rows must stay in the order of that enum. A
// row out of place would send lines to another group's chat kinds.
constexpr SpeakerKinds kSpeakerKinds[] = {
    {K::CombatSelfHits, K::CombatSelfMisses, K::SpellSelfDamage, K::SpellSelfBuff},
    {K::CombatPetHits, K::CombatPetMisses, K::SpellPetDamage, K::SpellPetBuff},
    {K::CombatPartyHits, K::CombatPartyMisses, K::SpellPartyDamage, K::SpellPartyBuff},
    {K::CombatFriendlyPlayerHits, K::CombatFriendlyPlayerMisses, K::SpellFriendlyPlayerDamage,
     K::SpellFriendlyPlayerBuff},
    {K::CombatHostilePlayerHits, K::CombatHostilePlayerMisses, K::SpellHostilePlayerDamage,
     K::SpellHostilePlayerBuff},
    {K::CombatCreatureVsSelfHits, K::CombatCreatureVsSelfMisses, K::SpellCreatureVsSelfDamage,
     K::SpellCreatureVsSelfBuff},
    {K::CombatCreatureVsPartyHits, K::CombatCreatureVsPartyMisses, K::SpellCreatureVsPartyDamage,
     K::SpellCreatureVsPartyBuff},
    {K::CombatCreatureVsCreatureHits, K::CombatCreatureVsCreatureMisses, K::SpellCreatureVsCreatureDamage,
     K::SpellCreatureVsCreatureBuff},
};

// The over-time counterpart of SpeakerKinds. It has no pet row, since kPeriodicGroups folds each
// pet into its owner's group.
struct PeriodicKinds {
    K damage, buffs;
};
// Indexed by the numeric value of PeriodicGroup, so the row order must match that enum.
constexpr PeriodicKinds kPeriodicKinds[] = {
    {K::SpellPeriodicSelfDamage, K::SpellPeriodicSelfBuffs},
    {K::SpellPeriodicPartyDamage, K::SpellPeriodicPartyBuffs},
    {K::SpellPeriodicFriendlyPlayerDamage, K::SpellPeriodicFriendlyPlayerBuffs},
    {K::SpellPeriodicHostilePlayerDamage, K::SpellPeriodicHostilePlayerBuffs},
    {K::SpellPeriodicCreatureDamage, K::SpellPeriodicCreatureBuffs},
};

// The periodic group of each affiliation, in affiliation order.
constexpr PeriodicGroup kPeriodicGroups[] = {
    PeriodicGroup::Self,           PeriodicGroup::Self,          PeriodicGroup::Party,         PeriodicGroup::Party,
    PeriodicGroup::FriendlyPlayer, PeriodicGroup::FriendlyPlayer, PeriodicGroup::HostilePlayer,
    PeriodicGroup::HostilePlayer,  PeriodicGroup::Creature,      PeriodicGroup::Creature,
};
// Ties the table to Unknown being the last affiliation, the value periodic_group clamps to. A new
// affiliation before it stops the build until the table gets its entry.
static_assert(std::size(kPeriodicGroups) == size_t(A::Unknown) + 1);

// The player, the player's pet and the own subgroup with its pets.
bool on_players_side(A unit) {
    // Friendly players outside the group do not count, nor do their pets.
    return unit == A::Me || unit == A::MyPet || unit == A::PartyMember || unit == A::PartyPet;
}

// A spell line of the two units, in the damage or the buff column.
K spell_kind_of(A attacker, A victim, bool damage) { return spell_kind(speaker_group(attacker, victim), damage); }

// The gained amount of a leech: the product in double precision, narrowed to a float, rounded half
// away from zero and saturated to a signed 32-bit integer (NaN gives 0).
int32_t leeched(float multiplier, uint32_t amount) {
    // With multiplier 1.5 and amount 15 the product 22.5 becomes 23; with -1.5 it becomes -23.
    const double rounded = std::round(double(float(double(multiplier) * double(amount))));
    // Must come before the clamp and the cast, because clamp does not remove a NaN and converting
    // one to an integer is undefined.
    if (std::isnan(rounded)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // Clamped while still a double, which holds both limits exactly. Casting a value outside the
    // range first would be undefined.
    return int32_t(std::clamp(rounded, lo, hi));
}

// The school of a tick or a shield, carried as a word: only a byte names a school.
std::optional<uint8_t> school_byte(uint32_t school) {
    // Narrowing alone would wrap, so 257 would pass for school 1; here it gives no school.
    return school < 256 ? std::optional<uint8_t>(uint8_t(school)) : std::nullopt;
}

}  // namespace

// ---- chat kinds -----------------------------------------------------------------------------------

SpeakerGroup speaker_group(A attacker, A victim) {
    // Matters only for party members, friendly players, creatures and unknown attackers. For the
    // others the attacker alone decides the group.
    const bool players_side = on_players_side(victim);
    switch (attacker) {
        // The player and the player's pet keep their own groups whoever the victim is, a duel
        // opponent included.
        case A::Me: return SpeakerGroup::Self;
        case A::MyPet: return SpeakerGroup::Pet;
        // A party member or a friendly player fighting the player's side is in a duel.
        case A::PartyMember: return players_side ? SpeakerGroup::HostilePlayer : SpeakerGroup::Party;
        // Pets do not follow the duel rule of their owners: a party pet stays in Party and a
        // friendly pet in FriendlyPlayer, even against the player's side.
        case A::PartyPet: return SpeakerGroup::Party;
        case A::FriendlyPlayer: return players_side ? SpeakerGroup::HostilePlayer : SpeakerGroup::FriendlyPlayer;
        case A::FriendlyPet: return SpeakerGroup::FriendlyPlayer;
        case A::HostilePlayer:
        case A::HostilePet: return SpeakerGroup::HostilePlayer;
        case A::Creature:
        case A::Unknown: break;
    }
    // Reached by creatures and unknown attackers. A creature hitting the player's pet gives
    // CreatureVsSelf, a party pet CreatureVsParty, and a friendly player outside the group
    // CreatureVsCreature.
    if (!players_side) return SpeakerGroup::CreatureVsCreature;
    return victim == A::Me || victim == A::MyPet ? SpeakerGroup::CreatureVsSelf : SpeakerGroup::CreatureVsParty;
}

K melee_kind(SpeakerGroup group, bool hit) {
    // The index is not checked; the group must be one that has a row, as those from speaker_group
    // are meant to be.
    const auto& kinds = kSpeakerKinds[size_t(group)];
    return hit ? kinds.hits : kinds.misses;
}

K spell_kind(SpeakerGroup group, bool damage) {
    const auto& kinds = kSpeakerKinds[size_t(group)];
    return damage ? kinds.damage : kinds.buff;
}

// Takes one unit, not a pair; the caller chooses whether that is the caster or the target. A value
// beyond Unknown is treated as Unknown and so lands in the Creature group.
PeriodicGroup periodic_group(A unit) { return kPeriodicGroups[std::min(size_t(unit), size_t(A::Unknown))]; }

K periodic_kind(PeriodicGroup group, bool damage) {
    const auto& kinds = kPeriodicKinds[size_t(group)];
    return damage ? kinds.damage : kinds.buffs;
}

// ---- shared rules ---------------------------------------------------------------------------------

bool is_harmful(const quarnel_formats::spells::SpellCatalog* spells, uint32_t spell) {
    // Without a catalogue or an entry the spell counts as harmful, so its line goes to the damage
    // column.
    const auto* display = spells ? spells->get(spell) : nullptr;
    return !display || display->is_harmful();
}

// Amounts of types 1 and 4 arrive in finer units than the log shows: 250 of type 1 is shown as 25,
// and 5000 of type 4 as 5. Callers divide as integers, so the remainder is dropped.
uint32_t power_divisor(uint32_t power_type) {
    switch (power_type) {
        case 1: return 10;
        case 4: return 1000;
        default: return 1;
    }
}

CombatAffiliation affiliation(uint64_t guid, const Context& ctx, const Stores& stores) {
    return cb::classify(guid, ctx.self, ctx.group, ctx.index, stores, ctx.factions, ctx.reputations);
}

// The common exit of the builders. Each unit is measured against the range of its own affiliation,
// and one unit within range is enough. The result tells whether a line was really queued, which
// power_drain_line uses to choose its fallback.
bool queue_reported(ChatLog& log, const Context& ctx, const Poses& poses, K kind, const LineTemplate* line,
                    uint64_t attacker, A attacker_affiliation, uint64_t victim, A victim_affiliation, Fills fills,
                    DeferredName deferred) {
    const bool near = cb::in_range(attacker, ctx.ranges[attacker_affiliation], ctx.self, ctx.index, poses) ||
                      cb::in_range(victim, ctx.ranges[victim_affiliation], ctx.self, ctx.index, poses);
    // A null template means there is nothing to tell.
    if (!near || !line) return false;
    auto pending = cb::queue(kind, *line, attacker, attacker_affiliation, victim, victim_affiliation, std::move(fills),
                             std::move(deferred));
    // Queueing can also decline the line; the log is then left untouched and the caller gets
    // false.
    if (!pending) return false;
    log.push_combat(std::move(*pending));
    return true;
}

void power_drain_line(ChatLog& log, const Context& ctx, const Stores& stores, const Poses& poses,
                      std::string_view spell, uint32_t spell_id, uint64_t caster, A caster_affiliation, uint64_t target,
                      A target_affiliation, uint32_t power_type, uint32_t amount, float multiplier, bool periodic) {
    constexpr uint32_t kHappiness = 4;
    // Power types above 4 get no line at all.
    if (power_type > kHappiness) return;
    if (power_type == kHappiness) {
        // A pet's happiness drained is told about its owner when that line can be shown.
        const auto entity = ctx.index.find(target);
        // The target may be absent from the index or have no store; both lead to no owner and on
        // to the ordinary drain line.
        const net::ObjectStore* pet = entity ? stores.store(*entity) : nullptr;
        const auto owner = pet ? pet->fields.unit_owner(false) : std::nullopt;
        if (owner && *owner != 0) {
            Fills fills;
            fills.amount = amount / power_divisor(kHappiness);
            // The owner takes the attacker's place, and the pet is passed as a guid for the
            // deferred name. Returning only on success matters: if the owner's line is out of
            // range or declined, the general line below still gets its chance.
            if (queue_reported(log, ctx, poses, K::CombatMiscInfo, &tpl::kSpellHappinessDrain, *owner,
                               affiliation(*owner, ctx, stores), target, target_affiliation, std::move(fills),
                               cb::UnitGuid{target}))
                return;
        }
    }
    const uint32_t divisor = power_divisor(power_type);
    // Less than one shown unit would print as 0. For type 1, 9 is dropped and 10 is shown as 1.
    if (amount < divisor) return;

    // Anything smaller is the server's way of saying "no leech".
    const bool leech = std::fabs(multiplier) >= 0x1p-22f;
    Fills fills;
    fills.spell = std::string(spell);
    // The same type fills both slots, as a leech gains the power it drains.
    fills.power = power_type;
    fills.power2 = power_type;
    fills.amount = amount / divisor;
    // Multiplied and rounded before the division. With type 1, amount 250 and multiplier 0.5 the
    // drain shows 25, and the gain is 125 / 10 = 12. The divisor is cast to signed because a
    // negative gain would otherwise turn into a huge unsigned number.
    if (leech) fills.amount2 = leeched(multiplier, amount) / int32_t(divisor);

    const bool harmful = is_harmful(ctx.spells, spell_id);
    // A periodic drain is grouped by its caster, unlike the damage and heal ticks in
    // periodic_aura_log, which go by the target.
    const K kind = periodic ? periodic_kind(periodic_group(caster_affiliation), harmful)
                            : spell_kind_of(caster_affiliation, target_affiliation, harmful);
    queue_reported(log, ctx, poses, kind, leech ? &tpl::kSpellPowerLeech : &tpl::kSpellPowerDrain, caster,
                   caster_affiliation, target, target_affiliation, std::move(fills), {});
}

// ---- the builders -----------------------------------------------------------------------------------

namespace {

// The melee template of a swing; none for an outcome the log does not tell.
const LineTemplate* melee_template(const combat_msg::AttackerState& msg) {
    constexpr uint32_t kMiss = 0x10, kAbsorbed = 0x20, kResisted = 0x40, kCritical = 0x80;
    constexpr uint32_t kHitState = 1, kBlockedState = 5;
    // The order of these tests is the precedence. The miss bit beats everything, and a blocked
    // state beats any damage in the message.
    if (msg.hit_info & kMiss) return &tpl::kMissed;
    if (msg.victim_state == kBlockedState) return &tpl::kVsBlock;
    // Maps the remaining victim states to their lines. A state not listed gives null, and
    // attacker_state then writes nothing.
    const auto avoided = [&]() -> const LineTemplate* {
        switch (msg.victim_state) {
            case 2: return &tpl::kVsDodge;
            case 3: return &tpl::kVsParry;
            case 6: return &tpl::kVsEvade;
            case 7: return &tpl::kVsImmune;
            case 8: return &tpl::kVsDeflect;
            default: return nullptr;
        }
    };
    // Damage makes a hit line only in the hit state; in another state the avoidance line is used,
    // if there is one. Damage 30 in state 1 with bit 0x80 and school 0 gives kCombatHitCrit.
    if (msg.damage > 0) {
        if (msg.victim_state != kHitState) return avoided();
        const bool crit = (msg.hit_info & kCritical) != 0, school = msg.school != 0;
        if (crit) return school ? &tpl::kCombatHitCritSchool : &tpl::kCombatHitCrit;
        return school ? &tpl::kCombatHitSchool : &tpl::kCombatHit;
    }
    // Without damage, absorbed is tested before resisted, and both before the victim state. A
    // plain hit state with zero damage and neither bit ends in null, so no line is shown.
    if (msg.hit_info & kAbsorbed) return &tpl::kVsAbsorb;
    if (msg.hit_info & kResisted) return &tpl::kVsResist;
    return avoided();
}

// Goes by the stem's prefix, so a new hit template has to keep it. Otherwise its lines would take
// the misses kind and lose their trailers.
bool is_hit_line(const LineTemplate& line) { return line.stem.starts_with("COMBATHIT"); }

// The direct spell-damage template of a message that is neither split nor periodic.
const LineTemplate& direct_damage_template(const combat_msg::SpellDamageLog& msg) {
    // The critical bit of spell messages, not the 0x80 that melee_template tests.
    constexpr uint32_t kCritical = 0x2;
    // A fully stopped hit names one cause, absorb before block before resist. With none of them it
    // falls through to an ordinary damage line with amount 0.
    if (msg.damage == 0) {
        if (msg.absorbed != 0) return tpl::kSpellLogAbsorb;
        if (msg.blocked != 0) return tpl::kSpellBlocked;
        // Read as signed, so a value with the top bit set is negative and does not count as a
        // resist.
        if (int32_t(msg.resisted) > 0) return tpl::kSpellResist;
    }
    const bool school = msg.school != 0;
    if (msg.hit_info & kCritical) return school ? tpl::kSpellLogCritSchool : tpl::kSpellLogCrit;
    return school ? tpl::kSpellLogSchool : tpl::kSpellLog;
}

}  // namespace

void attacker_state(const combat_msg::AttackerState& msg, const Context& ctx, const Stores& stores,
                    const Poses& poses, ChatLog& log) {
    // A spell's swing shows only when it hit; its other outcomes come with the spell's own log.
    if (msg.spell_id != 0 && msg.victim_state != 1) return;
    const LineTemplate* line = melee_template(msg);
    if (!line) return;
    const A attacker = affiliation(msg.attacker, ctx, stores), victim = affiliation(msg.victim, ctx, stores);
    const bool hit = is_hit_line(*line);
    Fills fills;
    fills.amount = msg.damage;
    // School 0 leaves the fill empty, matching the templates without a school that melee_template
    // chooses for it.
    if (msg.school != 0) fills.school = msg.school;
    // Absorbed, resisted and blocked parts are added to hits only; the avoidance lines go out
    // without trailers.
    if (hit) fills.trailers = cb::Trailers{msg.absorbed, int32_t(msg.resisted), msg.blocked, msg.hit_info};
    queue_reported(log, ctx, poses, melee_kind(speaker_group(attacker, victim), hit), line, msg.attacker, attacker,
                   msg.victim, victim, std::move(fills), {});
}

void spell_damage_log(const combat_msg::SpellDamageLog& msg, const Context& ctx, const Stores& stores,
                      const Poses& poses, ChatLog& log) {
    constexpr uint32_t kSplit = 0x8;
    auto spell = spell_text(ctx.spells, msg.spell);
    // A spell without text gets no line, as each template here needs its name.
    if (!spell) return;
    const bool split = (msg.hit_info & kSplit) != 0;
    // Only periodic damage obeys log_periodic. Split is tested first, so a split message with the
    // flag set is still shown when periodic logging is off.
    if (!split && msg.flag && !ctx.log_periodic) return;
    const A caster = affiliation(msg.caster, ctx, stores), target = affiliation(msg.target, ctx, stores);
    // Every template here names the spell, the periodic tick's too.
    Fills fills;
    fills.spell = std::move(*spell);
    fills.amount = msg.damage;
    if (split) {
        // Split damage takes neither school nor trailers and is always in the damage column of the
        // speaker's group.
        queue_reported(log, ctx, poses, spell_kind_of(caster, target, true), &tpl::kSpellSplitDamage, msg.caster,
                       caster, msg.target, target, std::move(fills), {});
        return;
    }
    if (msg.flag) {
        fills.school = msg.school;
        // The blocked part and the hit flags are passed as 0, so a tick can report only its
        // absorbed and resisted parts.
        fills.trailers = cb::Trailers{msg.absorbed, int32_t(msg.resisted), 0, 0};
        // The target chooses the periodic group, so a tick on the player is a Self line whoever
        // cast it.
        queue_reported(log, ctx, poses, periodic_kind(periodic_group(target), true), &tpl::kPeriodicAuraDamage,
                       msg.caster, caster, msg.target, target, std::move(fills), {});
        return;
    }
    const LineTemplate& line = direct_damage_template(msg);
    fills.school = msg.school;
    // Templates are told apart by address. This works because line is a reference to the shared
    // constant; a copy would match none of them, and the trailers would vanish.
    const bool with_trailers = &line == &tpl::kSpellLog || &line == &tpl::kSpellLogSchool ||
                               &line == &tpl::kSpellLogCrit || &line == &tpl::kSpellLogCritSchool;
    if (with_trailers)
        fills.trailers = cb::Trailers{msg.absorbed, int32_t(msg.resisted), msg.blocked, 0};
    queue_reported(log, ctx, poses, spell_kind_of(caster, target, true), &line, msg.caster, caster, msg.target, target,
                   std::move(fills), {});
}

void periodic_aura_log(const combat_msg::PeriodicAuraLog& msg, const Context& ctx, const Stores& stores,
                       const Poses& poses, ChatLog& log) {
    const auto spell = spell_text(ctx.spells, msg.spell);
    if (!spell) return;
    const A caster = affiliation(msg.caster, ctx, stores), target = affiliation(msg.target, ctx, stores);
    // Each tick's template names the aura's spell.
    const auto queue_tick = [&](K kind, const LineTemplate& line, Fills fills) {
        fills.spell = *spell;
        queue_reported(log, ctx, poses, kind, &line, msg.caster, caster, msg.target, target, std::move(fills), {});
    };
    // Each tick becomes a line of its own, in message order. A tick of a kind not tested below is
    // passed over without stopping the rest.
    for (const auto& tick : msg.ticks) {
        if (const auto* d = std::get_if<combat_msg::tick::Damage>(&tick)) {
            Fills fills;
            fills.amount = d->amount;
            // A school word of 256 or more leaves the school unset.
            fills.school = school_byte(d->school);
            queue_tick(periodic_kind(periodic_group(target), true), tpl::kPeriodicAuraDamage, std::move(fills));
        } else if (const auto* h = std::get_if<combat_msg::tick::Heal>(&tick)) {
            Fills fills;
            fills.amount = h->amount;
            queue_tick(periodic_kind(periodic_group(target), false), tpl::kPeriodicAuraHeal, std::move(fills));
        } else if (const auto* e = std::get_if<combat_msg::tick::Energize>(&tick)) {
            Fills fills;
            fills.power = e->power_type;
            fills.amount = e->amount / power_divisor(e->power_type);
            // Gains are grouped by the caster, while the damage and heal ticks above use the
            // target.
            queue_tick(periodic_kind(periodic_group(caster), false), tpl::kPowerGain, std::move(fills));
        } else if (const auto* p = std::get_if<combat_msg::tick::PowerDrain>(&tick)) {
            // Does not go through queue_tick, because the drain builder sets the spell name itself
            // and chooses between drain, leech and happiness lines. The final true selects the
            // periodic kinds.
            power_drain_line(log, ctx, stores, poses, *spell, msg.spell, msg.caster, caster, msg.target, target,
                             p->power_type, p->amount, p->multiplier, true);
        }
    }
}

void spell_heal_log(const combat_msg::SpellHealLog& msg, const Context& ctx, const Stores& stores,
                    const Poses& poses, ChatLog& log) {
    auto spell = spell_text(ctx.spells, msg.spell);
    if (!spell) return;
    const A caster = affiliation(msg.caster, ctx, stores), target = affiliation(msg.target, ctx, stores);
    Fills fills;
    fills.spell = std::move(*spell);
    fills.amount = msg.amount;
    // Heals take the buff column of the speaker's group, critical or not; only the template
    // differs.
    queue_reported(log, ctx, poses, spell_kind_of(caster, target, false),
                   msg.critical ? &tpl::kHealedCrit : &tpl::kHealed, msg.caster, caster, msg.target, target,
                   std::move(fills), {});
}

void spell_energize_log(const combat_msg::SpellEnergizeLog& msg, const Context& ctx, const Stores& stores,
                        const Poses& poses, ChatLog& log) {
    auto spell = spell_text(ctx.spells, msg.spell);
    if (!spell) return;
    const A caster = affiliation(msg.caster, ctx, stores), target = affiliation(msg.target, ctx, stores);
    Fills fills;
    fills.spell = std::move(*spell);
    fills.power = msg.power_type;
    fills.amount = msg.amount / power_divisor(msg.power_type);
    // Uses the same template as the energize tick, but the kind comes from caster and target
    // together, not from the caster's periodic group.
    queue_reported(log, ctx, poses, spell_kind_of(caster, target, false), &tpl::kPowerGain, msg.caster, caster,
                   msg.target, target, std::move(fills), {});
}

void damage_shield(const combat_msg::DamageShield& msg, const Context& ctx, const Stores& stores, const Poses& poses,
                   ChatLog& log) {
    // The shield's owner fills the attacker's place in the line, since it deals the damage; the
    // unit that struck it is the victim.
    const A owner = affiliation(msg.source, ctx, stores), victim = affiliation(msg.victim, ctx, stores);
    Fills fills;
    fills.amount = msg.damage;
    fills.school = school_byte(msg.school);
    // Only the owner decides the kind. A shield on a party member is one of the others, even when
    // the player is the one hurt by it.
    const K kind = owner == A::Me || owner == A::MyPet ? K::SpellDamageShieldsOnSelf : K::SpellDamageShieldsOnOthers;
    queue_reported(log, ctx, poses, kind, &tpl::kDamageShield, msg.source, owner, msg.victim, victim,
                   std::move(fills), {});
}

void environmental_damage_log(const combat_msg::EnvironmentalDamageLog& msg, const Context& ctx,
                              const Stores& stores, const Poses& poses, ChatLog& log) {
    // The type indexes kEnvironmental below, so values past its end must be turned away first.
    if (msg.damage_type >= std::size(tpl::kEnvironmental)) return;
    const A unit = affiliation(msg.unit, ctx, stores);
    Fills fills;
    fills.amount = msg.damage;
    fills.trailers = cb::Trailers{msg.absorbed, int32_t(msg.resisted), 0, 0};
    // The unit is both attacker and victim, since nobody else caused the damage. For the player
    // this gives the Self hits, for a creature the CreatureVsCreature hits.
    queue_reported(log, ctx, poses, melee_kind(speaker_group(unit, unit), true),
                   &tpl::kEnvironmental[msg.damage_type], msg.unit, unit, msg.unit, unit, std::move(fills), {});
}

}  // namespace quarnel_app::combat_log::chat
