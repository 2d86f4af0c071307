// The key bindings an addon brings in its Bindings.xml, kept under the addon's name for the binding
// registry (the on-demand loader registers its own the same way).
#pragma once

#include <string_view>
#include <vector>

#include "quarnel_ui/bindings_xml.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_ui::script::addon {

// Adds the addon's bindings after those registered before, under `owner` as given.
void register_addon_bindings(UiScript& host, std::string_view owner, std::vector<bindings_xml::Binding> bindings);

}  // namespace quarnel_ui::script::addon
