/*
 * Finds data folders by listing candidates in order of preference and taking the first that is a
 * directory. The candidates come from switches and from the place of the executable, and are
 * listed again at each call, so nothing is cached. The project folder is separate: it is set once,
 * kept behind a mutex and read back as a copy. When data is missing, skipped() reports what was
 * left out and where it was looked for, or stops the program if the data is required.
 */
#include "quarnel_formats/install.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <system_error>

#include "engine/core/fatal.hpp"
#include "quarnel_formats/switches.hpp"

namespace quarnel_formats::install {

// Relies on the /proc link of Linux; where that cannot be read the result is nullopt, and only the
// switch can name a data folder.
std::optional<std::filesystem::path> executable_folder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty() || !exe.has_parent_path()) return std::nullopt;
    return exe.parent_path();
}

namespace {

std::mutex g_project_mutex;
std::optional<std::filesystem::path> g_project_folder;

// Unset, empty and "0" all mean no; any other text means yes.
bool data_required() {
    const auto value = quarnel_formats::switches::require_data.var();
    return value && !value->empty() && *value != "0";
}

}  // namespace

Paths candidates_for(const std::optional<std::string>& game_data, const std::optional<std::filesystem::path>& exe_folder) {
    Paths out;
    if (game_data) {
        // A switch set to an empty string turns the search off, since the executable's folder is
        // not tried either. Unset, it leaves just that folder's "Data" and "Game/Data"; with a
        // value, the value comes before both.
        if (game_data->empty()) return out;
        out.emplace_back(*game_data);
    }
    if (exe_folder) {
        out.push_back(*exe_folder / "Data");
        out.push_back(*exe_folder / "Game" / "Data");
    }
    return out;
}

std::optional<std::filesystem::path> first_folder(const Paths& paths) {
    for (const auto& p : paths) {
        std::error_code ec;
        // The error_code overload does not throw on a file system error, so a folder that cannot
        // be examined counts as absent and the next one is tried.
        if (std::filesystem::is_directory(p, ec)) return p;
    }
    return std::nullopt;
}

Paths candidates() { return candidates_for(quarnel_formats::switches::data.var(), executable_folder()); }

std::optional<std::filesystem::path> game_data() { return first_folder(candidates()); }

Paths addon_corpus_candidates() {
    Paths out;
    if (auto corpus = quarnel_formats::switches::addon_corpus.var()) out.emplace_back(*corpus);
    return out;
}

std::optional<std::filesystem::path> addon_corpus() { return first_folder(addon_corpus_candidates()); }

void set_project_folder(const std::filesystem::path& folder) {
    if (folder.empty()) return;
    std::lock_guard lock(g_project_mutex);
    // The first non-empty folder wins; later calls change nothing.
    if (!g_project_folder) g_project_folder = folder;
}

std::optional<std::filesystem::path> project_folder() {
    std::lock_guard lock(g_project_mutex);
    return g_project_folder;
}

std::string skip_message(std::string_view what, std::span<const std::filesystem::path> looked_in) {
    std::string list = "[";
    for (size_t i = 0; i < looked_in.size(); ++i) {
        if (i > 0) list += ", ";
        list += '"';
        for (const char c : looked_in[i].string()) {
            // Escapes quotes and backslashes so that each path stays readable as one quoted item:
            // C:\Data is listed as "C:\\Data". An empty list prints as [].
            if (c == '\\' || c == '"') list += '\\';
            list += c;
        }
        list += '"';
    }
    list += "]";
    return "skipping: " + std::string(what) + " \u2014 looked in " + list;
}

void skipped(std::string_view what, std::span<const std::filesystem::path> looked_in) {
    const std::string message = skip_message(what, looked_in);
    // Comes before the output below, so a required but missing folder is not also logged as a
    // skip.
    if (data_required()) {
        // A broken invariant of the machine, not a missing install: the program stops through its
        // fatal-error path, which the crash hook records.
        engine::fatal(message + " \u2014 and QUARNEL_REQUIRE_DATA is set: the gate resolved this data on this machine, "
                                "so a skip here is a broken resolver or a missing link, not a missing install");
    }
    std::fprintf(stderr, "%s\n", message.c_str());
    if (const auto log = quarnel_formats::switches::skip_log.var(); log && !log->empty()) {
        // Opened for appending, so each skip adds a line and earlier ones remain.
        std::ofstream out(*log, std::ios::app);
        out << what << '\n';  // a log that cannot be written is ignored
    }
}

}  // namespace quarnel_formats::install
