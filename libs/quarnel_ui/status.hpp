// The interface load log's wording. A `Status` gathers the report lines of one unit of loading (a
// file, a table of contents, an add-on) with the worst severity seen; a finished unit is closed into
// the unit that holds it, and its banner is written only when it has something to report or when
// FrameXML debug logging asks for every banner. Paths are shown with backslashes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel_ui::status {

struct Status {
    std::vector<std::string> lines;  // in the order they were added
    uint8_t level = 0;               // worst severity so far; 0: nothing to report

    // Appends the line and raises the level to at least `line_level`; returns the new level.
    uint8_t report(uint8_t line_level, std::string line);
    // Appends the other status's lines in order and keeps the larger level; returns it.
    uint8_t merge(Status other);
    // Closes this status into `parent`: with something to report, or with `always_banner`, the
    // banner and then the lines go to the parent and its level takes the larger of the two; else
    // the banner is dropped, the lines (normally none) go over and the parent's level stays.
    // Returns the parent's new level.
    uint8_t close_into(Status& parent, bool always_banner, std::string banner) &&;

    bool operator==(const Status&) const = default;
};

// The severity the loader gives a missing or unparsable file.
inline constexpr uint8_t file_failure_level = 2;

// "** Loading table of contents <path>"
[[nodiscard]] std::string toc_banner(std::string_view path);
// "++ Loading file <path>"
[[nodiscard]] std::string file_banner(std::string_view path);
// "Loading add-on <name>" (the name unchanged)
[[nodiscard]] std::string addon_banner(std::string_view name);
// "Error loading <path>" for a Lua file, "Couldn't open <path>" for any other.
[[nodiscard]] std::string missing(std::string_view path, bool is_lua);
// "Couldn't parse XML in <path>"
[[nodiscard]] std::string unparsed(std::string_view path);
// "Interface\AddOns\<name>\<name>.toc"
[[nodiscard]] std::string addon_toc_path(std::string_view name);
// The path with every '/' turned into '\'.
[[nodiscard]] std::string install_path(std::string_view path);
// Whether the path ends in ".lua" in any letter case (the text after its last '.' is "lua").
[[nodiscard]] bool runs_as_lua(std::string_view path) noexcept;

}  // namespace quarnel_ui::status
