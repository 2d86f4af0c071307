// The bank's per-frame systems: the feed that tells the interface which banker is open, how many
// bank bag slots the player bought and what the next one costs, with the window's events and the
// refused purchases' lines; and the drain that sends a slot purchase or closes the bank locally.
// Both do nothing while the interface script host does not exist.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_bank/state.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/bank/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::entities {
struct BankPrices;
}

namespace quarnel_app::ui_bank {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;
using SelfFields = engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>>;
using Prices = engine::Option<engine::Res<entities::BankPrices>>;

inline constexpr std::string_view kTag = "ui_bank";

// What the feed last pushed into the interpreter: the bank state and the banker it was for.
struct BankMemos {
    ui_script::VmMemo<std::optional<quarnel_ui::script::bank::BankState>> state;
    ui_script::VmMemo<std::optional<uint64_t>> banker;
};

void feed_bank(ScriptHost vm, engine::Res<BankOpen> open, engine::ResMut<BankErrors> errors, SelfFields self,
               Prices prices, ui_action::MessageSink sink, engine::Local<BankMemos> memos);
void drain_bank(ScriptHost vm, engine::ResMut<BankOpen> open, Commands commands);

}  // namespace quarnel_app::ui_bank
