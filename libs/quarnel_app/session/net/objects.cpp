/*
 * Keeps the world's entities in step with the server's objects. A creation block spawns or
 * refreshes an entity, values updates are merged into its ObjectStore, and destroy and removal
 * events take it out of GuidIndex and let it go. The index ties these steps together: its entry is
 * erased before the entity goes, so a GUID can be created anew while the old entity still fades.
 * Item events also fill the template cache and the countdowns. Before a party member leaves, a
 * snapshot of its fields goes to the group state, which needs the index entry still in place.
 */
#include "quarnel_app/session/net/objects.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_app/session/net/motion/spline.hpp"
#include "quarnel_app/session/net/object_motion.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_app::net::objects {

namespace ev = quarnel_protocol::events;
using ev::SessionEvent;
using K = ev::SessionEventKind;
using transport::ElevatorSeed;
using transport::TransportAnchor;
using transport::TransportRider;
namespace items_msg_t = quarnel_protocol::messages::items;

namespace {

std::optional<uint64_t> self_guid(const engine::World& world) {
    const auto* self = world.res<SelfGuid>();
    return self ? self->guid : std::nullopt;
}

std::optional<engine::Entity> indexed(const engine::World& world, uint64_t guid) {
    const auto* index = world.res<GuidIndex>();
    if (!index) return std::nullopt;
    auto e = index->find(guid);
    if (!e || !world.alive(*e)) return std::nullopt;
    return e;
}

NetCommands* commands_of(engine::World& world) { return world.res_mut<NetCommands>(); }

void count_refused(engine::World& world, uint8_t type, uint16_t refused, uint64_t guid) {
    if (auto* guard = world.res_mut<ObjectStoreGuard>()) guard->refuse_fields(type, refused, guid);
}

// A store for a new object, holding no field past its layout.
ObjectStore new_store(engine::World& world, uint64_t guid, ObjectFields fields) {
    // admit_fields trims the fields in place, so it has to run before they move into the store.
    // The type reported to the guard is derived from the block length.
    const uint16_t refused = admit_fields(fields);
    count_refused(world, object_type_of_block_len(fields.block_len), refused, guid);
    return ObjectStore{std::move(fields)};
}

// Whether a creation of a GUID not yet indexed may make a new object: its GUID must be usable and
// the live objects below the cap.
bool admit_new(engine::World& world, uint64_t guid, uint8_t type) {
    auto* guard = world.res_mut<ObjectStoreGuard>();
    if (!guard) return guid != 0;
    if (!guard->check_guid(guid, type)) return false;
    const auto* index = world.res<GuidIndex>();
    return guard->admit(index ? index->map.size() : 0, guid);
}

// Merges by the store rule; an entity that lost its store (or never had one) is seeded from the
// update, whose type stays unknown until a creation block arrives.
void merge_fields(engine::World& world, engine::Entity e, uint64_t guid, ObjectFields update) {
    if (!world.alive(e)) return;
    // Seeding inserts a whole store and writes no FieldChanged, so readers of that message hear
    // nothing of these fields.
    if (!world.has<ObjectStore>(e)) {
        engine::log::warn("net: values delta for {:#x} found no store on its entity — seeding from the delta", guid);
        world.insert(e, new_store(world, guid, std::move(update)));
        return;
    }
    auto& messages = world.add_message<FieldChanged>();
    ObjectFields& store = world.get_mut<ObjectStore>(e)->fields;
    // Worked out before the update is moved from in the next call. An update without a block
    // length of its own takes the type from the store's.
    const uint8_t layout = object_type_of_block_len(update.block_len != 0 ? update.block_len : store.block_len);
    const uint16_t refused = merge_store_fields(store, std::move(update), e, guid,
                                                [&](FieldChanged m) { messages.write(std::move(m)); });
    count_refused(world, layout, refused, guid);
}

// What a creation block says beyond the pose: transport timing, an elevator seed, a deck to stand on.
struct CreateExtras {
    std::optional<TransportAnchor> anchor;
    std::optional<ElevatorSeed> seed;
    std::optional<TransportRider> rider;
};

CreateExtras extras_of(const ev::ObjectCreate& c) {
    CreateExtras x;
    if (c.kind == EntityKind::GameObject) {
        const uint32_t type = c.fields.gameobject_type_id();
        // The server's timer value is stored with the local instant at which it was read, so the
        // transport's time can be carried on from there without another message.
        if ((type == 11 || type == 15) && c.transport_time)
            x.anchor = TransportAnchor{std::chrono::steady_clock::now(), *c.transport_time};
        const auto entry = c.fields.object_entry();
        // Type 11 gets a seed only when it also has an anchor and an entry; type 15 gets the
        // anchor alone. The seed keeps the creation position in game axes, and its rotation stays
        // empty when the fields give none.
        if (type == 11 && x.anchor && entry) {
            std::optional<std::array<float, 4>> q;
            if (auto r = c.fields.gameobject_rotation()) q = std::array<float, 4>{r->x, r->y, r->z, r->w};
            x.seed = ElevatorSeed{q, *entry, {float(c.position.x), float(c.position.y), float(c.position.z)},
                                  c.orientation};
        }
    }
    // Offset and facing are deck-local values and are kept as sent, without the axis change used
    // for world poses.
    if ((c.kind == EntityKind::Player || c.kind == EntityKind::Unit) && c.transport)
        x.rider = TransportRider{c.transport->guid,
                                 {c.transport->pos.x, c.transport->pos.y, c.transport->pos.z},
                                 c.transport->orientation};
    return x;
}

// Units ask for their name (and creature record), game objects for their template.
void ask_names(engine::World& world, const ev::ObjectCreate& c) {
    NetCommands* commands = commands_of(world);
    if (c.kind == EntityKind::Player || c.kind == EntityKind::Unit) {
        if (auto* names = world.res<names::NameCache>()) {
            (void)names->resolve_unit(c.guid, nullptr, commands);
            if (auto entry = c.fields.object_entry(); entry && *entry != 0)
                (void)names->resolve_creature(*entry, c.guid, commands);
        }
    } else if (c.kind == EntityKind::GameObject) {
        if (auto* templates = world.res<go_templates::GameObjectTemplates>()) (void)templates->request(c.guid, commands);
        // Leaves before the arguments are formatted, as fmt::format would otherwise run for every
        // spawn even with debug logging off. Nothing but logging may follow this line.
        if (!engine::log::enabled(engine::log::Level::Debug)) return;
        const uint32_t type = c.fields.gameobject_type_id();
        // is_sent(21) tells a type that was sent as 0 from one that was not sent: the first is
        // logged as Some(0), the second as None.
        engine::log::debug("gameobject spawn: entry {} display {} type {} pos [{:.2f}, {:.2f}, {:.2f}] scale {}",
                           c.fields.object_entry() ? fmt::format("Some({})", *c.fields.object_entry()) : "None",
                           c.display_id ? fmt::format("Some({})", *c.display_id) : "None",
                           c.fields.is_sent(21) ? fmt::format("Some({})", type) : "None", c.position.x, c.position.y,
                           c.position.z, c.scale);
    }
}

void note_own_corpse_created(engine::World& world, const ev::ObjectCreate& c) {
    if (c.kind != EntityKind::Corpse) return;
    auto* corpse = world.res_mut<OwnCorpse>();
    if (corpse && c.fields.corpse_owner() == self_guid(world) && !c.fields.corpse_is_bones()) corpse->guid = c.guid;
}

// An absent value removes the component. Re-creation uses this for what must not outlive the
// block, the deck ride and the path; speeds, anchor and seed are kept when the block brings none.
template <class C>
void put_or_take(engine::World& world, engine::Entity e, std::optional<C> value) {
    if (value)
        world.insert(e, std::move(*value));
    else
        world.remove<C>(e);
}

// Reads what it needs from the block first and moves the fields into the store last, because
// extras, pose, names and the corpse check all read them. An indexed GUID is refreshed in place;
// another one must pass admit_new before a name is asked for or a corpse noted.
void on_object_create(engine::In<SessionEvent> e, engine::World& world) {
    auto* c = e->get<ev::ObjectCreate>();
    if (!c || !world.res<GuidIndex>()) return;
    if (c->unknown_type)
        if (auto* guard = world.res_mut<ObjectStoreGuard>()) guard->unknown_type(*c->unknown_type, c->guid);
    const auto known = indexed(world, c->guid);
    if (!known && !admit_new(world, c->guid, object_type_of_block_len(c->fields.block_len))) return;
    note_own_corpse_created(world, *c);
    CreateExtras x = extras_of(*c);
    const engine::Transform pose = creation_transform(*c);
    ask_names(world, *c);
    motion::spline::trace_create_spline(c->guid, c->spline ? &*c->spline : nullptr);
    std::optional<motion::spline::Spline> path;
    // The path is moved out of the block, so the trace above has to come first. An empty result,
    // such as for a path already over, means that the unit stands at its creation pose.
    if (c->spline) path = motion::spline::create_spline(std::move(*c->spline));
    const NetEntity body{c->kind, c->display_id, server_scale(c->scale)};
    std::optional<UnitSpeeds> speeds;
    if (c->speeds) {
        UnitSpeeds s;
        // The array position is the speed kind: entry k is written under SpeedKind(k), so both
        // must keep the same order.
        for (size_t k = 0; k < c->speeds->size(); ++k)
            s[quarnel_protocol::messages::movement::SpeedKind(k)] = (*c->speeds)[k];
        speeds = s;
    }

    if (known) {
        const engine::Entity entity = *known;
        world.insert(entity, body);
        // Moves queued before this block belong to the old pose and would otherwise play over the
        // new one.
        world.remove<motion::remote::RemoteMotion>(entity);
        if (speeds) world.insert(entity, *speeds);
        if (x.anchor) world.insert(entity, *x.anchor);
        if (x.seed) world.insert(entity, std::move(*x.seed));
        put_or_take(world, entity, x.rider);
        put_or_take(world, entity, std::move(path));
        if (auto* t = world.get_mut<engine::Transform>(entity)) {
            t->translation = pose.translation;
            t->rotation = pose.rotation;
            world.remove<motion::facing::DisplayFacing>(entity);
        }
        // A creation block replaces the store and reports every field that changed.
        merge_fields(world, entity, c->guid, std::move(c->fields));
        return;
    }
    // A transport anchored to the server's timer stays hidden until the transport code places it.
    const engine::Entity entity =
        world.spawn(Guid{c->guid}, body, pose, x.anchor ? engine::Visibility::Hidden : engine::Visibility::Inherited);
    // Its visibility only flows down to its model parts; the entity itself is never drawn.
    world.remove<engine::ViewVisibility>(entity);
    if (speeds) world.insert(entity, *speeds);
    if (x.anchor) world.insert(entity, *x.anchor);
    if (x.seed) world.insert(entity, std::move(*x.seed));
    if (x.rider) world.insert(entity, *x.rider);
    if (path) world.insert(entity, std::move(*path));
    world.insert(entity, new_store(world, c->guid, std::move(c->fields)));
    // Last step: until the entry exists, indexed() and the handlers built on it do not find the
    // object.
    world.res_mut<GuidIndex>()->map[c->guid] = entity;
}

// A corpse's flags update: the own corpse is noted while it stands and forgotten once it is bones.
void note_own_corpse_values(engine::World& world, uint64_t guid, const ObjectFields& delta) {
    const auto entity = indexed(world, guid);
    const auto* store = entity ? world.get<ObjectStore>(*entity) : nullptr;
    auto* corpse = world.res_mut<OwnCorpse>();
    if (!store || store->object_type() != 7 || !corpse) return;
    const auto flags = delta.corpse_flags_present();
    if (!flags) return;
    const auto owner = delta.corpse_owner();
    const bool mine = owner == self_guid(world);
    // Goes on for a corpse that is ours by owner, or for the one already remembered, which must be
    // forgotten as bones even if this delta does not show us as the owner.
    if (!mine && corpse->guid != guid) return;
    // Bit 0x01 means bones: flags of 0x05 clear the remembered GUID, flags of 0x04 on an own
    // corpse set it.
    const bool bones = *flags & 0x01u;
    if (!bones && mine)
        corpse->guid = guid;
    else if (bones && corpse->guid == guid)
        corpse->guid.reset();
}

void on_object_values(engine::In<SessionEvent> e, engine::World& world) {
    auto* v = e->get<ev::ObjectValues>();
    if (!v) return;
    if (v->guid == 0) {
        if (auto* guard = world.res_mut<ObjectStoreGuard>()) (void)guard->check_guid(0, 255);
        return;
    }
    // Has to come before the merge, which moves the fields out of the update.
    note_own_corpse_values(world, v->guid, v->fields);
    // Values for an object never created are dropped.
    if (const auto entity = indexed(world, v->guid)) merge_fields(world, *entity, v->guid, std::move(v->fields));
}

void on_item(engine::In<SessionEvent> e, engine::World& world) {
    const auto now = items::TimerClock::now();
    if (auto* c = e->get<ev::ItemCreate>()) {
        engine::log::debug("net: item create {:#x} (container: {})", c->guid, c->is_container);
        if (const auto entity = indexed(world, c->guid)) {
            // A repeated create keeps the entity with its countdowns and only merges the fields.
            merge_fields(world, *entity, c->guid, std::move(c->fields));
            return;
        }
        if (!world.res<GuidIndex>() || !admit_new(world, c->guid, c->is_container ? 2 : 1)) return;
        const engine::Entity entity = items::spawn_item(world, *world.res_mut<GuidIndex>(), c->guid,
                                                        new_store(world, c->guid, std::move(c->fields)), c->is_container);
        if (auto* pending = world.res_mut<items::Items>()) {
            auto* timers = world.get_mut<items::Countdowns>(entity);
            // Enchant times can arrive before their item. The last branch of this handler queues
            // them by GUID, and now that the entity exists they are taken out and started; now is
            // passed so that the time spent waiting can be counted off.
            for (const auto& [slot, seconds] : pending->take_enchant_times(c->guid, now))
                if (!timers->set_enchant(slot, seconds, now))
                    engine::log::debug("enchant timer: queued slot {} for {:#x} is past the seventh — refused", slot,
                                       c->guid);
        }
    } else if (auto* t = e->get<items_msg_t::ItemQueryResponse>()) {
        engine::log::debug("net: item template {} → {}", t->entry, items_msg_t::debug_form(t->info));
        if (auto* cache = world.res_mut<items::Items>()) cache->insert_template(t->entry, std::move(t->info));
    } else if (const auto* t = e->get<items_msg_t::ItemTime>()) {
        const auto entity = indexed(world, t->item);
        if (!entity) {
            engine::log::debug("item duration: {:#x} names an item we do not hold — dropped", t->item);
            return;
        }
        if (auto* timers = world.get_mut<items::Countdowns>(*entity)) timers->set_lifetime(int32_t(t->duration), now);
        engine::log::debug("item duration: item {:#x} → {}s", t->item, t->duration);
    } else if (const auto* t = e->get<items_msg_t::ItemEnchantTime>()) {
        if (const auto entity = indexed(world, t->item)) {
            if (auto* timers = world.get_mut<items::Countdowns>(*entity)) {
                if (timers->set_enchant(t->slot, int32_t(t->duration), now))
                    engine::log::debug("enchant timer: item {:#x} slot {} → {}s", t->item, t->slot, t->duration);
                else
                    engine::log::debug("enchant timer: item {:#x} slot {} is past the seventh — refused", t->item,
                                       t->slot);
            }
            return;
        }
        // An unheld item may still be on its way, so its time is queued, but only once the
        // player's own entity exists; before that it is dropped.
        const auto self = self_guid(world);
        auto* pending = world.res_mut<items::Items>();
        if (self && indexed(world, *self) && pending)
            pending->queue_enchant_time(t->item, t->slot, int32_t(t->duration), now);
        else
            engine::log::debug("enchant timer: {:#x} unheld and no player to queue on — dropped", t->item);
    }
}

// Erases the entry and returns its entity even if that has died, unlike indexed(), so the entity
// must be checked for life before it is touched. A second call for the same GUID finds nothing, so
// a GUID listed twice in a removal is torn down once.
std::optional<engine::Entity> unindex(engine::World& world, uint64_t guid) {
    auto* index = world.res_mut<GuidIndex>();
    if (!index) return std::nullopt;
    auto it = index->map.find(guid);
    if (it == index->map.end()) return std::nullopt;
    const engine::Entity e = it->second;
    index->map.erase(it);
    return e;
}

void on_object_destroyed(engine::In<SessionEvent> e, engine::World& world) {
    const auto* d = e->get<ev::ObjectDestroyed>();
    if (!d) return;
    if (auto* corpse = world.res_mut<OwnCorpse>(); corpse && corpse->guid == d->guid) corpse->guid.reset();
    party_snapshot(world, d->guid);
    const auto entity = unindex(world, d->guid);
    if (!entity) return;
    // Items have no body to fade.
    if (guid_kind(d->guid) == GuidKind::Item) {
        if (world.alive(*entity)) world.despawn(*entity);
    } else {
        object_destroyed(world, *entity);
    }
}

// The snapshot of a member also reads its pet through the index, so with a list of pet then
// member, tearing down along the way would lose the pet's part. Objects removed here fade at once;
// an announced despawn animation only counts in object_destroyed.
void on_objects_removed(engine::In<SessionEvent> e, engine::World& world) {
    const auto* r = e->get<ev::ObjectsRemoved>();
    if (!r) return;
    // Every member's snapshot is taken before any of the list is torn down.
    for (uint64_t guid : r->guids) party_snapshot(world, guid);
    for (uint64_t guid : r->guids)
        if (const auto entity = unindex(world, guid)) tear_down(world, *entity);
}

}  // namespace

