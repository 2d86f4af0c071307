// Any byte string must read as a WDT or fail with an error, never crash or over-allocate.
#include <cstddef>
#include <cstdint>
#include <span>

#include "quarnel_wdt/wdt.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto wdt = quarnel_wdt::WdtReader(std::span<const uint8_t>(data, size)).read();
    if (wdt && wdt->tiles.size() != 4096) __builtin_trap();
    return 0;
}
