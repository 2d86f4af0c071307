// The pet panel feed: each frame the pet's snapshot is computed from its fields, its creature
// record and the pet tables, pushed into the interface when it differs from the last push, and
// "UNIT_HAPPINESS", "UNIT_PET_EXPERIENCE" and "UNIT_PET_TRAINING_POINTS" fired for the parts that
// changed.
#pragma once

#include <optional>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/interface/ui_pet/unit.hpp"
#include "quarnel_app/interface/ui_pet_stats/snapshot.hpp"
#include "quarnel_app/interface/ui_pet_stats/tables.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_pet_stats {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using SelfFields = engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>>;

// The two pet table resources, each absent until it loads.
struct PetTables {
    engine::Option<engine::Res<PetStatTables>> stats;
    engine::Option<engine::Res<PetFamilyTables>> families;
    using bundle = engine::Bundle<decltype(stats), decltype(families)>;

    [[nodiscard]] const PetStatTables* stat_tables() const { return stats ? &**stats : nullptr; }
    [[nodiscard]] const PetFamilyTables* family_tables() const { return families ? &**families : nullptr; }
};

// The name cache, which asks the server for a creature record it does not hold yet.
struct CreatureRecords {
    engine::Option<engine::Res<names::NameCache>> names;
    engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands;
    using bundle = engine::Bundle<decltype(names), decltype(commands)>;

    // The record of `entry` when cached; asks once otherwise.
    [[nodiscard]] const names::CreatureRecord* record(uint32_t entry, uint64_t guid);
};

// The family an update-field carrier's creature record names, as the family tables show it.
[[nodiscard]] FamilyView family_of(const ObjectFields* unit, uint64_t guid, CreatureRecords& records,
                                   const PetFamilyTables* tables);

void feed_pet_stats(ScriptHost vm, engine::Res<ui_pet::PetBar> bar, ui_pet::PetUnit unit, SelfFields self,
                    PetTables tables, CreatureRecords records,
                    engine::Local<ui_script::VmMemo<std::optional<PetStatsPush>>> memo);

}  // namespace quarnel_app::ui_pet_stats
