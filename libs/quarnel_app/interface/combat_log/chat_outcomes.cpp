// The combat-log lines of what a spell did rather than how much it hurt: misses, kills, instant
// kills, resists and immunities, dispels and failed dispels, item enchantments, the effects a spell
// executed, and the lines of changed faction standings.
#include "quarnel_app/interface/combat_log/chat.hpp"

#include <cstdlib>
#include <limits>
#include <utility>
#include <variant>

#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_protocol/messages/combat.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::combat_log::chat {

namespace cb = ui_chat::combat;
namespace tpl = templates;
using A = CombatAffiliation;
using K = ChatEventKind;

namespace {

// Only the player and the player's own pet count here; a party member does not. The answer chooses
// the chat kind of miss lines.
bool own_side(A unit) { return unit == A::Me || unit == A::MyPet; }

// The spell-outcome template of a miss reason.
const LineTemplate& miss_template(uint8_t reason) {
    // Reasons 7 and 8 share the immune line. Any reason without a case, such as 0, 1, 10 or 12,
    // falls back to the plain miss, so the caller gets a template for every value. The templates
    // have static storage, so the address spell_log_miss takes of the result stays valid.
    switch (reason) {
        case 2: return tpl::kSpellResist;
        case 3: return tpl::kSpellDodged;
        case 4: return tpl::kSpellParried;
        case 5: return tpl::kSpellBlocked;
        case 6: return tpl::kSpellEvaded;
        case 7:
        case 8: return tpl::kSpellImmune;
        case 9: return tpl::kSpellDeflected;
        case 11: return tpl::kSpellReflect;
        default: return tpl::kSpellMiss;
    }
}

// Takes the text by value: a caller that needs it once moves it in, and one that reuses it for
// several lines passes a copy. The other fills keep their defaults until the caller sets them.
Fills spell_fills(std::string spell) {
    Fills fills;
    fills.spell = std::move(spell);
    return fills;
}

// A line about one unit alone, queued without the two-sided filter: it needs its unit known and
// within the range of its affiliation.
void queue_about_one(ChatLog& log, const Context& ctx, const Poses& poses, K kind, const LineTemplate& line,
                     uint64_t unit, A affiliation, Fills fills, DeferredName deferred) {
    // The unknown test stands first, so no range is looked up for an unknown affiliation. There is
    // no second unit whose distance could let the line through.
    if (affiliation == A::Unknown || !cb::in_range(unit, ctx.ranges[affiliation], ctx.self, ctx.index, poses))
        return;
    // The unit goes in as both attacker and victim because the queue call takes two sides. It may
    // return nothing, and then nothing is pushed.
    auto pending = cb::queue(kind, line, unit, affiliation, unit, affiliation, std::move(fills), std::move(deferred));
    if (pending) log.push_combat(std::move(*pending));
}

// The faction that a reputation index belongs to; the lowest id when the table gives it twice.
std::optional<uint32_t> faction_of_index(const quarnel_formats::factions::FactionCatalog& catalog, uint32_t index) {
    // The whole table is scanned and the smallest matching id kept, so the answer does not depend
    // on the table's order: if ids 72 and 47 both carry the index, 47 wins. A negative reputation
    // index is ruled out before the cast, which would turn -1 into 4294967295.
    std::optional<uint32_t> found;
    for (const auto& [id, info] : catalog.factions)
        if (info.reputation_index >= 0 && uint32_t(info.reputation_index) == index && (!found || id < *found))
            found = id;
    return found;
}

// One logged entry of an executed effect.
struct ExecutedEntry {
    // A visitor for std::visit, with one call operator per kind of entry. Its members are mostly
    // references into the message and into locals of spell_log_execute, so it must not outlive the
    // loop pass that builds it.
    const combat_msg::SpellLogExecute& msg;
    // Needed beside the entry because the entry's type alone does not tell which effect it came
    // from; the target-only overload decides by it.
    uint32_t effect;
    const std::string& spell;
    A caster;
    const Context& ctx;
    const Stores& stores;
    const Poses& poses;
    ChatLog& log;

