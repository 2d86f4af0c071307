/*
 * Answers item questions from cached server replies and an item's update fields. Templates come
 * from a query cache that asks on a miss, and insert_template files the reply. Enchantment times
 * that come before their item wait in a queue until take_enchant_times collects them or they are
 * dropped. The disarm lookups share disarmed_slot, which takes two callables: one finds an item's
 * fields, the other its template, by asking the server or from the cache alone.
 */
#include "quarnel_app/session/items/items.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_formats/item_visuals.hpp"

namespace quarnel_app::items {

const ItemInfo* Items::template_of(uint32_t entry, uint64_t guid, net::NetCommands* commands) const {
    return cache.get_or_ask(entry, [&] {
        engine::log::debug("items: asking template (entry {})", entry);
        // Without a writer the ask is dropped; the entry stays pending until the next world login.
        if (commands)
            [[maybe_unused]] bool sent =
                commands->send(net::ClientCommand::make<net::ClientCommandKind::ItemQuery>(entry, guid));
    });
}

std::optional<HeldTemplate> Items::held(uint32_t entry, net::NetCommands* commands) const {
    // No item object stands behind this request, so the GUID goes out as 0.
    const ItemInfo* t = template_of(entry, 0, commands);
    if (!t) return std::nullopt;
    return HeldTemplate{t->display_info_id, t->inventory_type, t->sheath, t->class_, t->subclass, t->material};
}

std::vector<uint32_t> Items::cached_template_ids() const {
    std::vector<uint32_t> out;
    for (const auto& [entry, answer] : cache.answers())
        if (answer) out.push_back(entry);
    return out;
}

void Items::insert_template(uint32_t entry, std::optional<ItemInfo> answer) {
    // An unknown-item answer is cached as well, which tells it from one still pending, but it is
    // not announced in arrived.
    if (answer) arrived.push_back(entry);
    cache.insert(entry, std::move(answer));
}

// Testing the front is enough: times are appended as they are queued, so with a steady clock the
// oldest stands first. A time exactly 30 seconds old is already dropped.
void Items::expire_enchants(TimerClock::time_point now) {
    while (!enchant_queue.empty() && now - enchant_queue.front().queued_at >= kEnchantExpiry) enchant_queue.pop_front();
}

void Items::queue_enchant_time(uint64_t item, uint32_t slot, int32_t seconds, TimerClock::time_point now) {
    expire_enchants(now);
    // Expired times have left by now, so a live one is pushed out only when 256 are waiting; the
    // oldest then makes room.
    if (enchant_queue.size() >= kEnchantCapacity) enchant_queue.pop_front();
    enchant_queue.push_back({item, slot, seconds, now});
    engine::log::debug("enchant timer: item {:#x} not held — queued for its arrival", item);
}

std::vector<std::pair<uint32_t, int32_t>> Items::take_enchant_times(uint64_t item, TimerClock::time_point now) {
    expire_enchants(now);
    std::vector<std::pair<uint32_t, int32_t>> out;
    for (const QueuedEnchant& e : enchant_queue)
        if (e.item == item) out.emplace_back(e.slot, e.seconds);
    // Taken times leave the queue, so a second call for the same item returns nothing unless more
    // were queued.
    std::erase_if(enchant_queue, [&](const QueuedEnchant& e) { return e.item == item; });
    return out;
}

void Items::clear_session() {
    enchant_queue.clear();
    cache.clear_pending();
}

engine::Entity spawn_item(engine::World& world, net::GuidIndex& index, uint64_t guid, net::ObjectStore store,
                          bool container) {
    const engine::Entity e = world.spawn(net::Guid{guid}, std::move(store), ItemObject{container}, Countdowns{});
    // The assignment replaces an earlier index entry for the same GUID.
    index.map[guid] = e;
    return e;
}

bool is_disarmed(const ObjectFields& unit) { return (unit.unit_flags() & 0x00200000u) != 0; }

std::optional<uint32_t> live_enchant(const ObjectFields& item, uint8_t slot, const EnchantCatalog* catalog) {
    if (!catalog) return std::nullopt;
    const auto id = item.item_enchant(slot);
    // The cast brings out the sign of a stored id: 0xFFFFFFFB reads as -5 and is rejected.
    if (!id || int32_t(*id) < 0 || !catalog->has_row(*id)) return std::nullopt;
    return *id;
}

bool binds(uint32_t enchantment, const EnchantCatalog* catalog) {
    return catalog && catalog->binds_the_item(enchantment);
}

bool already_bound(const ObjectFields& item, const EnchantCatalog* catalog) {
    // The flag is enough on its own and needs no catalog; the enchantments can be judged only with
    // one.
    if (item.item_flags().value_or(0) & 0x1u) return true;
    if (!catalog) return false;
    for (uint8_t slot = 0; slot < kEnchantSlots; ++slot)
        if (const auto id = live_enchant(item, slot, catalog); id && catalog->binds_the_item(*id)) return true;
    return false;
}

namespace detail {

template <class FieldsOf, class Lookup>
std::optional<uint8_t> disarmed_slot(const ObjectFields& player, FieldsOf&& fields_of, Lookup&& lookup) {
    if (!is_disarmed(player)) return std::nullopt;
    auto weapon_in = [&](uint8_t slot) {
        const auto guid = player.player_inv_slot(slot);
        // A missing field and a GUID of 0 both count as no weapon.
        if (!guid || *guid == 0) return false;
        const ObjectFields* fields = fields_of(*guid);
        const auto entry = fields ? fields->object_entry() : std::nullopt;
        if (!entry) return false;
        const ItemInfo* t = lookup(*entry, *guid);
        return t && t->class_ == kWeaponClass;
    };
    // A weapon in the main hand ends the search, so the asking variant looks up the off-hand
    // template only when the main hand yields none.
    if (weapon_in(kMainHandSlot)) return kMainHandSlot;
    if (weapon_in(kOffHandSlot)) return kOffHandSlot;
    return std::nullopt;
}

// The callable holds a reference to objects and must not outlive it; the callers here use it up
// within one expression.
auto item_fields_in(const net::Objects& objects) {
    return [&objects](uint64_t guid) -> const ObjectFields* {
        const net::ObjectStore* store = objects.object(guid);
        return store ? &store->fields : nullptr;
    };
}

// An empty fields_of counts as knowing no items, since calling an empty std::function would throw.
auto item_fields_through(const ItemFieldsOf& fields_of) {
    return [&fields_of](uint64_t guid) -> const ObjectFields* { return fields_of ? fields_of(guid) : nullptr; };
}

auto asking_templates(const Items& items, net::NetCommands* commands) {
    return [&items, commands](uint32_t entry, uint64_t guid) { return items.template_of(entry, guid, commands); };
}

// The GUID goes unused, as this lookup sends no query.
auto cached_templates(const Items& items) {
    return [&items](uint32_t entry, uint64_t) { return items.template_cached(entry); };
}

}  // namespace detail

std::optional<uint8_t> disarmed_equipment_slot(const ObjectFields& player, const net::Objects& objects,
                                               const Items& items, net::NetCommands* commands) {
    return detail::disarmed_slot(player, detail::item_fields_in(objects), detail::asking_templates(items, commands));
}

std::optional<uint8_t> disarmed_equipment_slot_cached(const ObjectFields& player, const net::Objects& objects,
                                                      const Items& items) {
    return detail::disarmed_slot(player, detail::item_fields_in(objects), detail::cached_templates(items));
}

std::optional<uint8_t> disarmed_equipment_slot(const ObjectFields& player, const ItemFieldsOf& fields_of,
                                               const Items& items, net::NetCommands* commands) {
    return detail::disarmed_slot(player, detail::item_fields_through(fields_of), detail::asking_templates(items, commands));
}

std::optional<uint8_t> disarmed_equipment_slot_cached(const ObjectFields& player, const ItemFieldsOf& fields_of,
                                                      const Items& items) {
    return detail::disarmed_slot(player, detail::item_fields_through(fields_of), detail::cached_templates(items));
}

}  // namespace quarnel_app::items
