// The in-game interface's first two layers: the served game's core (every file its FrameXML table
// of contents lists, from the archives) and the program's own embedded layer. Every operation
// returns its problem texts, each already logged and reported to the interpreter.
//
// The operations that read the archives come twice: over the process's reference chain, and over
// a given reader of the archives (a harness's own, or a test's).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quarnel_app/interface/ui_script/addons/addon.hpp"
#include "quarnel_ui/status.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_script::manifest {

using Problems = std::vector<std::string>;

inline constexpr std::string_view kCoreBindingsPath = "Interface\\FrameXML\\Bindings.xml";

// The whole core in one call: its files in manifest order, then its closing. Without a core
// manifest in the archives, the fallback.
Problems load_core(quarnel_ui::script::UiScript& host);
Problems load_core(quarnel_ui::script::UiScript& host, const addons::ArchiveReader& archives);
// Closes the core after its files have reported into `status`: the status goes to the load log
// under the core's table-of-contents banner; then the core's binding commands.
Problems close_core(quarnel_ui::script::UiScript& host, quarnel_ui::status::Status status);
Problems close_core(quarnel_ui::script::UiScript& host, quarnel_ui::status::Status status,
                    const addons::ArchiveReader& archives);
// The commands of "Interface\FrameXML\Bindings.xml".
Problems load_core_bindings(quarnel_ui::script::UiScript& host);
Problems load_core_bindings(quarnel_ui::script::UiScript& host, const addons::ArchiveReader& archives);
// The fallback when the archives hold no core manifest; the binding commands still register.
Problems load_core_missing(quarnel_ui::script::UiScript& host);
Problems load_core_missing(quarnel_ui::script::UiScript& host, const addons::ArchiveReader& archives);
// The first placement of the managed frames.
Problems bootstrap_positions(quarnel_ui::script::UiScript& host);
// Re-seats the screen-filling frames after the screen size changed.
void on_screen_resized(quarnel_ui::script::UiScript& host);
// The core, the layer and the positions in one call, with the interpreter's script errors appended
// (the addon survey harness).
Problems load_default_ui(quarnel_ui::script::UiScript& host);
Problems load_default_ui(quarnel_ui::script::UiScript& host, const addons::ArchiveReader& archives);

}  // namespace quarnel_app::ui_script::manifest
