#include "quarnel_app/session/cvars/file.hpp"

#include <span>
#include <sstream>

#include <fmt/format.h>
#include <toml.hpp>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/switches.hpp"
#include "engine/core/utf8.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_assets/switches.hpp"
#include "quarnel_bytes/utf8_lossy.hpp"
#include "quarnel_app/session/video.hpp"
#include "quarnel_world/switches.hpp"

namespace quarnel_app::cvars {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader =
    "# quarnel local config \u2014 CVar values that moved off their defaults.\n"
    "# Managed by the client; hand edits are read on next launch and preserved on save.\n";

bool bare_key(std::string_view k) {
    if (k.empty()) return false;
    for (char c : k)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

void append_string(std::string& out, std::string_view raw) {
    // TOML strings must be UTF-8, and values come from servers (a realm name) as well as from the
    // user: one bad byte would make the next start refuse the whole file.
    const std::string s =
        quarnel_bytes::utf8_lossy(std::span(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7f) out += fmt::format("\\u{:04X}", unsigned(c));
                else out += char(c);
        }
    }
    out += '"';
}

// The TOML reader descends once per nested array or inline table, so a hand-edited or damaged file
// of a few hundred kilobytes of '[' would overflow the stack. The settings need no nesting at all;
// brackets inside strings and comments do not count.
constexpr size_t kMaxNesting = 64;

bool nests_too_deep(std::string_view text) {
    size_t depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '#') {
            i = std::min(text.find('\n', i), text.size());
        } else if (c == '"' || c == '\'') {
            const bool multi = text.substr(i, 3) == std::string_view(c == '"' ? "\"\"\"" : "'''");
            const std::string_view close = multi ? text.substr(i, 3) : text.substr(i, 1);
            size_t j = i + close.size();
            while (j < text.size() && text.substr(j, close.size()) != close) {
                // Only basic strings have escapes; a backslash there hides the next character.
                j += (c == '"' && text[j] == '\\') ? 2 : 1;
                if (!multi && j < text.size() && text[j] == '\n') break;
            }
            i = std::min(j + close.size(), text.size()) - 1;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

std::optional<fs::path> config_path(const std::optional<fs::path>& home) {
    if (!home) return std::nullopt;
    return *home / kConfigFile;
}

template <class Map>
std::vector<typename Map::iterator> entries_ignoring_case(Map& m, std::string_view name) {
    std::vector<typename Map::iterator> out;
    for (auto it = m.begin(); it != m.end(); ++it)
        if (ascii_iequals(it->first, name)) out.push_back(it);
    return out;
}

std::string type_name(const toml::value& v) {
    std::ostringstream out;
    out << v.type();
    return out.str();
}

}  // namespace

std::string serialize(const LocalConfig& config) {
    std::string out(kHeader);
    out += "[cvars]\n";
    for (const auto& [k, v] : config.cvars) {
        if (bare_key(k)) out += k;
        else append_string(out, k);
        out += " = ";
        append_string(out, v);
        out += '\n';
    }
    return out;
}

std::expected<LocalConfig, std::string> parse(std::string_view text, const std::string& name) {
    LocalConfig config;
    if (nests_too_deep(text))
        return std::unexpected(fmt::format("arrays or tables nested deeper than {} levels", kMaxNesting));
    try {
        // The TOML reader reads past the end of the text on a UTF-8 sequence cut short, so it is
        // handed valid UTF-8 only: a stray byte becomes U+FFFD (the file read refuses such text
        // before it comes here).
        std::istringstream in{
            quarnel_bytes::utf8_lossy(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()))};
        const toml::value doc = toml::parse(in, name);
        if (!doc.is_table()) return std::unexpected(std::string("the document is not a table"));
        const auto& top = doc.as_table();
        auto it = top.find("cvars");
        if (it == top.end()) return config;
        if (!it->second.is_table()) return std::unexpected(std::string("cvars: expected a table"));
        for (const auto& [k, v] : it->second.as_table()) {
            if (!v.is_string())
                return std::unexpected(fmt::format("cvars.{}: expected a string, found {}", k, type_name(v)));
            config.cvars[k] = v.as_string().str;
        }
    } catch (const std::exception& e) {
        std::string msg = e.what();
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
        return std::unexpected(msg);
    }
    return config;
}

StoredConfig stored_config_at(const std::optional<fs::path>& home) {
    auto path = config_path(home);
    if (!path) return Missing{};
    auto bytes = local_state::read(*path);
    if (!bytes) {
        if (bytes.error() == std::errc::no_such_file_or_directory) return Missing{};
        return Broken{fmt::format("config: cannot read {}: {}", path->string(), bytes.error().message())};
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!engine::utf8::valid(text))
        return Broken{fmt::format("config: cannot read {}: stream did not contain valid UTF-8", path->string())};
    auto parsed = parse(text, path->string());
    if (!parsed) return Broken{fmt::format("config: {} is malformed ({}) — running on defaults", path->string(), parsed.error())};
    return Loaded{std::move(*parsed)};
}

StoredConfig stored_config() { return stored_config_at(local_state::home()); }

