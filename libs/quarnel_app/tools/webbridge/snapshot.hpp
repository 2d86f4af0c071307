// The record builders of the bridge's frame snapshot: the fields of one unit, the record of one
// replicated entity, the zone and spell records, and the choice of the units a frame lists. All are
// pure functions of the state handed in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "quarnel_app/tools/webbridge/bridge.hpp"

namespace engine {
struct Transform;
}
namespace quarnel_app::area {
struct ZoneInfo;
}
namespace quarnel_app::creature_anim {
struct MovementState;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct NetEntity;
struct ObjectStore;
struct Reputations;
}  // namespace quarnel_app::net
namespace quarnel_app::target::relations {
struct Factions;
}
namespace quarnel_protocol::events {
enum class EntityKind : uint8_t;
}
namespace quarnel_formats::chr_classes {
class ChrClasses;
}
namespace quarnel_ui::script::unit {
struct UnitState;
}

namespace quarnel_app::webbridge::snapshot {

using quarnel_protocol::events::EntityKind;

// "0x" and the GUID in lower-case hexadecimal without leading zeros ("0x0" for none).
std::string guid_text(uint64_t guid);
// "player", "unit", "go", "dyn", "corpse", "other".
std::string_view kind_name(EntityKind kind);
// The served game's x, y, z of an engine point: -z, -x, y.
PlainValue::List served_position(const glm::vec3& engine_point);

// The 27 fields of a unit (guid … stealthed), then `subtitle` when the view has one. Without a
// movement state the movement fields read 0 and false; a target of 0 counts as none.
PlainValue::Map unit_fields(uint64_t guid, EntityKind kind, const quarnel_ui::script::unit::UnitState& view,
                            const creature_anim::MovementState* movement, std::optional<uint64_t> target);

// What a unit record reads besides the entity: each may be absent.
struct RowTables {
    const names::NameCache* names = nullptr;
    const target::relations::Factions* factions = nullptr;
    const net::Reputations* reputations = nullptr;
    const quarnel_formats::chr_classes::ChrClasses* classes = nullptr;
};

// The interface view of a unit from its store, with the cached name of its GUID (never asking the
// server) and the reaction byte as given.
quarnel_ui::script::unit::UnitState unit_view(const RowTables& tables, uint64_t guid, const net::ObjectStore& store,
                                              uint8_t reaction);

// The reaction a unit row reports: 1 + the selection ring's rung for players and units while the
// reputations are known, else 0.
uint8_t row_reaction(const RowTables& tables, EntityKind kind, const net::ObjectStore& store,
                     const net::ObjectStore* own);

// One replicated entity's record: the unit fields (or, without a store, only guid, kind and name),
// then pos, dist and displayId.
PlainValue unit_row(const RowTables& tables, uint64_t guid, const net::NetEntity& entity,
                    const engine::Transform& transform, const net::ObjectStore* store,
                    const creature_anim::MovementState* movement, const net::ObjectStore* own, float distance);

// id, name, realZone, subzone, minimapText, indoor, pvpType, pvpFaction, arena.
PlainValue zone_payload(const area::ZoneInfo& zone);

// {spellId} for a spell, Null for none.
PlainValue spell_payload(std::optional<uint32_t> spell);

}  // namespace quarnel_app::webbridge::snapshot

namespace quarnel_app::webbridge::snapshot::nearby {

struct Candidate {
    uint64_t guid = 0;
    glm::vec3 position{0.0f};  // engine coordinates
};

// A candidate by its place in the list handed in, with its squared distance to the player.
struct Pick {
    float distance_sq = 0.0f;
    size_t index = 0;
    bool operator==(const Pick&) const = default;
};

struct Choice {
    std::vector<Pick> chosen;       // nearest first, ties in candidate order
    std::optional<Pick> selected;   // the selected GUID's candidate, wherever it stands
    bool operator==(const Choice&) const = default;
};

// The at most `limit` candidates within the radius of the player, nearest first, and the selected
// one. Without a player position every distance is infinite; a distance that is not a number is
// never listed.
Choice select(std::span<const Candidate> candidates, std::optional<glm::vec3> player, float radius_sq, size_t limit,
              std::optional<uint64_t> selected);

}  // namespace quarnel_app::webbridge::snapshot::nearby
