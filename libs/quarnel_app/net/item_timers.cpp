#include "quarnel_app/net/item_timers.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/net/handlers/registry.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_protocol/messages/items.hpp"

namespace quarnel_app::net::objects {

namespace ev = quarnel_protocol::events;
namespace items = quarnel_protocol::messages::items;
using ev::SessionEvent;
using K = ev::SessionEventKind;

bool ItemCountdowns::set_enchant(uint32_t slot, int32_t seconds, TimerClock::time_point now) {
    if (slot >= kEnchantSlots) return false;
    enchant[slot] = seconds < 1 ? std::nullopt : std::optional(now + std::chrono::seconds(seconds));
    return true;
}

void ItemCountdowns::set_lifetime(int32_t seconds, TimerClock::time_point now) {
    lifetime = seconds < 1 ? std::nullopt : std::optional(now + std::chrono::seconds(seconds));
}

void PendingEnchantTimes::expire(TimerClock::time_point now) {
    while (!entries.empty() && now - entries.front().queued_at >= kExpiry) entries.pop_front();
}

void PendingEnchantTimes::queue(uint64_t item, uint32_t slot, int32_t seconds, TimerClock::time_point now) {
    expire(now);
    if (entries.size() >= kCapacity) entries.pop_front();
    entries.push_back({item, slot, seconds, now});
}

std::vector<PendingEnchantTimes::Entry> PendingEnchantTimes::take(uint64_t item, TimerClock::time_point now) {
    expire(now);
    std::vector<Entry> out;
    for (const Entry& e : entries)
        if (e.item == item) out.push_back(e);
    std::erase_if(entries, [&](const Entry& e) { return e.item == item; });
    return out;
}

namespace {

std::optional<engine::Entity> indexed(const engine::World& world, uint64_t guid) {
    const auto* index = world.res<GuidIndex>();
    if (!index) return std::nullopt;
    auto e = index->find(guid);
    if (!e || !world.alive(*e)) return std::nullopt;
    return e;
}

// ItemCreate keeps its own handler (the store merge); this one applies the times queued for the
// item just created, and the two time events.
void on_item_timers(engine::In<SessionEvent> e, engine::World& world) {
    const auto now = TimerClock::now();
    if (const auto* c = e->get<ev::ItemCreate>()) {
        const auto entity = indexed(world, c->guid);
        auto* pending = world.res_mut<PendingEnchantTimes>();
        if (!entity || !pending) return;
        if (!world.has<ItemObject>(*entity)) world.insert(*entity, ItemObject{c->is_container});
        const auto queued = pending->take(c->guid, now);
        ItemCountdowns timers;
        if (const auto* old = world.get<ItemCountdowns>(*entity)) timers = *old;
        for (const auto& q : queued)
            if (!timers.set_enchant(q.slot, q.seconds, now))
                engine::log::debug("enchant timer: queued slot {} for {:#x} is past the seventh — refused", q.slot,
                                   c->guid);
        world.insert(*entity, timers);
    } else if (const auto* t = e->get<items::ItemTime>()) {
        const auto entity = indexed(world, t->item);
        if (!entity) {
            engine::log::debug("item duration: {:#x} names an item we do not hold — dropped", t->item);
            return;
        }
        if (auto* timers = world.get_mut<ItemCountdowns>(*entity)) timers->set_lifetime(int32_t(t->duration), now);
        engine::log::debug("item duration: item {:#x} → {}s", t->item, t->duration);
    } else if (const auto* t = e->get<items::ItemEnchantTime>()) {
        if (const auto entity = indexed(world, t->item)) {
            if (auto* timers = world.get_mut<ItemCountdowns>(*entity)) {
                if (timers->set_enchant(t->slot, int32_t(t->duration), now))
                    engine::log::debug("enchant timer: item {:#x} slot {} → {}s", t->item, t->slot, t->duration);
                else
                    engine::log::debug("enchant timer: item {:#x} slot {} is past the seventh — refused", t->item,
                                       t->slot);
            }
            return;
        }
        const auto* self = world.res<SelfGuid>();
        auto* pending = world.res_mut<PendingEnchantTimes>();
        if (self && self->guid && indexed(world, *self->guid) && pending)
            pending->queue(t->item, t->slot, int32_t(t->duration), now);
        else
            engine::log::debug("enchant timer: {:#x} unheld and no player to queue on — dropped", t->item);
    }
}

}  // namespace

void register_item_handlers(engine::App& app) {
    app.world().init_resource<PendingEnchantTimes>();
    constexpr std::string_view name = "quarnel_app::net::objects::on_item";
    handlers::NetHandlerApp(app)
        .net_handler(K::ItemCreate, name, &on_item_timers)
        .net_handler(K::ItemTime, name, &on_item_timers)
        .net_handler(K::ItemEnchantTime, name, &on_item_timers);
}

}  // namespace quarnel_app::net::objects
