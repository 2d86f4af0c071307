/*
 * Hands the bytes to the WDT reader and wraps its file, or its error as text, in an engine result.
 */
#include "quarnel_assets/wdt.hpp"

namespace quarnel_assets::wdt {

engine::Result<WdtIndex> load_wdt_index(std::vector<uint8_t> bytes) {
    auto file = quarnel_wdt::WdtReader(std::move(bytes)).read();
    if (!file) return engine::fail(file.error().to_string());
    return WdtIndex{std::move(*file)};
}

}  // namespace quarnel_assets::wdt
