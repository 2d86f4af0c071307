// The item template cache and the item helpers many subsystems share. What an item is (name,
// class, display, spells) is not replicated: it comes from the server's answer to an item query,
// asked at most once per entry. Also the enchantment times that arrive before their item, and the
// binding and disarm rules.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_app/session/items/countdowns.hpp"
#include "quarnel_app/session/query_cache/query_cache.hpp"
#include "quarnel_protocol/messages/items.hpp"

namespace quarnel_formats::item_visuals {
class EnchantCatalog;
}
namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}

namespace quarnel_app::net {
struct NetCommands;
class Objects;
struct GuidIndex;
struct ObjectStore;
}  // namespace quarnel_app::net

namespace quarnel_app::items {

using quarnel_protocol::messages::items::ItemInfo;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
using EnchantCatalog = quarnel_formats::item_visuals::EnchantCatalog;

inline constexpr uint8_t kMainHandSlot = 15;
inline constexpr uint8_t kOffHandSlot = 16;
inline constexpr uint32_t kWeaponClass = 2;

// The parts of a template that equipment display and weapon visuals read.
struct HeldTemplate {
    uint32_t display_info_id = 0;
    uint32_t inventory_type = 0;
    uint32_t sheath = 0;
    uint32_t class_ = 0;
    uint32_t subclass = 0;
    uint32_t material = 0;
    bool operator==(const HeldTemplate&) const = default;
};

// A temporary-enchantment time for an item whose entity does not exist yet.
struct QueuedEnchant {
    uint64_t item = 0;
    uint32_t slot = 0;
    int32_t seconds = 0;
    TimerClock::time_point queued_at;
};

struct Items {
    // The server may name items that never arrive: the queue holds at most this many times, and a
    // time older than kEnchantExpiry is dropped.
    static constexpr size_t kEnchantCapacity = 256;
    static constexpr std::chrono::seconds kEnchantExpiry{30};

    // Entries whose answer arrived and is a real item, in arrival order (the item-stats feed takes it).
    std::vector<uint32_t> arrived;
    std::deque<QueuedEnchant> enchant_queue;
    query_cache::QueryCache<uint32_t, ItemInfo> cache;

    // The cached template, or nothing; a first miss sends one item query with the entry and the
    // item's GUID (0 without an item). Nothing until the answer arrives, or for an unknown item.
    const ItemInfo* template_of(uint32_t entry, uint64_t guid, net::NetCommands* commands) const;
    [[nodiscard]] std::optional<HeldTemplate> held(uint32_t entry, net::NetCommands* commands) const;
    [[nodiscard]] const ItemInfo* template_cached(uint32_t entry) const { return cache.get(entry); }
    // The server answered for the entry and the answer was an unknown item.
    [[nodiscard]] bool template_answered_unknown(uint32_t entry) const { return cache.answered_negative(entry); }
    // Every entry whose cached answer is a real template, in no order callers may rely on.
    [[nodiscard]] std::vector<uint32_t> cached_template_ids() const;
    void insert_template(uint32_t entry, std::optional<ItemInfo> answer);

    void queue_enchant_time(uint64_t item, uint32_t slot, int32_t seconds, TimerClock::time_point now);
    // Removes the item's unexpired queued times and returns them as (slot, seconds) in queue order.
    std::vector<std::pair<uint32_t, int32_t>> take_enchant_times(uint64_t item, TimerClock::time_point now);
    // The session ended: queued times and pending asks go; answers stay.
    void clear_session();
    // Asks lost with an earlier connection are sent again after the next world login.
    void clear_pending() { cache.clear_pending(); }

private:
    void expire_enchants(TimerClock::time_point now);
};

// An item object's entity: its GUID, its store, the item marker and empty timers, indexed by GUID at
// once.
engine::Entity spawn_item(engine::World& world, net::GuidIndex& index, uint64_t guid, net::ObjectStore store,
                          bool container);

// The disarmed bit (unit flags 0x00200000).
bool is_disarmed(const ObjectFields& unit);
// The enchantment in a slot of the item's fields, when not negative and known to the catalog.
std::optional<uint32_t> live_enchant(const ObjectFields& item, uint8_t slot, const EnchantCatalog* catalog);
bool binds(uint32_t enchantment, const EnchantCatalog* catalog);
// Soulbound (item flags 0x1), or holding a known enchantment in slots 0–6 that binds the item.
bool already_bound(const ObjectFields& item, const EnchantCatalog* catalog);
// The equipment slot a disarm takes away: the main hand when it holds a weapon, else the off hand
// when it does; asks for the templates it lacks.
std::optional<uint8_t> disarmed_equipment_slot(const ObjectFields& player, const net::Objects& objects,
                                               const Items& items, net::NetCommands* commands);
// The same from cached templates only: an unanswered template does not count.
std::optional<uint8_t> disarmed_equipment_slot_cached(const ObjectFields& player, const net::Objects& objects,
                                                      const Items& items);
// An item's fields by GUID, null when the item is not known.
using ItemFieldsOf = std::function<const ObjectFields*(uint64_t guid)>;
// Both, reading the equipped items' fields through `fields_of`.
std::optional<uint8_t> disarmed_equipment_slot(const ObjectFields& player, const ItemFieldsOf& fields_of,
                                               const Items& items, net::NetCommands* commands);
std::optional<uint8_t> disarmed_equipment_slot_cached(const ObjectFields& player, const ItemFieldsOf& fields_of,
                                                      const Items& items);

}  // namespace quarnel_app::items
