// Display names of units by GUID: player names, creature query answers (name, subname, type, rank)
// and pet names, each asked of the server at most once per key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/app/app.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/query_cache/query_cache.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"

namespace quarnel_app::names {

namespace qnet = ::quarnel_app::net;

using quarnel_protocol::messages::update_object::fields::ObjectFields;

struct CreatureRecord {
    std::string name;
    std::optional<std::string> subname;
    uint32_t creature_type = 0;
    uint32_t family = 0;
    uint32_t rank = 0;
    uint32_t type_flags = 0;
    uint32_t display_id = 0;
    bool civilian = false;
    bool racial_leader = false;
    bool operator==(const CreatureRecord&) const = default;
};

struct PlayerTraits {
    uint8_t race = 0, class_ = 0, gender = 0;
    bool operator==(const PlayerTraits&) const = default;
};

// Which cache a GUID's name lives in, and under which key.
struct NameKey {
    enum class Cache : uint8_t { Players, Creatures, Pets } cache;
    uint64_t key;
    bool operator==(const NameKey&) const = default;
};
std::optional<NameKey> name_key(uint64_t guid, const ObjectFields* fields);

struct NameCache {
    query_cache::QueryCache<uint64_t, std::string> players;
    std::unordered_map<uint64_t, PlayerTraits> traits;
    query_cache::QueryCache<uint32_t, CreatureRecord> creatures;
    query_cache::QueryCache<uint32_t, std::string> pets;
    uint64_t generation = 0;

    std::optional<std::string> resolve_unit(uint64_t guid, const ObjectFields* fields, qnet::NetCommands* commands) const;
    std::optional<std::string> resolve(uint64_t guid, qnet::NetCommands* commands) const {
        return resolve_unit(guid, nullptr, commands);
    }
    [[nodiscard]] std::optional<std::string> peek(uint64_t guid) const { return peek_unit(guid, nullptr); }
    [[nodiscard]] std::optional<std::string> peek_unit(uint64_t guid, const ObjectFields* fields) const;
    const CreatureRecord* resolve_creature(uint32_t entry, uint64_t guid, qnet::NetCommands* commands) const;
    [[nodiscard]] const CreatureRecord* creature_record(uint32_t entry) const { return creatures.get(entry); }
    [[nodiscard]] std::optional<uint32_t> creature_type(uint32_t entry) const;
    [[nodiscard]] std::optional<std::string> creature_subname(uint32_t entry) const;

    void insert_player(uint64_t guid, std::optional<std::string> name, std::optional<PlayerTraits> traits);
    [[nodiscard]] std::optional<PlayerTraits> player_traits(uint64_t guid) const;
    void insert_creature(uint32_t entry, std::optional<CreatureRecord> record);
    void insert_pet(uint32_t pet_number, std::optional<std::string> name);
    void forget_pet(uint32_t pet_number);
    void invalidate_player(uint64_t guid);
    void clear_pending();
    void clear_world_session();
};

// 0 without a record, or for a pet or charmed unit (field 139 set); otherwise the record's rank.
uint32_t gated_rank(const CreatureRecord* record, const ObjectFields* fields);

namespace net {
void register_handlers(engine::App& app);
// The name cache (a query cache released on entering the world).
void register_cache(engine::App& app);
}  // namespace net

}  // namespace quarnel_app::names
