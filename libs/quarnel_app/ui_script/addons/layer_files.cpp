// The embedded interface layer's file set. The layer's files are compiled into the program; until
// they are, the set is empty and the layer addon loads nothing (its missing table of contents is
// logged when the layer is built).
#include "quarnel_app/ui_script/addons/addon.hpp"

namespace quarnel_app::ui_script::addons {

std::span<const EmbeddedFile> layer_files() { return {}; }

}  // namespace quarnel_app::ui_script::addons
