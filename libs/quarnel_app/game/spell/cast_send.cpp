/*
 * Carries a cast from request to client command through send_bound, whose numbered steps read
 * resources of the ECS world and end the pass at the first one that applies. When a spell needs a
 * click, send_bound parks it in SpellTargeting and returns; commit_targeted later sends it with
 * the picked target and does the in-flight and cooldown bookkeeping that was still open. What must
 * survive between calls lives in world resources and not in CastLadder: a pass records the running
 * auto-repeat or the queued melee spell, and the next pass compares against it. The detail helpers
 * gather those resources per call and turn missing ones into skipped work.
 */
#include "quarnel_app/game/spell/cast_send.hpp"

#include <optional>

#include "engine/core/log.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/creature_anim/auto_attack.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/game/spell/usable.hpp"
#include "quarnel_app/game/spell/validator.hpp"
#include "quarnel_app/session/ui_action/error_queues.hpp"
#include "quarnel_app/game/ui_action/refusals.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::spell::cast_send {

namespace detail {

const engine::log::Target kLog{"quarnel_app::spell::cast_send"};

using quarnel_app::net::ClientCommand;
using CK = quarnel_app::net::ClientCommandKind;
using quarnel_formats::spells::SpellDisplay;
namespace items_msg = quarnel_protocol::messages::items;

// First attribute word.
constexpr uint32_t kRanged = 0x2;
// Two bits in one mask: the tests compare against zero, so either bit is enough to make a spell
// next-swing.
constexpr uint32_t kNextSwing = 0x4 | 0x400;
constexpr uint32_t kCastableDead = 0x00800000;
constexpr uint32_t kCastableMounted = 0x01000000;
// Second attribute word.
constexpr uint32_t kChannelled = 0x4 | 0x40;
// Treated like next-swing in two places: a direct press is held while the player is not engaged,
// and a sent cast at a unit may start the swing.
constexpr uint32_t kMeleeOpener = 0x200;
constexpr uint32_t kComboPoints = 0x00100000 | 0x00400000;
// Third attribute word.
constexpr uint32_t kAutoRepeat = 0x20;
// Works in two steps: it holds a direct press while the player is not engaged, and it keeps the
// cast from starting the melee swing after the send.
constexpr uint32_t kNoAutoAttack = 0x00100000;
// Fourth attribute word.
constexpr uint32_t kMainHand = 0x400;
constexpr uint32_t kOffHand = 0x01000000;
constexpr uint32_t kWandShot = 0x00400000;

constexpr uint32_t kTradeSkill = 47;
constexpr uint8_t kRogue = 4;

// An unknown spell counts as not next-swing, so it is neither queued nor checked as a duplicate.
// With attributes 0x400 the mask 0x404 leaves 0x400, which is true.
bool next_swing(const SpellDisplay* s) { return s && (s->attributes & kNextSwing) != 0; }
// A spell cast blocks later casts unless it is ranged, auto-repeat or next-swing; an unknown spell blocks.
bool blocks(const SpellDisplay* s) {
    // Example: attributes 0x2 against the joined mask 0x406 leaves 0x2, so the cast does not
    // block; attributes 0x10 leave 0, and the cast blocks unless the auto-repeat bit is set.
    return !s || ((s->attributes & (kRanged | kNextSwing)) == 0 && (s->attributes_ex2 & kAutoRepeat) == 0);
}

const mods::SpellModifiers& modifiers(const engine::World& w) {
    // Static, because the function returns a reference that must outlive the call. Callers get an
    // empty set when the resource is absent and need no null check.
    static const mods::SpellModifiers kNone;
    const auto* m = w.res<mods::SpellModifiers>();
    return m ? *m : kNone;
}

// The resource for writing, created when absent; marked changed.
template <class R>
R& edit(engine::World& w) {
    w.init_resource<R>();
    return *w.res_mut<R>();
}

// A per-call view of the world. The pointers are null when their resource is absent and the
// methods then do nothing, so the ladder can call them unconditionally. Build a new one for each
// pass rather than storing it.
struct Env {
    engine::World& w;
    quarnel_app::net::NetCommands* net;
    ui_action::CastErrors* errors;
    std::optional<engine::Entity> player;

