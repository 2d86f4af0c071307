/*
 * Keeps key binding sets as text diffs against the host's defaults and turns them back into full
 * sets. At world entry seed_bindings_for_vm reads the files, lays their rows over the defaults
 * with resolve and hands the results to the host, set 1 for the account and set 2 for the
 * character. It also leaves the paths in BindingFiles, from which save_requested_sets later takes
 * its targets. Saving runs the other way: to_diff reduces the host's snapshot to the commands that
 * differ.
 */
#include "quarnel_app/session/bindings/store.hpp"

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/utf8.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"

namespace quarnel_app::bindings::store {

namespace {

std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

using cvars::ascii_iequals;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The views point into the line and live only as long as its text. A trailing carriage return
// counts as space, so files with CRLF line ends read the same.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_space(line[i])) ++i;
        size_t j = i;
        while (j < line.size() && !is_space(line[j])) ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

struct Group {
    std::string command;
    std::vector<std::string> keys;
};

}  // namespace

std::vector<BindingPair> resolve(const std::vector<BindingRow>& diff, const std::vector<BindingPair>& base) {
    std::vector<BindingPair> out = base;
    for (const BindingRow& row : diff) {
        // Rows apply in order to the growing result, so a later row also takes keys from an
        // earlier one. With W on MOVE and SPACE on JUMP, the row JUMP [W] removes both pairs and
        // leaves W on JUMP; a row without keys only unbinds its command.
        std::erase_if(out, [&](const BindingPair& p) {
            if (ascii_iequals(p.second, row.command)) return true;
            for (const std::string& k : row.keys)
                if (p.first == k) return true;
            return false;
        });
        for (const std::string& k : row.keys) out.emplace_back(k, row.command);
    }
    return out;
}

std::string to_diff(const std::vector<BindingRow>& snapshot, const std::vector<BindingPair>& defaults) {
    std::vector<Group> groups;
    for (const auto& [key, command] : defaults) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return ascii_iequals(g.command, command); });
        if (it == groups.end()) {
            groups.push_back({command, {key}});
        } else {
            it->keys.push_back(key);
        }
    }
    std::vector<BindingRow> rows = snapshot;
    // A default command missing from the snapshot gets a row without keys, written as a bare "bind
    // JUMP", because leaving it out would bring its default keys back on the next read.
    for (const Group& g : groups) {
        const bool in_snapshot = std::any_of(snapshot.begin(), snapshot.end(),
                                             [&](const BindingRow& r) { return ascii_iequals(r.command, g.command); });
        if (!in_snapshot) rows.push_back({g.command, {}});
    }
    std::string text(kHeader);
    text += '\n';
    static const std::vector<std::string> kNone;
    for (const BindingRow& r : rows) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return ascii_iequals(g.command, r.command); });
        const std::vector<std::string>& defaults_keys = it == groups.end() ? kNone : it->keys;
        // The lists compare in order, so the same two keys swapped count as a change. A command
        // without defaults compares with the empty list and is written only if it has keys.
        if (r.keys == defaults_keys) continue;
        text += "bind ";
        text += r.command;
        for (const std::string& k : r.keys) {
            text += ' ';
            text += k;
        }
        text += '\n';
    }
    return text;
}

// Lines other than a lower-case "bind" with a command are skipped. A command alone is kept as a
// row without keys, since resolve needs it to unbind. Keys are upper-cased here because resolve
// compares them exactly.
std::vector<BindingRow> from_diff(std::string_view text) {
    std::vector<BindingRow> rows;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        auto w = words(line);
        if (w.empty() || w[0].starts_with('#') || w[0] != "bind" || w.size() < 2) continue;
        BindingRow row{ascii_upper(w[1]), {}};
        for (size_t i = 2; i < w.size(); ++i) row.keys.push_back(ascii_upper(w[i]));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<std::vector<BindingRow>> read_diff(const std::optional<Path>& path) {
    if (!path) return std::nullopt;
    auto bytes = local_state::read(*path);
    if (!bytes) {
        if (bytes.error() == std::errc::no_such_file_or_directory) return std::nullopt;
        engine::log::warn("bindings: reading {}: {}", path->string(), bytes.error().message());
        return std::nullopt;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!engine::utf8::valid(text)) {
        engine::log::warn("bindings: reading {}: stream did not contain valid UTF-8", path->string());
        return std::nullopt;
    }
    // A file without bind lines gives an empty list, not none; for the character file that still
    // means a set of its own, equal to the defaults.
    auto rows = from_diff(text);
    engine::log::info("bindings: {} overrides read from {}", rows.size(), path->string());
    return rows;
}

std::optional<Path> account_path(const std::optional<Path>& home) {
    if (!home) return std::nullopt;
    return *home / "bindings" / "account.txt";
}

std::optional<Path> character_path(const std::optional<Path>& home, std::optional<std::string_view> realm,
                                   std::optional<std::string_view> character) {
    if (!home || !realm || !character) return std::nullopt;
    return *home / "bindings" /
           (local_state::file_token(*realm) + "-" + local_state::file_token(*character) + ".txt");
}

void seed_bindings_for_vm(UiScript& host, const std::optional<Path>& home, std::optional<std::string_view> realm,
                          std::optional<std::string_view> character, BindingFiles& files) {
    const auto defaults = host.default_bindings();
    const auto account = account_path(home);
    const auto account_rows = read_diff(account).value_or(std::vector<BindingRow>{});
    host.seed_binding_set(1, resolve(account_rows, defaults));
    host.load_binding_set(1);
    const auto character_file = character_path(home, realm, character);
    // Set 2 is loaded after set 1, and only if its file could be read; otherwise set 1 stays the
    // last one loaded and set 2 is seeded with none.
    if (auto rows = read_diff(character_file)) {
        host.seed_binding_set(2, resolve(*rows, defaults));
        host.load_binding_set(2);
        engine::log::info("bindings: character-specific set loaded");
    } else {
        host.seed_binding_set(2, std::nullopt);
    }
    // The paths are stored even if no file was read, so that a save still has its target, and they
    // replace those of the previous entry.
    files.account = account;
    files.character = character_file;
}

void save_requested_sets(UiScript& host, const BindingFiles& files) {
    for (int set : host.take_keybind_requests()) {
        const std::string text = to_diff(host.keybind_snapshot(), host.default_bindings());
        // Sets other than 1 and 2 get no path and so no file. The nullopt arm makes the whole
        // expression a temporary, which the const reference keeps alive.
        const std::optional<Path>& path = set == 1 ? files.account : set == 2 ? files.character : std::nullopt;
        if (path) {
            if (auto r = local_state::write_atomic(*path, text); !r)
                engine::log::warn("bindings: saving {}: {}", path->string(), r.error().message());
        }
        // Choosing the account-wide set ends the character-specific one even when the account text
        // could not be written: the user gave that set up, so deleting its file loses nothing kept.
        if (set == 1 && files.character) {
            if (auto r = local_state::remove_file(*files.character); !r)
                engine::log::warn("bindings: deleting {}: {}", files.character->string(), r.error().message());
            else
                engine::log::info("bindings: character-specific set deleted");
        }
    }
}

void drain_binding_requests(engine::Option<engine::NonSend<ui_script::InstalledHost>> host, engine::Res<BindingFiles> files) {
    if (!host) return;
    save_requested_sets((*host).get().seam(), files.get());
}

}  // namespace quarnel_app::bindings::store
