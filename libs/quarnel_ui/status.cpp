// The wording and severity rules of the interface load log.
#include "quarnel_ui/status.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quarnel_ui::status {

namespace status_detail {

std::string status_line(std::string_view head, std::string_view path) {
    std::string line;
    // `install_path` swaps one character for another and keeps the length, so this reserve is
    // exact.
    line.reserve(head.size() + path.size());
    line.append(head);
    line.append(install_path(path));
    return line;
}

// An empty target takes over the whole vector; otherwise the strings are moved over one by one,
// after the lines already there.
void append_status_lines(std::vector<std::string>& into, std::vector<std::string>&& lines) {
    if (into.empty()) {
        into = std::move(lines);
        return;
    }
    into.insert(into.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
}

}  // namespace status_detail

using status_detail::append_status_lines;
using status_detail::status_line;

uint8_t Status::report(uint8_t line_level, std::string line) {
    lines.push_back(std::move(line));
    // The level never falls: reporting 1 after 2 leaves 2.
    level = std::max(level, line_level);
    return level;
}

uint8_t Status::merge(Status other) {
    append_status_lines(lines, std::move(other.lines));
    level = std::max(level, other.level);
    return level;
}

// Callable only on an rvalue, since closing gives the lines away.
uint8_t Status::close_into(Status& parent, bool always_banner, std::string banner) && {
    if (always_banner || level != 0) {
        // The banner goes in first so that it stands above the lines it introduces.
        parent.lines.push_back(std::move(banner));
        append_status_lines(parent.lines, std::move(lines));
        parent.level = std::max(parent.level, level);
    } else {
        append_status_lines(parent.lines, std::move(lines));
    }
    // A moved-from vector has no promised content, so it is emptied explicitly. The level keeps
    // its value.
    lines.clear();
    return parent.level;
}

std::string toc_banner(std::string_view path) { return status_line("** Loading table of contents ", path); }

std::string file_banner(std::string_view path) { return status_line("++ Loading file ", path); }

// Built without `status_line`, which would turn a '/' in the name into a backslash.
std::string addon_banner(std::string_view name) { return std::string("Loading add-on ").append(name); }

std::string missing(std::string_view path, bool is_lua) {
    return status_line(is_lua ? "Error loading " : "Couldn't open ", path);
}

std::string unparsed(std::string_view path) { return status_line("Couldn't parse XML in ", path); }

std::string addon_toc_path(std::string_view name) {
    std::string path("Interface\\AddOns\\");
    path.append(name).append("\\").append(name).append(".toc");
    return path;
}

std::string install_path(std::string_view path) {
    std::string shown(path);
    std::replace(shown.begin(), shown.end(), '/', '\\');
    return shown;
}

bool runs_as_lua(std::string_view path) noexcept {
    // Only the last dot counts: "a.lua.bak" yields "bak" and fails, as does "a.lua/b", whose
    // "lua/b" is too long.
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view extension = path.substr(dot + 1);
    if (extension.size() != 3) return false;
    // Folds ASCII letters only, so the answer doesn't depend on the locale.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return lower(extension[0]) == 'l' && lower(extension[1]) == 'u' && lower(extension[2]) == 'a';
}

}  // namespace quarnel_ui::status
