// What on-demand addon loading keeps in the script model between calls: the load-log lines of the
// loads still running, how deeply LoadAddOn calls are nested, and the key bindings addons bring.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quarnel_ui/bindings_xml.hpp"
#include "quarnel_ui/status.hpp"

namespace quarnel_ui::script::addon_load {

// The Bindings.xml commands the loader read, each addon's under its owner's name, in registration
// order: the key-binding store (script/keybind) takes them in from here in that order.
struct KeybindState {
    struct AddonBindings {
        std::string owner;  // the addon name as registered
        std::vector<bindings_xml::Binding> bindings;
        bool operator==(const AddonBindings&) const = default;
    };
    std::vector<AddonBindings> registered;

    // Adds the addon's bindings after those registered before.
    void register_bindings(std::string owner, std::vector<bindings_xml::Binding> bindings);

    bool operator==(const KeybindState&) const = default;
};

struct AddonLoadState {
    // Load-log lines of on-demand loads not yet handed to the log writer.
    status::Status ondemand_load_log;
    // How many LoadAddOn calls are running, nested.
    int32_t ondemand_depth = 0;
    KeybindState keybinds;

    bool operator==(const AddonLoadState&) const = default;
};

}  // namespace quarnel_ui::script::addon_load
