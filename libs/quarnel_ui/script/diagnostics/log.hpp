// What went wrong while the interface ran, for the interface's own script log window and the game
// side: a bounded log that folds repeated identical messages into one entry with a repeat count, so
// a handler failing every frame cannot flood it. Beside it the interface load log (the FrameXML.log
// text) gathered from closed load statuses until the game side asks for its pending writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/status.hpp"

namespace quarnel_ui::script::diagnostics {

enum class DiagnosticKind : uint8_t { ScriptError = 0, LoadFailure = 1, Warning = 2 };

struct Diagnostic {
    DiagnosticKind kind = DiagnosticKind::ScriptError;
    std::string text;
    uint64_t sequence = 0;  // given when the entry was created; never reused
    uint32_t repeats = 1;   // times this kind and text were recorded while in the log; saturates
    bool operator==(const Diagnostic&) const = default;
};

class DiagnosticLog {
public:
    static constexpr std::size_t capacity = 256;

    // Folds into the entry of the same kind and byte-equal text when one is held (its repeat
    // count rises), else appends a new entry with the next sequence number, dropping the oldest
    // entry first when the log is full.
    void record(DiagnosticKind kind, std::string_view text);
    // The entries, oldest first.
    [[nodiscard]] std::span<const Diagnostic> rows() const noexcept { return entries_; }
    // The sequence number of the newest entry ever made (0 before the first).
    [[nodiscard]] uint64_t next_sequence() const noexcept { return next_sequence_; }

private:
    std::vector<Diagnostic> entries_;
    uint64_t next_sequence_ = 0;
};

// ---- the interface load log -------------------------------------------------------------------

enum class LogWriteKind : uint8_t {
    Replace = 0,  // the file's whole content becomes the lines
    Append = 1,   // the lines are appended to the file
};

// One pending write to the load-log file.
struct LogWrite {
    LogWriteKind kind = LogWriteKind::Replace;
    std::vector<std::string> lines;
    bool operator==(const LogWrite&) const = default;
};

// The current interface load log.
struct LoadLog {
    std::vector<std::string> lines;
    uint8_t level = 0;  // worst severity so far; 0: nothing to report

    // Appends a closed status's lines and raises the level to the larger of the two.
    void report(status::Status status);
    // Closes the log into a write that replaces the file with its lines (also when there are
    // none; the level is not carried) and leaves the log empty at level 0.
    [[nodiscard]] LogWrite finish();

    bool operator==(const LoadLog&) const = default;
};

// The model's pending load-log writes, in order.
class LoadLogWrites {
public:
    // Closes the log into a new pending write; later reports start a new log.
    void finish(LoadLog& log) { pending_.push_back(log.finish()); }
    void push(LogWrite write) { pending_.push_back(std::move(write)); }
    // Every pending write in order; none stays pending.
    [[nodiscard]] std::vector<LogWrite> take() noexcept;
    [[nodiscard]] std::span<const LogWrite> pending() const noexcept { return pending_; }

private:
    std::vector<LogWrite> pending_;
};

}  // namespace quarnel_ui::script::diagnostics
