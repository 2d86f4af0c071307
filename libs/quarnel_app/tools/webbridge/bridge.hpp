// The automation bridge's shared records: its settings, the command queues a harness fills, the
// bridge's memory between frames, the outgoing event queue, the transport's wake-up flag and the
// two system sets. Every payload is a plain value; a record is a Map whose keys keep the order the
// builders write them in.
//
// Files:
//   bridge.hpp     these records and the system makers the plug-in registers
//   plugin.*       WebBridgePlugin and drain_page_queue (the detach)
//   sink.*         emit_event and the frame output
//   input.*        apply_synth_input and release_synth_input
//   ops.*          run_vm_ops
//   frame.*        publish_frame and BridgeReadout
//   snapshot.*     unit rows, the zone and spell records, the nearby selection
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/label.hpp"
#include "quarnel_ui/script/plain.hpp"

namespace quarnel_app::webbridge {

using quarnel_ui::script::plain::PlainValue;

// Which interface events the bridge forwards.
struct EventFilter {
    enum class Kind : uint8_t { Off, All, Named };
    Kind kind = Kind::Off;
    std::set<std::string> names;  // Named only: exact, case-sensitive
    bool operator==(const EventFilter&) const = default;
};

struct BridgeConfig {
    EventFilter event_filter{};
    uint32_t nearby_limit = 64;
    float frame_rate = 20.0f;      // frames per second while attached; 0 or below: every frame
    float nearby_radius = 60.0f;   // yards
};

// The command queues, filled by a transport and drained by the bridge's systems.
struct BridgeInput {
    std::vector<std::string> release;
    std::vector<std::pair<std::string, float>> press;
    std::vector<std::string> tapped;  // pressed by a tap last frame; the synthetic input's own
    std::vector<std::pair<uint32_t, std::string>> lua;
    std::vector<std::string> chat;
    std::set<std::string> held;
    float turn = 0.0f;  // radians to add to the player's facing next frame
    bool clear_held = false;
};

// Identity of a script host: its interpreter instance (0 is none).
using HostId = uint64_t;

struct BridgeMemo {
    bool attached = false;
    // The binding-command listing and the event tap.
    bool commands_listed = false;
    uint64_t keybinds_generation = 0;
    HostId listed_for = 0;
    std::vector<std::pair<std::string, std::string>> commands;  // (command, category)
    HostId tap_for = 0;
    bool tap_on = false;
    // Change notifications and frame pacing.
    std::string last_state;
    std::optional<bool> last_connected;  // none: nothing announced yet
    bool map_sent = false;
    uint32_t map_id = 0;
    bool zone_sent = false;
    double next_frame_at = 0.0;  // engine clock seconds
    uint64_t seq = 0;            // frames published
    // Binding commands already reported as unknown.
    std::set<std::string> reported_unknown;
};

// Events waiting to be emitted, in order.
struct BridgeOutbox {
    std::vector<std::pair<std::string, PlainValue>> events;
    void push(std::string_view name, PlainValue value) { events.emplace_back(std::string(name), std::move(value)); }
};

// The page: a connected harness's end of the bridge, as a transport would keep it. No transport is
// part of this program, so nothing inserts it; tests insert one to attach in process. While it
// exists drain_page_queue moves its inbound commands into BridgeInput and keeps the bridge
// attached; when it is gone the bridge detaches.
struct Page {
    BridgeInput inbound;     // release, press, lua, chat, held (replaces), turn, clear_held
    bool wants_chat = false; // switches on the chat windows' collection for the bridge
};

namespace sink {
// The transport's wake-up of the window's event loop; lives on the main thread only.
struct WakeHook {
    bool armed = false;
};
}  // namespace sink

// After WorldStage::Net, before UiInput.
inline const engine::SetLabel BridgeIn = engine::declare_set("BridgeIn");
// After UiInput, UnitFeed and ZoneFeed.
inline const engine::SetLabel BridgeOut = engine::declare_set("BridgeOut");

// System makers the plug-in registers; each module defines its own.
engine::SystemConfigs make_run_vm_ops();          // ops.cpp
engine::SystemConfigs make_apply_synth_input();   // input.cpp
engine::SystemConfigs make_release_synth_input(); // input.cpp
engine::SystemConfigs make_publish_frame();       // frame.cpp

}  // namespace quarnel_app::webbridge
