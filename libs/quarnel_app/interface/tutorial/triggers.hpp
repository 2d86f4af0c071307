// When the tutorials are due: the world-entry cascade, the watch over the player's own unit and the
// NPC windows, the player's first input, and the feed that fires the due tutorials in the interface,
// hands it the flag bank and sends what the server must learn.
//
// Systems (Update unless said otherwise):
// - take_input_hooks: after the player's controls, the movement and mouse-look the controls saw.
// - on_world_enter → watch_self, run_world_enter_cascade, watch_windows → feed_tutorials.
// - feed_tutorials: in UiFeed, while the in-game interface is up.
// - drain_tutorials: after UiInput: the interface's flag, clear and reset calls, and the server
//   requests.
// - on_world_leave: on leaving the world.
// - on_flags: the server's flag bank (a one-shot session-event handler).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/tutorial/event.hpp"
#include "quarnel_app/interface/tutorial/tutorials.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::net {
struct NetCommands;
}
namespace quarnel_app::nameplates {
struct InputHooks;
}
namespace quarnel_app::player {
struct Player;
}
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::ui_trainer {
struct TrainerOpen;
}
namespace quarnel_app::ui_merchant {
struct MerchantOpen;
}
namespace quarnel_app::ui_taxi {
struct TaxiState;
}
namespace quarnel_app::ui_party {
struct GroupState;
}
namespace quarnel_app::sound::message {
struct MessageSounds;
}

namespace quarnel_app::tutorial {

// Tutorial bits the game side raises.
namespace bit {
inline constexpr uint32_t kWelcome = 0, kStandStill = 1, kMouseLook = 2, kFirstSteps = 3, kItemReceived = 7,
                          kLevelTen = 12, kTrainer = 13, kVendor = 19, kLevelSeven = 21, kLevelRise = 22,
                          kEquippable = 23, kGhost = 24, kRested = 25, kSwimming = 27, kResting = 29,
                          kHearthstone = 30, kPvp = 31, kLevelEight = 32, kFlightMap = 34, kLevelSevenToo = 37,
                          kLevelFive = 38, kIntroduction = 41, kRangedItem = 43, kRaid = 45, kKeyRing = 49;
}  // namespace bit

inline constexpr uint32_t kFirstStepsDelayMs = 10000;
// Whole seconds a player must stand still after entering before the stand-still tutorial.
inline constexpr int64_t kStandStillSeconds = 90;
inline constexpr uint32_t kHearthstoneEntry = 6948;
inline constexpr uint8_t kHunterClass = 3;
inline constexpr uint32_t kRangedInventoryType = 15;

// The tutorials a level rise from `old_level` to `new_level` asks for, in order; none unless both
// levels are known, the new one is higher and above 2.
std::vector<uint32_t> level_rise_tutorials(std::optional<uint32_t> old_level, std::optional<uint32_t> new_level);

// The tutorials one received item asks for, in order.
std::vector<uint32_t> item_tutorials(const ItemReceived& item, std::optional<uint32_t> inventory_type, bool hunter);

// What the self watch saw last; unknown until observed.
struct SelfWatch {
    std::optional<uint32_t> level, player_flags, unit_flags;
    std::optional<uint8_t> rest_state;
    std::optional<bool> swimming;
};

struct WindowWatch {
    std::optional<uint64_t> trainer, vendor;
    bool flight_map = false;
    bool raid = false;
};

// What the feed pushed last: the bank.
struct BankMemo {
    ui_script::VmMemo<std::optional<std::vector<uint8_t>>> pushed;
};

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Clock = engine::Option<engine::Res<engine::RealTime>>;
using SelfStore = engine::Query<const net::ObjectStore&, engine::With<net::SelfPlayer>>;

void take_input_hooks(engine::Option<engine::ResMut<nameplates::InputHooks>> hooks,
                      engine::ResMut<WorldEnterCascade> cascade, engine::MessageWriter<TutorialEvent> events);

void on_world_enter(engine::MessageReader<net::EnteredWorldMessage> entered, engine::ResMut<Tutorials> tutorials,
                    engine::ResMut<WorldEnterCascade> cascade, Clock clock);

void on_world_leave(engine::ResMut<Tutorials> tutorials, engine::ResMut<WorldEnterCascade> cascade);

void run_world_enter_cascade(engine::ResMut<Tutorials> tutorials, engine::ResMut<WorldEnterCascade> cascade,
                             engine::Query<engine::Entity, engine::With<net::SelfPlayer>> self, Clock clock);

void watch_self(engine::ResMut<WorldEnterCascade> cascade, SelfStore self,
                engine::Option<engine::Res<player::Player>> control, engine::MessageWriter<TutorialEvent> events,
                engine::Local<SelfWatch> seen);

void watch_windows(engine::Option<engine::Res<ui_trainer::TrainerOpen>> trainer,
                   engine::Option<engine::Res<ui_merchant::MerchantOpen>> vendor,
                   engine::Option<engine::Res<ui_taxi::TaxiState>> taxi,
                   engine::Option<engine::Res<ui_party::GroupState>> group,
                   engine::MessageWriter<TutorialEvent> events, engine::Local<WindowWatch> seen);

void feed_tutorials(engine::MessageReader<TutorialEvent> events, engine::ResMut<Tutorials> tutorials, SelfStore self,
                    engine::Option<engine::Res<items::Items>> items,
                    engine::Option<engine::ResMut<sound::message::MessageSounds>> sounds, ScriptHost host, Clock clock,
                    engine::Local<BankMemo> memo);

void drain_tutorials(engine::ResMut<Tutorials> tutorials, ScriptHost host,
                     engine::Option<engine::ResMut<net::NetCommands>> commands);

// The handler of the server's flag bank.
void on_flags(engine::In<quarnel_protocol::events::SessionEvent> event, engine::ResMut<Tutorials> tutorials);
void register_flag_handler(engine::App& app);

}  // namespace quarnel_app::tutorial
