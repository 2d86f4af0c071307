#include "quarnel_app/interface/ui_saved/plugin.hpp"

namespace quarnel_app::ui_saved {

// Nothing to register: the files are touched only by the session end and the interface load.
void UiSavedPlugin::build(engine::App&) {}

}  // namespace quarnel_app::ui_saved