    void send(ClientCommand c) {
        // The result is dropped on purpose of the signature: a caller cannot learn from here
        // whether the command was taken, and the ladder's bookkeeping goes on either way.
        if (net) (void)net->send(std::move(c));
    }
    void refuse(uint32_t spell, uint8_t code) {
        if (errors) errors->push_local(spell, code);
    }
    // Ends auto-repeat on this side through the attack code. Its marker removals are applied at
    // once, before the ladder's own edits that follow (a new repeat arms its marker afresh).
    void cancel_auto_repeat() {
        // Without the network resource the repeat stays as it is. Past this point AutoRepeatActive
        // is dereferenced unchecked, so the resource must already exist; send_bound creates it
        // before any step that can come here.
        if (!net) return;
        engine::CommandQueue queue;
        engine::Commands commands(w, queue);
        creature_anim::cancel_auto_repeat_local(player, *w.res_mut<inflight::AutoRepeatActive>(), commands, *net);
        queue.apply(w);
    }
    // The melee swing started here, as every other local attack start does it.
    void start_attack(uint64_t target) {
        if (!net) return;
        engine::CommandQueue queue;
        engine::Commands commands(w, queue);
        engine::MessageWriter<creature_anim::SheathRequest> sheaths(&w.add_message<creature_anim::SheathRequest>());
        creature_anim::start_attack_local(player, target, false, false, *w.res_mut<inflight::AutoRepeatActive>(),
                                          sheaths, commands, *net);
        // The attack code only records its entity changes in the queue; they reach the world here,
        // before the method returns.
        queue.apply(w);
    }
    // The running auto-repeat spell when it is a wand shot.
    std::optional<uint32_t> running_wand(const inflight::AutoRepeatActive& auto_repeat, const ui_action::Spells* spells) {
        // Empty when nothing repeats, when the catalog or the spell row is missing, or when the
        // repeating spell lacks the wand bit. Other auto-repeat spells are therefore not stopped
        // by the steps that ask this.
        if (!auto_repeat.spell) return std::nullopt;
        const auto* s = spells ? spells->get(*auto_repeat.spell) : nullptr;
        if (s && (s->attributes_ex3 & kWandShot)) return auto_repeat.spell;
        return std::nullopt;
    }
};

Env env(engine::World& w) {
    Env e{w, w.res_mut<quarnel_app::net::NetCommands>(), w.res_mut<ui_action::CastErrors>(), std::nullopt};
    // Takes the first entity marked as the own player. If there is none, player stays empty and
    // the steps that need the entity or its fields are skipped.
    for (auto [p] : w.query<engine::Entity, engine::With<quarnel_app::net::SelfPlayer>>()) {
        e.player = p;
        break;
    }
    return e;
}

// Returns a pointer into the component, or null when there is no entity or no store on it. Callers
// read null as "unknown" and skip the check instead of refusing.
const cast_target::ObjectFields* store_of(engine::World& w, std::optional<engine::Entity> e) {
    const auto* s = e ? w.get<quarnel_app::net::ObjectStore>(*e) : nullptr;
    return s ? &s->fields : nullptr;
}

void arm(engine::World& w, uint32_t spell, const SpellDisplay* s, bool item, inflight::Instant now) {
    auto* pending = w.res_mut<inflight::PendingCast>();
    if (!pending) return;
    // An item use is armed through its own call and carries no blocking flag; for a plain spell,
    // blocks decides whether it holds up later casts.
    if (item) pending->arm_item(spell, now);
    else pending->arm(spell, now, blocks(s));
}

void gcd(engine::World& w, uint32_t spell, const SpellDisplay* s, inflight::Instant now) {
    auto* cds = w.res_mut<cooldowns::Cooldowns>();
    // Needs both the spell row and the cooldown resource, otherwise no global cooldown starts. The
    // modifiers go in as a pointer that may be null.
    if (s && cds) cds->start_gcd(spell, *s, now, w.res<mods::SpellModifiers>());
}

}  // namespace detail

