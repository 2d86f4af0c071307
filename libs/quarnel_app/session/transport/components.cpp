/*
 * Answers questions about an armed transport by the kind of route it holds, a path or a lift.
 */
#include "quarnel_app/session/transport/components.hpp"

namespace quarnel_app::transport {

const TransportTimetable* Transport::timetable() const {
    const auto* path = std::get_if<PathRoute>(&route);
    return path ? path->timetable.get() : nullptr;
}

uint32_t Transport::period_ms() const {
    if (const auto* t = timetable()) return t->period_ms;
    if (const auto* lift = elevator()) return lift->period_ms;
    // Reached by a path route whose timetable pointer is null.
    return 0;
}

bool Transport::touches_map(uint32_t map) const {
    const auto* t = timetable();
    return t && t->touches_map(map);
}

}  // namespace quarnel_app::transport
