// A world in which the interface lifecycle runs on stage functions of the test's own: each step
// writes its name into the fixture's journal and into the interpreter it ran in (the global
// Steps), and moves a stepped clock on by the step's cost. The interpreters are real ones, so
// session numbers, parking and installation are the lifecycle's own.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/time.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_script/lifecycle.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/boot_vm.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/toc.hpp"

namespace entry_fixture {

namespace lc = quarnel_app::ui_script::lifecycle;
namespace us = quarnel_app::ui_script;
using quarnel_app::char_select::ClientState;
using Vm = quarnel_ui::script::UiScript;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

struct EntryWorld {
    engine::World world;
    std::vector<std::string> journal;
    engine::Instant clock = engine::Instant{} + 1h;
    // What each step costs on the clock, by journal name ("core" for every core file); the rest: `cost`.
    std::chrono::nanoseconds cost = 0ns;
    std::map<std::string, std::chrono::nanoseconds> costs;
    // The core's file count; none: the archives hold no core.
    std::optional<size_t> core_files = 3;
    bool vm_fails = false;
    size_t plates_cleared = 0;
    quarnel_app::CharacterIdentity identity{"Realm", "Ann"};

    EntryWorld() { set_state(ClientState::CharSelect); }

    void set_state(ClientState s) { world.insert_resource(engine::State<ClientState>{s}); }

    // One step: journalled, run in the interpreter, the clock moved on.
    void did(Vm& vm, const std::string& what, const std::string& cost_key) {
        journal.push_back(what);
        EXPECT_TRUE(vm.run(fmt::format("Steps = (Steps or '') .. '{};'", what))) << what;
        const auto it = costs.find(cost_key);
        clock += it != costs.end() ? it->second : cost;
    }
    void did(Vm& vm, const std::string& what) { did(vm, what, what); }

    lc::EntrySteps steps() {
        lc::EntrySteps s;
        s.prepare = [this](engine::World&, Vm& vm) {
            did(vm, "prepare");
            lc::EntryInputs inputs;
            inputs.roster_names = {"Ann", "Bob"};
            inputs.identity = identity;
            return inputs;
        };
        s.resolve_core = [this]() -> std::optional<quarnel_app::ui_script::addons::Addon> {
            if (!core_files) return std::nullopt;
            std::string toc;
            for (size_t i = 0; i < *core_files; ++i) toc += fmt::format("Interface\\FrameXML\\F{}.lua\n", i);
            quarnel_app::ui_script::addons::Addon core;
            core.name = "FrameXML";
            core.toc = quarnel_ui::toc::Toc::parse(toc);
            core.source = quarnel_app::ui_script::addons::Source::chain();
            return core;
        };
        s.load_core_missing = [this](Vm& vm) { did(vm, "missing"); };
        s.load_core_file = [this](const quarnel_app::ui_script::addons::Addon& core, Vm& vm, size_t i,
                                  quarnel_ui::status::Status& status) {
            status.report(0, core.toc.files()[i]);
            did(vm, fmt::format("core{}", i), "core");
        };
        s.close_core = [this](Vm& vm, quarnel_ui::status::Status status) {
            did(vm, fmt::format("close({})", status.lines.size()));
        };
        s.load_core = [this](Vm& vm) { did(vm, core_files ? "core" : "missing"); };
        s.load_layer = [this](Vm& vm) { did(vm, "layer"); };
        s.bootstrap_positions = [this](Vm& vm) { did(vm, "positions"); };
        s.load_third_party = [this](Vm& vm, const lc::EntryInputs& inputs) {
            did(vm, fmt::format("addons({})", inputs.roster_names.size()));
        };
        s.finish = [this](engine::World&, Vm& vm, const lc::EntryInputs&) {
            did(vm, "finish");
            vm.fire_event("VARIABLES_LOADED", {});
            vm.fire_event("PLAYER_LOGIN", {});
        };
        s.close = [this](engine::World& w, Vm vm, std::optional<quarnel_app::CharacterIdentity> who) {
            did(vm, "close");
            us::install_vm(w, std::move(vm));
            w.init_resource<us::AddOnIdentity>().names = std::move(who);
        };
        s.fold_cvars = [this](engine::World&) { journal.push_back("fold"); };
        s.new_vm = [this](engine::World& w) -> std::optional<Vm> {
            if (vm_fails) {
                // As the real one: a failed creation leaves no interpreter installed.
                us::drop_installed(w);
                return std::nullopt;
            }
            return lc::new_vm(w);
        };
        s.clear_plates = [this](engine::World&) { ++plates_cleared; };
        s.now = [this] { return clock; };
        return s;
    }

    // The client enters the world with the boot interpreter installed; returns its session.
    uint64_t enter_world() {
        lc::install_boot_vm(world);
        const uint64_t boot = installed() ? installed()->session() : 0;
        set_state(ClientState::InWorld);
        lc::arm_entry_ui_load(world);
        return boot;
    }
    void frame() { lc::run_pending_entry_load_with(world, steps()); }

    Vm* installed() { return us::installed_vm(world); }
    const lc::PendingEntryUiLoad* pending() { return world.res<lc::PendingEntryUiLoad>(); }
    Vm* parked() {
        auto* p = world.non_send_mut<lc::ParkedBootVm>();
        return p != nullptr && p->vm ? &*p->vm : nullptr;
    }
    std::string global(Vm& vm, std::string_view expr) {
        auto v = vm.eval_string(expr);
        return v ? *v : "error: " + v.error().message;
    }
};

}  // namespace entry_fixture