// The pitch needs both the swim bit 0x200000 and one of the two lowest bits: flags 0x200001 tilt
// the unit, 0x200000 alone do not. It is multiplied on the right, so it turns about the unit's own
// x axis; on the left it would tilt about the world's x axis, whatever way the unit faces.
engine::Transform creation_transform(const ev::ObjectCreate& c) {
    engine::Transform t = game_transform(c.position.x, c.position.y, c.position.z, c.orientation);
    if (c.kind == EntityKind::GameObject) {
        std::optional<std::array<float, 4>> q;
        if (auto r = c.fields.gameobject_rotation()) q = std::array<float, 4>{r->x, r->y, r->z, r->w};
        t.rotation = motion::gameobject_rotation(q, c.orientation);
    } else if (c.living && (c.living->first & 0x200000u) && (c.living->first & 0x3u)) {
        // A unit swimming forward or backward is shown along its swim pitch.
        t.rotation = t.rotation * glm::angleAxis(c.living->second, glm::vec3(1, 0, 0));
    }
    return t;
}

// Does not despawn: the entity loses its Guid, so queries that ask for one pass it by, and
// DespawnFade marks it for the fade. The GUID must already be out of the index, or indexed() would
// go on finding the fading entity.
void tear_down(engine::World& world, engine::Entity entity) {
    if (!world.alive(entity)) return;
    world.remove<Guid>(entity);
    world.insert(entity, DespawnFade{});
}