    // The amount is handed over undivided, since power_drain_line applies the power divisor
    // itself; dividing here as well would shrink it twice. The closing false marks the line as
    // executed, so its kind comes from both units and not from the caster's periodic group.
    void operator()(const combat_msg::exec::PowerDrain& e) const {
        power_drain_line(log, ctx, stores, poses, spell, msg.spell, msg.caster, caster, e.target,
                         affiliation(e.target, ctx, stores), e.power_type, e.amount, e.multiplier, false);
    }
    // Heals and power gains are told by their own logs.
    void operator()(const combat_msg::exec::ValueWithFlag&) const {}
    // The empty overloads have to stay, because std::visit needs a callable for each alternative
    // an entry can hold.
    void operator()(const combat_msg::exec::TwoValues&) const {}
    // The line is about the unit that gains the attacks, not the caster, so the target fills both
    // sides of the speaker group. A count of 1 takes the template with the "_SINGULAR" tail; 0, 2
    // or more take the plain one.
    void operator()(const combat_msg::exec::ExtraAttacks& e) const {
        const A target = affiliation(e.target, ctx, stores);
        Fills fills = spell_fills(spell);
        fills.amount = e.count;
        queue_about_one(log, ctx, poses, spell_kind(speaker_group(target, target), true),
                        e.count == 1 ? tpl::kSpellExtraAttacksSingular : tpl::kSpellExtraAttacks, e.target, target,
                        std::move(fills), {});
    }
    // The line is about the caster and shows no spell, so the fills stay empty and the item
    // travels as an entry id to be named later.
    void operator()(const combat_msg::exec::CreateItem& e) const {
        queue_about_one(log, ctx, poses, K::SpellTradeskills, tpl::kTradeskillLog, msg.caster, caster, {},
                        cb::ItemEntry{e.item});
    }
    void operator()(const combat_msg::exec::FeedPet& e) const {
        queue_about_one(log, ctx, poses, K::SpellTradeskills, tpl::kFeedPetLog, msg.caster, caster, {},
                        cb::ItemEntry{e.item});
    }
    // The spell shown is the one that was interrupted, not the one that did it. If the interrupted
    // spell has no text, just this entry is dropped and the message's others still get their
    // lines.
    void operator()(const combat_msg::exec::Interrupt& e) const {
        auto interrupted = spell_text(ctx.spells, e.spell);
        if (!interrupted) return;
        const A target = affiliation(e.target, ctx, stores);
        queue_reported(log, ctx, poses, spell_kind(speaker_group(caster, target), true), &tpl::kSpellInterrupt,
                       msg.caster, caster, e.target, target, spell_fills(std::move(*interrupted)), {});
    }
    void operator()(const combat_msg::exec::DurabilityDamage& e) const {
        // Both are signed on the wire: a negative item with a negative slot means every item.
        const bool every_item = int32_t(e.item) < 0;
        // An item of 0xFFFFFFFF reads as -1. With a slot of 0xFFFFFFFF it gives the line for all
        // items; with slot 3 it gives none. For an item of zero or more the slot is not looked at.
        if (every_item && int32_t(e.slot) >= 0) return;
        const A target = affiliation(e.target, ctx, stores);
        // The all-items template has no slot for a name, so its deferred name stays empty; the
        // other one carries the item's entry.
        queue_reported(log, ctx, poses, spell_kind(speaker_group(caster, target), true),
                       every_item ? &tpl::kSpellDurabilityDamageAll : &tpl::kSpellDurabilityDamage, msg.caster,
                       caster, e.target, target, spell_fills(spell),
                       every_item ? DeferredName{} : DeferredName{cb::ItemEntry{e.item}});
    }
    // Of the effects logged with just a target, 102 alone makes a line. Its template names the pet
    // through the named slot, hence the target's GUID is also passed as the deferred name.
    void operator()(const combat_msg::exec::TargetOnly& e) const {
        constexpr uint32_t kDismissPet = 102;
        if (effect != kDismissPet) return;
        const A target = affiliation(e.target, ctx, stores);
        queue_reported(log, ctx, poses, K::CombatMiscInfo, &tpl::kSpellDismissPet, msg.caster, caster, e.target,
                       target, {}, cb::UnitGuid{e.target});
    }
};

}  // namespace

void spell_log_miss(const combat_msg::SpellLogMiss& msg, const Context& ctx, const Stores& stores,
                    const Poses& poses, ChatLog& log) {
    // Looked up once, before the loop: a spell without text silences the whole message. The text
    // is copied into each line's fills, because moving it would leave the second miss without a
    // spell name.
    const auto spell = spell_text(ctx.spells, msg.spell);
    if (!spell) return;
    const A caster = affiliation(msg.caster, ctx, stores);
    // The kind depends on the caster alone, so all misses of one message share it, whoever the
    // targets are.
    const K kind = own_side(caster) ? K::SpellDamageShieldsOnSelf : K::SpellDamageShieldsOnOthers;
    for (const auto& miss : msg.misses)
        queue_reported(log, ctx, poses, kind, &miss_template(miss.miss_kind), msg.caster, caster, miss.target,
                       affiliation(miss.target, ctx, stores), spell_fills(*spell), {});
}

