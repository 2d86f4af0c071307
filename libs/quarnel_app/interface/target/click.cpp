/*
 * Turns world clicks, nameplate clicks and interact requests into selection changes and server
 * commands. The click systems judge the shared `PressPick`, while `act_on_interact` builds a pick
 * of its own for the entity it was given; both kinds of pick go through `interact`, which chooses
 * between object, corpse and unit and then one leg for a unit. The legs are `Dispatch` methods
 * that check range and the player's state before they send. A leg that is out of reach can start a
 * walk through `approach`, and `act_on_arrival` takes up the verb stored with that walk, looking
 * the target up afresh.
 */
#include "quarnel_app/interface/target/click.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/game/target/cursor_ladder.hpp"
#include "quarnel_app/game/target/cursor_sources.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/game/ui_action/refusals.hpp"
#include "quarnel_app/game/target/scan.hpp"
#include "quarnel_app/interface/ui_dialog_verbs/poll.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"

namespace quarnel_app::target::click {

namespace detail {

const engine::log::Target kLog{"quarnel_app::target::click"};

using net::ClientCommand;
using K = net::ClientCommandKind;

// These bits belong to different fields: the first two are tested against the unit's dynamic
// flags, `kUnitSkinnable` against its unit flags.
constexpr uint32_t kUnitLootable = 0x01, kUnitTapped = 0x20, kUnitSkinnable = 0x04000000;
// Tested against the player flags; `talk` uses it to tell a ghost from a living player.
constexpr uint32_t kPlayerGhost = 0x10;
// Tested against a spell row's attributes in `skin`, where a row without the bit is refused while
// mounted.
constexpr uint32_t kCastableMounted = 0x01000000;

// The names must keep the order of the `Leg` enum in `interact`, from Attack at 0 to None at 4, as
// the value indexes the array without a range check.
std::string_view leg_name(int leg) {
    constexpr std::string_view names[] = {"attack", "service", "loot", "skin", "none"};
    return names[leg];
}

// What a click saw, for the diagnostic trace file under its "use" tag.
constexpr std::string_view kUseTrace = "use";
// The tag is checked first, so the line is not formatted while tracing is off. The arguments are
// still evaluated at the call, so they should stay cheap and free of side effects.
template <class... Args>
void use_trace(fmt::format_string<Args...> text, Args&&... args) {
    if (quarnel_assets::trace::enabled_for(kUseTrace))
        quarnel_assets::trace::line(kUseTrace, fmt::format(text, std::forward<Args>(args)...));
}

}  // namespace detail

// Indexed by the enum's numeric value without a range check, so the names must follow the order of
// `ServiceArm`, and a new arm needs its name here.
std::string_view arm_name(ServiceArm arm) {
    constexpr std::string_view names[] = {"Gossip",     "Questgiver",     "Vendor",      "FlightMaster", "Trainer",
                                          "SpiritHealer", "SpiritGuide",  "Innkeeper",   "Banker",       "Petitioner",
                                          "TabardDesigner", "Battlemaster", "Auctioneer", "StableMaster"};
    return names[size_t(arm)];
}

// The limits are squared distances, to be compared with `dist_sq` without taking a root. A type
// that is neither bobber nor chair gets the general interact reach.
float use_limit2(int64_t type) {
    if (type == kGoBobber) return kFishingReach2;
    if (type == kGoChair) return kChairReach2;
    return kInteractReach2;
}

// ---- Dispatch ---------------------------------------------------------------------------------

std::optional<Dispatch::Me> Dispatch::me() const {
    // Empty while there is no single player entity. `engaged` comes from whether that component is
    // present, not from a value inside it.
    auto one = self.single();
    if (!one) return std::nullopt;
    const auto& [entity, guid, store, engaged] = *one;
    return Me{entity, guid.value, engaged != nullptr};
}

// Null both when there is no player and when the player has no store; callers treat the two alike.
// The pointer leads into the component and is borrowed for the length of the call.
const net::ObjectFields* Dispatch::self_store() const {
    auto one = self.single();
    if (!one) return nullptr;
    const auto* store = std::get<2>(*one);
    return store ? &store->fields : nullptr;
}

// A row of `objects` holds, in this order, the GUID, the field store, the transform and the kind.
// Apart from the row itself, a part can be missing, so each is tested before use.
const net::ObjectFields* Dispatch::fields_of(engine::Entity entity) const {
    const auto row = objects.get(entity);
    if (!row) return nullptr;
    const auto* store = std::get<1>(*row);
    return store ? &store->fields : nullptr;
}

std::optional<net::EntityKind> Dispatch::kind_of(engine::Entity entity) const {
    const auto row = objects.get(entity);
    if (!row || !std::get<3>(*row)) return std::nullopt;
    return std::get<3>(*row)->kind;
}

// The sum of both combat reaches plus a margin, but at least 5. Reaches of 1.5 and 1.5 give 4.33,
// which is raised to 5; 3 and 1.5 give 5.83. When either side's fields are unknown, the answer is
// 5.
float Dispatch::melee_reach(engine::Entity entity) const {
    const auto* mine = self_store();
    const auto* theirs = fields_of(entity);
    if (!mine || !theirs) return 5.0f;
    return std::max(mine->unit_combat_reach() + theirs->unit_combat_reach() + 1.33333f, 5.0f);
}

// Squared distance in three dimensions: an offset of (3, 4, 0) gives 25. It is empty when the
// player, a row or a transform is missing, and callers choose what that means: the loot legs skip
// the walk, while `act_on_arrival` reads it as infinitely far.
std::optional<float> Dispatch::dist_sq(engine::Entity entity) const {
    const auto who = me();
    if (!who) return std::nullopt;
    const auto mine = objects.get(who->entity);
    const auto theirs = objects.get(entity);
    if (!mine || !theirs || !std::get<2>(*mine) || !std::get<2>(*theirs)) return std::nullopt;
    const glm::vec3 d = std::get<2>(*mine)->translation - std::get<2>(*theirs)->translation;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Unknown fields count as not mounted here and as standing in the next method, so missing data
// does not by itself refuse an action.
bool Dispatch::mounted() const {
    const auto* f = self_store();
    return f && f->unit_mount_display_id() != 0;
}

bool Dispatch::standing() const {
    const auto* f = self_store();
    return !f || f->unit_stand_state() == 0;
}

// The GUID of the item held on the cursor. It is empty without a script host, player fields or an
// object index, and when the cursor holds no item; `talk` uses it to choose between selling and
// opening the vendor's list.
std::optional<uint64_t> Dispatch::cursor_item_guid() {
    const auto* player = self_store();
    if (!vm || !player || !index) return std::nullopt;
    const auto item = (*vm).bypass_change_detection().cursor_item();
    if (!item) return std::nullopt;
    // The interface counts slots from 1; a slot past the positions' range reads as the first.
    const uint32_t slot = item->slot == 0 || item->slot > 256 ? 0 : item->slot - 1;
    const net::Objects objects(**index, stores, self_entity);
    return ui_items::slot_guid(*player, item->bag, slot, objects);
}

// The error list is optional; without it the message is dropped.
void Dispatch::push_error(ui_action::UiError error) {
    if (errors) errors->push(std::move(error));
}

// True means that a walk has started and the caller must not send its command now. It is false
// when the target has no transform or the walk was not started; the loot legs then send at once
// from where the player stands. The too-far answer alone shows an error.
bool Dispatch::approach(ApproachVerb verb, engine::Entity entity, uint64_t guid, uint8_t target_class, float reach) {
    const auto row = objects.get(entity);
    if (!row || !std::get<2>(*row)) return false;
    const uint8_t answer = auto_move.start(verb, guid, target_class, std::get<2>(*row)->translation, reach);
    if (answer == player::approach::kStartTooFar) push_error("ERR_AUTOFOLLOW_TOO_FAR");
    return answer == player::approach::kStartStarted;
}

void Dispatch::loot_corpse(engine::Entity entity, uint64_t guid, bool unable, bool can_approach) {
    // Comes before the range test, so a sitting player is told to stand even when the corpse is
    // also out of reach.
    if (self_store() && !standing()) {
        engine::log::debug(detail::kLog, "right-click corpse loot: refused, not standing ({:#x})", guid);
        push_error("ERR_LOOT_NOTSTANDING");
        return;
    }
    if (unable) return;
    if (can_approach) {
        const auto d2 = dist_sq(entity);
        // Walks when the distance is known and beyond the corpse reach. With an unknown distance,
        // or a walk that does not start, the request below goes out anyway.
        if (d2 && *d2 > kCorpseLootReach2 &&
            approach(ApproachVerb::Loot, entity, guid, player::approach::kCorpse, kCorpseLootReach))
            return;
    }
    engine::log::debug(detail::kLog, "right-click corpse loot: {:#x}", guid);
    (void)seam.net->send(detail::ClientCommand::make<detail::K::Loot>(guid));
    // Remembers which GUID the loot request was for. It is set on the path that sends, so a
    // refused click or a started walk leaves the latch as it was.
    seam.latch->guid = guid;
}

void Dispatch::loot_unit(engine::Entity entity, uint64_t guid, bool allowed, bool can_approach) {
    // `interact` passes the cursor's range verdict here, `act_on_arrival` its own distance test or
    // the auto-interact setting. False ends the loot without a message.
    if (!allowed) return;
    if (can_approach) {
        const float reach = melee_reach(entity);
        // At the smallest reach of 5, a unit farther than 5 away (a square above 25) starts a walk
        // that aims to stop at about 2.24.
        const auto d2 = dist_sq(entity);
        // The walk stops at the square root of the reach, not at the reach.
        if (d2 && *d2 > reach * reach &&
            approach(ApproachVerb::Loot, entity, guid, player::approach::kUnit, std::sqrt(reach)))
            return;
    }
    engine::log::debug(detail::kLog, "right-click loot: {:#x}", guid);
    (void)seam.net->send(detail::ClientCommand::make<detail::K::Loot>(guid));
    seam.latch->guid = guid;
}

void Dispatch::skin(engine::Entity entity, uint64_t guid, uint32_t spell, uint8_t target_class, bool in_range,
                    bool can_approach) {
    // Out of range sends nothing: it starts a walk when that is allowed and otherwise ends
    // quietly.
    if (!in_range) {
        if (can_approach) {
            // For a unit the walk aims at nine tenths of the melee reach, 4.5 for a reach of 5, so
            // it ends inside the range and not on its edge.
            const float reach = target_class == player::approach::kCorpse ? kInsigniaReach : 0.9f * melee_reach(entity);
            (void)approach(ApproachVerb::Skin, entity, guid, target_class, reach);
        }
        return;
    }
    if (mounted()) {
        const auto* row = lock_rules.spells ? (**lock_rules.spells).get(spell) : nullptr;
        // A missing spell list or row counts as not castable while mounted, so the cast is refused
        // here and not sent on a guess.
        if (!row || (row->attributes & detail::kCastableMounted) == 0) {
            if (cast_errors) cast_errors->push_local(spell, kNotMounted);
            engine::log::debug(detail::kLog, "right-click skin: refused locally — mounted (0x39)");
            return;
        }
    }
    engine::log::debug(detail::kLog, "right-click skin: {:#x} (spell {})", guid, spell);
    (void)seam.net->send(detail::ClientCommand::make<detail::K::CastSpell>(spell, std::optional<uint64_t>(guid)));
}

void Dispatch::talk(engine::Entity entity, uint64_t guid, bool in_range, bool can_approach) {
    if (!in_range) {
        if (can_approach) (void)approach(ApproachVerb::Talk, entity, guid, player::approach::kTalkUnit, kTalkReach);
        return;
    }
    // Asking again would bring nothing new while this unit's window is open. The check follows the
    // range test, so a click from too far away can still start a walk.
    if (interact_npc && (**interact_npc).guid == guid) {
        engine::log::debug(detail::kLog, "right-click interact: {:#x} — its window is already open, nothing sent", guid);
        return;
    }
    const auto* fields = fields_of(entity);
    // Unknown fields give no service bits, so the unit ends in the unmatched branch below.
    const uint32_t npc = fields ? fields->unit_npc_flags() : 0;
    const std::optional<uint64_t> held_item = cursor_item_guid();
    const auto* mine = self_store();
    const bool ghost = mine && (mine->player_flags() & detail::kPlayerGhost) != 0;
    // A quest giver without a reported status of 2 or more falls through to its other services.
    const std::optional<uint32_t> status = quest ? (**quest).status(guid) : std::nullopt;
    const bool quest_ready = status && *status >= 2;

    auto send = [&](ServiceArm arm, detail::ClientCommand command) {
        engine::log::debug(detail::kLog, "right-click interact: {:#x} ({})", guid, arm_name(arm));
        (void)seam.net->send(std::move(command));
    };
    auto silent = [&](ServiceArm arm, std::string_view why) {
        engine::log::debug(detail::kLog, "right-click interact: {:#x} ({}) — silent: {}", guid, arm_name(arm), why);
    };
    using detail::K;
    // Stays true for the arms that send nothing, such as a spirit healer clicked by a living
    // player. They count as handled, so later service bits are not tried.
    bool matched = true;
    // The chain goes from the lowest bit to the highest, and the first match ends it. Flags 0x5
    // open the gossip and not the vendor; flags 0x6 reach the vendor when the quest status is
    // below 2 or unknown.
    if (npc & 0x1) send(ServiceArm::Gossip, detail::ClientCommand::make<K::GossipHello>(guid));
    else if ((npc & 0x2) && quest_ready) send(ServiceArm::Questgiver, detail::ClientCommand::make<K::QuestgiverHello>(guid));
    else if (npc & 0x4) {
        // A held item implies that `vm` is present, since `cursor_item_guid` answers nothing
        // without it, so `*vm` can be used below. The sale uses the GUID read earlier, before the
        // item is taken off the cursor.
        if (held_item) {
            engine::log::debug(detail::kLog, "right-click interact: {:#x} (vendor — selling the held item)", guid);
            (void)seam.net->send(detail::ClientCommand::make<K::SellItem>(guid, *held_item, uint8_t{0}));
            (void)(*vm).bypass_change_detection().take_cursor_item_for_sale();
        } else {
            send(ServiceArm::Vendor, detail::ClientCommand::make<K::ListInventory>(guid));
        }
    }
    else if (npc & 0x8) send(ServiceArm::FlightMaster, detail::ClientCommand::make<K::TaxiQueryNodes>(guid));
    else if (npc & 0x10) send(ServiceArm::Trainer, detail::ClientCommand::make<K::TrainerList>(guid));
    else if (npc & 0x20) {
        // The healer's question is put to the player by the interface, so this arm records a
        // pending entry and sends nothing to the server.
        if (ghost) {
            engine::log::debug(detail::kLog, "right-click interact: {:#x} (spirit healer — CONFIRM_XP_LOSS, no packet)", guid);
            if (death) {
                auto& pending = (*death).edit();
                pending.spirit_healer = guid;
                // Rises with each such click, also when the GUID is the same as before.
                ++pending.healer_count;
            }
        } else
            silent(ServiceArm::SpiritHealer, "spirit healer, and we are alive");
    } else if (npc & 0x40) {
        if (ghost) {
            engine::log::debug(detail::kLog, "right-click interact: {:#x} (spirit guide — adopting, 0x2E2)", guid);
            // With the dialog's own state at hand the click goes through its shared code.
            // Otherwise the query is sent directly, and GUID 0 is left out.
            if (spirit_healer)
                ui_dialog_verbs::click_spirit_guide(vm, *spirit_healer, &seam.net.bypass_change_detection(), guid);
            else if (guid != 0)
                (void)seam.net->send(detail::ClientCommand::make<K::AreaSpiritHealerQuery>(guid));
        } else {
            silent(ServiceArm::SpiritGuide, "spirit guide, and we are alive");
        }
    } else if (npc & 0x80) {
        engine::log::debug(detail::kLog, "right-click interact: {:#x} (innkeeper — CONFIRM_BINDER, no packet)", guid);
        if (binder) (*binder).edit().offer(guid);
    } else if (npc & 0x100) send(ServiceArm::Banker, detail::ClientCommand::make<K::BankerActivate>(guid));
    else if (npc & 0x200) send(ServiceArm::Petitioner, detail::ClientCommand::make<K::PetitionShowList>(guid));
    else if (npc & 0x400) send(ServiceArm::TabardDesigner, detail::ClientCommand::make<K::TabardVendorActivate>(guid));
    else if (npc & 0x800) send(ServiceArm::Battlemaster, detail::ClientCommand::make<K::BattlemasterHello>(guid));
    else if (npc & 0x1000) send(ServiceArm::Auctioneer, detail::ClientCommand::make<K::AuctionHello>(guid));
    else if (npc & 0x2000) send(ServiceArm::StableMaster, detail::ClientCommand::make<K::ListStabledPets>(guid));
    else matched = false;
    // Returns before the gesture below, so a unit that offers no service does not make the player
    // play the talk animation.
    if (!matched) {
        engine::log::debug(detail::kLog, "right-click interact: {:#x} matches no service bit — nothing sent", guid);
        return;
    }
    // The gesture is queued for the player's own GUID, not for the unit. It also plays for the
    // silent arms and for a sale.
    if (const auto who = me(); who && gestures) gestures->push(who->guid, quarnel_formats::emotes::Gesture::Talk);
}

// ---- the ladder -------------------------------------------------------------------------------

void interact(Dispatch& d, const PressPick& pick, bool commit_on_attack_only) {
    const bool can_approach = d.auto_move.can_auto_interact();
    const Hovered& unit = pick.hovered;
    // An unselectable hit counts on the unit side, so it still covers an object behind it. If it
    // wins, the click ends at the check for a unit entity further down.
    const bool unit_side = unit.unit_entity || unit.corpse_entity || unit.unselectable;
    const bool object_side = pick.object.entity.has_value();
    const bool in_range = !pick.cursor.unable;
    const bool mounted = d.mounted();

    // The nearer hit wins and a tie goes to the unit: a unit at 12 and an object at 9 take the
    // object, while both at 9 take the unit.
    if (!unit_side || (object_side && unit.distance > pick.object.distance)) {
        if (!object_side) return;
        const engine::Entity e = *pick.object.entity;
        const auto* fields = d.fields_of(e);
        const int64_t type = fields ? int64_t(fields->gameobject_type_id()) : -1;
        detail::use_trace("right-click go guid={} type={} mounted={} cursor={} unable={}",
                          pick.object.object ? fmt::format("Some(\"{:#x}\")", *pick.object.object) : std::string("None"),
                          type, mounted, kind_stem(pick.cursor.kind), pick.cursor.unable);
        // Placed after the trace, so a click that does nothing is still recorded there.
        if (pick.cursor.kind == CursorKind::Point || !pick.object.object) return;
        const uint64_t guid = *pick.object.object;
        bool reach = in_range;
        // With auto-interact on, the measured distance replaces the cursor's verdict, and an
        // unknown distance counts as out of reach.
        if (can_approach) {
            const auto d2 = d.dist_sq(e);
            reach = d2 && *d2 <= use_limit2(type);
        }
        d.use_gameobject(e, guid, reach, can_approach);
        return;
    }

    if (unit.corpse_entity && unit.corpse) {
        const engine::Entity e = *unit.corpse_entity;
        const uint64_t guid = *unit.corpse;
        const auto* fields = d.fields_of(e);
        // Without fields there is no telling whether the corpse can be looted, so the click does
        // nothing.
        if (!fields) return;
        const bool lootable = fields->corpse_lootable();
        const bool insignia = fields->corpse_pvp_insignia();
        detail::use_trace("right-click corpse guid={:#x} bones={} lootable={} insignia={} mounted={} cursor={} unable={}",
                          guid, fields->corpse_is_bones(), lootable, insignia, mounted, kind_stem(pick.cursor.kind),
                          pick.cursor.unable);
        // Spell 0 stands for none.
        const uint32_t insignia_spell = d.learned ? (**d.learned).insignia.value_or(0) : 0;
        // Loot comes before the insignia. A mounted player skips the loot and may still reach the
        // insignia branch, where `skin` makes its own check of the mount.
        if (lootable && !mounted) d.loot_corpse(e, guid, pick.cursor.unable, can_approach);
        else if (insignia && insignia_spell != 0) d.skin(e, guid, insignia_spell, player::approach::kCorpse, in_range, can_approach);
        // Returns whether or not a branch acted, so a click on a corpse does not reach the commit
        // below and leaves the selection alone.
        return;
    }
    if (!unit.unit_entity || !unit.unit) return;

    const engine::Entity e = *unit.unit_entity;
    const uint64_t guid = *unit.unit;
    const auto* fields = d.fields_of(e);
    const bool health_dead = fields && fields->unit_is_dead();
    // Stricter than `health_dead`: a dead unit that carries the `kUnitTapped` bit is not `dead`
    // here and takes the service leg unless the fork says attack. `health_dead` also guards
    // `fields`, as it is false when they are null.
    const bool dead = health_dead && (fields->unit_dynamic_flags() & detail::kUnitTapped) == 0;
    const bool lootable = fields && (fields->unit_dynamic_flags() & detail::kUnitLootable) != 0;
    const bool skinnable = fields && (fields->unit_flags() & detail::kUnitSkinnable) != 0;
    const uint32_t skinning = d.learned ? (**d.learned).skinning.value_or(0) : 0;
    enum Leg { Attack, Service, Loot, Skin, None };
    Leg dead_leg = None;
    // Loot is preferred over skinning. A mounted player skips it, so a corpse that is both
    // lootable and skinnable then goes to the skin leg, provided a skinning spell is known.
    if (!mounted && lootable) dead_leg = Loot;
    else if (skinnable && skinning != 0) dead_leg = Skin;
    // The attack fork decides first, even over death; the dead legs and the service leg are for
    // clicks it did not claim.
    const Leg leg = pick.fork.value ? Attack : dead ? dead_leg : Service;
    detail::use_trace("right-click unit guid={:#x} dead={} lootable={} skinnable={} mounted={} leg={} cursor={} unable={}",
                      guid, health_dead, lootable, skinnable, mounted, detail::leg_name(leg), kind_stem(pick.cursor.kind),
                      pick.cursor.unable);

    const auto who = d.me();
    // A lambda because the selection is committed at one of two moments: before any leg for a
    // click, or inside the attack leg alone when `commit_on_attack_only` is set.
    auto commit = [&] {
        return scan::commit(d.selection.edit(), d.seam, e, guid, fields, who && who->engaged,
                            who ? std::optional<uint64_t>(who->guid) : std::nullopt,
                            pick.cursor.kind == CursorKind::Attack);
    };
    // Keeps its default value when no commit has run.
    scan::Commit committed;
    if (!commit_on_attack_only) committed = commit();

    switch (leg) {
    case Loot:
        if (!d.standing()) {
            engine::log::debug(detail::kLog, "right-click loot: refused, not standing ({:#x})", guid);
            d.push_error("ERR_LOOT_NOTSTANDING");
        } else {
            d.loot_unit(e, guid, in_range, can_approach);
        }
        break;
    case Skin: d.skin(e, guid, skinning, player::approach::kUnit, in_range, can_approach); break;
    case None: engine::log::debug(detail::kLog, "right-click unit {:#x}: dead fork took no leg — nothing sent", guid); break;
    case Service: d.talk(e, guid, in_range, can_approach); break;
    case Attack: {
        // The player's own state may forbid swinging (dead, charmed, stunned, pacified, fleeing,
        // confused, mounted); the right click then does nothing and shows nothing.
        if (ui_action::attack_actor_blocked(d.self_store(), who ? std::optional<uint64_t>(who->guid) : std::nullopt))
            return;
        // Follows the blocked check, so an interact request that is refused leaves the selection
        // untouched. For a click the commit has already happened above.
        if (commit_on_attack_only) committed = commit();
        engine::log::debug(detail::kLog, "right-click attack: {:#x}", guid);
        // `who` was read before the commit, so the commit's own result is needed as well to tell
        // whether it has already taken the swing.
        d.seam.start(guid, committed.swing_taken || (who && who->engaged), false);
        break;
    }
    }
}

// ---- ending a selection -----------------------------------------------------------------------

// ---- systems ----------------------------------------------------------------------------------

void select_on_plate_click(engine::Option<engine::ResMut<vplates::PlateClicks>> plates, engine::Res<PressPick> press,
                           engine::Option<engine::Res<spell::targeting::SpellTargeting>> targeting,
                           engine::MessageWriter<quarnel_world::wmo_portal::pick::WorldRightClick> right_clicks,
                           engine::MessageWriter<sound::greeting::NpcGreetingRequest> greetings, Dispatch d) {
    if (!plates || ((*plates).get().left.empty() && (*plates).get().right.empty())) return;
    auto& clicks = (*plates).edit();
    // Both lists are emptied before the targeting check. Clicks made while a spell waits for its
    // target are thus discarded and do not select anything once the wait is over.
    const auto left = std::exchange(clicks.left, {});
    const auto right = std::exchange(clicks.right, {});
    if (targeting && (**targeting).waiting()) return;
    const PressPick& pick = *press;
    const auto who = d.me();
    for (const engine::Entity e : left) {
        const auto row = d.objects.get(e);
        // The entity may be gone or have no GUID since the plate was clicked; such a click is
        // passed over and the others still count.
        if (!row || !std::get<0>(*row)) continue;
        // The cursor describes the hovered unit alone, so its attack kind applies to a plate only
        // when the plate belongs to that same unit.
        const bool attack = pick.cursor.kind == CursorKind::Attack && pick.hovered.unit_entity == e;
        const uint64_t guid = std::get<0>(*row)->value;
        greetings.write({e});
        (void)scan::commit(d.selection.edit(), d.seam, e, guid, d.fields_of(e), who && who->engaged,
                           who ? std::optional<uint64_t>(who->guid) : std::nullopt, attack);
    }
    // A right click on a plate becomes a world right click when its unit is also the one hovered,
    // because the later handling judges the shared pick. However many plates were clicked, at most
    // one message is written.
    if (std::ranges::find(right, pick.hovered.unit_entity) != right.end()) right_clicks.write({});
}

void world_right_click_payload(engine::MessageReader<quarnel_world::wmo_portal::pick::WorldRightClick> clicks,
                               engine::Res<PressPick> press,
                               engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm) {
    if (clicks.is_empty()) return;
    clicks.mark_all_read();
    // A right click that meets neither unit nor object puts down what the cursor holds; over
    // either of them the payload stays.
    if (!vm || press->hovered.unit_entity || press->object.entity) return;
    (*vm).bypass_change_detection().clear_cursor_payload();
}

void select_on_click(engine::MessageReader<quarnel_world::wmo_portal::pick::WorldClick> clicks, engine::Res<PressPick> press,
                     engine::Res<ClickConfig> config,
                     engine::Option<engine::Res<ui_script::CursorPayloadHeld>> payload,
                     engine::Option<engine::Res<ui_script::InspectMode>> inspect,
                     engine::Option<engine::Res<spell::targeting::SpellTargeting>> targeting,
                     engine::MessageWriter<sound::greeting::NpcGreetingRequest> greetings, Dispatch d) {
    if (clicks.is_empty()) return;
    // Consumed even when held back, so that the click cannot select once the wait has ended.
    clicks.mark_all_read();
    // Inspect mode and a spell waiting for its target have their own use for the click, so it must
    // not change the selection.
    if ((inspect && (**inspect).on) || (targeting && (**targeting).waiting())) return;
    const PressPick& pick = *press;
    const auto who = d.me();
    const bool engaged = who && who->engaged;
    if (pick.hovered.unit_entity && pick.hovered.unit) {
        greetings.write({*pick.hovered.unit_entity});
        (void)scan::commit(d.selection.edit(), d.seam, *pick.hovered.unit_entity, *pick.hovered.unit,
                           d.fields_of(*pick.hovered.unit_entity), engaged,
                           who ? std::optional<uint64_t>(who->guid) : std::nullopt,
                           pick.cursor.kind == CursorKind::Attack);
        return;
    }
    // Corpses and unselectable hits keep the current selection. Past them the click counts as a
    // miss, which deselects if the configuration allows it.
    if (pick.hovered.corpse_entity || pick.hovered.unselectable || !config->deselect_on_click) return;
    const bool held = payload && (**payload).held;
    // With something held on the cursor, a click whose occlusion distance is not finite keeps the
    // selection. With a finite distance the deselection goes ahead even while something is held.
    if (!std::isfinite(pick.occlusion.distance) && held) return;
    scan::deselect(d.selection.edit(), d.seam, engaged);
}

void act_on_arrival(Dispatch d) {
    auto& walk = d.auto_move.approach.edit();
    // Taken out before any of the early returns, so one arrival is acted on at most once, even if
    // its target has vanished.
    const auto verb = std::exchange(walk.arrival_verb, std::nullopt);
    if (!verb) return;
    const uint64_t guid = walk.arrival_target;
    if (!d.index) return;
    const auto found = (**d.index).map.find(guid);
    // The target may have left the object index during the walk; the arrival then ends quietly.
    if (found == (**d.index).map.end()) return;
    const engine::Entity e = found->second;
    const auto* fields = d.fields_of(e);
    const auto kind = d.kind_of(e);
    // An unknown distance becomes infinity, which fails the range comparisons below and does not
    // pass as zero.
    const float d2 = d.dist_sq(e).value_or(std::numeric_limits<float>::infinity());
    engine::log::debug(detail::kLog, "approach: arrived for {} at {:#x}, {:.2f} yd", player::approach::name(*verb), guid,
                       std::sqrt(d2));
    const bool unit = kind == net::EntityKind::Unit || kind == net::EntityKind::Player;
    const bool corpse = kind == net::EntityKind::Corpse;
    switch (*verb) {
    case ApproachVerb::Talk:
        // The last argument forbids another walk, so arriving still out of reach sends nothing and
        // does not set the player walking again.
        if (unit) d.talk(e, guid, d2 <= kInteractReach2, false);
        break;
    case ApproachVerb::Loot:
        // Tested again on arrival, because the flags may have changed while the player walked.
        if (unit && fields && (fields->unit_dynamic_flags() & detail::kUnitLootable) != 0) {
            const float reach = d.melee_reach(e);
            // With auto-interact on, the loot is allowed whatever the distance; otherwise the
            // melee reach decides.
            d.loot_unit(e, guid, d2 <= reach * reach || d.auto_move.can_auto_interact(), false);
        }
        break;
    case ApproachVerb::Use:
        if (kind == net::EntityKind::GameObject) {
            const int64_t type = fields ? int64_t(fields->gameobject_type_id()) : -1;
            d.use_gameobject(e, guid, d2 <= use_limit2(type), d.auto_move.can_auto_interact());
        }
        break;
    case ApproachVerb::Skin: {
        // Players and corpses are skinned with the insignia spell, other kinds with the skinning
        // spell. If the fitting spell is not known, nothing is sent.
        const bool corpse_like = kind == net::EntityKind::Player || corpse;
        std::optional<uint32_t> spell;
        if (d.learned) spell = corpse_like ? (**d.learned).insignia : (**d.learned).skinning;
        // Range is passed as true, so the distance is not tested again, and the final false rules
        // out a second walk.
        if (spell) d.skin(e, guid, *spell, corpse ? player::approach::kCorpse : player::approach::kUnit, true, false);
        break;
    }
    }
}

void act_on_right_click(engine::MessageReader<quarnel_world::wmo_portal::pick::WorldRightClick> clicks,
                        engine::Res<PressPick> press, Dispatch d) {
    // However many right clicks came in this frame, they lead to one `interact`, since there is a
    // single pick to judge. The false lets that call commit the selection before its unit leg.
    if (clicks.is_empty()) return;
    clicks.mark_all_read();
    interact(d, *press, false);
}

void act_on_interact(engine::MessageReader<Interact> requests, Dispatch d, cursor_mode::CursorSources sources) {
    // Gathered at the first usable request and reused for the rest, so a frame without requests
    // does not pay for it.
    std::optional<cursor_mode::CursorInputs> in;
    for (const Interact* r : requests.read()) {
        const auto row = d.objects.get(r->entity);
        if (!row || !std::get<0>(*row) || !std::get<3>(*row)) continue;
        const uint64_t guid = std::get<0>(*row)->value;
        const net::EntityKind kind = std::get<3>(*row)->kind;
        // A fresh pick for each request, so nothing carries over from the one before. Both
        // distances are 0 and one side is filled in, so the side that is set decides the path
        // through `interact`.
        PressPick pick;
        pick.hovered.distance = 0;
        pick.object.distance = 0;
        if (kind == net::EntityKind::GameObject) {
            pick.object.object = guid;
            pick.object.entity = r->entity;
        } else if (kind == net::EntityKind::Corpse) {
            pick.hovered.corpse = guid;
            pick.hovered.corpse_entity = r->entity;
        } else if (kind == net::EntityKind::Unit || kind == net::EntityKind::Player) {
            pick.hovered.unit = guid;
            pick.hovered.unit_entity = r->entity;
        } else {
            // Other kinds have no path through `interact`.
            continue;
        }

        // The world cursor's ladder over the synthetic pick.
        if (!in) in = sources.inputs();
        const cursor_mode::Classified c = cursor_mode::classify(*in, pick.hovered, pick.object);
        pick.cursor = WorldCursor{c.unable, c.kind};
        pick.fork.value = c.fork;
        // True keeps the current selection unless the attack leg is taken, so talking to or
        // looting an entity this way does not change the target.
        interact(d, pick, true);
    }
}

void clear_target_requests(engine::MessageReader<DeselectGuid> requests, Dispatch d) {
    while (const DeselectGuid* r = requests.next()) {
        // A request for a GUID that is no longer selected is ignored, so it cannot clear a target
        // chosen since.
        if (d.selection.get().target != r->guid) continue;
        const auto who = d.me();
        scan::clear(d.selection.edit(), d.seam, who && who->engaged);
        return;
    }
}

}  // namespace quarnel_app::target::click
