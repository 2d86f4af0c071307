// The lines that QUARNEL_RIG_COST prints to standard error for the rig world pass, the palette
// publication, the palette upload and the animation gate; each time is in milliseconds with three
// decimals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarnel_world::rig_cost {

std::string finalize_line(size_t refreshed, double ms);
std::string publish_line(size_t ranges, uint64_t rows, uint64_t copies, double copy_ms);
std::string upload_line(uint64_t calls, uint64_t kb, double ms);
std::string gate_line(uint32_t rigs, uint32_t parked, uint32_t room_out);

}  // namespace quarnel_world::rig_cost
