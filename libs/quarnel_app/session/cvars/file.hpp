// config.toml: the settings that moved off their defaults, entries the program does not know and
// the key spelling the user wrote, read once at start and rewritten from the store. Also the
// start-up overrides that the environment takes over for one run, and boot_cvar for code that runs
// before the store exists.
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/session/cvars/store.hpp"

namespace quarnel_app::cvars {

struct LocalConfig {
    std::map<std::string, std::string> cvars;
};

struct Missing {};
struct Loaded {
    LocalConfig config;
};
struct Broken {
    std::string message;
};
using StoredConfig = std::variant<Missing, Loaded, Broken>;

inline constexpr std::string_view kConfigFile = "config.toml";

// The document as text: the two comment lines, then the table cvars in key order.
std::string serialize(const LocalConfig& config);
// The parser's message on failure.
std::expected<LocalConfig, std::string> parse(std::string_view text, const std::string& name);

// Reads config.toml in the home folder.
StoredConfig stored_config();
StoredConfig stored_config_at(const std::optional<std::filesystem::path>& home);
// Writes config.toml from the store.
void write_config(Cvars& cvars);
void write_config_at(Cvars& cvars, const std::optional<std::filesystem::path>& home);
// The stored value of one cvar (matched ignoring ASCII case), for code that runs before the store.
std::optional<std::string> boot_cvar(std::string_view name);

// Whether save_config_when_quiet writes now: a change is waiting and one second has passed since the
// last one (or no change time is recorded).
bool quiet_save_due(const Cvars& cvars, Clock::time_point now);

// The session overrides: (cvar, value) pairs of the settings the environment sets for this run.
// The value is read back from the resource that the variable configured; the plug-in that owns
// such a resource registers a reader for its cvars here when it is built (the settings plug-in for
// the resources of its own floor and below). A reader answers none without its resource.
using SessionValueReader = std::optional<std::string> (*)(engine::World&);
struct SessionValueReaders {
    std::map<std::string, SessionValueReader, std::less<>> readers;
};
void add_session_reader(engine::World& world, std::string name, SessionValueReader reader);
// "1" or "0".
std::string switch_text(bool on);
std::vector<std::pair<std::string, std::optional<std::string>>> session_overrides(engine::World& world);

// The systems.
void load_config(engine::World& world);
void save_config_when_quiet(engine::World& world);
void save_config_on_exit(engine::World& world);

}  // namespace quarnel_app::cvars
