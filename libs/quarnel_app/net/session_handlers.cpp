/*
 * Applies session events to the ECS world: the first half tracks the connection, the second
 * mirrors the server's objects as entities. Each handler is registered for one event kind and
 * fetches its payload with get<T>(); all but the disconnect handler give up without one. GuidIndex
 * ties the halves together: object handlers resolve, create and erase GUIDs through it, and a
 * disconnect despawns whatever it still lists. Incoming fields pass through merge, which updates
 * the entity's store and queues FieldChanged messages.
 */
#include "quarnel_app/net/session_handlers.hpp"

#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/name_persist/name_persist.hpp"
#include "quarnel_app/names/names.hpp"
#include "quarnel_app/net/handlers/registry.hpp"
#include "quarnel_app/net/state.hpp"
#include "quarnel_app/net/types.hpp"

namespace quarnel_app::net::session {

namespace ev = quarnel_protocol::events;
using ev::SessionEvent;
using K = ev::SessionEventKind;

namespace {

void on_connected(engine::In<SessionEvent> e, engine::ResMut<SelfGuid> self, engine::ResMut<NetStatus> status,
                  engine::MessageWriter<EnteredWorldMessage> entered, engine::ResMut<names::NameCache> names) {
    const auto* c = e->get<ev::Connected>();
    if (!c) return;
    // A new world connection: player and pet names of the last one are stale.
    names->clear_world_session();
    self->guid = c->guid;
    status->state = 1;
    // Written last, so a reader of the message finds SelfGuid and NetStatus already set for this
    // world.
    entered.write(EnteredWorldMessage{c->guid});
    engine::log::info("net: in the world as \"{}\" (guid {:016x})", c->name, c->guid);
}

// The character list names its realm ("Realm" when the list came without one).
void on_character_list(engine::In<SessionEvent> e, engine::ResMut<name_persist::SelectedRealm> realm) {
    const auto* list = e->get<ev::CharacterList>();
    if (!list) return;
    const std::string name = list->realm ? list->realm->name : std::string("Realm");
    // Compared through get() and written only on a difference, so a repeated list with the same
    // realm leaves the resource alone.
    if (realm.get().name != name) realm->name = name;
}

// The world is dropped: every replicated entity goes at once and the index empties.
void on_disconnected(engine::In<SessionEvent> e, engine::World& world) {
    // The payload is optional here: without it the teardown still runs, and last_end is emptied so
    // that the text of an earlier end does not linger.
    const auto* d = e->get<ev::Disconnected>();
    if (auto* status = world.res_mut<NetStatus>()) {
        status->state = 0;
        status->last_end = d ? std::optional(d->text) : std::nullopt;
    }
    if (auto* self = world.res_mut<SelfGuid>()) self->guid.reset();
    // Calls clear_pending alone; clear_world_session waits for the next connection, in
    // on_connected.
    if (auto* cache = world.res_mut<names::NameCache>()) cache->clear_pending();
    if (auto* index = world.res_mut<GuidIndex>()) {
        // Entries stay in the map while the loop walks it, since erasing the current one would
        // invalidate the iterator; the map is emptied afterwards.
        for (auto [guid, entity] : index->map) world.despawn(entity);
        index->map.clear();
    }
}

}  // namespace

void register_handlers(engine::App& app) {
    handlers::NetHandlerApp(app)
        .net_handler(K::CharacterList, "quarnel_app::net::session::on_character_list", &on_character_list)
        .net_handler(K::Connected, "quarnel_app::net::session::on_connected", &on_connected)
        .net_handler(K::Disconnected, "quarnel_app::net::session::on_disconnected", &on_disconnected);
}

}  // namespace quarnel_app::net::session

