// The fixed sequence of install steps that fill a new interface state with its globals, method
// tables and registry tables. Order matters: later steps overwrite same-named globals of earlier
// ones, the sandbox runs before the 5.0 dialect and the dialect before the prelude, and the frame
// object system comes before every API module and widget method table.
#pragma once

#include <span>
#include <string_view>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::host {

struct InstallStep {
    std::string_view name;  // the installer's qualified name below quarnel_ui::script
    Step (*install)(lua_State*);
};

// All 93 steps in their order; step n is element n - 1.
std::span<const InstallStep> install_steps();

// Runs the steps in order; the first error stops the run and is returned unchanged.
Step run_install_steps(lua_State* L, std::span<const InstallStep> steps);

}  // namespace quarnel_ui::script::host
