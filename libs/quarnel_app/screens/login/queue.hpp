// The login queue's place and waiting-time estimate: the last eight reported places with the time
// each was reported, turned into the queue dialog's text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarnel_app::glue_strings {
struct GlueStrings;
}

namespace quarnel_app::login::queue {

struct QueueEstimate {
    // Milliseconds of the frame clock's elapsed time (wrapping) and the place reported then; index 0
    // is the newest sample, 7 the oldest; a time of 0 marks an empty slot.
    std::array<uint32_t, 8> times_ms{}, positions{};

    // Records one report; once eight samples exist a repeated place only moves the newest time on.
    void sample(uint32_t position, uint32_t now_ms);
    // The queue dialog's message; `glue` may be null (every key then misses).
    [[nodiscard]] std::string text(uint32_t now_ms, const std::optional<std::string>& realm_name,
                                   const glue_strings::GlueStrings* glue) const;
    bool operator==(const QueueEstimate&) const = default;
};

}  // namespace quarnel_app::login::queue