namespace quarnel_app::net::objects {

namespace ev = quarnel_protocol::events;
using ev::SessionEvent;
using K = ev::SessionEventKind;

namespace {

// The entity of a GUID, spawned with its GUID when the index has none (or a dead one).
engine::Entity entity_for(engine::World& world, GuidIndex& index, uint64_t guid) {
    if (auto e = index.find(guid); e && world.alive(*e)) return *e;
    const engine::Entity e = world.spawn(Guid{guid}, ObjectStore{});
    // Overwrites the entry of a dead entity, so a GUID keeps a single index entry that points at
    // the live one.
    index.map[guid] = e;
    return e;
}

void merge(engine::World& world, engine::Entity e, uint64_t guid, ObjectFields update) {
    // The store must exist before get_mut is dereferenced below; an indexed entity may have come
    // without one.
    if (!world.has<ObjectStore>(e)) world.insert(e, ObjectStore{});
    auto& messages = world.add_message<FieldChanged>();
    merge_store_fields(world.get_mut<ObjectStore>(e)->fields, std::move(update), e, guid,
                       [&](FieldChanged m) { messages.write(std::move(m)); });
}

void on_object_create(engine::In<SessionEvent> e, engine::World& world) {
    auto* c = e->get<ev::ObjectCreate>();
    auto* index = world.res_mut<GuidIndex>();
    if (!c || !index || c->guid == 0) return;
    const engine::Entity entity = entity_for(world, *index, c->guid);
    // Also runs for an entity that exists already, such as one seeded by on_object_values: it
    // gains its kind, display and scale and keeps its store. It comes before merge, so the
    // component is in place when the field changes are reported.
    world.insert(entity, NetEntity{c->kind, c->display_id, c->scale});
    merge(world, entity, c->guid, std::move(c->fields));
}

// Takes the same path as on_object_create but adds no NetEntity, so a newly spawned item carries
// just its Guid and ObjectStore.
void on_item(engine::In<SessionEvent> e, engine::World& world) {
    auto* c = e->get<ev::ItemCreate>();
    auto* index = world.res_mut<GuidIndex>();
    if (!c || !index || c->guid == 0) return;
    merge(world, entity_for(world, *index, c->guid), c->guid, std::move(c->fields));
}

void on_object_values(engine::In<SessionEvent> e, engine::World& world) {
    auto* v = e->get<ev::ObjectValues>();
    auto* index = world.res_mut<GuidIndex>();
    if (!v || !index || v->guid == 0) return;
    // Values of an object not seen yet seed a store of unknown type.
    merge(world, entity_for(world, *index, v->guid), v->guid, std::move(v->fields));
}

void forget(engine::World& world, uint64_t guid) {
    auto* index = world.res_mut<GuidIndex>();
    if (!index) return;
    auto it = index->map.find(guid);
    if (it == index->map.end()) return;
    // The entity handle lives in the map entry, so it is used before the erase. An unknown GUID
    // has already returned above, which makes repeats harmless: for the list 7, 7 the second call
    // finds nothing.
    world.despawn(it->second);
    index->map.erase(it);
}

void on_objects_removed(engine::In<SessionEvent> e, engine::World& world) {
    if (const auto* r = e->get<ev::ObjectsRemoved>())
        for (uint64_t guid : r->guids) forget(world, guid);
}

void on_object_destroyed(engine::In<SessionEvent> e, engine::World& world) {
    if (const auto* d = e->get<ev::ObjectDestroyed>()) forget(world, d->guid);
}

}  // namespace

void register_handlers(engine::App& app) {
    handlers::NetHandlerApp(app)
        .net_handler(K::ObjectCreate, "quarnel_app::net::objects::on_object_create", &on_object_create)
        .net_handler(K::ItemCreate, "quarnel_app::net::objects::on_item", &on_item)
        .net_handler(K::ObjectValues, "quarnel_app::net::objects::on_object_values", &on_object_values)
        .net_handler(K::ObjectsRemoved, "quarnel_app::net::objects::on_objects_removed", &on_objects_removed)
        .net_handler(K::ObjectDestroyed, "quarnel_app::net::objects::on_object_destroyed", &on_object_destroyed);
}

}  // namespace quarnel_app::net::objects
