// The developer console: one text line at a time against the running application. A line names a
// console command or a setting; the answer is a list of text lines. Plug-ins add commands while they
// build; the settings themselves live in the settings store.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/plugin.hpp"

namespace engine {
class App;
class World;
}  // namespace engine

namespace quarnel_app::console {

using Handler = std::function<std::vector<std::string>(engine::World&, std::string_view rest)>;

struct ConsoleCommand {
    std::string name;  // as registered
    std::string help;
    Handler handler;
};

// Keyed by the ASCII-lower-cased name, in byte order.
struct ConsoleCommands {
    std::map<std::string, ConsoleCommand> commands;
};

// Attached only while a console write of a setting announces its change, so that the settings'
// observers can answer into the console.
struct ConsoleEcho {
    std::optional<std::vector<std::string>> buffer;
    void print(std::string line);
};

// Registers a command; a second registration of the same name (ASCII case aside) stops the program.
void console_command(engine::App& app, std::string_view name, std::string_view help, Handler handler);

// Runs one line and answers its lines.
std::vector<std::string> execute(engine::World& world, std::string_view line);

// The built-in handlers.
std::vector<std::string> set_cvar(engine::World& world, std::string_view name, std::string_view value);
std::vector<std::string> set(engine::World& world, std::string_view rest);
std::vector<std::string> cvar_default(engine::World& world, std::string_view rest);
std::vector<std::string> cvarlist(engine::World& world, std::string_view rest);
std::vector<std::string> help(engine::World& world, std::string_view rest);

struct ConsolePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::console::ConsolePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::console
