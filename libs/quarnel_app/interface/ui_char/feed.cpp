/*
 * Pushes the player's sheet data into the installed script host, comparing it with a memo of the
 * last push. Each pass first updates the paper doll's facing and the weapon enchantments, then
 * collects the change signals into a gate and stops if none is raised. Behind the gate it rebuilds
 * the statistics, the inventory views and the bank-bag views, and pushes those that differ.
 * Snapshots are handed over before their events fire, so a handler finds the new values. The memo
 * belongs to one interpreter session and starts afresh with the next.
 */
#include "quarnel_app/interface/ui_char/feed.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "engine/ecs/world.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/item_sub_classes.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/pending_item_ops.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/interface/ui_items/feed.hpp"
#include "quarnel_app/interface/ui_items/self_view.hpp"
#include "quarnel_app/interface/ui_script/gate/gate.hpp"
#include "quarnel_app/interface/ui_script/gate/trace.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/char_stats/char_stats.hpp"
#include "quarnel_ui/script/weapon_enchant/state.hpp"

namespace quarnel_app::ui_char {

namespace char_feed_detail {

namespace qnet = ::quarnel_app::net;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
using quarnel_ui::script::UiScript;
using quarnel_ui::script::types::ScriptValue;
using quarnel_ui::script::weapon_enchant::WeaponEnchant;
using Instant = std::chrono::steady_clock::time_point;

constexpr std::string_view kFeed = "feed_char";
// Zero-based equipment slots. The views number them one higher, so the main hand, 15 here, is
// shown as slot 16.
constexpr uint8_t kMainHand = 15, kOffHand = 16, kRanged = 17;
constexpr uint32_t kWeaponClass = 2, kWandSubClass = 19;
constexpr uint32_t kUnarmedSkill = 162, kDefenseSkill = 95;
constexpr size_t kSkillSlots = 128;
// With the ammunition view in front, these 23 slots make up the 24 inventory views.
constexpr uint8_t kEquipmentSlots = 23;
constexpr uint32_t kFirstBankBagSlotId = 64;
// The temporary enchantment sits in the item's second enchantment slot.
constexpr uint8_t kTemporaryEnchantSlot = 1;

// Whether the resource was written since the running system's last pass; a resource that does not
// exist counts as unchanged.
template <class R>
bool resource_changed(const engine::World& w) {
    const engine::ResourceTicks* ticks = w.res_ticks<R>();
    return ticks && ticks->changed > w.last_run();
}

// The temporary enchantment of the item in one hand: its exact time left and its charges.
std::optional<WeaponEnchant> hand_enchant(const ObjectFields& player, const qnet::Objects& objects, uint8_t hand,
                                          Instant now) {
    // A guid of 0 stands for an empty slot, here and in the other slot reads below.
    const uint64_t guid = player.player_inv_slot(hand).value_or(0);
    if (guid == 0) return std::nullopt;
    const qnet::ObjectStore* item = objects.object(guid);
    // An item whose object is not known yet counts as having no enchantment. This runs every
    // frame, so the enchantment shows up once the object does.
    if (!item || item->fields.item_enchant(kTemporaryEnchantSlot).value_or(0) == 0) return std::nullopt;
    const items::Countdowns* timers = objects.countdowns(guid);
    // An enchantment without a countdown is still reported, just with no time left attached.
    return WeaponEnchant{timers ? timers->enchant_deadline_ms(kTemporaryEnchantSlot, now) : std::nullopt,
                         item->fields.item_enchant_charges(kTemporaryEnchantSlot)};
}

// The cached template of the item in an equipment slot, asking once when it is missing.
const items::ItemInfo* worn_template(const ObjectFields& player, const qnet::Objects& objects, const items::Items& items,
                                     qnet::NetCommands* commands, uint8_t slot) {
    // Resolves the slot's guid to an object, the object to its entry and the entry to a template.
    // A null result can mean an empty slot, an unknown object or a template not cached yet, and
    // callers treat these alike.
    const uint64_t guid = player.player_inv_slot(slot).value_or(0);
    if (guid == 0) return nullptr;
    const qnet::ObjectStore* item = objects.object(guid);
    const uint32_t entry = item ? item->fields.object_entry().value_or(0) : 0;
    return entry == 0 ? nullptr : items.template_of(entry, guid, commands);
}

// The weapon skill line of a worn weapon, when its sub-class has one.
std::optional<uint32_t> weapon_line(const items::ItemInfo* info) {
    // A worn item of another class, such as a shield, yields no line, just as an empty slot does.
    if (!info || info->class_ != kWeaponClass) return std::nullopt;
    return quarnel_ui::script::char_stats::weapon_subclass_skill(info->subclass);
}

// A skill line's rank (0 at value 0, else the value with the permanent bonus) and its temporary
// modifier, from the first skill slot that holds the line; 0 and 0 for a line not learned.
std::pair<int32_t, int32_t> skill_of(const ObjectFields& player, std::optional<uint32_t> line) {
    // No line is a valid request and gives zeros; the ranged slot relies on this when it holds no
    // weapon.
    if (!line) return {0, 0};
    for (size_t s = 0; s < kSkillSlots; ++s) {
        const auto slot = player.player_skill(uint8_t(s));
        if (!slot || slot->skill_id != *line) continue;
        // The bonus is a signed 16-bit value in an unsigned word: value 295 with bonus 5 gives
        // 300, and with bonus 65531 it gives 290. A value of 0 stays 0 whatever the bonus.
        const int32_t rank = slot->value == 0 ? 0 : int32_t(slot->value) + int32_t(int16_t(slot->perm_bonus));
        return {rank, int32_t(int16_t(slot->temp_bonus))};
    }
    return {0, 0};
}

// The player's record: the unit's statistics with the weapon skills, defence, avoidance chances and
// the two weapon flags.
UnitCombatStats player_stats(const ObjectFields& player, const qnet::Objects& objects, const items::Items& items,
                             qnet::NetCommands* commands) {
    // Starts from the fields shared with other units; the lines below fill in the player-only
    // members that unit_combat_stats leaves empty.
    UnitCombatStats s = unit_combat_stats(player);
    const items::ItemInfo* main = worn_template(player, objects, items, commands, kMainHand);
    const items::ItemInfo* off = worn_template(player, objects, items, commands, kOffHand);
    const items::ItemInfo* ranged = worn_template(player, objects, items, commands, kRanged);
    // Until the template is known both flags are false. The gate's "templates" signal brings the
    // feed back here when the cache's revision moves.
    s.off_hand_is_weapon = off && off->class_ == kWeaponClass;
    s.has_wand = ranged && ranged->class_ == kWeaponClass && ranged->subclass == kWandSubClass;
    // A hand without a weapon skill line falls back to the unarmed skill, so an empty hand and a
    // shield both show that rank. The ranged slot has no such fallback and reads 0.
    std::tie(s.main_hand_skill, s.main_hand_skill_mod) = skill_of(player, weapon_line(main).value_or(kUnarmedSkill));
    std::tie(s.off_hand_skill, s.off_hand_skill_mod) = skill_of(player, weapon_line(off).value_or(kUnarmedSkill));
    std::tie(s.ranged_skill, s.ranged_skill_mod) = skill_of(player, weapon_line(ranged));
    std::tie(s.defense, s.defense_mod) = skill_of(player, kDefenseSkill);
    s.dodge_chance = player.player_dodge_percentage().value_or(0.0f);
    s.parry_chance = player.player_parry_percentage().value_or(0.0f);
    s.block_chance = player.player_block_percentage().value_or(0.0f);
    return s;
}

// One bank-bag slot's announcement: with the unit token when its view changed under the same bag,
// without one when another bag (or none) took the slot.
enum class BankBagChange : uint8_t { None, WithUnit, WithoutUnit };

// Compares guids first and views second. `last` is null when no bank-bag views were pushed yet,
// which is different from a pushed view that was empty; both count as having had no view.
BankBagChange bank_bag_change(uint64_t guid, uint64_t last_guid, const std::optional<InvSlotView>* last,
                              const std::optional<InvSlotView>& now) {
    // A different guid decides the matter alone: putting in, removing or exchanging a bag is
    // announced without the unit, whatever the views hold.
    if (guid != last_guid) return BankBagChange::WithoutUnit;
    const bool had = last && last->has_value();
    if (!had && !now) return BankBagChange::None;
    // The same bag gained or lost its view, for example when the view could only be built on a
    // later pass than the one that first saw the guid.
    if (had != now.has_value()) return BankBagChange::WithUnit;
    // Both views exist at this point, so the two dereferences are valid.
    return **last == *now ? BankBagChange::None : BankBagChange::WithUnit;
}

}  // namespace char_feed_detail

// Runs as one system with access to the whole world. The early returns are ordered: no host ends
// the pass at once, no memo ends it after the facing, and no player object ends it before the
// enchantments and the signals are read.
void feed_char(engine::World& world) {
    using namespace char_feed_detail;
    UiScript* vm = ui_script::installed_vm(world);
    if (!vm) return;

    if (auto* booth = world.res_mut<portrait::PaperDollBooth>()) {
        const float facing = vm->model_pane_facing("CharacterModelFrame");
        // Written only when the angle differs, so an unmoved model leaves the booth's value alone.
        if (!(booth->facing == facing)) booth->facing = facing;
    }

    auto* state = world.res_mut<CharFeedState>();
    if (!state) return;
    // A new interpreter has received nothing, so what the old one was given must not suppress the
    // first pushes.
    const bool reset = state->vm != vm->session();
    if (reset) {
        const uint64_t session = vm->session();
        // The item-change reader is carried over the reset because it tracks the game's items and
        // not what the interpreter holds. The other watches and the remembered snapshots start
        // empty.
        items::ItemChanges changes = std::move(state->changes);
        *state = CharFeedState{};
        state->changes = std::move(changes);
        state->vm = session;
    }

    const ui_items::SelfView view = ui_items::SelfView::of(world);
    const ObjectFields* player = view.fields();
    if (!player || !view.objects) return;
    const qnet::Objects& objects = *view.objects;
    // The interface clock is preferred, so the enchantment times and the slot views of one pass
    // are measured from the same instant; the steady clock stands in when that resource is absent.
    const auto* clock = world.res<ui_script::UiClock>();
    const Instant now = clock ? clock->at : std::chrono::steady_clock::now();

    // Outside the gate because the time left moves on without any field changing.
    vm->set_weapon_enchants(hand_enchant(*player, objects, kMainHand, now), hand_enchant(*player, objects, kOffHand, now));

    const auto* items = world.res<items::Items>();
    const auto* names = world.res<names::NameCache>();
    const auto* pending = world.res<pending_item_ops::PendingItemOps>();
    // One match is enough: the query yields the player's own entity only if its object store
    // changed since the last pass.
    bool self = false;
    for ([[maybe_unused]] auto [e] :
         world.query<engine::Entity, engine::With<qnet::SelfPlayer>, engine::Changed<qnet::ObjectStore>>()) {
        self = true;
        break;
    }
    // Every watch reads its counter on every pass, so none reports a change twice.
    const ui_script::gate::TraceInput inputs[] = {
        {"vm_reset", reset},
        {"objects", state->changes.moved(world)},
        {"templates", state->templates.changed(items ? items->cache.revision() : 0, false)},
        {"names", state->names.changed(names ? names->generation : 0, false)},
        {"deadlines", state->deadlines.changed(items::ItemChanges::countdown_steps(world, now), false)},
        {"self", self},
        {"icons", resource_changed<entities::ItemDisplays>(world)},
        {"enchants", resource_changed<entities::Enchants>(world) || resource_changed<entities::RandomProperties>(world)},
        {"pending", pending && !pending->ops.empty()},
        {"pending-epoch", state->pending_epoch.changed(pending ? pending->revision : 0, false)},
    };
    ui_script::gate::trace(kFeed, inputs);
    // A single raised signal opens the gate. Pending item operations do so for as long as the list
    // is not empty, and the separate epoch signal covers a revision that moved while the list is
    // empty again.
    const ui_script::gate::Gate gate(std::ranges::any_of(inputs, &ui_script::gate::TraceInput::changed));
    if (gate.closed() || !items) return;

    auto* commands = world.res_mut<qnet::NetCommands>();
    UnitCombatStats stats = player_stats(*player, objects, *items, commands);
    // An empty memo compares unequal to any record, so the first pass always pushes. A push need
    // not fire an event, since fire_stat_transitions looks only at the grouped values.
    if (state->last_stats != stats) {
        ui_script::gate::audit(gate, kFeed, "the combat-stats snapshot");
        vm->set_player_combat_stats(stats);
        // Must come before the memo is replaced, as it needs the old record to tell which groups
        // moved.
        fire_stat_transitions(*vm, "player", state->last_stats, stats);
        state->last_stats = std::move(stats);
    }

    const auto* displays = world.res<entities::ItemDisplays>();
    const auto* properties = world.res<entities::RandomProperties>();
    const auto* enchants = world.res<entities::Enchants>();
    const auto* sub_classes = world.res<items::ItemSubClasses>();
    // The catalogs are optional and passed as null when their resource is absent; only the item
    // resource was required above.
    const SlotViewSources from{&objects,
                               items,
                               displays ? &displays->catalog : nullptr,
                               properties ? &properties->catalog : nullptr,
                               enchants ? &enchants->catalog : nullptr,
                               commands,
                               pending,
                               names,
                               sub_classes ? &sub_classes->catalog : nullptr,
                               now};
    const bool relic = ui_items::feed::relic_slot(world, *player);
    // Index 0 is the ammunition, and equipment slot s goes to index s + 1 with the same number as
    // its slot id: slot 0 is view 1 and slot 22 is view 23.
    EquipmentSlots slots{};
    slots[0] = ammo_view(*player, from);
    for (uint8_t s = 0; s < kEquipmentSlots; ++s)
        if (const uint64_t guid = player->player_inv_slot(s).value_or(0); guid != 0)
            slots[size_t(s) + 1] = slot_view(from, relic, guid, uint32_t(s) + 1);
    // The six bags take the slot ids 64 to 69. The guid is kept even where slot_view gives no
    // view, so that a bag can be told from an empty slot.
    BankBagSlots bank_bags{};
    std::array<uint64_t, 6> bank_guids{};
    for (uint8_t k = 0; k < bank_bags.size(); ++k) {
        bank_guids[k] = player->player_bank_bag_slot(k).value_or(0);
        if (bank_guids[k] != 0) bank_bags[k] = slot_view(from, false, bank_guids[k], kFirstBankBagSlotId + k);
    }

    // Worked out before the memo is overwritten, because bank_bag_change needs the old guids and
    // the old views.
    std::array<BankBagChange, 6> changes{};
    for (size_t k = 0; k < changes.size(); ++k)
        changes[k] = bank_bag_change(bank_guids[k], state->bank_bag_guids[k],
                                     state->last_bank_bags ? &(*state->last_bank_bags)[k] : nullptr, bank_bags[k]);
    // Stored on each pass that gets this far, so a change of bag is announced once even if the
    // views compare equal.
    state->bank_bag_guids = bank_guids;

    // The two snapshots travel together: a change in either pushes both and fires one inventory
    // event.
    if (state->last_slots != slots || state->last_bank_bags != bank_bags) {
        ui_script::gate::audit(gate, kFeed, "the inventory snapshot");
        vm->set_inventory_slots(slots);
        vm->set_bank_bag_slots(bank_bags);
        vm->fire_event("UNIT_INVENTORY_CHANGED", {ScriptValue(std::string_view("player"))});
        state->last_slots = std::move(slots);
        state->last_bank_bags = std::move(bank_bags);
    }
    // Fired after the push above, one event for each bank-bag slot that changed, in slot order.
    for (const BankBagChange change : changes) {
        if (change == BankBagChange::None) continue;
        ui_script::gate::audit(gate, kFeed, "a bank bag slot transition");
        if (change == BankBagChange::WithUnit)
            vm->fire_event("PLAYERBANKSLOTS_CHANGED", {ScriptValue(std::string_view("player"))});
        else
            vm->fire_event("PLAYERBANKSLOTS_CHANGED", {});
    }
}

}  // namespace quarnel_app::ui_char
