// WDT map indexes as engine assets: which of the map's 64 × 64 tiles exist and, for a map that is
// one large building, its name and placement, exactly as the WDT reader gives them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/loader.hpp"
#include "quarnel_wdt/wdt.hpp"

namespace quarnel_assets::wdt {

struct WdtIndex {
    quarnel_wdt::WdtFile file;
    uint32_t mphd_flags = 0;  // the MPHD header's first word; 0 without one
};

// The flags word of the first MPHD chunk (0 when there is none or it is shorter than 4 bytes).
uint32_t mphd_flags(std::span<const uint8_t> bytes);

// The reader's error texts unchanged ("WDT missing MAIN chunk", ...).
engine::Result<WdtIndex> load_wdt_index(std::vector<uint8_t> bytes);

struct WdtIndexLoader final : engine::AssetLoader<WdtIndex> {
    std::vector<std::string> extensions() const override { return {"wdt"}; }
    engine::Result<WdtIndex> load(std::vector<uint8_t> bytes, const std::monostate&, engine::LoadContext&) override {
        return load_wdt_index(std::move(bytes));
    }
};

}  // namespace quarnel_assets::wdt
