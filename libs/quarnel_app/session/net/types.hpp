// The shared unit types of the network session: how the rest of the program sees a replicated server
// object. An object is one entity with its GUID, its update fields (its store) and, for everything that
// gets a body in the world, a `NetEntity`; the GUID index finds the entity of a GUID in one lookup, and
// every changed update field is announced as a `FieldChanged` message when an update is merged.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/items/countdowns.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_app::net {

using quarnel_protocol::events::EntityKind;
using quarnel_protocol::messages::update_object::fields::ObjectFields;

// ---- GUIDs ------------------------------------------------------------------------------------

// What the high 16 bits of a GUID say; no other high value is interpreted.
enum class GuidKind : uint8_t { None, Player, Creature, Pet, GameObject, Transport, MapObjectTransport, Item, Other };

constexpr uint16_t guid_high(uint64_t guid) { return uint16_t(guid >> 48); }
constexpr GuidKind guid_kind(uint64_t guid) {
    if (guid == 0) return GuidKind::None;
    switch (guid_high(guid)) {
        case 0x0000: return GuidKind::Player;
        case 0xF130: return GuidKind::Creature;
        case 0xF140: return GuidKind::Pet;
        case 0xF110: return GuidKind::GameObject;
        case 0xF120: return GuidKind::Transport;
        case 0x1FC0: return GuidKind::MapObjectTransport;
        case 0x4000: return GuidKind::Item;
        default: return GuidKind::Other;
    }
}
constexpr bool is_player_guid(uint64_t guid) { return guid_kind(guid) == GuidKind::Player; }
// The creature entry or pet number (bits 24–47) of a creature or pet GUID.
constexpr std::optional<uint32_t> guid_creature_entry(uint64_t guid) {
    const GuidKind k = guid_kind(guid);
    if (k != GuidKind::Creature && k != GuidKind::Pet) return std::nullopt;
    return uint32_t((guid >> 24) & 0xFFFFFF);
}
// The game-object entry of a game-object, transport or map-object-transport GUID.
constexpr std::optional<uint32_t> guid_gameobject_entry(uint64_t guid) {
    switch (guid_kind(guid)) {
        case GuidKind::GameObject:
        case GuidKind::Transport: return uint32_t((guid >> 24) & 0xFFFFFF);
        case GuidKind::MapObjectTransport: return uint32_t(guid & 0xFFFFFFFFu);
        default: return std::nullopt;
    }
}

// ---- components -------------------------------------------------------------------------------

// The one component that ties an entity to a server object.
struct Guid {
    uint64_t value = 0;
    bool operator==(const Guid&) const = default;
};

// A mirrored object that the entity layer gives a body (items and bags have none).
struct NetEntity {
    EntityKind kind = EntityKind::Other;
    std::optional<uint32_t> display;
    float scale = 1.0f;
    bool operator==(const NetEntity&) const = default;
};

// The largest object scale taken from the server; models drawn larger than this are a corrupt or
// hostile value, not a giant.
inline constexpr float kMaxServerScale = 100.0f;
// A server scale is used only when finite, positive and not huge; anything else reads as 1.
constexpr float server_scale(float s) { return (s > 0.0f && s <= kMaxServerScale) ? s : 1.0f; }

// The object type id a creation block's length gives (255: unknown, including a store built from
// value updates alone).
uint8_t object_type_of_block_len(uint16_t block_len);
// 4 → Player, 3 → Unit, 5 → GameObject, 6 → DynamicObject, 7 → Corpse, anything else → Other.
EntityKind entity_kind_of_type(uint8_t type_id);

// Takes an incoming field block in: drops every field past the layout it follows (a creation
// block's own, else that of the store it goes into, else the largest) and returns how many were
// refused, with those the reader already dropped; the block keeps no count of its own afterwards.
uint16_t admit_fields(ObjectFields& block, uint16_t store_block_len = 0);

// The object's replicated update fields.
struct ObjectStore {
    ObjectFields fields;
    // The store's object type (0–7), read from its type block length; 255 while unknown.
    [[nodiscard]] uint8_t object_type() const { return object_type_of_block_len(fields.block_len); }
    // The type-mask field (field 2) makes the object a unit or a player.
    [[nodiscard]] bool is_unit() const;
};

// The six speeds the server last sent, indexed by SpeedKind.
struct UnitSpeeds {
    float walk = 2.5f, run = 7.0f, run_back = 4.5f, swim = 4.722222f, swim_back = 2.5f, turn_rate = 3.141594f;
    float& operator[](quarnel_protocol::messages::movement::SpeedKind kind);
    float operator[](quarnel_protocol::messages::movement::SpeedKind kind) const;
};

// Markers: the player's own character; the entity the local controller drives; the entity whose
// movement this client sends. The last two are set only by the embodiment step.
struct SelfPlayer {};
struct Embodied {};
struct ActiveMover {};

// ---- resources --------------------------------------------------------------------------------

// At most one entity per GUID.
struct GuidIndex {
    std::unordered_map<uint64_t, engine::Entity> map;
    [[nodiscard]] std::optional<engine::Entity> find(uint64_t guid) const {
        auto it = map.find(guid);
        if (it == map.end()) return std::nullopt;
        return it->second;
    }
};

// The player's own character, once the session has learned it.
struct SelfGuid {
    std::optional<uint64_t> guid;
};

