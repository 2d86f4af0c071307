/*
 * Appends an addon's key bindings as a new entry, even when its owner is already registered.
 */
#include "quarnel_ui/script/addon_load/state.hpp"

#include <utility>

namespace quarnel_ui::script::addon_load {

void KeybindState::register_bindings(std::string owner, std::vector<bindings_xml::Binding> bindings) {
    registered.push_back(AddonBindings{std::move(owner), std::move(bindings)});
}

}  // namespace quarnel_ui::script::addon_load
