// The flight-master map's per-frame systems: the feed that pushes the node list into the interface
// with the window's events and shows the server's answers, the feed of the player's on-a-flight flag,
// and the drain that turns the player's pick into a flight request. All do nothing while the
// interface script host does not exist.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/rule_inputs.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/interface/ui_taxi/routing/nodes.hpp"
#include "quarnel_app/interface/ui_taxi/state.hpp"
#include "quarnel_ui/script/taxi/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_taxi {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;
using quarnel_ui::script::taxi::TaxiUiState;

inline constexpr uint32_t kOnTaxiFlag = 0x100000;

// The interface message key of a flight request's result; none outside 1..12 (the window closes).
[[nodiscard]] std::optional<std::string_view> reply_key(uint32_t code);

// The flight-map snapshot of a node list: the continent's flight-map texture and the nodes.
[[nodiscard]] TaxiUiState taxi_ui_state(const routing::NodeList& list);
// Equal snapshots, positions and legs compared bit for bit (a degenerate flight-map rectangle gives
// NaN places, which must not read as a change every frame).
[[nodiscard]] bool same_state(const TaxiUiState& a, const TaxiUiState& b);

// What the feed last pushed into one interpreter.
struct PushedTaxi {
    std::optional<TaxiUiState> state;
    std::optional<std::string> master_name;
};

// Where the feed finds the flight master and the player, and their facts.
struct TaxiFeedSources {
    engine::Option<engine::Res<routing::TaxiCatalogs>> catalogs;
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Query<const ::quarnel_app::net::ObjectStore&> stores;
    engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>> self;
    target::ReactionInputs reaction;
    engine::Option<engine::Res<names::NameCache>> names;
    using bundle = engine::Bundle<decltype(catalogs), decltype(index), decltype(stores), decltype(self),
                                  decltype(reaction), decltype(names)>;
};

// UiFeed. The server's answers as interface messages, then the node list and "TAXIMAP_OPENED" /
// "TAXIMAP_CLOSED" whenever what the window shows changes.
void feed_taxi(ScriptHost vm, engine::ResMut<TaxiState> state, engine::ResMut<routing::TaxiRouteCache> cache,
               TaxiFeedSources sources, Commands commands, ui_action::MessageSink sink,
               engine::Local<ui_script::VmMemo<PushedTaxi>> memo);
// UiFeed. Whether the player is on a flight, pushed when it changes for the interpreter.
void feed_on_taxi(ScriptHost vm,
                  engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>> self,
                  engine::Local<ui_script::VmMemo<std::optional<bool>>> memo);
// After UiInput. Each TakeTaxiNode pick becomes one flight request (a direct flight, or the express
// form with every node of a longer route); CloseTaxiMap closes the window on the client alone.
void drain_taxi(ScriptHost vm, engine::ResMut<TaxiState> state, engine::Res<routing::TaxiRouteCache> cache,
                engine::Option<engine::Res<routing::TaxiCatalogs>> catalogs, Commands commands);

}  // namespace quarnel_app::ui_taxi
