/*
 * Builds the in-game interface in steps spread over frames, so that entering the world does not
 * block on one long load. Arming stores a PendingEntryUiLoad and parks the installed interpreter;
 * each later run brings the interpreter back, takes both out of the world and executes steps until
 * the frame's budget is spent. Then both are stored again, the interpreter parked, and the next
 * run resumes at the recorded stage. The first working run replaces the boot interpreter with a
 * fresh one, and the last stage installs the finished one and drops the record. Leaving the world,
 * a capture run or a missing interpreter ends the load early.
 */
#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"

#include <chrono>
#include <span>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/capture_mode.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/cvars/plugin.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/interface/ui_script/addons/walk.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/boot_vm.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_finish.hpp"
#include "quarnel_app/interface/ui_script/manifest/manifest.hpp"
#include "quarnel_app/interface/ui_script/reference_ui/reference_ui.hpp"
#include "quarnel_app/game/vplates/legacy.hpp"

namespace quarnel_app::ui_script::lifecycle {

namespace {

using Kind = EntryStage::Kind;
using Vm = quarnel_ui::script::UiScript;

// A missing state resource counts as not being in the world.
bool entry_load_in_world(const engine::World& world) {
    const auto* state = world.res<engine::State<char_select::ClientState>>();
    return state != nullptr && state->current == char_select::ClientState::InWorld;
}

// One step of the current stage. Returns false only for the switch from the core's files to its
// closing, which does no work and so is not followed by a look at the clock.
bool entry_load_step(engine::World& world, const EntrySteps& steps, PendingEntryUiLoad& load, Vm& vm,
                     engine::Instant frame_start, bool cover_up) {
    switch (load.stage.kind) {
    case Kind::Armed: {
        EntryInputs inputs = steps.prepare(world, vm);
        vm.set_instruction_budget(kBuildInstructionBudget);
        // Suppression stays on across all frames of the build, since the same interpreter is
        // parked and resumed; entry_load_finish holds the matching pop.
        vm.push_sound_suppression();
        std::optional<addons::Addon> core = steps.resolve_core();
        if (!core) {
            steps.load_core_missing(vm);
            load.total = 5;
            load.stage = EntryStage::of(Kind::Layer);
        } else {
            // The five are the core's closing, the layer, the positions, the third-party addons
            // and the finish. The finish never raises done, so the fraction stays below 1 while
            // the load is pending: 60 files give a total of 65, and done reaches 64.
            load.total = uint64_t(core->toc.files().size()) + 5;
            load.stage = EntryStage::core_files(0);
        }
        load.inputs = std::move(inputs);
        load.behind_cover = cover_up;
        load.started = frame_start;
        load.done = 0;
        load.core = std::move(core);
        return true;
    }
    case Kind::CoreFiles: {
        const size_t i = load.stage.file;
        // Also covers a core without files. With three files, index 3 lands here, and the false
        // result lets the closing run in the same frame.
        if (!load.core || i >= load.core->toc.files().size()) {
            load.stage = EntryStage::of(Kind::CloseCore);
            return false;
        }
        steps.load_core_file(*load.core, vm, i, load.core_status);
        ++load.done;
        load.stage = EntryStage::core_files(i + 1);
        return true;
    }
    case Kind::CloseCore:
        // The exchange hands over everything the core files reported and leaves an empty status in
        // the record.
        steps.close_core(vm, std::exchange(load.core_status, {}));
        ++load.done;
        load.stage = EntryStage::of(Kind::Layer);
        return true;
    case Kind::Layer:
        steps.load_layer(vm);
        ++load.done;
        load.stage = EntryStage::of(Kind::Positions);
        return true;
    case Kind::Positions:
        steps.bootstrap_positions(vm);
        ++load.done;
        load.stage = EntryStage::of(Kind::ThirdParty);
        return true;
    case Kind::ThirdParty:
        steps.load_third_party(vm, load.inputs);
        ++load.done;
        load.stage = EntryStage::of(Kind::Finish);
        return true;
    // The caller handles this stage before calling, because finishing consumes both the record and
    // the interpreter.
    case Kind::Finish:
        break;
    }
    return true;
}

// The last stage: the record is already out of the world; the interpreter goes back into it.
void entry_load_finish(engine::World& world, const EntrySteps& steps, PendingEntryUiLoad load, Vm vm) {
    // Saved variables and login handlers still run with sounds suppressed; the pop has to come
    // before the interpreter is moved away in the close.
    steps.finish(world, vm, load.inputs);
    vm.pop_sound_suppression();
    steps.close(world, std::move(vm), load.inputs.identity);
    // This callable may be left empty in a step set; the others used by the staged load are called
    // without a test.
    if (steps.clear_plates) steps.clear_plates(world);

    float ms = 0.0f;
    if (load.started) {
        const auto elapsed = steps.now() - *load.started;
        // Whole seconds and the remainder are converted separately: 1.25 s becomes 1 and
        // 250,000,000, which gives 1250 ms.
        const auto secs = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
        const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - secs);
        ms = (float(secs.count()) + float(nanos.count()) / 1'000'000'000.0f) * 1000.0f;
    }
    // The local interpreter was moved from, so the session number is read from the installed one,
    // or logged as 0 if there is none.
    const Vm* installed = installed_vm(world);
    engine::log::info("ui_script: in-game UI up in {:.0f} ms over {} frame(s) (behind the cover: {}, vm session: {})", ms,
                      load.frames, load.behind_cover, installed != nullptr ? installed->session() : uint64_t(0));
}

}  // namespace

EntrySteps ordinary_entry_steps() {
    EntrySteps s;
    s.prepare = [](engine::World& world, Vm& vm) { return entry_prepare(world, vm); };
    s.resolve_core = [] { return reference_ui::core(); };
    s.load_core_missing = [](Vm& vm) { (void)manifest::load_core_missing(vm); };
    // Passes a one-element view of the file list. The index must be below the file count, which
    // the CoreFiles stage checks first.
    s.load_core_file = [](const addons::Addon& core, Vm& vm, size_t file, quarnel_ui::status::Status& status) {
        (void)core.load_files_into(vm, std::span(core.toc.files()).subspan(file, 1), status);
    };
    s.close_core = [](Vm& vm, quarnel_ui::status::Status status) { (void)manifest::close_core(vm, std::move(status)); };
    s.load_core = [](Vm& vm) { (void)manifest::load_core(vm); };
    s.load_layer = [](Vm& vm) {
        const addons::Addon layer = addons::Addon::layer();
        (void)layer.load_files(vm, layer.toc.files());
    };
    s.bootstrap_positions = [](Vm& vm) { (void)manifest::bootstrap_positions(vm); };
    s.load_third_party = [](Vm& vm, const EntryInputs& inputs) {
        (void)addons::load_third_party(vm, inputs.identity, inputs.roster_names, inputs.refuse_out_of_date);
    };
    s.finish = [](engine::World& world, Vm& vm, const EntryInputs& inputs) { entry_finish(world, vm, inputs); };
    s.close = [](engine::World& world, Vm vm, std::optional<CharacterIdentity> identity) {
        entry_close(world, std::move(vm), std::move(identity));
    };
    s.fold_cvars = [](engine::World& world) { cvars::fold_dying_vm_cvars(world); };
    s.new_vm = [](engine::World& world) { return new_vm(world); };
    s.clear_plates = [](engine::World& world) { vplates::clear_at_world_entry(world); };
    s.now = [] { return engine::SteadyClock::now(); };
    return s;
}

PendingEntryUiLoad armed_entry_load() { return {}; }

bool entry_frame_spent(engine::Instant start, engine::Instant now) { return now - start >= kEntryFrameBudget; }

void arm_entry_ui_load(engine::World& world) {
    world.insert_resource(armed_entry_load());
    // With nothing installed, nothing is parked, but the load is armed all the same and its first
    // working run creates an interpreter.
    if (auto vm = take_installed(world)) world.insert_non_send_resource(ParkedBootVm{std::move(vm)});
}

void run_pending_entry_load(engine::World& world) { run_pending_entry_load_with(world, ordinary_entry_steps()); }

void run_pending_entry_load_with(engine::World& world, const EntrySteps& steps) {
    const auto* pending = world.res<PendingEntryUiLoad>();
    if (pending == nullptr) return;
    if (!entry_load_in_world(world)) {
        world.remove_resource<PendingEntryUiLoad>();
        // Whatever was parked, the boot interpreter or one under construction, becomes the
        // installed one again.
        unpark_boot_vm(world);
        return;
    }
    // Copied now, because the pointer must not be used once the world's resources change below.
    const bool armed = pending->stage.kind == Kind::Armed;
    const auto* cover = world.res<loading_screen::LoadingScreen>();
    const bool cover_up = cover != nullptr && cover->up;
    if (armed) {
        const auto* entry_cover = world.res<loading_screen::EntryCover>();
        // An armed load waits while the cover's frame count is 1 or 2, with the record and the
        // parked interpreter untouched. A count of 0, a count from 3 up or no cover at all lets it
        // start, and a load already under way is not held back.
        if (entry_cover != nullptr && (entry_cover->frames == 1 || entry_cover->frames == 2)) return;
    }

    // The steps below look for the interpreter in its installed place, so it returns there first,
    // even when it is parked again at the end of this frame.
    unpark_boot_vm(world);
    if (world.has_resource<CaptureMode>()) {
        world.remove_resource<PendingEntryUiLoad>();
        if (steps.clear_plates) steps.clear_plates(world);
        return;
    }
    if (armed) {
        // The fold must precede the install below, which drops the outgoing interpreter and the
        // settings registered in it.
        steps.fold_cvars(world);
        if (auto fresh = steps.new_vm(world)) install_vm(world, std::move(*fresh));
    }
    auto vm = take_installed(world);
    if (!vm) {
        engine::log::warn("ui_script: entering the world with no VM — the in-game UI will not load");
        world.remove_resource<PendingEntryUiLoad>();
        return;
    }

    // The record stays out of the world while the steps run, and goes back when the frame's budget
    // is spent; nothing else runs in between.
    PendingEntryUiLoad load = std::move(*world.remove_resource<PendingEntryUiLoad>());
    // Read after the fresh interpreter is created, so that creation counts neither towards the
    // budget nor in the logged time.
    const engine::Instant frame_start = steps.now();
    ++load.frames;
    for (;;) {
        if (load.stage.kind == Kind::Finish) {
            entry_load_finish(world, steps, std::move(load), std::move(*vm));
            return;
        }
        // At least one step runs per frame, so the load advances even if each step overruns. The
        // budget is checked between steps and interrupts none: one begun at 7 ms that takes 20
        // ends the frame at 27.
        const bool timed = entry_load_step(world, steps, load, *vm, frame_start, cover_up);
        if (timed && entry_frame_spent(frame_start, steps.now())) {
            world.insert_non_send_resource(ParkedBootVm{std::move(vm)});
            world.insert_resource(std::move(load));
            return;
        }
    }
}

bool ingame_ui_up(const engine::World& world) {
    // The client state is already InWorld while the interface is being built, so the pending
    // record has to be tested as well.
    return !world.has_resource<PendingEntryUiLoad>() && entry_load_in_world(world);
}

engine::Condition ingame_ui_up() {
    // Both resources are optional parameters, so an absent state gives false. This repeats the
    // rule of the function above, and the two must change together.
    return engine::Condition::named(
        "ingame_ui_up", [](engine::Option<engine::Res<PendingEntryUiLoad>> pending,
                           engine::Option<engine::Res<engine::State<char_select::ClientState>>> state) {
            return !pending && state && (*state)->current == char_select::ClientState::InWorld;
        });
}

}  // namespace quarnel_app::ui_script::lifecycle
