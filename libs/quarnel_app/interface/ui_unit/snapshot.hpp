// The interface's view of one unit (what every unit frame, tooltip and unit function reads), built
// from the unit's update fields and the game's catalogs: the builder `snapshot`, the creature and
// reputation facts `enrich_unit` adds, the faction-group lookups and the fixed race and class name
// tables. The builders are pure: the same fields and catalogs give an equal view, so the feeds can
// compare a fresh view with the one they pushed last and push only a difference.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/entities/creature_types.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_protocol/messages/update_object.hpp"
#include "quarnel_ui/script/unit/state.hpp"

namespace quarnel_app::entities::chr_classes {
struct ChrClassTable;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::target::relations {
struct Factions;
}
namespace quarnel_app::ui_action {
struct Spells;
}
namespace quarnel_formats::chr_classes {
class ChrClasses;
}
namespace quarnel_formats::factions {
class FactionCatalog;
}

namespace quarnel_app::ui_unit {

using UnitState = quarnel_ui::script::unit::UnitState;
using ObjectFields = quarnel_protocol::messages::update_object::fields::ObjectFields;
using entities::creature_types::CreatureTypeSources;
using quarnel_formats::chr_classes::ChrClasses;
using quarnel_formats::factions::FactionCatalog;

// The object types a unit view is made of (ObjectFields::object_type).
namespace object_type {
inline constexpr uint8_t kUnit = uint8_t(quarnel_protocol::messages::update_object::ObjectType::Unit);
inline constexpr uint8_t kPlayer = uint8_t(quarnel_protocol::messages::update_object::ObjectType::Player);
}  // namespace object_type

// (display name, file name) of a race or a class.
using NamePair = std::pair<std::string_view, std::string_view>;

// Races 1-8 (race 9 and every other value have no names).
std::optional<NamePair> race_names(uint8_t race);
// Classes 1-5, 7-9 and 11; 6, 10 and every other value have no names.
std::optional<NamePair> class_names(uint8_t class_id);
// "Alliance" for races 1, 3, 4 and 7, "Horde" for 2, 5, 6 and 8; none for any other race.
std::optional<std::string_view> race_faction_group(uint8_t race);
// The PvP team of a race: 0 Horde (2, 5, 6, 8), 1 Alliance (1, 3, 4, 7 and 9), 255 any other race.
uint8_t race_team(uint8_t race);

// The catalogs every feed that builds unit views takes: the class table and the spell table, of which
// only the shapeshift forms are read here. Either may be absent.
struct SnapshotTables {
    engine::Option<engine::Res<entities::chr_classes::ChrClassTable>> class_table;
    engine::Option<engine::Res<ui_action::Spells>> spells;
    using bundle = engine::Bundle<decltype(class_table), decltype(spells)>;

    [[nodiscard]] const ChrClasses* classes() const;
    // The creature type sources over the name cache's creature records and the shapeshift forms.
    [[nodiscard]] CreatureTypeSources creature_types(const names::NameCache& names) const;
};

// The same sources from the optional spell table, for callers that hold the table otherwise.
CreatureTypeSources creature_type_sources(const names::NameCache& names, const ui_action::Spells* spells);

// A new view of the unit from its fields; `reaction` is stored as given (0 for the player's own view,
// the reaction rung plus one for every other unit).
UnitState snapshot(const ObjectFields& fields, uint64_t guid, std::optional<std::string> name, uint8_t reaction,
                   const ChrClasses* classes, const CreatureTypeSources& creature_types);

// Adds what the name cache's creature record and the faction catalog tell of the unit: a player GUID
// only becomes a player; a creature gets its subname, rank and flags, and (unless its record's type
// flag 0x10 hides it) the reputation faction the viewing player's tooltip shows. Never asks the
// server.
void enrich_unit(UnitState& state, uint64_t guid, const names::NameCache& names, const ObjectFields& fields,
                 const FactionCatalog* factions, const ObjectFields* player);

// The internal and the localised name of the unit's faction group (Alliance or Horde); none without a
// catalog, without a known template, or for a template that names no side.
std::optional<std::string> faction_group(const ObjectFields& fields, const FactionCatalog* factions);
std::optional<std::string> faction_group_localized(const ObjectFields& fields, const FactionCatalog* factions);

// The catalog inside the optional faction resource.
const FactionCatalog* catalog_of(const target::relations::Factions* factions);

}  // namespace quarnel_app::ui_unit
