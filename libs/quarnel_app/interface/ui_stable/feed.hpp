// The stable window's per-frame systems: the feed that pushes the window's snapshot with its events
// and shows refused purchases, the drain that turns the interface's stable requests into client
// commands and closes the window locally, and the booth feed that tells the window's model which
// pet to show. All do nothing while the interface script host does not exist.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/interface/ui_pet/unit.hpp"
#include "quarnel_app/interface/ui_pet_stats/feed.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/interface/ui_stable/snapshot.hpp"
#include "quarnel_app/interface/ui_stable/state.hpp"
#include "quarnel_ui/script/stable/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_stable {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;
using Prices = engine::Option<engine::Res<StableSlotPrices>>;
using quarnel_ui::script::stable::StableIntent;

inline constexpr std::string_view kTag = "ui_stable";
inline constexpr std::string_view kModelFrame = "PetStableModel";

// What the feed last pushed into the interpreter: the window and the master it was open on.
struct StableMemos {
    ui_script::VmMemo<std::optional<StableState>> state;
    ui_script::VmMemo<std::optional<uint64_t>> master;
};

// An intent as the drain's log lines show it: "Stable", "Unstable(pet 7)", "Swap(pet 7)", "BuySlot".
[[nodiscard]] std::string intent_text(const StableIntent& intent);
// The command an intent sends to the stable master `npc`.
[[nodiscard]] ::quarnel_app::net::ClientCommand intent_command(const StableIntent& intent, uint64_t npc);

void feed_stable(ScriptHost vm, engine::ResMut<StableOpen> open, engine::ResMut<StableErrors> errors,
                 engine::Res<ui_pet::PetBar> bar, Prices prices, ui_pet_stats::PetTables tables,
                 ui_pet_stats::CreatureRecords records, ui_action::MessageSink sink,
                 engine::Local<StableMemos> memos);
void drain_stable(ScriptHost vm, engine::ResMut<StableOpen> open, Commands commands);

// Run condition of the booth feed: the window is open, or the booth still shows something (so that
// it is fed once more after the window closed, and cleared).
[[nodiscard]] bool stable_booth_wanted(engine::Res<StableOpen> open, engine::Res<portrait::StableBooth> booth);
void feed_stable_booth(ScriptHost vm, engine::Res<StableOpen> open, engine::Res<ui_pet::PetBar> bar,
                       ui_pet::PetUnit unit, engine::Option<engine::Res<names::NameCache>> names,
                       engine::ResMut<portrait::StableBooth> booth);

}  // namespace quarnel_app::ui_stable
