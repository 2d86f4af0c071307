#include "quarnel_assets/wdt.hpp"

namespace quarnel_assets::wdt {

uint32_t mphd_flags(std::span<const uint8_t> bytes) {
    auto u32 = [&](uint64_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
    };
    // Tags are stored reversed ("MPHD" as D, H, P, M); a chunk's size is bounded by what remains.
    for (uint64_t at = 0; at + 8 <= bytes.size();) {
        const uint64_t size = u32(at + 4), payload = at + 8;
        if (bytes[at] == 'D' && bytes[at + 1] == 'H' && bytes[at + 2] == 'P' && bytes[at + 3] == 'M')
            return size >= 4 && payload + 4 <= bytes.size() ? u32(payload) : 0;
        if (size > bytes.size() - payload) break;
        at = payload + size;
    }
    return 0;
}

engine::Result<WdtIndex> load_wdt_index(std::vector<uint8_t> bytes) {
    const uint32_t flags = mphd_flags(bytes);
    auto file = quarnel_wdt::WdtReader(std::move(bytes)).read();
    if (!file) return engine::fail(file.error().to_string());
    return WdtIndex{std::move(*file), flags};
}

}  // namespace quarnel_assets::wdt