// The movement bit 0x00200000 selects which requirement is tested, so one call checks just one of
// the two. Example: a spell with aura_interrupt_flags 0x80 gives 0x50 while that bit is set, and
// passes while it is clear, because then only 0x100 is looked for.
std::optional<uint8_t> cast_water_refusal(uint32_t move_flags, const quarnel_formats::spells::SpellDisplay* spell) {
    if (!spell) return std::nullopt;
    const bool channelled = (spell->attributes_ex & detail::kChannelled) != 0;
    // The channel flags count only for a channelled spell; for others, just the aura flags can
    // demand a side.
    const auto needs = [&](uint32_t bit) {
        return (spell->aura_interrupt_flags & bit) != 0 || (channelled && (spell->channel_interrupt_flags & bit) != 0);
    };
    if (move_flags & 0x00200000) return needs(0x80) ? std::optional<uint8_t>{0x50} : std::nullopt;
    return needs(0x100) ? std::optional<uint8_t>{0x58} : std::nullopt;
}

// Four things let the cast through at once: no spell row, none of the movement bits in 0x200f,
// interrupt_flags without 0x1, or an auto-repeat spell.
bool cast_moving_refusal(uint32_t move_flags, uint32_t cast_time_ms, const quarnel_formats::spells::SpellDisplay* spell) {
    if (!spell || (move_flags & 0x200f) == 0 || (spell->interrupt_flags & 0x1) == 0 ||
        (spell->attributes_ex2 & detail::kAutoRepeat) != 0)
        return false;
    // A cast time alone is enough to refuse: 1500 ms gives true. At 0 ms the interrupt flags
    // decide: 0x8 in either field gives true through the mask 0x18, while 0x80 gives false.
    return cast_time_ms != 0 || ((spell->aura_interrupt_flags | spell->channel_interrupt_flags) & 0x18) != 0;
}

// An unknown caster passes, but an unknown spell is refused for a dead caster, since no row shows
// the castable-dead bit. It reads its resources from the world itself, so it can be called without
// a running ladder.
bool CastLadder::dead_refusal(uint32_t spell, const cast_target::ObjectFields* caster) {
    if (!caster || !caster->is_dead_or_ghost()) return false;
    const auto* spells = world->res<ui_action::Spells>();
    const auto* s = spells ? spells->get(spell) : nullptr;
    if (s && (s->attributes & detail::kCastableDead)) return false;
    engine::log::debug(detail::kLog, "ui_action: cast {} refused locally — dead or a ghost (0x13)", spell);
    if (auto* errors = world->res_mut<ui_action::CastErrors>()) errors->push_local(spell, 0x13);
    return true;
}

