// The arena's progress record: per zone and rung the runs played, won and the longest time
// survived, and which of twelve tasks are done. Read once at start-up from "skarrow-progress.txt"
// in the per-user data folder (`restore`), updated and written back whenever a run ends
// (`record_run`); the results panel shows `Progress::line` and the three flags.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SystemConfigs;
}

namespace quarnel_app::skarrow {
struct Run;
struct Selection;
}  // namespace quarnel_app::skarrow

namespace quarnel_app::skarrow::progress {

inline constexpr std::string_view kFileName = "skarrow-progress.txt";
inline constexpr std::string_view kHeader = "skarrow-progress 1";
inline constexpr std::size_t kZones = 17;
inline constexpr std::size_t kRungs = 4;
inline constexpr std::size_t kCells = kZones * kRungs;
inline constexpr std::size_t kTasks = 12;
// The longest time a run records, in seconds.
inline constexpr std::uint32_t kBestCap = 900;

struct Cell {
    std::uint32_t runs = 0;
    std::uint32_t wins = 0;
    std::uint32_t best = 0;  // whole seconds
    bool operator==(const Cell&) const = default;
};

// What a finished run is judged by.
struct Outcome {
    std::size_t zone = 0;
    std::size_t rung = 0;
    std::size_t class_ = 0;
    std::uint32_t seconds = 0;
    std::uint32_t kills = 0;
    std::uint32_t bosses = 0;
    std::uint32_t cards = 0;
    std::uint32_t top_rank = 0;
    bool won = false;
    bool operator==(const Outcome&) const = default;
};

Outcome fared(const Run& run, const Selection& selection);

struct Task {
    std::string_view id;
    std::string_view text;
    bool (*test)(const Outcome&);
};
extern const std::array<Task, kTasks> TASKS;

// The last run recorded since start-up and the tasks it completed (indices into TASKS).
struct LastRun {
    Outcome outcome;
    std::vector<std::size_t> tasks;
    bool operator==(const LastRun&) const = default;
};

// The record (resource); the default is the empty record.
struct Progress {
    std::array<Cell, kCells> cells{};
    std::array<bool, kTasks> done{};
    std::vector<std::string> extra;  // lines this build did not understand, written back in order
    std::optional<LastRun> last;
    bool save_failed = false;
    bool newer = false;     // written by a newer build: never written by this one
    bool set_aside = false; // an unreadable file was moved aside at start-up

    // The results panel's line about the last run: the tasks it completed, else its cell.
    std::string line() const;
    bool operator==(const Progress&) const = default;
};

// The file's text; `parse` gives the record it holds, or none when its first line is not a
// progress header this build knows (version 1, or a newer version).
std::string text(const Progress& progress);
std::optional<Progress> parse(std::string_view text);

// The record from the file in `folder` (none: no folder, the empty record). An unreadable file, or
// a non-empty one whose first line is not a progress header, is renamed to
// "skarrow-progress.corrupt-<seconds since 1970>" and `set_aside` reports it.
Progress restore_from(const std::optional<std::filesystem::path>& folder, std::int64_t now_seconds);
// Counts the run into the record and writes the file into `folder`.
void record(Progress& progress, const Outcome& outcome, const std::optional<std::filesystem::path>& folder);

// Start-up: fills `Progress` from the file in the per-user data folder, once.
engine::SystemConfigs make_restore();
// On entering the game-over phase: counts the run and writes the file.
engine::SystemConfigs make_record_run();

}  // namespace quarnel_app::skarrow::progress
