// WDT map indexes as engine assets: the map's header flags, which of its 64 × 64 tiles exist and,
// for a map that is one large building, its name and placement, exactly as the WDT reader gives them.
#pragma once

#include <string>
#include <vector>

#include "engine/assets/loader.hpp"
#include "quarnel_wdt/wdt.hpp"

namespace quarnel_assets::wdt {

struct WdtIndex {
    quarnel_wdt::WdtFile file;
};

// The reader's error texts unchanged ("WDT missing MAIN chunk", ...).
engine::Result<WdtIndex> load_wdt_index(std::vector<uint8_t> bytes);

struct WdtIndexLoader final : engine::AssetLoader<WdtIndex> {
    std::vector<std::string> extensions() const override { return {"wdt"}; }
    engine::Result<WdtIndex> load(std::vector<uint8_t> bytes, const std::monostate&, engine::LoadContext&) override {
        return load_wdt_index(std::move(bytes));
    }
};

}  // namespace quarnel_assets::wdt
