// Where the installed game's data folder is (the program never installs game data of its own),
// where an addon corpus lies, and the one way a data-dependent step reports that it had no data.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel_formats::install {

using Paths = std::vector<std::filesystem::path>;

// QUARNEL_DATA (when set; set to the empty value it means no candidates at all), then the executable's
// folder joined with "Data" and with "Game/Data".
Paths candidates();
// The first candidate that is an existing folder.
std::optional<std::filesystem::path> game_data();
// The running program's folder, when it can be determined.
std::optional<std::filesystem::path> executable_folder();

// QUARNEL_ADDON_CORPUS when set, else nothing.
Paths addon_corpus_candidates();
std::optional<std::filesystem::path> addon_corpus();

// Records the launcher's folder once; an empty path and later calls change nothing.
void set_project_folder(const std::filesystem::path& folder);
std::optional<std::filesystem::path> project_folder();

// Reports a step skipped for want of data: on the standard error stream, or fatally when
// QUARNEL_REQUIRE_DATA is set to anything but "" and "0"; appends `what` to QUARNEL_SKIP_LOG.
void skipped(std::string_view what, std::span<const std::filesystem::path> looked_in);

// ---- the pure steps, for tests ----
// The candidates for a QUARNEL_DATA value (none when unset) and an executable folder (none when
// it cannot be determined).
Paths candidates_for(const std::optional<std::string>& game_data, const std::optional<std::filesystem::path>& exe_folder);
std::optional<std::filesystem::path> first_folder(const Paths& paths);
// "skipping: {what} — looked in [\"a\", \"b\"]"
std::string skip_message(std::string_view what, std::span<const std::filesystem::path> looked_in);

}  // namespace quarnel_formats::install
