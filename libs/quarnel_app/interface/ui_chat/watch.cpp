/*
 * Turns changes of unit fields into pending combat chat lines: auras gained, faded or stacked,
 * deaths, and loyalty changes of the player's pet. Each of the three systems reads the field
 * changes with its own reader, picks out the fields it knows and classifies the unit relative to
 * the player. Aura and death lines take their chat kind from that affiliation and pass through
 * queue_one, which drops units out of range; loyalty lines go straight to the log. While the
 * player's GUID is unknown, the changes are marked as read and produce nothing.
 */
#include "quarnel_app/interface/ui_chat/watch.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_formats/spells/catalog.hpp"

namespace quarnel_app::ui_chat::combat::watch {

namespace {

using A = CombatAffiliation;
using K = event::ChatEventKind;

// The unit fields watched, in the served game's numbering.
constexpr uint16_t kHealth = 22;
// One field per aura slot: fields 47 to 94 are slots 0 to 47. Slots 0 to 31 hold helpful auras, so
// field 79, slot 32, is the first harmful one.
constexpr uint16_t kAuraSlots = 47, kAuraSlotCount = 48, kFirstHarmfulSlot = 32;
// Four one-byte counters per field, so 12 fields cover the 48 slots: byte 2 of field 114 belongs
// to slot 6.
constexpr uint16_t kAuraApplications = 113, kAuraApplicationFields = 12;
constexpr uint16_t kBytes1 = 138;

constexpr Slot kAttackerSpell[] = {Slot::Attacker, Slot::Spell};
constexpr Slot kSpellAttacker[] = {Slot::Spell, Slot::Attacker};
constexpr Slot kAttackerSpellAmount[] = {Slot::Attacker, Slot::Spell, Slot::Amount};
constexpr Slot kAttacker[] = {Slot::Attacker};

constexpr LineTemplate kGainedHelpful{SuffixMode::SelfOrOther, "AURAADDED", "HELPFUL", kAttackerSpell};
constexpr LineTemplate kGainedHarmful{SuffixMode::SelfOrOther, "AURAADDED", "HARMFUL", kAttackerSpell};
// One template serves helpful and harmful auras alike, and it lists the spell before the unit, the
// reverse of the gain lines.
constexpr LineTemplate kFaded{SuffixMode::SelfOrOther, "AURAREMOVED", "", kSpellAttacker};
constexpr LineTemplate kStackHelpful{SuffixMode::SelfOrOther, "AURAAPPLICATIONADDED", "HELPFUL", kAttackerSpellAmount};
constexpr LineTemplate kStackHarmful{SuffixMode::SelfOrOther, "AURAAPPLICATIONADDED", "HARMFUL", kAttackerSpellAmount};
constexpr LineTemplate kDies{SuffixMode::SelfOrOther, "UNITDIES", "", kAttacker};
// Takes no self or other suffix because death_lines never picks it for the player.
constexpr LineTemplate kDestroyed{SuffixMode::NoSuffix, "UNITDESTROYEDOTHER", "", kAttacker};
constexpr LineTemplate kLoyaltyGain{SuffixMode::NoSuffix, "PET_LOYALTY_GAIN", "", {}};
constexpr LineTemplate kLoyaltyLoss{SuffixMode::NoSuffix, "PET_LOYALTY_LOSS", "", {}};

// The chat kinds of one affiliation's aura and death lines.
struct Kinds {
    // The first two serve both gains and stacks, chosen by whether the slot is helpful or harmful;
    // a fade or a death has a single kind.
    K buffs, damage, faded, death;
};
// Indexed by the numeric value of CombatAffiliation, so the rows must follow that enum's order;
// moving either one alone would send lines to the wrong chat kinds.
constexpr std::array<Kinds, 10> kKinds{{
    {K::SpellPeriodicSelfBuffs, K::SpellPeriodicSelfDamage, K::SpellAuraGoneSelf, K::CombatFriendlyDeath},
    {K::SpellPeriodicSelfBuffs, K::SpellPeriodicSelfDamage, K::SpellAuraGoneParty, K::CombatFriendlyDeath},
    {K::SpellPeriodicPartyBuffs, K::SpellPeriodicPartyDamage, K::SpellAuraGoneParty, K::CombatFriendlyDeath},
    {K::SpellPeriodicPartyBuffs, K::SpellPeriodicPartyDamage, K::SpellAuraGoneParty, K::CombatFriendlyDeath},
    {K::SpellPeriodicFriendlyPlayerBuffs, K::SpellPeriodicFriendlyPlayerDamage, K::SpellAuraGoneOther,
     K::CombatFriendlyDeath},
    {K::SpellPeriodicFriendlyPlayerBuffs, K::SpellPeriodicFriendlyPlayerDamage, K::SpellAuraGoneOther,
     K::CombatFriendlyDeath},
    {K::SpellPeriodicHostilePlayerBuffs, K::SpellPeriodicHostilePlayerDamage, K::SpellAuraGoneOther,
     K::CombatHostileDeath},
    {K::SpellPeriodicHostilePlayerBuffs, K::SpellPeriodicHostilePlayerDamage, K::SpellAuraGoneOther,
     K::CombatHostileDeath},
    {K::SpellPeriodicCreatureBuffs, K::SpellPeriodicCreatureDamage, K::SpellAuraGoneOther, K::CombatHostileDeath},
    {K::SpellPeriodicCreatureBuffs, K::SpellPeriodicCreatureDamage, K::SpellAuraGoneOther, K::CombatHostileDeath},
}};
// A value beyond the table uses the last row instead of reading past the end: 12 gives row 9.
const Kinds& kinds_of(A a) { return kKinds[std::min(size_t(a), kKinds.size() - 1)]; }

// The summon effects whose creature counts as a totem or summoned object.
constexpr uint32_t kSummonEffects[] = {50, 74, 87, 88, 89, 90, 104, 105, 106, 107};

// The field numbers above are read as health or loyalty only on these two object types.
bool is_unit(const net::FieldChanged& change) { return change.object_type == 3 || change.object_type == 4; }

bool harmful_slot(uint16_t slot) { return slot >= kFirstHarmfulSlot; }

// Judged by the first effect of the spell that created the unit. If the creating spell, the
// catalog or the spell's entry is missing, the answer is false and the unit gets the ordinary
// death line.
bool summoned_object(const net::ObjectStore& store, const quarnel_formats::spells::SpellCatalog* catalog) {
    const auto spell = store.fields.unit_created_by_spell();
    const auto* display = spell && catalog ? catalog->get(*spell) : nullptr;
    return display && std::ranges::find(kSummonEffects, display->effect_kinds[0]) != std::end(kSummonEffects);
}

// One aura line about a unit: named by the spell rule, then range-checked and queued.
void queue_aura(feed::ChatLog& log, const WatchCtx& ctx, const Poses& poses, K kind, const LineTemplate& line,
                uint64_t guid, A affiliation, uint32_t spell, int64_t amount = 0) {
    // A spell for which no name comes back gives no line at all, rather than one with a gap.
    auto name = spell_text(ctx.catalog(), spell);
    if (!name) return;
    Fills fills;
    fills.spell = std::move(*name);
    fills.amount = amount;
    queue_one(log, ctx, poses, kind, line, guid, affiliation, (*ctx.ranges)[affiliation], std::move(fills),
              {});
}

// Step 2 of the aura lines: the gain of the new spell, then the fade of the old one.
void slot_change_lines(feed::ChatLog& log, const WatchCtx& ctx, const Stores& stores, const Poses& poses,
                       const net::FieldChanged& change, uint16_t slot) {
    const A affiliation = ctx.classify(change.guid, stores);
    const Kinds& kinds = kinds_of(affiliation);
    const bool harmful = harmful_slot(slot);
    // Both tests can hold for one change: 100 to 200 gives the gain of 200 and then the fade of
    // 100, while 0 to 200 gives only a gain and 200 to 0 only a fade.
    if (change.new_value != 0)
        queue_aura(log, ctx, poses, harmful ? kinds.damage : kinds.buffs, harmful ? kGainedHarmful : kGainedHelpful,
                   change.guid, affiliation, change.new_value);
    if (change.old_value != 0)
        queue_aura(log, ctx, poses, kinds.faded, kFaded, change.guid, affiliation, change.old_value);
}

// Step 3 of the aura lines: every byte of an applications field that rose names its slot's stack.
void stack_lines(feed::ChatLog& log, const WatchCtx& ctx, const Stores& stores, const Poses& poses,
                 const net::FieldChanged& change, uint16_t field_slot,
                 const std::vector<std::pair<engine::Entity, uint16_t>>& slot_changes) {
    // The change carries only the counters; which spell sits in the slot has to come from the
    // unit's present fields.
    const net::ObjectStore* store = stores.store(change.entity);
    if (!store) return;
    for (uint16_t byte = 0; byte < 4; ++byte) {
        // Example for field_slot 3: 0x0100 to 0x0200 raises byte 1 from 1 to 2, which names slot
        // 13, and the other three bytes are equal and skipped.
        const uint8_t before = uint8_t(change.old_value >> (8 * byte));
        const uint8_t after = uint8_t(change.new_value >> (8 * byte));
        if (after <= before) continue;
        const uint16_t slot = uint16_t(field_slot * 4 + byte);
        // A slot whose spell changed in the same frame already has its gain line; its counter
        // rising with it is not a further stack.
        if (std::ranges::find(slot_changes, std::pair{change.entity, slot}) != slot_changes.end()) continue;
        const auto aura = store->fields.unit_aura(uint8_t(slot));
        if (!aura) continue;
        const A affiliation = ctx.classify(change.guid, stores);
        const Kinds& kinds = kinds_of(affiliation);
        const bool harmful = harmful_slot(slot);
        // The counter is one lower than the number shown, so a rise from 0 to 1 is announced as 2.
        queue_aura(log, ctx, poses, harmful ? kinds.damage : kinds.buffs, harmful ? kStackHarmful : kStackHelpful,
                   change.guid, affiliation, aura->spell_id, int64_t(after) + 1);
    }
}

// Lines about units need the player: without the player's GUID there is nobody to be near and no
// reader of the log (the arena's units die without a player GUID), so the frame's changes are
// passed over rather than piled up.
bool passed_over(const WatchCtx& ctx, engine::MessageReader<net::FieldChanged>& changes) {
    if (ctx.self->guid) return false;
    changes.mark_all_read();
    return true;
}

// Runs `body` over the chat log, which counts as changed only when a line was queued.
template <class Body>
void writing(engine::ResMut<feed::ChatLog>& log, Body&& body) {
    auto& chat = log.bypass_change_detection();
    const size_t before = chat.pending.size();
    body(chat);
    if (chat.pending.size() != before) log.edit();
}

}  // namespace

CombatAffiliation WatchCtx::classify(uint64_t guid, const Stores& stores) const {
    // The faction data is optional and goes in as a null pointer when absent.
    return combat::classify(guid, self->guid, *group, *index, stores, factions ? &(*factions).get() : nullptr,
                            *reputations);
}

// Null until spell data is present; summoned_object then answers false.
const quarnel_formats::spells::SpellCatalog* WatchCtx::catalog() const {
    return spells ? &(*spells)->catalog : nullptr;
}

void queue_one(feed::ChatLog& log, const WatchCtx& ctx, const Poses& poses, event::ChatEventKind kind,
               const LineTemplate& line, uint64_t guid, CombatAffiliation affiliation, float range, Fills fills,
               DeferredName deferred) {
    // Distance is judged now, when the change is seen, and not when the line is later shown.
    if (!in_range(guid, range, ctx.self->guid, *ctx.index, poses)) return;
    PendingCombat pending;
    pending.line = line;
    pending.fills = std::move(fills);
    pending.deferred = std::move(deferred);
    pending.source = guid;
    pending.target = 0;
    pending.attempts = 0;
    // Tells the later formatting whether the unit is the player or somebody else.
    pending.sides = affiliation == A::Me ? LineSides::SelfOther : LineSides::OtherOther;
    pending.kind = kind;
    log.push_combat(std::move(pending));
}

void aura_lines(WatchCtx ctx, ObjectQuery objects, engine::MessageReader<net::FieldChanged> changes,
                PoseQuery poses, engine::ResMut<feed::ChatLog> log) {
    if (passed_over(ctx, changes)) return;
    // The whole frame is taken as a list because it is walked twice; reading message by message
    // would leave nothing for the second pass.
    const std::vector<const net::FieldChanged*> frame = changes.read();
    if (frame.empty()) return;
    const QueryStores stores(objects);
    const QueryPoses positions(poses);
    writing(log, [&](feed::ChatLog& chat) {
        // Filled completely before any stack is looked at, so a counter change that arrives ahead
        // of its slot's spell change is still recognised.
        std::vector<std::pair<engine::Entity, uint16_t>> slot_changes;
        for (const net::FieldChanged* change : frame) {
            // Empty for fields outside the aura range; field 50 gives slot 3.
            const auto slot = change->unit_array_slot(kAuraSlots, kAuraSlotCount);
            if (!slot) continue;
            slot_changes.emplace_back(change->entity, *slot);
            slot_change_lines(chat, ctx, stores, positions, *change, *slot);
        }
        for (const net::FieldChanged* change : frame) {
            const auto field_slot = change->unit_array_slot(kAuraApplications, kAuraApplicationFields);
            if (field_slot) stack_lines(chat, ctx, stores, positions, *change, *field_slot, slot_changes);
        }
    });
}

void death_lines(WatchCtx ctx, ObjectQuery objects, engine::MessageReader<net::FieldChanged> changes,
                 PoseQuery poses, engine::ResMut<feed::ChatLog> log) {
    if (passed_over(ctx, changes)) return;
    const QueryStores stores(objects);
    const QueryPoses positions(poses);
    writing(log, [&](feed::ChatLog& chat) {
        while (const net::FieldChanged* change = changes.next()) {
            // Only the step from some health to none counts: 35 to 0 is a death, while 35 to 10 or
            // a unit already at 0 is not.
            if (!is_unit(*change) || change->field != kHealth || change->old_value == 0 || change->new_value != 0)
                continue;
            const net::ObjectStore* store = stores.store(change->entity);
            if (!store) continue;
            const A affiliation = ctx.classify(change->guid, stores);
            // The player is excluded first, so the player's own death always uses the ordinary
            // template.
            const bool destroyed = affiliation != A::Me && summoned_object(*store, ctx.catalog());
            queue_one(chat, ctx, positions, kinds_of(affiliation).death, destroyed ? kDestroyed : kDies, change->guid,
                      affiliation, ctx.ranges->death(), {}, {});
        }
    });
}

// No range check and no poses here: the only unit reported is the player's own pet.
void pet_loyalty_lines(WatchCtx ctx, ObjectQuery objects, engine::MessageReader<net::FieldChanged> changes,
                       engine::ResMut<feed::ChatLog> log) {
    if (passed_over(ctx, changes)) return;
    const QueryStores stores(objects);
    while (const net::FieldChanged* change = changes.next()) {
        if (!is_unit(*change) || change->field != kBytes1) continue;
        // Loyalty is the second byte of the field: 0x0200 to 0x0300 reads as 2 to 3, a gain.
        // Changes in the other three bytes leave both values equal and are dropped below.
        const uint8_t before = uint8_t(change->old_value >> 8);
        const uint8_t after = uint8_t(change->new_value >> 8);
        // A zero on either side means the value is just being filled in or cleared, which is
        // neither a gain nor a loss.
        if (before == 0 || after == 0 || before == after) continue;
        // Classified last, after the cheap byte tests have dropped the changes that cannot give a
        // line.
        if (ctx.classify(change->guid, stores) != A::MyPet) continue;
        PendingCombat pending;
        pending.line = after > before ? kLoyaltyGain : kLoyaltyLoss;
        pending.sides = LineSides::OtherOther;
        pending.kind = K::CombatMiscInfo;
        // edit() is reached only with a line in hand, so the log does not count as changed in
        // frames without one.
        log.edit().push_combat(std::move(pending));
    }
}

}  // namespace quarnel_app::ui_chat::combat::watch
