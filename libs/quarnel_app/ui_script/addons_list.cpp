/*
 * Lists the addons installed in the per-user folder and keeps, for each character of a realm,
 * which of them are enabled. Rows come from the table of contents in each sub-folder, decoded,
 * parsed and then sorted. Enable files are read by load into flag lists, queried through
 * enabled_table and altered by set, which marks a character as changed; save then writes only the
 * marked ones. Flags are matched to addon and character names without regard to ASCII letter case.
 */
#include "quarnel_app/ui_script/addons_list.hpp"

#include <algorithm>
#include <system_error>
#include <unordered_map>

#include "engine/core/log.hpp"
#include "quarnel_app/cvars/store.hpp"
#include "quarnel_app/local_state.hpp"
#include "quarnel_ui/source.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_app::ui_script {

namespace {

using cvars::ascii_iequals;
using cvars::trim;

// The lines are views into `text`, which must outlive them.
std::vector<std::string_view> text_lines(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    // With `<=` the text after the last line break counts as a line too: "a\n" gives "a" and "",
    // and an empty text gives one empty line. The step past the end then stops the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

std::string addon_sort_key(const InstalledAddOn& a) { return cvars::ascii_lower(a.title ? *a.title : a.name); }

// Without a flag of its own, a character follows the characters that record the addon when they
// all agree, else the default.
bool agreed_flag(size_t on, size_t off, bool fallback) {
    // Two on and none off gives true; one on and one off is no agreement and gives the fallback.
    if (on == 0 && off == 0) return fallback;
    if (on == 0) return false;
    if (off == 0) return true;
    return fallback;
}

std::optional<std::string> read_text(const std::filesystem::path& path) {
    auto bytes = local_state::read(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

InstalledAddOn parse_table_of_contents(std::string name, std::string_view toc) {
    const quarnel_ui::toc::Toc contents = quarnel_ui::toc::Toc::parse(toc);
    const auto text = [&](std::string_view key) -> std::optional<std::string> {
        // Copied into a string of its own, so the row does not depend on `contents`, which ends
        // with this function.
        if (const auto value = contents.directive(key)) return std::string(*value);
        return std::nullopt;
    };
    InstalledAddOn a;
    a.name = std::move(name);
    a.dependencies = contents.dependencies();
    a.title = text("Title");
    a.notes = text("Notes");
    a.url = text("URL");
    a.interface_version = contents.interface_version();
    a.load_on_demand = contents.load_on_demand();
    a.default_enabled = contents.default_state();
    return a;
}

std::vector<InstalledAddOn> installed_rows_in(const std::filesystem::path& folder) {
    std::vector<InstalledAddOn> out;
    std::error_code ec;
    // The error-code forms do not throw on a file system error: a missing folder sets `ec` and the
    // loop never starts, and a failed step ends the walk with the rows found so far.
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // A separate code, so that an entry that cannot be examined is skipped without ending the
        // loop, which tests `ec`.
        std::error_code dir_ec;
        if (!it->is_directory(dir_ec)) continue;
        std::string name = it->path().filename().string();
        // The file must carry the folder's own name: a folder "Foo" without "Foo.toc" gives no
        // row.
        auto toc = read_text(it->path() / (name + ".toc"));
        if (!toc) continue;
        // A title written in a legacy code page still reads as text.
        out.push_back(parse_table_of_contents(std::move(name), quarnel_ui::source::decode(std::move(*toc))));
    }
    std::ranges::stable_sort(out, [](const InstalledAddOn& a, const InstalledAddOn& b) {
        const std::string ka = addon_sort_key(a), kb = addon_sort_key(b);
        // Titles "Map" and "map" share a key, so the folder name settles their order and the list
        // does not hang on the directory's.
        return ka != kb ? ka < kb : a.name < b.name;
    });
    return out;
}

std::vector<InstalledAddOn> installed_rows() {
    auto home = local_state::home();
    if (!home) return {};
    return installed_rows_in(*home / "AddOns");
}

std::vector<EnableStore::Flag> parse_enable_file(std::string_view text) {
    std::vector<EnableStore::Flag> out;
    // A name met again (in any letter case) keeps its first place and takes the later value.
    std::unordered_map<std::string, size_t> place;
    for (std::string_view line : text_lines(text)) {
        // The first colon splits the line; a line without one, or with nothing before it, is
        // skipped.
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = trim(line.substr(0, colon));
        if (name.empty()) continue;
        // Any value but "disabled" enables, an empty one included: "Foo:" reads as enabled.
        const bool enabled = !ascii_iequals(trim(line.substr(colon + 1)), "disabled");
        // The current size is the index a new flag is about to take. "Foo: enabled", "Bar:
        // enabled", "foo: disabled" gives Foo disabled, then Bar enabled.
        auto [it, fresh] = place.try_emplace(cvars::ascii_lower(name), out.size());
        if (fresh)
            out.push_back({std::string(name), enabled});
        else
            out[it->second].enabled = enabled;
    }
    return out;
}

std::string enable_file_text(const std::vector<EnableStore::Flag>& flags) {
    std::string out;
    for (const EnableStore::Flag& f : flags) out += f.addon + (f.enabled ? ": enabled\n" : ": disabled\n");
    return out;
}

EnableStore EnableStore::load(std::string_view realm, const std::vector<std::string>& characters) {
    EnableStore store;
    store.realm = std::string(realm);
    for (const std::string& name : characters) {
        // A character without a readable file is still added, with no flags, so that set has a
        // record to write to.
        Character c{name, {}, false};
        if (auto path = local_state::addons_state_path(realm, name))
            if (auto text = read_text(*path)) c.flags = parse_enable_file(*text);
        store.characters.push_back(std::move(c));
    }
    return store;
}

bool EnableStore::enabled_for(std::string_view addon, bool fallback, std::optional<std::string_view> character) const {
    std::vector<std::string> columns;
    if (character) columns.emplace_back(*character);
    // The table has at least one column, so this cell exists even when no character is given.
    return enabled_table(columns, {Query{addon, fallback}})[0][0];
}

std::vector<std::vector<bool>> EnableStore::enabled_table(const std::vector<std::string>& columns,
                                                          const std::vector<Query>& addons) const {
    // Each character's flags by lower-cased addon name, built once.
    std::vector<std::unordered_map<std::string, bool>> recorded(characters.size());
    // try_emplace keeps the first of two flags with the same name, the same one that set finds and
    // alters.
    for (size_t c = 0; c < characters.size(); ++c)
        for (const Flag& f : characters[c].flags) recorded[c].try_emplace(cvars::ascii_lower(f.addon), f.enabled);
    // The store's character of each column, none for a character it does not hold.
    std::vector<std::optional<size_t>> holder;
    for (const std::string& name : columns) {
        auto it = std::ranges::find_if(characters, [&](const Character& c) { return ascii_iequals(c.name, name); });
        holder.push_back(it == characters.end() ? std::nullopt : std::optional<size_t>(size_t(it - characters.begin())));
    }
    // With no columns there is still one, which has no holder and so takes each addon's fallback.
    std::vector<std::vector<bool>> table(std::max<size_t>(1, columns.size()), std::vector<bool>(addons.size()));
    for (size_t a = 0; a < addons.size(); ++a) {
        const std::string key = cvars::ascii_lower(addons[a].addon);
        size_t on = 0, off = 0;
        // The counts cover every character of the store, not just those asked for in `columns`.
        for (const auto& r : recorded)
            if (auto f = r.find(key); f != r.end()) ++(f->second ? on : off);
        for (size_t col = 0; col < table.size(); ++col) {
            bool flag = addons[a].fallback;
            // Say A and B record the addon as on, C has no flag and the fallback is off: C gets
            // on, since 2 on and 0 off agree. A name the store does not hold skips that agreement
            // and gets the fallback, off.
            if (col < holder.size() && holder[col]) {
                const auto& own = recorded[*holder[col]];
                auto f = own.find(key);
                flag = f != own.end() ? f->second : agreed_flag(on, off, addons[a].fallback);
            }
            table[col][a] = flag;
        }
    }
    return table;
}

// A flag not yet recorded is added even when it equals the addon's default. Setting the value
// already held leaves `changed` alone, so save has nothing to write for it.
void EnableStore::set(std::string_view addon, std::optional<std::string_view> character, bool enabled) {
    for (Character& c : characters) {
        if (character && !ascii_iequals(c.name, *character)) continue;
        auto f = std::ranges::find_if(c.flags, [&](const Flag& x) { return ascii_iequals(x.addon, addon); });
        if (f == c.flags.end()) {
            c.flags.push_back({std::string(addon), enabled});
            c.changed = true;
        } else if (f->enabled != enabled) {
            f->enabled = enabled;
            c.changed = true;
        }
    }
}

void EnableStore::save() {
    for (Character& c : characters) {
        if (!c.changed) continue;
        auto path = local_state::addons_state_path(realm, c.name);
        if (!path) {
            engine::log::warn("addons: cannot write {}: {}", local_state::file_token(realm) + "-" + local_state::file_token(c.name),
                              "no per-user folder");
            continue;
        }
        if (auto r = local_state::write_atomic(*path, enable_file_text(c.flags)); !r) {
            engine::log::warn("addons: cannot write {}: {}", path->string(), r.error().message());
            continue;
        }
        engine::log::info("addons: wrote {} ({} rows)", path->string(), c.flags.size());
        // Cleared only after a successful write, so a character whose write failed is tried again
        // at the next save.
        c.changed = false;
    }
}

}  // namespace quarnel_app::ui_script