// The order of steps decides which error the player sees, since the first refusal returns. Most
// side effects come after the last refusal; the exceptions are dropping the targeting cursor in
// step 4 and stopping a wand repeat in step 12. Passing press allows the cast to be held for an
// attack pick; an object, given directly or by the item, skips the target binding.
CastSend CastLadder::send_bound(uint32_t spell, const cast_target::CastContext& context,
                                const std::optional<ItemCast>& item, std::optional<uint64_t> object,
                                std::optional<Press> press) {
    using detail::CK;
    using detail::ClientCommand;
    namespace items_msg = detail::items_msg;
    engine::World& w = *world;
    auto& log = detail::kLog;
    detail::Env env = detail::env(w);

    // 0. One reading of the clock.
    const auto now = inflight::Clock::now();
    const auto* spells = w.res<ui_action::Spells>();
    // A non-null row implies a non-null catalog. Later steps rely on this when they dereference
    // spells after testing only s.
    const auto* s = spells ? spells->get(spell) : nullptr;
    // The casting unit: the player.
    const auto* caster = detail::store_of(w, env.player);
    // Created up front because cancel_auto_repeat and start_attack dereference this resource
    // without a check.
    auto& auto_repeat = w.init_resource<inflight::AutoRepeatActive>();

    // 1. Profession opener.
    if (s && s->effect_kinds[0] == detail::kTradeSkill) {
        // Returns ahead of the dead-caster and in-flight checks, so neither stops the window from
        // opening, and a waiting targeting cursor stays up.
        detail::edit<TradeSkillOpens>(w).spells.push_back(spell);
        engine::log::debug(log, "ui_action: cast {} is a profession opener — the crafting book opens, no packet", spell);
        return CastSend::Opened;
    }
    // 2. Auto-repeat toggle.
    if (s && (s->attributes_ex2 & detail::kAutoRepeat) && auto_repeat.spell == spell) {
        // Must come before the in-flight and cooldown checks: otherwise a press meant to stop the
        // repeat could be refused as a new cast.
        engine::log::debug(log, "ui_action: cast {} re-pressed — auto-repeat toggles off", spell);
        env.cancel_auto_repeat();
        return CastSend::Toggled;
    }
    // 3. Dead caster.
    if (dead_refusal(spell, caster)) return CastSend::Refused;
    // 4. A new cast abandons the spell waiting for its pick.
    auto* targeting = w.res_mut<targeting::SpellTargeting>();
    if (targeting && targeting->waiting()) {
        engine::log::debug(log, "ui_action: cast {} supersedes the targeting cursor", spell);
        // Happens before the remaining checks, so the waiting spell is gone even if the new cast
        // is then refused.
        targeting->clear();
    }
    // 5. Next-swing duplicate.
    auto& queued = w.init_resource<inflight::QueuedMeleeSpell>();
    // Silent: no error is pushed for the repeat press. A different next-swing spell passes here
    // and replaces the queued one in step 25.
    if (detail::next_swing(s) && queued.spell == spell) {
        engine::log::debug(log, "ui_action: cast {} suppressed — already queued on next swing", spell);
        return CastSend::Refused;
    }
    // 6. A cast in flight.
    if (const auto* pending = w.res<inflight::PendingCast>()) {
        if (const auto current = pending->current(now)) {
            engine::log::debug(log, "ui_action: cast {} suppressed — a cast is already in flight", spell);
            // Pressing the same spell again is refused without an error, so repeated presses do
            // not fill the error list. With spell 100 in flight, 100 is silent and 200 pushes
            // 0x61.
            if (*current != spell) env.refuse(spell, 0x61);
            return CastSend::Refused;
        }
    }
    // 7. Reagents and totems, counted over what the player carries.
    const auto* items = w.res<items::Items>();
    // Without the object index nothing carried can be seen, and the server decides.
    const auto* index = w.res<quarnel_app::net::GuidIndex>();
    std::optional<quarnel_app::net::Objects> objects;
    if (index)
        objects.emplace(*index, w.query<const quarnel_app::net::ObjectStore&>(),
                        w.query<engine::Entity, engine::With<quarnel_app::net::SelfPlayer>>());
    // The check receives the error list and the spell id, so this step pushes no error of its own.
    if (caster && s && env.player && objects && ui_action::reagent_totem_refusal(spell, s, caster, *objects, env.errors))
        return CastSend::Refused;
    // 8. Equipped item.
    if (caster && s && items) {
        // Resolves an item guid to its fields through the object index. It yields null when the
        // index is absent or does not know the guid.
        const usable::StoreOf stores = [&w, index](uint64_t guid) -> const cast_target::ObjectFields* {
            return detail::store_of(w, index ? index->find(guid) : std::nullopt);
        };
        if (!usable::equipped_item_fits_cached(*s, *caster, stores, *items)) {
            // The main-hand bit is tested first, so a spell with both bits reports 0x1a; one with
            // neither reports 0x19.
            const uint8_t code = (s->attributes_ex3 & detail::kMainHand)  ? 0x1a
                                 : (s->attributes_ex3 & detail::kOffHand) ? 0x1b
                                                                          : 0x19;
            engine::log::debug(log, "ui_action: cast {} refused locally — equipped item ({:#x})", spell, code);
            env.refuse(spell, code);
            return CastSend::Refused;
        }
    }
    // 9. Combo points.
    if (caster && s && (s->attributes_ex & detail::kComboPoints) && caster->player_combo_points().value_or(0) == 0) {
        // An unknown combo point count was read as zero, so it is refused as well; the class picks
        // only the code.
        const uint8_t code = caster->unit_class() == detail::kRogue ? 0x46 : 0x12;
        engine::log::debug(log, "ui_action: cast {} refused locally — no combo points ({:#x})", spell, code);
        env.refuse(spell, code);
        return CastSend::Refused;
    }
    // 10. Hold for the attack pick.
    const bool engaged = env.player && w.has<creature_anim::Engaged>(*env.player);
    if (press && s) {
        const bool melee = detail::next_swing(s) || (s->attributes_ex & detail::kMeleeOpener);
        // Both branches need the player to be not engaged: a next-swing, opener or no-auto-attack
        // spell is held then, and others go on. resume_after_pick passes no press, which keeps the
        // resumed cast from being held a second time.
        if ((melee && !engaged) || (!melee && !engaged && (s->attributes_ex2 & detail::kNoAutoAttack))) {
            // There is a single slot, so a newer held press replaces the older one.
            detail::edit<HeldForPick>(w) = HeldForPick{press->first, press->second};
            engine::log::debug(log, "ui_action: cast {} holds for the attack pick", spell);
            return CastSend::Waiting;
        }
    }
    // 11. Target binding.
    std::optional<uint64_t> unit;
    // At most one of unit, main_hand, pick and deferred gets a value, since one switch case runs.
    // All four stay empty when an object was given or the outcome is None, and the cast then goes
    // out without an explicit unit.
    std::optional<uint64_t> main_hand;
    std::optional<uint16_t> pick;
    std::optional<uint8_t> deferred;
    if (!(item && item->object) && !object) {
        // The main-hand guid must also be found in the object index; without the index the answer
        // is false.
        const bool main_hand_exists = [&] {
            const auto* index = w.res<quarnel_app::net::GuidIndex>();
            return context.main_hand && index && index->find(*context.main_hand).has_value();
        }();
        const auto outcome = cast_target::resolve_cast_target(s, context.selection_facts(main_hand_exists),
                                                              context.auto_self_cast, context.relations);
        using Kind = cast_target::CastTargetOutcome::Kind;
        switch (outcome.kind) {
            case Kind::None: break;
            case Kind::Unit: {
                unit = outcome.guid;
                // Range is checked here only for the selected unit when it is not the player. A
                // unit bound in another way, such as a self-cast, skips this check.
                if (context.selection == outcome.guid && s && context.player != outcome.guid) {
                    if (const auto code = context.range.refusal(*s, spells->range(*s), detail::modifiers(w))) {
                        engine::log::debug(log, "ui_action: cast {} refused locally — range ({:#x})", spell, *code);
                        env.refuse(spell, *code);
                        return CastSend::Refused;
                    }
                }
                break;
            }
            case Kind::Item: main_hand = outcome.guid; break;
            // Only noted for now: the checks in steps 12 to 19 can still refuse, so the cursor
            // does not come up for a spell that fails them.
            case Kind::Pick: pick = outcome.mask; break;
            case Kind::Refuse:
                engine::log::debug(log, "ui_action: cast {} refused locally — unbindable target ({:#x})", spell,
                                   outcome.code);
                env.refuse(spell, outcome.code);
                return CastSend::Refused;
            // Kept until step 19 so that the checks in between take precedence. A spell on
            // cooldown with a deferred code reports 0x3c, not the deferred code.
            case Kind::RefuseLater: deferred = outcome.code; break;
        }
    }
    // 12. Cooldown.
    const uint32_t item_entry = item ? item->entry : 0;
    if (const auto* cds = w.res<cooldowns::Cooldowns>(); cds && cds->not_ready(spell, item_entry, s, now)) {
        engine::log::debug(log, "ui_action: cast {} refused locally — not ready (the validator's rung 1)", spell);
        // An item that is not ready leaves a running wand repeat alone; a spell that is not ready
        // stops it.
        if (!item) {
            if (const auto wand = env.running_wand(auto_repeat, spells)) {
                engine::log::debug(log, "ui_action: the not-ready refusal cancels the wand repeat {}", *wand);
                env.send(ClientCommand::make<CK::CancelCast>(*wand));
                env.cancel_auto_repeat();
            }
        }
        // Pushed after the wand handling, with a separate code for items and for plain spells.
        env.refuse(spell, item ? 0x28 : 0x3c);
        return CastSend::Refused;
    }
    // 13. Power.
    if (!item && s && caster) {
        // Item uses skip this step, and so does a cast whose spell row or caster is unknown.
        if (!usable::can_afford(*s, *caster, detail::modifiers(w))) {
            engine::log::debug(log, "ui_action: cast {} refused locally — not enough power (0x4d)", spell);
            env.refuse(spell, 0x4d);
            return CastSend::Refused;
        }
    }
    // 14. Crowd control.
    {
        const uint32_t flags = caster ? caster->unit_flags() : 0;
        const auto health = caster ? caster->unit_health() : std::nullopt;
        const auto charmer = caster ? caster->unit_charmed_by().value_or(0) : 0;
        // Being listed as one's own charmer does not count. A charmer of 0 gives false, the
        // player's own guid gives false, and another guid gives true.
        const bool charmed = charmer != 0 && charmer != context.player.value_or(0);
        const auto auras = caster ? caster->unit_aura_ids() : std::array<std::optional<uint32_t>, 48>{};
        // The span points into the local auras array, which therefore has to stay alive through
        // the check below. An unknown caster gives an empty span rather than 48 empty slots.
        const auto span = caster ? std::span<const std::optional<uint32_t>>(auras) : std::span<const std::optional<uint32_t>>{};
        if (const auto cc = validator::cast_cc_refusal(flags, health, charmed, s, span, spells ? &spells->catalog : nullptr)) {
            engine::log::debug(log, "ui_action: cast {} refused locally — crowd control ({:#x}, mechanic {})", spell,
                               cc->code, cc->mechanic);
            // A non-zero mechanic travels with the error as its argument; zero means there is none
            // to report.
            if (cc->mechanic != 0) {
                if (env.errors) env.errors->push_local_arg(spell, cc->code, cc->mechanic);
            } else {
                env.refuse(spell, cc->code);
            }
            return CastSend::Refused;
        }
    }
    // 15. Mounted.
    if (caster && caster->unit_mount_display_id() != 0 && !(s && (s->attributes & detail::kCastableMounted))) {
        // A cast without a spell row also ends here, as nothing shows it to be castable while
        // mounted.
        engine::log::debug(log, "ui_action: cast {} refused locally — mounted (0x39)", spell);
        env.refuse(spell, 0x39);
        return CastSend::Refused;
    }
    // 16. Water.
    if (const auto code = cast_water_refusal(context.move_flags, s)) {
        engine::log::debug(log, "ui_action: cast {} refused locally — water side ({:#x})", spell, *code);
        env.refuse(spell, *code);
        return CastSend::Refused;
    }
    // 17. Moving.
    const uint32_t cast_ms =
        s ? uint32_t(spells->cast_time_ms(*s, caster ? caster->unit_level().value_or(0) : 0, &detail::modifiers(w))) : 0;
    // The cast time was computed with the caster's level and modifiers. When it comes out as 0,
    // the spell can still be refused through its interrupt flags.
    if (s && cast_moving_refusal(context.move_flags, cast_ms, s)) {
        engine::log::debug(log, "ui_action: cast {} refused locally — moving (0x2e)", spell);
        env.refuse(spell, 0x2e);
        return CastSend::Refused;
    }
    // 18. Form gate. A form the shapeshift-form table lacks does not count as a stance.
    if (s) {
        // An unknown caster is checked as form 0.
        const uint8_t form = caster ? caster->unit_shapeshift_form() : 0;
        if (const auto refusal = s->form_refusal(form, spells->form_is_stance(form))) {
            const uint8_t code = *refusal == quarnel_formats::spells::FormRefusal::NotShapeshift ? 0x3d : 0x56;
            engine::log::debug(log, "ui_action: cast {} refused locally — the form gate ({:#x})", spell, code);
            env.refuse(spell, code);
            return CastSend::Refused;
        }
    }
    // 19. The refusal the target binding deferred.
    if (deferred) {
        engine::log::debug(log, "ui_action: cast {} refused locally — the cast-arm tail ({:#x})", spell, *deferred);
        env.refuse(spell, *deferred);
        return CastSend::Refused;
    }
    // 20. The spell waits for its target.
    if (pick) {
        // Stores the item along with the spell, so the later commit can choose between an item use
        // and a plain cast. No in-flight mark or global cooldown starts here; commit_targeted does
        // that once the target is picked.
        detail::edit<targeting::SpellTargeting>(w).arm(item, spell, *pick);
        engine::log::debug(log, "ui_action: cast {} awaits its click — targeting cursor up ({:#06x})", spell, *pick);
        return CastSend::Waiting;
    }
    // 21. A running wand shot stops for the new cast.
    if (const auto wand = env.running_wand(auto_repeat, spells)) {
        engine::log::debug(log, "ui_action: cast {} cancels the running wand repeat {}", spell, *wand);
        // Sent before the new cast command, so the wand ends first. It has to run before step 22
        // too, because the cancel clears the auto-repeat state that step 22 sets for a new repeat.
        env.send(ClientCommand::make<CK::CancelCast>(*wand));
        env.cancel_auto_repeat();
    }
    // 22. Ranged and auto-repeat preparation.
    if (s && env.player) {
        const bool repeats = (s->attributes_ex2 & detail::kAutoRepeat) != 0;
        if (repeats || (s->attributes & detail::kRanged)) w.write(creature_anim::SheathRequest{*env.player, 2, false});
        if (repeats) {
            w.insert(*env.player, creature_anim::AutoRepeatArmed{});
            // This is the value step 2 compares with, so the next press of the same spell toggles
            // the repeat off.
            detail::edit<inflight::AutoRepeatActive>(w).spell = spell;
            // Melee stops on this side.
            if (env.net) creature_anim::stop_attack_local(engaged, detail::edit<inflight::QueuedMeleeSpell>(w), *env.net);
        }
    }
    // 23. Send.
    if (!item) {
        // An explicit object wins over the main hand, and the main hand over a unit. With none of
        // them, CastSpell goes out with an empty unit.
        if (object) env.send(ClientCommand::make<CK::CastSpellGameObject>(spell, *object));
        else if (main_hand) env.send(ClientCommand::make<CK::CastSpellItem>(spell, *main_hand));
        else env.send(ClientCommand::make<CK::CastSpell>(spell, unit));
    } else {
        // The default stays when nothing was bound, so the item is used with an implicit target.
        items_msg::UseItemTarget target = items_msg::SelfImplicit{};
        if (item->object) target = items_msg::ObjectTarget{*item->object};
        else if (main_hand) target = items_msg::ItemTarget{*main_hand};
        else if (unit) target = items_msg::UnitTarget{*unit};
        env.send(ClientCommand::make<CK::UseItem>(item->bag, item->slot, item->spell_index, target));
    }
    // 24. The cast in flight.
    detail::arm(w, spell, s, item.has_value(), now);
    // 25. The next-swing queue.
    if (detail::next_swing(s)) detail::edit<inflight::QueuedMeleeSpell>(w).spell = spell;
    // 26. A melee cast at a unit starts the swing.
    if (unit && s && (detail::next_swing(s) || (s->attributes_ex & detail::kMeleeOpener)) &&
        !(s->attributes_ex2 & detail::kNoAutoAttack) && env.player && !engaged) {
        // Not reached by a direct press, since step 10 has already held it while not engaged; it
        // serves the resumed cast and the other entry points. The engaged flag is the one read in
        // step 10.
        engine::log::debug(log, "ui_action: cast {} initiates auto-attack at {:#x}", spell, *unit);
        env.start_attack(*unit);
    }
    // 27. The global cooldown.
    detail::gcd(w, spell, s, now);
    return CastSend::Sent;
}