// What the object store refuses of a server that breaks the field layout or floods the view, and
// what it finds odd: each kind is counted and logged once (refused fields once per object type), so
// a hostile server costs a few lines, never a flood.
struct ObjectStoreGuard {
    // A crowded capital shows a few thousand objects at once (players, creatures, game objects,
    // corpses and the character's own items); 32768 leaves ten times that. At the cap the stores
    // hold at most 32768 of the largest layout (41 mask words, about 5.4 KB each: some 180 MB), where
    // a server free to create would have no bound at all.
    static constexpr size_t kDefaultMaxLive = 32768;
    // The cap on objects indexed at once; creations of new GUIDs past it are refused.
    size_t max_live = kDefaultMaxLive;

    std::array<uint64_t, 9> refused_fields{};  // by object type 0–7; the last: type not known
    uint64_t refused_creations = 0;
    uint64_t unknown_types = 0;
    uint64_t odd_guids = 0;

    // Counts fields refused for an object of the type (255: not known).
    void refuse_fields(uint8_t type, uint32_t count, uint64_t guid);
    // Whether a new object may be indexed beside `live` others; false past the cap.
    [[nodiscard]] bool admit(size_t live, uint64_t guid);
    // A creation whose type byte names no type.
    void unknown_type(uint8_t type_byte, uint64_t guid);
    // Whether a creation's GUID can be taken: 0 is refused; a player GUID on another type, or another
    // GUID on a player, is kept but noted.
    [[nodiscard]] bool check_guid(uint64_t guid, uint8_t type);

private:
    bool once(unsigned bit);
    uint32_t logged_ = 0;  // one bit per kind already logged
};

// ---- messages ---------------------------------------------------------------------------------

// One changed update field of one merge (fields in ascending order per merge).
struct FieldChanged {
    engine::Entity entity;
    uint64_t guid = 0;
    uint32_t old_value = 0;
    uint32_t new_value = 0;
    uint16_t field = 0;
    uint8_t object_type = 0;

    // The slot in a unit or player field array [base, base + count), or nothing.
    [[nodiscard]] std::optional<uint16_t> unit_array_slot(uint16_t base, uint16_t count) const;
    bool operator==(const FieldChanged&) const = default;
};

struct GuidFieldHash {
    size_t operator()(const std::pair<uint64_t, uint16_t>& p) const noexcept {
        return std::hash<uint64_t>{}(p.first * 0x9E3779B97F4A7C15ull ^ p.second);
    }
};

// The (GUID, field) pairs that changed, gathered from a frame's `FieldChanged` messages.
struct FieldEdges {
    std::unordered_set<std::pair<uint64_t, uint16_t>, GuidFieldHash> pairs;

    // Consumes every message the reader has not seen yet.
    static FieldEdges collect(engine::MessageReader<FieldChanged>& reader);
    [[nodiscard]] bool moved(uint64_t guid, uint16_t field) const { return pairs.contains({guid, field}); }
};

// Merges an update into a store: a store of unknown type merges silently; a store of known type
// reports every field whose value differs (0 and "not set" are the same), in ascending field order,
// with the type the store had before the merge. A creation block replaces the whole store. Fields
// past the layout (the creation block's, else the store's) are refused; returns how many.
template <class Write>
uint16_t merge_store_fields(ObjectFields& store, ObjectFields update, engine::Entity entity, uint64_t guid,
                            Write&& write) {
    const uint16_t refused = admit_fields(update, store.block_len);
    const uint8_t type = object_type_of_block_len(store.block_len);
    if (type == 255) {
        store.merge(std::move(update));
        return refused;
    }
    store.merge_diff(std::move(update), [&](uint16_t field, uint32_t before, uint32_t after) {
        write(FieldChanged{entity, guid, before, after, field, type});
    });
    return refused;
}
// The same, marking the store changed and writing through the message writer.
uint16_t merge_store_fields(engine::Mut<ObjectStore>& store, ObjectFields update, engine::Entity entity,
                            uint64_t guid, engine::MessageWriter<FieldChanged>& writer);

// ---- coordinates ------------------------------------------------------------------------------

// A position in the served game's axes (z up, yards) and a facing about its up axis, as the engine
// transform: translation (−y, z, −x), a turn by the facing about the engine's up axis, unit scale
// (an object's own scale stays in NetEntity).
inline engine::Transform game_transform(float x, float y, float z, float facing) {
    engine::Transform t;
    t.translation = glm::vec3(-y, z, -x);
    t.rotation = glm::quat(std::cos(facing / 2), 0.0f, std::sin(facing / 2), 0.0f);
    return t;
}

// ---- reading objects by GUID ------------------------------------------------------------------

enum class PlayerLookupError : uint8_t { None, Several };
std::string_view to_string(PlayerLookupError e);

// The common read access to server objects: the index, the stores and the player's own entity.
class Objects {
public:
    Objects(const GuidIndex& index, engine::Query<const ObjectStore&> stores,
            engine::Query<engine::Entity, engine::With<SelfPlayer>> self,
            std::optional<engine::Query<const items::Countdowns&>> countdowns = std::nullopt)
        : index_(&index), stores_(std::move(stores)), self_(std::move(self)), countdowns_(std::move(countdowns)) {}

    [[nodiscard]] std::optional<engine::Entity> entity(uint64_t guid) const { return index_->find(guid); }
    [[nodiscard]] const ObjectStore* object(uint64_t guid) const;
    // An item's timers, by the same rules as its store.
    [[nodiscard]] const items::Countdowns* countdowns(uint64_t guid) const;
    [[nodiscard]] std::expected<engine::Entity, PlayerLookupError> player() const;
    [[nodiscard]] const std::unordered_map<uint64_t, engine::Entity>& iter() const { return index_->map; }

private:
    const GuidIndex* index_;
    engine::Query<const ObjectStore&> stores_;
    engine::Query<engine::Entity, engine::With<SelfPlayer>> self_;
    std::optional<engine::Query<const items::Countdowns&>> countdowns_;
};

}  // namespace quarnel_app::net

