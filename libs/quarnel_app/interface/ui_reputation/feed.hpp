// The reputation rows built from the server's standings and the faction table, the feed that pushes
// them into the interface when they change, and the drain of the interface's reputation changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/reputation/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_formats::factions {
class FactionCatalog;
}

namespace quarnel_app::ui_reputation {

using ReputationState = quarnel_ui::script::reputation::ReputationState;
using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;
using SelfFields = engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>>;
using Standings = engine::Option<engine::Res<::quarnel_app::net::Reputations>>;
using FactionTables = engine::Option<engine::Res<target::relations::Factions>>;

inline constexpr std::string_view kTag = "ui_reputation";

// A standing's level: 0 (the lowest) to 7, the interface's standing id (level + 1) and the bounds
// of the level's bar.
struct StandingLevel {
    uint8_t level = 0;
    uint8_t standing_id = 1;
    int32_t bar_lower = 0;
    int32_t bar_upper = 0;
    bool operator==(const StandingLevel&) const = default;
};
[[nodiscard]] StandingLevel standing_level(int64_t value);

// One row per faction of the table that has a reputation list id, applies to the race and class and
// has a name, at the standing the server sent for its list id (none sent: the base standing, all
// flags clear); ordered by faction id. The watched faction is carried as given.
[[nodiscard]] ReputationState reputation_rows(const ::quarnel_app::net::Reputations& reputations,
                                              const quarnel_formats::factions::FactionCatalog& catalog, uint8_t race,
                                              uint8_t class_id, std::optional<int32_t> watched);

// What the rows were last built from.
struct RowInputs {
    uint8_t race = 0;
    uint8_t class_id = 0;
    std::optional<int32_t> watched;
    bool operator==(const RowInputs&) const = default;
};

// What the feed last pushed into one interpreter, and what it built it from.
struct ReputationMemos {
    ui_script::VmMemo<std::optional<ReputationState>> state;
    ui_script::VmMemo<std::optional<RowInputs>> inputs;
};

// UiFeed. The rows, pushed with "UPDATE_FACTION" when they or the watched faction changed; nothing
// without the interface, the faction table or the player's object.
void feed_reputation(ScriptHost vm, SelfFields self, Standings reputations, FactionTables factions,
                     engine::Local<ReputationMemos> memos);
// After UiInput. One command per queued change, in the order the interface queued them.
void drain_reputation_sends(ScriptHost vm, Commands commands);

}  // namespace quarnel_app::ui_reputation
