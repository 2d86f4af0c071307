// A change watcher over one unsigned 64-bit value, kept inside a feed's VmMemo so that it is reset
// with the interpreter: the first look of every interpreter only records, later looks report a value
// that differs from the one recorded.
#pragma once

#include <cstdint>
#include <optional>

namespace quarnel_app::ui_script::gate {

struct Watch {
    std::optional<uint64_t> last;

    // Records `value`; true when it is a change to report. `reset` is the memo's reset flag: a new
    // interpreter's first value is recorded without a report.
    bool changed(uint64_t value, bool reset) noexcept {
        if (reset) {
            last = value;
            return false;
        }
        if (last && *last == value) return false;
        last = value;
        return true;
    }
    bool operator==(const Watch&) const = default;
};

}  // namespace quarnel_app::ui_script::gate
