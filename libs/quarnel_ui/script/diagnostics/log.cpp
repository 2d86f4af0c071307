// The diagnostics log and the interface load log.
#include "quarnel_ui/script/diagnostics/log.hpp"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace quarnel_ui::script::diagnostics {

void DiagnosticLog::record(DiagnosticKind kind, std::string_view text) {
    for (Diagnostic& entry : entries_) {
        if (entry.kind == kind && entry.text == text) {
            if (entry.repeats != std::numeric_limits<uint32_t>::max()) ++entry.repeats;
            return;
        }
    }
    ++next_sequence_;
    // The log is small, so dropping the oldest by shifting costs no more than the scan above, and
    // it keeps the entries one contiguous run, oldest first.
    if (entries_.size() >= capacity) entries_.erase(entries_.begin());
    entries_.push_back(Diagnostic{kind, std::string(text), next_sequence_, 1});
}

void LoadLog::report(status::Status status) {
    if (lines.empty()) {
        lines = std::move(status.lines);
    } else {
        lines.insert(lines.end(), std::make_move_iterator(status.lines.begin()),
                     std::make_move_iterator(status.lines.end()));
    }
    level = std::max(level, status.level);
}

LogWrite LoadLog::finish() {
    LogWrite write{LogWriteKind::Replace, std::exchange(lines, {})};
    level = 0;
    return write;
}

std::vector<LogWrite> LoadLogWrites::take() noexcept { return std::exchange(pending_, {}); }

}  // namespace quarnel_ui::script::diagnostics
