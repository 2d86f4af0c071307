/*
 * Spends a waiting spell on an item the player picks in the interface, and tells the script host
 * what the waiting spell accepts. Picks and confirmations are taken from the host and become item
 * GUIDs. A pick then goes through the enchant tests, which cast, refuse, or park the item in
 * EnchantConfirmItem and fire a question event. The answer arrives in a later batch of
 * confirmations and is matched to the parked item. The waiting spell itself lives in
 * SpellTargeting, which is read again before each cast.
 */
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/session/ui_action/error_queues.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_formats/item_visuals.hpp"
#include "quarnel_formats/spells/display.hpp"

namespace quarnel_app::spell::targeting {

namespace item_detail {

const engine::log::Target kLog{"quarnel_app::spell::targeting"};

// Two bits, 0x4000 and 0x0010. The tests look for a nonzero result, so either bit alone makes the
// spell take an item.
constexpr uint16_t kItemBits = 0x4010;
constexpr uint32_t kPermanentEnchant = 53, kTemporaryEnchant = 54;
constexpr uint8_t kPermanentSlot = 0, kTemporarySlot = 1;
constexpr uint8_t kBadTargets = 0x0a;

// A picked item, and whether the player already confirmed that enchanting binds it.
struct Pick {
    uint64_t guid = 0;
    // Waives the bind question only. An item confirmed here can still raise the replacement
    // question if it carries an enchant in the same slot.
    bool confirmed = false;
};

// The waiting spell when it takes an item.
std::optional<uint32_t> waiting_for_item(engine::World& w) {
    const auto* waiting = w.res<SpellTargeting>();
    if (!waiting || !waiting->waiting() || (waiting->mask & kItemBits) == 0) return std::nullopt;
    return waiting->spell_id;
}

// Goes from GUID to entity to replicated fields and gives null when any step fails. The pointer
// leads into the entity's component, so use it at once and don't keep it.
const quarnel_app::net::ObjectFields* store_of(engine::World& w, uint64_t guid) {
    const auto* index = w.res<quarnel_app::net::GuidIndex>();
    const auto e = index ? index->find(guid) : std::nullopt;
    const auto* s = e && w.alive(*e) ? w.get<quarnel_app::net::ObjectStore>(*e) : nullptr;
    return s ? &s->fields : nullptr;
}

// The interface's 1-based slot as the item positions count it: 0 stays 0, past 256 is 0.
uint32_t zero_based(uint32_t slot) { return slot == 0 || slot > 256 ? 0 : slot - 1; }

// The item's class, subclass and inventory type against the enchanting spell's requirements.
bool item_fits(const quarnel_formats::spells::SpellDisplay& s, const items::ItemInfo& info) {
    // The bound on value keeps the shift below 32, past which it is undefined. Mask 0x6 accepts
    // values 1 and 2.
    const auto has_bit = [](uint32_t mask, uint32_t value) { return value < 32 && ((mask >> value) & 1u) != 0; };
    // A negative class means no class is asked for, and the subclass mask is then not looked at
    // either.
    if (static_cast<int32_t>(s.equipped_item_class) >= 0) {
        if (info.class_ != s.equipped_item_class) return false;
        if (s.equipped_item_subclass_mask != 0 && !has_bit(s.equipped_item_subclass_mask, info.subclass)) return false;
    }
    // Tested whether or not a class is asked for; a zero mask accepts every inventory type.
    if (s.equipped_inventory_type_mask != 0 && !has_bit(s.equipped_inventory_type_mask, info.inventory_type))
        return false;
    return true;
}

// The one way out to a cast, shared by direct picks and accepted replacements. It asks nothing, so
// the questions must be settled before the call.
void commit_at(engine::World& w, uint64_t item) {
    cast_send::CastLadder ladder{&w};
    commit_targeted(ladder, cast_send::BindItem{item});
}

// One pick of the waiting spell: cast at once, refused, or held for a confirmation.
void pick_item(engine::World& w, UiScript& ui, uint32_t spell, const Pick& pick) {
    const auto* spells = w.res<ui_action::Spells>();
    const auto* row = spells ? spells->get(spell) : nullptr;
    const auto* fields = store_of(w, pick.guid);
    const auto* items = w.res<items::Items>();
    const auto entry = fields ? fields->object_entry() : std::nullopt;
    const items::ItemInfo* info = items && entry ? items->template_cached(*entry) : nullptr;
    // Without the spell's row or the item's cached template the enchant tests have nothing to work
    // on, so the cast goes out with no fit test and no question.
    if (!row || !info) {
        engine::log::debug(kLog, "ui_action: item pick — cast {} at item {:#x} (ungated)", spell, pick.guid);
        return commit_at(w, pick.guid);
    }
    // Only the first effect decides whether this is an enchant; a spell with another first effect
    // goes straight to the commit at the end.
    const uint32_t effect = row->effect_kinds[0];
    if (effect == kPermanentEnchant || effect == kTemporaryEnchant) {
        if (!item_fits(*row, *info)) {
            engine::log::debug(kLog, "ui_action: cast {} refused at the item bind ({:#x}) — the cursor stays up", spell,
                               kBadTargets);
            // The refusal is reported locally and SpellTargeting is left as it was, so the player
            // can pick another item with the same spell.
            if (auto* errors = w.res_mut<ui_action::CastErrors>()) errors->push_local(spell, kBadTargets);
            return;
        }
        const auto* enchants = w.res<entities::Enchants>();
        const auto* catalog = enchants ? &enchants->catalog : nullptr;
        const uint32_t fresh = static_cast<uint32_t>(row->effect_misc_values[0]);
        // An enchantment id the catalog lacks skips both questions and is cast.
        if (catalog && catalog->has_row(fresh)) {
            // Dereferencing fields is valid here because info is non-null only when the entry was
            // read from them. An item whose inventory type is 0 is not asked about binding.
            if (catalog->binds_the_item(fresh) && !items::already_bound(*fields, catalog) && !pick.confirmed &&
                info->inventory_type != 0) {
                engine::log::debug(kLog, "ui_action: item bind confirm for {} on item {:#x}", spell, pick.guid);
                // The item is stored before the event fires, so an answer finds it. Returning here
                // leaves the spell waiting, and the cast depends on that answer.
                w.init_resource<EnchantConfirmItem>().item = pick.guid;
                ui.fire_event("BIND_ENCHANT");
                return;
            }
            const uint8_t slot = effect == kPermanentEnchant ? kPermanentSlot : kTemporarySlot;
            // Only the slot the new enchant would fill is examined. A temporary enchant (effect
            // 54) looks at slot 1, so a permanent one in slot 0 raises no question.
            if (const auto old = items::live_enchant(*fields, slot, catalog)) {
                engine::log::debug(kLog, "ui_action: replace-enchant confirm {} -> {} on {:#x}", *old, fresh, pick.guid);
                w.init_resource<EnchantConfirmItem>().item = pick.guid;
                // An id without a name gives an empty string, so the event carries two arguments
                // in either case.
                const auto name = [&](uint32_t id) {
                    const std::string* n = catalog->name(id);
                    return n ? *n : std::string();
                };
                ui.fire_event_with("REPLACE_ENCHANT", {name(*old), name(fresh)});
                return;
            }
        }
    }
    engine::log::debug(kLog, "ui_action: item pick — cast {} at item {:#x}", spell, pick.guid);
    commit_at(w, pick.guid);
}

}  // namespace item_detail

// Works in two phases: first collect picks and answers, then act on them. Answers are paired with
// the parked item before any pick runs, because a pick can park a different item in the same
// resource.
void commit_item_cast_on_pick(engine::World& w) {
    using item_detail::Pick;
    auto* slot = w.non_send_mut<ui_script::InstalledHost>();
    if (!slot) return;
    ui_script::InstalledHost held = slot->share();
    // The host is reached through held, so held has to stay in scope as long as host is used.
    UiScript* host = &held.seam();

    // 1. The interface's picks, each resolved to the item at its position.
    std::vector<Pick> picks;
    const std::vector<UiItemPick> asked = host->take_item_picks();
    if (!asked.empty()) {
        const quarnel_app::net::ObjectFields* me = nullptr;
        for (auto [store] : w.query<const quarnel_app::net::ObjectStore&, engine::With<quarnel_app::net::SelfPlayer>>()) {
            me = &store.fields;
            break;
        }
        const auto* index = w.res<quarnel_app::net::GuidIndex>();
        for (const UiItemPick& p : asked) {
            // Stays empty when the player's own fields or the GUID index are absent, which is then
            // handled like an empty slot.
            std::optional<uint64_t> guid;
            if (me && index) {
                const quarnel_app::net::Objects objects(*index, w.query<const quarnel_app::net::ObjectStore&>(),
                                                        w.query<engine::Entity, engine::With<quarnel_app::net::SelfPlayer>>());
                guid = ui_items::slot_guid(*me, p.bag, item_detail::zero_based(p.slot), objects);
            }
            if (!guid) {
                engine::log::debug(item_detail::kLog, "ui_action: item pick on an empty slot (bag {} slot {}) — mode kept",
                                   p.bag, p.slot);
                continue;
            }
            picks.push_back({*guid, false});
        }
    }
    // 2. The confirmations: of a replacement, the cast goes ahead; of a bind, the item is picked
    // again as confirmed.
    std::vector<uint64_t> replace_accepted;
    const std::vector<UiEnchantConfirm> confirms = host->take_enchant_confirms();
    // An answer with no parked item is dropped. The GUID is copied into the lists, so a later
    // write to the resource does not change what was accepted.
    if (const auto* held = w.res<EnchantConfirmItem>(); held && held->item) {
        for (const UiEnchantConfirm c : confirms) {
            if (c == UiEnchantConfirm::Replace) replace_accepted.push_back(*held->item);
            else picks.push_back({*held->item, true});
        }
    }
    // 3. Each pick while a spell waits for an item.
    for (const Pick& pick : picks) {
        // Asked again for each pick because a commit can end the waiting. Once no spell waits for
        // an item, the remaining picks are dropped.
        const auto spell = item_detail::waiting_for_item(w);
        if (!spell) break;
        item_detail::pick_item(w, *host, *spell, pick);
    }
    // 4. The accepted replacements.
    for (const uint64_t item : replace_accepted) {
        const auto spell = item_detail::waiting_for_item(w);
        if (!spell) break;
        engine::log::debug(item_detail::kLog, "ui_action: replace-enchant accepted — cast {} at item {:#x}", *spell, item);
        // Goes around pick_item on purpose of the flow: the old enchant is still on the item, so
        // another pass would ask the same replacement question again.
        item_detail::commit_at(w, item);
    }
}

// Pushes the targeting state to the host on each run, but fires the change event only when the
// state differs from the remembered one. The setters come first, so handlers of the event already
// see the new state.
void feed_targeting_to_vm(engine::World& w) {
    auto* slot = w.non_send_mut<ui_script::InstalledHost>();
    if (!slot) return;
    ui_script::InstalledHost held = slot->share();
    UiScript* host = &held.seam();
    const uint64_t interpreter = slot->session();
    const SpellTargeting waiting = w.res<SpellTargeting>() ? *w.res<SpellTargeting>() : SpellTargeting{};

    host->set_spell_targeting(waiting.waiting());
    // The same condition as waiting_for_item, so the interface arms item picks exactly when a pick
    // could be spent.
    host->set_item_pick_armed(waiting.waiting() && (waiting.mask & item_detail::kItemBits) != 0);
    std::vector<uint64_t> targetable;
    if (waiting.waiting()) {
        const BindChecks checks{&w};
        for (const uint64_t guid : host->held_unit_guids()) {
            const auto* index = w.res<quarnel_app::net::GuidIndex>();
            const auto e = index ? index->find(guid) : std::nullopt;
            // Units the host holds but that have no live entity here are left out of the list.
            if (e && w.alive(*e) && can_target_unit(waiting, checks, *e)) targetable.push_back(guid);
        }
    }
    // Sent even when empty, which is how the host learns that no unit is targetable once the spell
    // stops waiting.
    host->set_spell_targetable_units(std::move(targetable));

    auto& memo = w.init_resource<TargetingFeedMemo>();
    // A different interpreter has not seen earlier events, so the memo starts over and a waiting
    // spell is announced to it afresh.
    if (memo.interpreter != interpreter) memo = TargetingFeedMemo{interpreter};
    // The spell id is compared too: going from waiting for spell 100 directly to waiting for spell
    // 200 fires the event although the waiting flag did not change.
    if (memo.waiting == waiting.waiting() && memo.spell == waiting.spell_id) return;
    memo.waiting = waiting.waiting();
    memo.spell = waiting.spell_id;
    host->fire_event("CURRENT_SPELL_CAST_CHANGED");
}

}  // namespace quarnel_app::spell::targeting
