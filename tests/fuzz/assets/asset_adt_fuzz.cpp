// A terrain tile replaced by the input, loaded through the asset server with its ground textures;
// a tile that loads shades every chunk it meshes.
#include "quarnel_assets/adt.hpp"
#include "tests/fuzz/assets/load_through_server.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace inst = quarnel_fixtures::installation;
    const std::string file = inst::adt_path(inst::kFirstTile, inst::kFirstTile);
    quarnel_fuzz::load_through_server<quarnel_assets::adt::AdtTile>(
        file, {data, size}, quarnel_assets::adt::mpq_url(file), [](const quarnel_assets::adt::AdtTile& t) {
            if (t.shading.size() != t.chunks.size()) __builtin_trap();
        });
    return 0;
}
