// The interface's "pet" unit: its view in the script host with the unit events of its changes, and
// the pet's own events: "UNIT_PET" when the pet changes, "PET_ATTACK_START" and "PET_ATTACK_STOP"
// when the player's pet enters and leaves combat, and "LOCALPLAYER_PET_RENAMED" when the player's pet
// gets a new name (a pet's name is asked again then).
//
// A feed gate of five inputs (a new interpreter, the name cache, the bar, the stores, their removal)
// skips the pass in frames in which none changed.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/interface/ui_pet/unit.hpp"
#include "quarnel_app/interface/ui_script/gate/watch.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/interface/ui_unit/held/chain_feed.hpp"
#include "quarnel_app/interface/ui_unit/snapshot.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct NetCommands;
}

namespace quarnel_app::ui_pet::unit {

// The pet's unit flag of a unit in combat.
inline constexpr uint32_t kInCombatFlag = 0x00000800;

// What the feed last told one interpreter.
struct PetUnitMemory {
    std::optional<uint64_t> edge_pet;  // the pet of the last "UNIT_PET" (0 included)
    ui_script::gate::Watch names_seen;  // the name cache's change counter
    std::optional<ui_unit::UnitState> view;  // the "pet" view last pushed
    uint64_t stamp_pet = 0;  // the pet whose name stamp was last read
    // The name stamp last read: none while unset, then the stamp or its absence.
    std::optional<std::optional<uint32_t>> stamp;
    std::optional<bool> in_combat;  // the combat flag last announced; none: unset
};

// Whether a pet's name stamp moved: only once a stamp of the same pet was read (a first reading
// never counts), when a stamp appears, goes or differs.
[[nodiscard]] bool name_stamp_moved(const std::optional<std::optional<uint32_t>>& old, uint64_t old_pet,
                                    uint64_t pet, std::optional<uint32_t> now);

// The pet-name cache entry the pet's name is read from: the pet number its fields carry, else the one
// in its GUID (bits 24 to 47).
[[nodiscard]] uint32_t pet_name_key(uint64_t guid, const ObjectFields& pet);

// Each frame with an interface: the name stamp, the "pet" view with its unit events, the "UNIT_PET"
// edge and the combat edge, in that order.
void feed_pet_unit(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, engine::Res<PetBar> bar,
                   PetUnit unit, engine::MessageReader<::quarnel_app::net::FieldChanged> fields,
                   ui_unit::held::ChangedUnitStores changed,
                   engine::RemovedComponents<::quarnel_app::net::ObjectStore> removed,
                   engine::ResMut<names::NameCache> names,
                   engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                   ui_unit::SnapshotTables tables, engine::Local<ui_script::VmMemo<PetUnitMemory>> memo);

}  // namespace quarnel_app::ui_pet::unit
