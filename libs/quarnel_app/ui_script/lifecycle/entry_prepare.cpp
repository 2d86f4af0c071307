/*
 * Returns empty inputs: no names, settings or identity, and refuse_out_of_date false.
 */
#include "quarnel_app/ui_script/lifecycle/entry_prepare.hpp"

namespace quarnel_app::ui_script::lifecycle {

EntryInputs entry_prepare(engine::World&, quarnel_ui::script::UiScript&) { return {}; }

}  // namespace quarnel_app::ui_script::lifecycle
