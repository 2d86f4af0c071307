#include "quarnel_world/rig_cost.hpp"

#include <fmt/format.h>

namespace quarnel_world::rig_cost {

// A fixed three decimals: fmt's bare precision counts significant digits, which would print a
// 12.3456 ms frame as 12.3 and a slow one in exponent form.
std::string finalize_line(size_t refreshed, double ms) {
    return fmt::format("[rig-finalize] refreshed={} ms={:.3f}\n", refreshed, ms);
}

std::string publish_line(size_t ranges, uint64_t rows, uint64_t copies, double copy_ms) {
    return fmt::format("[rig-cost] ranges={} rows={} copies={} copy_ms={:.3f}\n", ranges, rows, copies, copy_ms);
}

std::string upload_line(uint64_t calls, uint64_t kb, double ms) {
    return fmt::format("[rig-upload] calls={} kb={} ms={:.3f}\n", calls, kb, ms);
}

std::string gate_line(uint32_t rigs, uint32_t parked, uint32_t room_out) {
    return fmt::format("[rig-gate] rigs={} parked={} room_out={}\n", rigs, parked, room_out);
}

}  // namespace quarnel_world::rig_cost
