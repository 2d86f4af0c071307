// The in-game interface's first two layers: the served game's core (every file its FrameXML table
// of contents lists, from the archives) and the program's own embedded layer. Every operation
// returns its problem texts, each already logged and reported to the interpreter.
#pragma once

#include <string>
#include <vector>

#include "quarnel_ui/status.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_script::manifest {

using Problems = std::vector<std::string>;

// The whole core in one call: its files in manifest order, then its closing.
Problems load_core(quarnel_ui::script::UiScript& host);
// Closes the core after its files have reported into `status`; then its binding commands.
Problems close_core(quarnel_ui::script::UiScript& host, quarnel_ui::status::Status status);
// The commands of "Interface\FrameXML\Bindings.xml".
Problems load_core_bindings(quarnel_ui::script::UiScript& host);
// The fallback when the archives hold no core manifest.
Problems load_core_missing(quarnel_ui::script::UiScript& host);
// The first placement of the managed frames.
Problems bootstrap_positions(quarnel_ui::script::UiScript& host);
// Re-seats the screen-filling frames after the screen size changed.
void on_screen_resized(quarnel_ui::script::UiScript& host);
// The core, the layer and the positions in one call, with the interpreter's script errors appended
// (the addon survey harness).
Problems load_default_ui(quarnel_ui::script::UiScript& host);

}  // namespace quarnel_app::ui_script::manifest
