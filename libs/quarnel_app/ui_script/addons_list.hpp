// The installed interface addons of the per-user AddOns folder, read from their tables of contents,
// and the per-character enable files that say which of them load for which character.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel_app::ui_script {

struct InstalledAddOn {
    std::string name;  // the folder name
    std::vector<std::string> dependencies;
    std::optional<std::string> title, notes, url;
    uint32_t interface_version = 0;
    bool load_on_demand = false;
    bool default_enabled = true;
};

// One addon folder's table of contents ("## Directive: value" lines).
InstalledAddOn parse_table_of_contents(std::string name, std::string_view toc);
// The addons under `folder`: each sub-folder holding "<folder name>.toc", sorted by title (the
// folder name when untitled) after ASCII lower-casing. Empty when the folder is missing.
std::vector<InstalledAddOn> installed_rows_in(const std::filesystem::path& folder);
// The same for the per-user AddOns folder; empty without a per-user folder.
std::vector<InstalledAddOn> installed_rows();

// Per character of one realm, that character's recorded addon flags.
struct EnableStore {
    struct Flag {
        std::string addon;
        bool enabled = true;
    };
    struct Character {
        std::string name;
        std::vector<Flag> flags;
        bool changed = false;
    };
    std::string realm;
    std::vector<Character> characters;

    // Reads every character's enable file; a missing or unreadable one records nothing.
    static EnableStore load(std::string_view realm, const std::vector<std::string>& characters);
    // The addon's flag for `character` (or for none) as described in enable_for's rules: a recorded
    // flag wins; without one the characters that record the addon decide when they agree.
    [[nodiscard]] bool enabled_for(std::string_view addon, bool fallback, std::optional<std::string_view> character) const;
    // enabled_for over many addons and characters at once: one column per name of `columns` (a
    // single column for no character when `columns` is empty), one flag per addon.
    struct Query {
        std::string_view addon;
        bool fallback = true;
    };
    [[nodiscard]] std::vector<std::vector<bool>> enabled_table(const std::vector<std::string>& columns,
                                                               const std::vector<Query>& addons) const;
    // Records the flag for one character, or for every character when none is given.
    void set(std::string_view addon, std::optional<std::string_view> character, bool enabled);
    // Writes the enable file of every changed character; a failed write is logged and the others
    // are still written. Characters written become unchanged.
    void save();
};

// One enable file's text as flags: "name: value" lines, "disabled" (any letter case) disabling.
std::vector<EnableStore::Flag> parse_enable_file(std::string_view text);
std::string enable_file_text(const std::vector<EnableStore::Flag>& flags);

}  // namespace quarnel_app::ui_script