void write_config_at(Cvars& cvars, const std::optional<fs::path>& home) {
    auto path = config_path(home);
    if (!path) {
        cvars.dirty = false;
        return;
    }
    std::map<std::string, std::string> entries = cvars.file_entries;
    for (const Row& r : cvars.rows) {
        if (cvars.session_owned.contains(ascii_lower(r.name))) continue;
        // The value in force: a staged value waits for its restart and is not written.
        const std::string& value = r.value;
        auto matches = entries_ignoring_case(entries, r.name);
        if (value == r.default_value) {
            for (auto it : matches) entries.erase(it);
            continue;
        }
        if (matches.empty()) {
            entries[r.name] = value;
            continue;
        }
        // Two spellings of one key: the first keeps the value, the others go, so the file reads
        // back as the store holds it.
        matches.front()->second = value;
        for (size_t i = 1; i < matches.size(); ++i) entries.erase(matches[i]);
    }
    // A file that could not be read at start still holds the user's entries, which a save built
    // from the store alone would destroy (one stray byte or typo would cost every setting): it is
    // kept beside the new one, and while it cannot be moved nothing replaces it. As after a failed
    // write, the changes wait in the store for the next one.
    if (cvars.file_unreadable) {
        std::error_code probe;
        if (fs::exists(*path, probe)) {
            fs::path aside = *path;
            aside += ".bad";
            std::error_code ec;
            fs::rename(*path, aside, ec);
            if (ec) {
                engine::log::warn("config: cannot move the unreadable {} aside: {}", path->string(), ec.message());
                cvars.dirty = false;
                return;
            }
            // Information only: the load already gave the file's one warning.
            engine::log::info("config: moved the unreadable {} aside as {}", path->string(), aside.string());
        }
        cvars.file_unreadable = false;
    }
    auto written = local_state::write_atomic(*path, serialize(LocalConfig{entries}));
    if (written) cvars.file_entries = std::move(entries);
    else engine::log::warn("config: cannot write {}: {}", path->string(), written.error().message());
    // Cleared either way: after a failure the changes stay in the store and go out with the next.
    cvars.dirty = false;
}

void write_config(Cvars& cvars) { write_config_at(cvars, local_state::home()); }

std::optional<std::string> boot_cvar(std::string_view name) {
    auto stored = stored_config();
    auto* loaded = std::get_if<Loaded>(&stored);
    if (!loaded) return std::nullopt;
    for (const auto& [k, v] : loaded->config.cvars)
        if (ascii_iequals(k, name)) return v;
    return std::nullopt;
}

bool quiet_save_due(const Cvars& cvars, Clock::time_point now) {
    if (!cvars.dirty) return false;
    return !cvars.dirty_since || now - *cvars.dirty_since >= std::chrono::seconds(1);
}

void add_session_reader(engine::World& world, std::string name, SessionValueReader reader) {
    auto* readers = world.res_mut<SessionValueReaders>();
    if (readers == nullptr) readers = &world.insert_resource(SessionValueReaders{});
    readers->readers.insert_or_assign(std::move(name), reader);
}

std::string switch_text(bool on) { return on ? "1" : "0"; }

std::vector<std::pair<std::string, std::optional<std::string>>> session_overrides(engine::World& world) {
    struct Override {
        bool on;
        std::vector<std::string_view> cvars;
    };
    const Override table[] = {
        {quarnel_app::switches::ui_scale.present(), {"uiScale"}},
        {engine::switches::farclip.present(), {"farclip"}},
        {quarnel_world::switches::clutter_density.present(), {"WorldDetail", "frillDensity"}},
        {quarnel_world::switches::novsync.equals("1"), {"gxVSync"}},
        {quarnel_assets::switches::trilinear.present(), {"trilinear"}},
        {quarnel_assets::switches::aniso.present(), {"anisotropic"}},
        {video::windowed_env(), {"gxWindow", "gxMaximize", "gxResolution"}},
        {engine::switches::msaa.present(), {"gxMultisample"}},
        {quarnel_app::switches::render_scale.present(), {"renderScale"}},
        {quarnel_app::switches::host.present(), {"realmList"}},
    };
    const auto* readers = world.res<SessionValueReaders>();
    std::vector<std::pair<std::string, std::optional<std::string>>> out;
    for (const auto& o : table) {
        if (!o.on) continue;
        for (auto name : o.cvars) {
            std::optional<std::string> value;
            if (readers)
                if (auto it = readers->readers.find(name); it != readers->readers.end()) value = it->second(world);
            out.emplace_back(std::string(name), std::move(value));
        }
    }
    return out;
}

void load_config(engine::World& world) {
    auto overrides = session_overrides(world);
    auto stored = stored_config();
    auto* cvars = world.res_mut<Cvars>();
    if (!cvars) return;
    for (const auto& [name, value] : overrides)
        cvars->own_for_session(name, value ? std::optional<std::string_view>(*value) : std::nullopt);
    // The graphics back end's name is filled in once the adapter is known, never from the file.
    cvars->own_for_session("gxApi", std::nullopt);
    if (auto* loaded = std::get_if<Loaded>(&stored)) {
        cvars->load_file(loaded->config.cvars);
    } else if (auto* broken = std::get_if<Broken>(&stored)) {
        engine::log::warn("{}", broken->message);
        cvars->file_unreadable = true;
    }
    for (auto& ev : cvars->take_pending()) world.trigger(std::move(ev));
}

// Both look without marking the store changed: only a write that happens counts as a change, or
// every frame would tell the store's observers that the settings moved.
void save_config_when_quiet(engine::World& world) {
    const auto* cvars = world.res<Cvars>();
    if (cvars && quiet_save_due(*cvars, Clock::now())) write_config(*world.res_mut<Cvars>());
}

void save_config_on_exit(engine::World& world) {
    const auto* cvars = world.res<Cvars>();
    if (cvars && cvars->dirty) write_config(*world.res_mut<Cvars>());
}

}  // namespace quarnel_app::cvars