void party_kill_log(const combat_msg::PartyKillLog& msg, const Context& ctx, const Stores& stores,
                    const Poses& poses, ChatLog& log) {
    const A killer = affiliation(msg.killer, ctx, stores);
    // Kills by the player and by party members make lines; those of any other killer, the player's
    // pet included, do not.
    const LineTemplate* line = killer == A::PartyMember ? &tpl::kPartyKillOther
                               : killer == A::Me        ? &tpl::kSelfKillOther
                                                        : nullptr;
    if (!line) return;
    // The slain unit leads the line, so it is the line's attacker.
    const A slain = affiliation(msg.victim, ctx, stores);
    // A slain unit of unknown affiliation is filed with the hostile deaths. Such a line can still
    // be queued, since the killer is known by this point.
    const bool hostile = slain == A::HostilePlayer || slain == A::HostilePet || slain == A::Creature ||
                         slain == A::Unknown;
    queue_reported(log, ctx, poses, hostile ? K::CombatHostileDeath : K::CombatFriendlyDeath, line, msg.victim, slain,
                   msg.killer, killer, {}, {});
}

void spell_insta_kill_log(const combat_msg::SpellInstaKillLog& msg, const Context& ctx, const Stores& stores,
                          const Poses& poses, ChatLog& log) {
    auto spell = spell_text(ctx.spells, msg.spell);
    if (!spell) return;
    const A target = affiliation(msg.target, ctx, stores);
    // The target stands on both sides: the message's line names no killer, and its template takes
    // just the dying unit and the spell. An unknown target therefore makes both sides unknown, and
    // queue_reported drops the line.
    queue_reported(log, ctx, poses, spell_kind(speaker_group(target, target), true), &tpl::kInstaKill, msg.target,
                   target, msg.target, target, spell_fills(std::move(*spell)), {});
}

void spell_outcome_log(const combat_msg::SpellOutcomeLog& msg, bool immune, const Context& ctx, const Stores& stores,
                       const Poses& poses, ChatLog& log) {
    // An immunity flagged as a periodic effect's follows the periodic switch.
    if (immune && msg.value != 0 && !ctx.log_periodic) return;
    auto spell = spell_text(ctx.spells, msg.spell);
    if (!spell) return;
    // The first GUID is the caster and the second the target. Both templates print the victim
    // first, but through their slot order, so the units must not be swapped here.
    const A caster = affiliation(msg.first, ctx, stores), target = affiliation(msg.second, ctx, stores);
    // An unknown spell counts as harmful, so its resist goes to the damage column too.
    const bool damage = immune || is_harmful(ctx.spells, msg.spell);
    queue_reported(log, ctx, poses, spell_kind(speaker_group(caster, target), damage),
                   immune ? &tpl::kImmuneSpell : &tpl::kProcResist, msg.first, caster, msg.second, target,
                   spell_fills(std::move(*spell)), {});
}

void spell_dispel_log(const combat_msg::SpellDispelLog& msg, const Context& ctx, const Stores& stores,
                      const Poses& poses, ChatLog& log) {
    // The unit that lost the auras leads the line.
    const A loser = affiliation(msg.first, ctx, stores), dispeller = affiliation(msg.second, ctx, stores);
    // Each removed aura gets its own line, and one without text is skipped alone: three spells
    // with one hidden give at most two lines. The dispeller is not printed, yet it still counts in
    // the range and unknown-unit tests.
    for (uint32_t id : msg.spells) {
        auto spell = spell_text(ctx.spells, id);
        if (!spell) continue;
        queue_reported(log, ctx, poses, K::SpellBreakAura, &tpl::kAuraDispel, msg.first, loser, msg.second, dispeller,
                       spell_fills(std::move(*spell)), {});
    }
}

