// The staged entry load: the in-game interface built over several frames behind the loading cover,
// at most 8 ms of work a frame, the interpreter under construction parked between frames.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

#include "engine/core/time.hpp"
#include "engine/ecs/condition.hpp"
#include "quarnel_app/session/character_identity.hpp"
#include "quarnel_app/interface/ui_script/lifecycle.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_prepare.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/status.hpp"

namespace engine {
class World;
}

namespace quarnel_app::ui_script::lifecycle {

// The work budget of one frame of the staged load.
inline constexpr std::chrono::nanoseconds kEntryFrameBudget = std::chrono::milliseconds(8);
// The instruction budget under which every interface build runs its scripts.
inline constexpr uint64_t kBuildInstructionBudget = 200'000'000;

// The stage work of an interface build, one callable each, and the clock the staged load reads.
// The ordinary set calls the real stage functions; a test hands in its own to see the order and
// the timing of the steps without the served game's files.
struct EntrySteps {
    using Vm = quarnel_ui::script::UiScript;
    std::function<EntryInputs(engine::World&, Vm&)> prepare;
    // The core manifest as an archive addon, none without one.
    std::function<std::optional<addons::Addon>()> resolve_core;
    // The fallback when there is no core.
    std::function<void(Vm&)> load_core_missing;
    // One core file (its index into the core's file list) into the core's status.
    std::function<void(const addons::Addon& core, Vm&, size_t file, quarnel_ui::status::Status&)> load_core_file;
    std::function<void(Vm&, quarnel_ui::status::Status)> close_core;
    // The whole core in one call, its closing (or the missing-core fallback) included: the reload.
    std::function<void(Vm&)> load_core;
    std::function<void(Vm&)> load_layer;
    std::function<void(Vm&)> bootstrap_positions;
    std::function<void(Vm&, const EntryInputs&)> load_third_party;
    std::function<void(engine::World&, Vm&, const EntryInputs&)> finish;
    std::function<void(engine::World&, Vm, std::optional<CharacterIdentity>)> close;
    // The settings the outgoing interpreter registered, into the settings store.
    std::function<void(engine::World&)> fold_cvars;
    std::function<std::optional<Vm>(engine::World&)> new_vm;
    // The name-plate reset at world entry: run once the interface is up, and when a capture run gives
    // the load up. A load given up for any other reason builds no interface and leaves the plates to
    // the next world entry's load.
    std::function<void(engine::World&)> clear_plates;
    std::function<engine::Instant()> now;
};

// The real stage functions and the steady clock.
[[nodiscard]] EntrySteps ordinary_entry_steps();

// A freshly armed load: stage Armed, empty inputs, no core, nothing counted.
[[nodiscard]] PendingEntryUiLoad armed_entry_load();

// Whether the budget of a frame begun at `start` is spent at `now` (8 ms or more have passed).
[[nodiscard]] bool entry_frame_spent(engine::Instant start, engine::Instant now);

// Exclusive, on entering the world: arms the load and parks the installed (boot) interpreter.
void arm_entry_ui_load(engine::World& world);
// Exclusive, pre-update, after run_pending_reload: the next steps of a pending load.
void run_pending_entry_load(engine::World& world);
void run_pending_entry_load_with(engine::World& world, const EntrySteps& steps);

// The in-game interface is up: no entry load pending and the client state exists and is InWorld.
[[nodiscard]] bool ingame_ui_up(const engine::World& world);
// The same as a run condition for `.run_if(...)`.
[[nodiscard]] engine::Condition ingame_ui_up();

}  // namespace quarnel_app::ui_script::lifecycle