// An entity marked by on_gameobject_anim keeps its Guid and gets PendingDestroy instead of the
// fade, so its teardown is still to come. Its index entry is already gone by then, so a new object
// under the same GUID gets an entity of its own.
void object_destroyed(engine::World& world, engine::Entity entity) {
    if (!world.alive(entity)) return;
    if (world.has<DespawnAnimAnnounced>(entity)) {
        world.insert(entity, PendingDestroy{});
        return;
    }
    tear_down(world, entity);
}

// Keeps what was last known of a party member that is about to leave the index, then asks the
// server for its current stats. Must run while member and pet are still indexed; a GUID that is no
// member or has no store leaves without a change and without a request.
void party_snapshot(engine::World& world, uint64_t guid) {
    // Read first: most objects that go are no member, and those must not mark the group changed.
    const auto* group = world.res<ui_party::GroupState>();
    if (!group || std::ranges::none_of(group->roster, [guid](const ui_party::MemberEntry& m) { return m.guid == guid; }))
        return;
    const auto entity = indexed(world, guid);
    const auto* store = entity ? world.get<ObjectStore>(*entity) : nullptr;
    if (!store) return;
    const ObjectFields* pet = nullptr;
    std::optional<std::string> pet_name;
    if (const auto pet_guid = store->fields.unit_pet_guid()) {
        if (const auto pe = indexed(world, *pet_guid))
            if (const auto* ps = world.get<ObjectStore>(*pe)) {
                pet = &ps->fields;
                if (const auto* names = world.res<names::NameCache>()) pet_name = names->peek_unit(*pet_guid, pet);
            }
    }
    world.res_mut<ui_party::GroupState>()->member_stats[guid].snapshot_descriptor(store->fields, pet, pet_name ? &*pet_name : nullptr);
    if (auto* commands = commands_of(world))
        [[maybe_unused]] bool sent =
            commands->send(ClientCommand::make<ClientCommandKind::RequestPartyMemberStats>(guid));
}

