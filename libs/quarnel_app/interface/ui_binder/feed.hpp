// The bind confirmation's per-frame systems: the feed that tells the interface whether an offer is
// pending and opens its confirmation dialog once per offer with the inn's area, and the drain that
// sends the player's confirmations to the innkeeper. Both do nothing while the interface script host
// does not exist.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_binder/state.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_binder {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;

// The dialog's place text: the player's area by name, else its parent zone by name, else the
// interface's own word for the inn (`home_inn`), else an empty text.
[[nodiscard]] std::string binder_area_text(std::optional<uint32_t> area,
                                           const quarnel_formats::area_table::AreaTableCatalog* catalog,
                                           const std::optional<std::string>& home_inn);

// UiFeed. "CONFIRM_BINDER" with the place text, once for each new offer.
void feed_binder(ScriptHost vm, engine::ResMut<BinderState> state,
                 engine::Option<engine::Res<quarnel_world::terrain::CurrentArea>> area,
                 engine::Option<engine::Res<area::AreaTableRes>> areas);
// After UiInput. Each ConfirmBinder call sends one activation to the pending innkeeper; the offer
// stays until the server answers. Without an offer the calls are dropped.
void drain_binder(ScriptHost vm, engine::Res<BinderState> state, Commands commands);

}  // namespace quarnel_app::ui_binder