void dispel_failed(const combat_msg::DispelFailed& msg, const Context& ctx, const Stores& stores, const Poses& poses,
                   ChatLog& log) {
    const A caster = affiliation(msg.first, ctx, stores), target = affiliation(msg.second, ctx, stores);
    for (uint32_t id : msg.spells) {
        auto spell = spell_text(ctx.spells, id);
        if (!spell) continue;
        // Harmfulness is judged for each listed spell, so the lines of one message can land in
        // different chat kinds.
        queue_reported(log, ctx, poses, spell_kind(speaker_group(caster, target), is_harmful(ctx.spells, id)),
                       &tpl::kDispelFailed, msg.first, caster, msg.second, target, spell_fills(std::move(*spell)), {});
    }
}

void enchantment_log(const combat_msg::EnchantmentLog& msg, const Context& ctx, const Stores& stores,
                     const Poses& poses, ChatLog& log) {
    auto spell = spell_text(ctx.spells, msg.spell);
    if (!spell) return;
    // By position on the wire: the first GUID enchants, the second owns the item.
    const uint64_t first = msg.target, second = msg.caster;
    const A owner = affiliation(second, ctx, stores);
    // With no enchanter the message tells of a removal. The owner then fills both sides and the
    // flag is not consulted.
    if (first == 0) {
        queue_reported(log, ctx, poses, K::SpellItemEnchantments, &tpl::kItemEnchantmentRemove, second, owner, second,
                       owner, spell_fills(std::move(*spell)), cb::ItemEntry{msg.item});
        return;
    }
    const A enchanter = affiliation(first, ctx, stores);
    // A flag of exactly 1 files the line under the buff kind of the two units' group; any other
    // value uses the general enchantment kind.
    const K kind = msg.flag == 1 ? spell_kind(speaker_group(enchanter, owner), false) : K::SpellItemEnchantments;
    queue_reported(log, ctx, poses, kind, &tpl::kItemEnchantmentAdd, first, enchanter, second, owner,
                   spell_fills(std::move(*spell)), cb::ItemEntry{msg.item});
}

void spell_log_execute(const combat_msg::SpellLogExecute& msg, const Context& ctx, const Stores& stores,
                       const Poses& poses, ChatLog& log) {
    const auto spell = spell_text(ctx.spells, msg.spell);
    // A hidden executing spell drops every entry, even an interrupt, whose line would show a
    // different spell.
    if (!spell) return;
    const A caster = affiliation(msg.caster, ctx, stores);
    for (const auto& effect : msg.effects) {
        // Built anew for each effect because it carries that effect's number; the spell text and
        // the caster's affiliation are worked out once and shared.
        const ExecutedEntry visit{msg, effect.effect, *spell, caster, ctx, stores, poses, log};
        for (const auto& entry : effect.entries) std::visit(visit, entry);
    }
}

void faction_standing(std::span<const quarnel_protocol::messages::FactionStanding> updates,
                      const net::Reputations& before, const target::relations::Factions* catalog, ChatLog& log) {
    if (!catalog) return;
    for (const auto& update : updates) {
        if (update.faction > uint32_t(std::numeric_limits<int32_t>::max())) continue;
        // An index beyond the stored entries counts as a standing of 0, so an update to 0 there
        // makes no line. The old values are only read, so an index listed twice is compared with
        // the same old standing both times.
        const int32_t old = update.faction < before.entries.size() ? before.entries[update.faction].standing : 0;
        const int32_t now = int32_t(update.standing);
        if (now == old) continue;
        // Comes after the equality test so that unchanged standings do not cost a scan of the
        // faction table.
        const auto faction = faction_of_index(catalog->catalog, update.faction);
        const auto name = faction ? catalog->catalog.faction_name(*faction) : std::nullopt;
        if (!name || name->empty()) continue;
        // Both standings are 32-bit: their difference needs the wider type.
        const int64_t delta = int64_t(now) - int64_t(old);
        // Filled by hand and pushed directly, since no units are involved and no range test
        // applies. The sides are a fixed value; the templates used here take no suffix from them.
        cb::PendingCombat line;
        line.line = delta > 0 ? tpl::kFactionStandingIncreased : tpl::kFactionStandingDecreased;
        line.fills.named = std::string(*name);
        // The direction is told by the template, so the amount is a magnitude: 3000 falling to
        // 2750 gives the decreased line with 250.
        line.fills.amount = std::llabs(delta);
        line.sides = cb::LineSides::OtherOther;
        line.kind = K::CombatFactionChange;
        log.push_combat(std::move(line));
    }
}

}  // namespace quarnel_app::combat_log::chat
