/*
 * Maps a unit's GUID to a display name and files the server's answers. name_key picks one of three
 * caches and the key in it; resolve_unit then returns the cached name or sends the matching query,
 * while peek_unit just looks. Answers arrive later as session events, whose handlers store them
 * through the insert methods, so a caller that got nothing has to ask again on a later pass. The
 * insert, forget and invalidate methods raise generation, which name persistence compares to
 * detect unsaved changes.
 */
#include "quarnel_app/session/names/names.hpp"

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::names {

namespace qnet = ::quarnel_app::net;

namespace {
// Indexes into a unit's ObjectFields. A zero in either is treated as not set.
constexpr uint16_t kPetNumberField = 139;
constexpr uint16_t kEntryField = 3;

void send(qnet::NetCommands* commands, qnet::ClientCommand c) {
    if (commands) commands->send(std::move(c));  // a failed send leaves the key pending
}
}  // namespace

// The unit's fields take precedence over what its GUID says. A creature GUID whose field 139 holds
// 42 gives {Pets, 42}; with 0 there and entry 7 it gives {Creatures, 7}.
std::optional<NameKey> name_key(uint64_t guid, const ObjectFields* fields) {
    using qnet::GuidKind;
    const GuidKind kind = qnet::guid_kind(guid);
    if (kind == GuidKind::Player) return NameKey{NameKey::Cache::Players, guid};
    if (kind != GuidKind::Creature && kind != GuidKind::Pet) return std::nullopt;
    if (fields) {
        // Checked before the entry, because a unit with both would otherwise get the name shared
        // by its entry.
        if (const uint32_t pet = fields->raw(kPetNumberField); pet != 0) return NameKey{NameKey::Cache::Pets, pet};
        if (const auto entry = fields->get_u32(kEntryField); entry && *entry != 0)
            return NameKey{NameKey::Cache::Creatures, *entry};
    }
    // Also reached when fields are present but hold no entry; the GUID itself then supplies it.
    if (kind == GuidKind::Creature) return NameKey{NameKey::Cache::Creatures, *qnet::guid_creature_entry(guid)};
    // Without fields, the number inside a pet's GUID serves as the pet number. With fields that
    // hold neither value there is no key, and so no query, yet.
    if (!fields) return NameKey{NameKey::Cache::Pets, *qnet::guid_creature_entry(guid)};
    return std::nullopt;
}

// An empty result can mean that the GUID has no key, or that no name is at hand. The name is
// returned as a copy, so it stays valid when the cache changes.
std::optional<std::string> NameCache::resolve_unit(uint64_t guid, const ObjectFields* fields,
                                                   qnet::NetCommands* commands) const {
    const auto key = name_key(guid, fields);
    if (!key) return std::nullopt;
    switch (key->cache) {
        case NameKey::Cache::Players: {
            const std::string* n = players.get_or_ask(guid, [&] {
                engine::log::debug("names: asking player name (guid {})", guid);
                send(commands, qnet::ClientCommand::make<qnet::ClientCommandKind::NameQuery>(guid));
            });
            return n ? std::optional(*n) : std::nullopt;
        }
        case NameKey::Cache::Creatures: {
            const CreatureRecord* r = resolve_creature(uint32_t(key->key), guid, commands);
            return r ? std::optional(r->name) : std::nullopt;
        }
        case NameKey::Cache::Pets: {
            // Narrowing fits the 32-bit keys of the pet and creature caches; players need the full
            // 64 bits for their GUID.
            const uint32_t pet = uint32_t(key->key);
            const std::string* n = pets.get_or_ask(pet, [&] {
                engine::log::debug("names: asking pet name (pet {})", pet);
                send(commands, qnet::ClientCommand::make<qnet::ClientCommandKind::PetNameQuery>(pet, guid));
            });
            return n ? std::optional(*n) : std::nullopt;
        }
    }
    return std::nullopt;
}

// Sends no query, so a name that nobody has resolved stays absent however often this is called.
std::optional<std::string> NameCache::peek_unit(uint64_t guid, const ObjectFields* fields) const {
    const auto key = name_key(guid, fields);
    if (!key) return std::nullopt;
    const std::string* n = nullptr;
    switch (key->cache) {
        case NameKey::Cache::Players: n = players.get(guid); break;
        case NameKey::Cache::Creatures:
            if (const CreatureRecord* r = creatures.get(uint32_t(key->key))) return r->name;
            break;
        case NameKey::Cache::Pets: n = pets.get(uint32_t(key->key)); break;
    }
    return n ? std::optional(*n) : std::nullopt;
}

// The entry is the key and the GUID merely accompanies the query, so units of one entry share a
// record. The pointer refers to cached data: copy what you need before the cache changes, as
// select_realm may replace all creatures at once.
const CreatureRecord* NameCache::resolve_creature(uint32_t entry, uint64_t guid, qnet::NetCommands* commands) const {
    return creatures.get_or_ask(entry, [&] {
        engine::log::debug("names: asking creature name (entry {})", entry);
        send(commands, qnet::ClientCommand::make<qnet::ClientCommandKind::CreatureQuery>(entry, guid));
    });
}

std::optional<uint32_t> NameCache::creature_type(uint32_t entry) const {
    const CreatureRecord* r = creatures.get(entry);
    return r ? std::optional(r->creature_type) : std::nullopt;
}

std::optional<std::string> NameCache::creature_subname(uint32_t entry) const {
    const CreatureRecord* r = creatures.get(entry);
    return r ? r->subname : std::nullopt;
}

void NameCache::insert_player(uint64_t guid, std::optional<std::string> name, std::optional<PlayerTraits> t) {
    // Traits are kept just for a named player; any other answer erases older ones, so they can't
    // outlive the name they came with.
    if (t && name)
        traits[guid] = *t;
    else
        traits.erase(guid);
    players.insert(guid, std::move(name));
    ++generation;
}

std::optional<PlayerTraits> NameCache::player_traits(uint64_t guid) const {
    auto it = traits.find(guid);
    return it == traits.end() ? std::nullopt : std::optional(it->second);
}

// An empty record stands for an answer without a creature, which format_file saves as a "c" line.
void NameCache::insert_creature(uint32_t entry, std::optional<CreatureRecord> record) {
    creatures.insert(entry, std::move(record));
    ++generation;
}

void NameCache::insert_pet(uint32_t pet_number, std::optional<std::string> name) {
    pets.insert(pet_number, std::move(name));
    ++generation;
}

void NameCache::forget_pet(uint32_t pet_number) {
    pets.evict(pet_number);
    ++generation;
}

// Name and traits come from the same answer and go together.
void NameCache::invalidate_player(uint64_t guid) {
    players.evict(guid);
    traits.erase(guid);
    ++generation;
}

// Players and creatures give up their open queries but keep their answers; pets are emptied
// completely.
void NameCache::clear_pending() {
    players.clear_pending();
    creatures.clear_pending();
    pets.clear();
}

// Creatures stay, since they are keyed by entry and belong to the realm; select_realm replaces
// them when the realm changes.
void NameCache::clear_world_session() {
    players.clear();
    traits.clear();
    pets.clear();
    ++generation;
}

// The record is shared by its entry, so the unit's own field must decide: rank 3 gives 0 while
// field 139 holds 42, and 3 when it holds 0. Without fields the record's rank stands.
uint32_t gated_rank(const CreatureRecord* record, const ObjectFields* fields) {
    if (!record) return 0;
    if (fields && fields->raw(kPetNumberField) != 0) return 0;
    return record->rank;
}

namespace net {

namespace ev = quarnel_protocol::events;
using ev::SessionEvent;
using K = ev::SessionEventKind;
namespace msg = quarnel_protocol::messages;

namespace {

void on_player_name(engine::In<SessionEvent> e, engine::ResMut<NameCache> cache) {
    const auto* p = e->get<msg::NameQueryResponse>();
    if (!p) return;
    cache->insert_player(p->guid, p->name, PlayerTraits{uint8_t(p->race), uint8_t(p->class_), uint8_t(p->gender)});
}

void on_pet_name(engine::In<SessionEvent> e, engine::ResMut<NameCache> cache) {
    const auto* p = e->get<msg::PetNameQueryResponse>();
    if (!p) return;
    cache->insert_pet(p->pet_number, p->name);
}

void on_creature_name(engine::In<SessionEvent> e, engine::ResMut<NameCache> cache) {
    const auto* c = e->get<ev::CreatureName>();
    if (!c) return;
    // Stays empty when the answer has no name. The initialiser below is positional and must follow
    // the member order of CreatureRecord. An empty subname becomes none, which is also how
    // parse_file reads it back.
    std::optional<CreatureRecord> record;
    if (c->name)
        record = CreatureRecord{*c->name, c->subname && !c->subname->empty() ? c->subname : std::nullopt,
                                c->creature_type, c->family, c->rank, c->type_flags, c->display_id, c->civilian,
                                c->racial_leader};
    cache->insert_creature(c->entry, std::move(record));
}

void on_invalidate_player(engine::In<SessionEvent> e, engine::ResMut<NameCache> cache) {
    const auto* p = e->get<msg::InvalidatePlayer>();
    if (!p) return;
    engine::log::debug("net: invalidating cached name for player {:#x}", p->guid);
    cache->invalidate_player(p->guid);
}

}  // namespace

void register_cache(engine::App& app) {
    query_cache::register_owner<NameCache>(app, "quarnel_app::query_cache::release_on_enter<NameCache>");
    app.world().init_resource<NameCache>();
}

// The handlers store into the NameCache resource, which register_cache sets up.
void register_handlers(engine::App& app) {
    quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::PlayerName, "quarnel_app::names::net::on_player_name", &on_player_name)
        .net_handler(K::PetName, "quarnel_app::names::net::on_pet_name", &on_pet_name)
        .net_handler(K::CreatureName, "quarnel_app::names::net::on_creature_name", &on_creature_name)
        .net_handler(K::InvalidatePlayer, "quarnel_app::names::net::on_invalidate_player", &on_invalidate_player);
}

}  // namespace net

}  // namespace quarnel_app::names
