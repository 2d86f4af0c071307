// The interpreter's life on the game side: creating an interpreter and preparing it (clock, asset
// probes), the boot interpreter that carries the served game's global strings and emote tokens
// before and outside the world, and the parking place that keeps an interpreter out of sight of the
// frame's systems.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script.hpp"

namespace engine {
class World;
}

namespace quarnel_app::ui_script::lifecycle {

// Main-thread resource: an interpreter kept out of sight of the frame's systems (at most one).
struct ParkedBootVm {
    std::optional<quarnel_ui::script::UiScript> vm;
};

// Creates an interpreter and prepares it for the game side (clock, loose addon root, probes); does
// not install it. On failure the installed interpreter is removed too and none is returned.
std::optional<quarnel_ui::script::UiScript> new_vm(engine::World& world);

// Builds a boot interpreter (global strings, emote tokens) and installs it, replacing the installed
// one. Nothing is installed when the interpreter cannot be created.
void install_boot_vm(engine::World& world);

// Removes ParkedBootVm; an interpreter it held is installed (dropping the installed one).
void unpark_boot_vm(engine::World& world);

// The boot interpreter's two loads, each logging its outcome. Without the world assets the first
// warns and the second does nothing.
void load_global_strings(engine::World& world, quarnel_ui::script::UiScript& vm);
void load_emote_tokens(engine::World& world, quarnel_ui::script::UiScript& vm);

// The emote-token lines of a ChatFrame.lua text: every line, trimmed, that reads exactly
// EMOTE<digits>_TOKEN = "<capitals, digits, underscores>"; joined by line feeds.
struct EmoteTokenLines {
    std::string chunk;
    size_t count = 0;
};
EmoteTokenLines emote_token_lines(std::string_view text);

// Start-up (exclusive): the boot interpreter, once the game archives are open.
void setup_script(engine::World& world);

}  // namespace quarnel_app::ui_script::lifecycle
