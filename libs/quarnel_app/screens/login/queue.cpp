#include "quarnel_app/screens/login/queue.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "quarnel_app/screens/glue_strings.hpp"

namespace quarnel_app::login::queue {
namespace {

constexpr int64_t kQueueMinuteMs = 60000;

struct QueueWording {
    std::string_view key, fallback;
};

// [named realm][no estimate, under a minute, minutes]
constexpr QueueWording kNamedWording[3] = {
    {"QUEUE_NAME_TIME_LEFT_UNKNOWN", "%s is Full\nPosition in queue: %d\nEstimated time: Calculating..."},
    {"QUEUE_NAME_TIME_LEFT_SECONDS", "%s is Full\nPosition in queue: %d\nEstimated time: < 1 minute"},
    {"QUEUE_NAME_TIME_LEFT", "%s is Full\nPosition in queue: %d\nEstimated time: %d min"},
};
constexpr QueueWording kUnnamedWording[3] = {
    {"QUEUE_TIME_LEFT_UNKNOWN", "Realm is Full\nPosition in queue: %d\nEstimated time: Calculating..."},
    {"QUEUE_TIME_LEFT_SECONDS", "Realm is Full\nPosition in queue: %d\nEstimated time: < 1 minute"},
    {"QUEUE_TIME_LEFT", "Realm is Full\nPosition in queue: %d\nEstimated time: %d min"},
};

// The waiting time left in milliseconds, when the samples allow an estimate: the rate over the
// eight samples (milliseconds per place) times the places still ahead, less the time since the
// newest report.
std::optional<int64_t> queue_remaining_ms(const QueueEstimate& q, uint32_t now_ms) {
    if (q.times_ms[7] == 0) return std::nullopt;
    const int64_t moved = int64_t{q.positions[7]} - int64_t{q.positions[0]};
    if (moved <= 0) return std::nullopt;
    const uint32_t span = now_ms - q.times_ms[7];  // wraps with the clock
    const uint64_t rate = span / static_cast<uint64_t>(moved);
    const uint64_t ahead = rate * q.positions[0];
    if (ahead == 0) return std::nullopt;
    const uint32_t since_newest = now_ms - q.times_ms[0];
    // Both factors are below 2^32, so the product can pass the signed range: saturate there.
    const auto signed_ahead = static_cast<int64_t>(std::min<uint64_t>(ahead, std::numeric_limits<int64_t>::max()));
    return signed_ahead - int64_t{since_newest};
}

// Fills the wording's markers: "%s" by the realm name, then the first "%d" by the place, then the
// next "%d" by the minutes. The markers are found in the wording itself, so a realm name that holds
// a marker is never filled in; each replacement happens once.
std::string fill_queue_markers(std::string text, std::optional<std::string_view> realm, std::string_view place,
                         std::optional<std::string_view> minutes) {
    struct Fill {
        size_t at;
        std::string_view with;
    };
    std::vector<Fill> fills;
    if (realm) {
        if (const size_t at = text.find("%s"); at != std::string::npos) fills.push_back({at, *realm});
    }
    if (const size_t at = text.find("%d"); at != std::string::npos) {
        fills.push_back({at, place});
        if (const size_t next = text.find("%d", at + 2); minutes && next != std::string::npos)
            fills.push_back({next, *minutes});
    }
    // From the back, so every earlier position still holds.
    std::ranges::sort(fills, [](const Fill& a, const Fill& b) { return a.at > b.at; });
    for (const Fill& f : fills) text.replace(f.at, 2, f.with);
    return text;
}

}  // namespace

void QueueEstimate::sample(uint32_t position, uint32_t now_ms) {
    if (position != positions[0] || times_ms[7] == 0) {
        for (size_t i = 7; i > 0; --i) {
            times_ms[i] = times_ms[i - 1];
            positions[i] = positions[i - 1];
        }
    }
    positions[0] = position;
    times_ms[0] = now_ms;
}

std::string QueueEstimate::text(uint32_t now_ms, const std::optional<std::string>& realm_name,
                                const glue_strings::GlueStrings* glue) const {
    const bool named = realm_name && !realm_name->empty();
    const uint32_t place = times_ms[0] != 0 ? positions[0] : 0;
    const std::optional<int64_t> remaining = queue_remaining_ms(*this, now_ms);
    const size_t which = !remaining ? 0 : *remaining < kQueueMinuteMs ? 1 : 2;
    const QueueWording& wording = (named ? kNamedWording : kUnnamedWording)[which];
    std::string text = glue ? glue->text(wording.key, wording.fallback) : std::string(wording.fallback);

    const std::string minutes = which == 2 ? fmt::format("{}", *remaining / kQueueMinuteMs) : std::string();
    return fill_queue_markers(std::move(text), named ? std::optional<std::string_view>(*realm_name) : std::nullopt,
                        fmt::format("{}", place), which == 2 ? std::optional<std::string_view>(minutes) : std::nullopt);
}

}  // namespace quarnel_app::login::queue