void register_item_cache(engine::App& app) {
    query_cache::register_owner<items::Items>(app, "quarnel_app::query_cache::release_on_enter<Items>");
    app.world().init_resource<items::Items>();
}

void register_handlers(engine::App& app) {
    // The index and the guard are set up before the handlers are registered: on_object_create
    // gives up without an index, and admit_new applies no cap without a guard.
    app.world().init_resource<GuidIndex>();
    app.add_message<FieldChanged>();
    app.world().init_resource<OwnCorpse>();
    app.world().init_resource<ui_party::GroupState>();
    app.world().init_resource<items::Items>();
    app.world().init_resource<ObjectStoreGuard>();
    constexpr std::string_view item = "quarnel_app::net::objects::on_item";
    handlers::NetHandlerApp(app)
        .net_handler(K::ObjectCreate, "quarnel_app::net::objects::on_object_create", &on_object_create)
        .net_handler(K::ItemCreate, item, &on_item)
        .net_handler(K::ItemTemplate, item, &on_item)
        .net_handler(K::ItemTime, item, &on_item)
        .net_handler(K::ItemEnchantTime, item, &on_item);
    register_motion_handlers(app);
    handlers::NetHandlerApp(app)
        .net_handler(K::ObjectValues, "quarnel_app::net::objects::on_object_values", &on_object_values)
        .net_handler(K::ObjectDestroyed, "quarnel_app::net::objects::on_object_destroyed", &on_object_destroyed)
        .net_handler(K::ObjectsRemoved, "quarnel_app::net::objects::on_objects_removed", &on_objects_removed);
    register_path_handlers(app);
}

}  // namespace quarnel_app::net::objects
