// WDL bytes through the parser, the tile meshes and the height lookup.
#include <cstddef>
#include <cstdint>
#include <span>

#include "quarnel_formats/wdl.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto wdl = quarnel_formats::wdl::WdlFile::parse(std::span<const uint8_t>(data, size));
    if (!wdl) return 0;
    for (const auto& [column, row] : wdl->tiles_in_ring(0, 0, 64)) {
        auto mesh = wdl->tile_mesh(column, row);
        if (!mesh || mesh->positions.size() != 545) __builtin_trap();
        (void)wdl->height_at(mesh->positions[300][0], mesh->positions[300][1]);
    }
    return 0;
}
