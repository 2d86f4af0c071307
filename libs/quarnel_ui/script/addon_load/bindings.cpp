/*
 * Hands an addon's parsed bindings to the model's keybind store, copying the owner name and moving
 * the list, as load_bindings does during an on-demand load.
 */
#include "quarnel_ui/script/addon_load/bindings.hpp"

#include <string>
#include <utility>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon_load/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::addon {

void register_addon_bindings(UiScript& host, std::string_view owner, std::vector<bindings_xml::Binding> bindings) {
    host.model_mut()->addon_load->keybinds.register_bindings(std::string(owner), std::move(bindings));
}

}  // namespace quarnel_ui::script::addon