// Sends without repeating the ladder's checks, which the spell passed before its cursor came up. A
// null catalog or row is fine here: the command is still sent, and only the global cooldown is
// left out.
void CastLadder::commit_targeted(uint32_t spell, const std::optional<ItemCast>& item, const TargetedBind& bind) {
    using detail::CK;
    using detail::ClientCommand;
    namespace items_msg = detail::items_msg;
    engine::World& w = *world;
    detail::Env env = detail::env(w);
    const auto now = inflight::Clock::now();
    const auto* spells = w.res<ui_action::Spells>();
    const auto* s = spells ? spells->get(spell) : nullptr;
    const auto v3 = [](const Point& p) { return quarnel_protocol::wire::Vector3d{p.x, p.y, p.z}; };
    if (!item) {
        // The command is picked at compile time from the type the variant holds. The last branch
        // is meant for BindCorpse alone, so a new alternative in TargetedBind needs its own branch
        // here and in the item visit below.
        std::visit(
            [&](const auto& b) {
                using B = std::decay_t<decltype(b)>;
                if constexpr (std::is_same_v<B, BindDest>) env.send(ClientCommand::make<CK::CastSpellAtDest>(spell, v3(b.point)));
                else if constexpr (std::is_same_v<B, BindSource>) env.send(ClientCommand::make<CK::CastSpellAtSource>(spell, v3(b.point)));
                else if constexpr (std::is_same_v<B, BindItem>) env.send(ClientCommand::make<CK::CastSpellItem>(spell, b.guid));
                else if constexpr (std::is_same_v<B, BindObject>) env.send(ClientCommand::make<CK::CastSpellGameObject>(spell, b.guid));
                else if constexpr (std::is_same_v<B, BindUnit>) env.send(ClientCommand::make<CK::CastSpell>(spell, std::optional<uint64_t>{b.guid}));
                else env.send(ClientCommand::make<CK::CastSpellCorpse>(spell, b.kind, b.guid));
            },
            bind);
    } else {
        // The same mapping as for a plain spell, but the pick becomes the target field of one
        // UseItem command instead of choosing the command.
        const items_msg::UseItemTarget target = std::visit(
            [&](const auto& b) -> items_msg::UseItemTarget {
                using B = std::decay_t<decltype(b)>;
                if constexpr (std::is_same_v<B, BindDest>) return items_msg::DestTarget{v3(b.point)};
                else if constexpr (std::is_same_v<B, BindSource>) return items_msg::SourceTarget{v3(b.point)};
                else if constexpr (std::is_same_v<B, BindItem>) return items_msg::ItemTarget{b.guid};
                else if constexpr (std::is_same_v<B, BindObject>) return items_msg::ObjectTarget{b.guid};
                else if constexpr (std::is_same_v<B, BindUnit>) return items_msg::UnitTarget{b.guid};
                else return items_msg::CorpseTargetOf{b.kind, b.guid};
            },
            bind);
        env.send(ClientCommand::make<CK::UseItem>(item->bag, item->slot, item->spell_index, target));
    }
    detail::arm(w, spell, s, item.has_value(), now);
    detail::gcd(w, spell, s, now);
    // Cleared last, so item and bind stay usable above even when the caller's references point
    // into the waiting state.
    if (auto* targeting = w.res_mut<targeting::SpellTargeting>()) targeting->clear();
}

}  // namespace quarnel_app::spell::cast_send
