/*
 * Each loading or closing operation returns an empty problem list, which reads as nothing to
 * report, and leaves the interpreter untouched; the resize call likewise changes nothing.
 */
#include "quarnel_app/ui_script/manifest/manifest.hpp"

namespace quarnel_app::ui_script::manifest {

Problems load_core(quarnel_ui::script::UiScript&) { return {}; }
Problems close_core(quarnel_ui::script::UiScript&, quarnel_ui::status::Status) { return {}; }
Problems load_core_bindings(quarnel_ui::script::UiScript&) { return {}; }
Problems load_core_missing(quarnel_ui::script::UiScript&) { return {}; }
Problems bootstrap_positions(quarnel_ui::script::UiScript&) { return {}; }
void on_screen_resized(quarnel_ui::script::UiScript&) {}
Problems load_default_ui(quarnel_ui::script::UiScript&) { return {}; }

}  // namespace quarnel_app::ui_script::manifest
