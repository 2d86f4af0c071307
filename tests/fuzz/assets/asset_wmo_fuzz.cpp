// The installation's building with its root or one of its two groups (the first byte chooses)
// replaced by the rest of the input, loaded through the asset server with its groups and textures.
#include <string>

#include "quarnel_assets/paths.hpp"
#include "quarnel_assets/wmo/helpers.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "tests/fuzz/assets/load_through_server.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace inst = quarnel_fixtures::installation;
    if (size < 1) return 0;
    const std::string root(inst::kWmoPath);
    const std::string stem = root.substr(0, root.size() - 4);
    const std::string files[] = {root, stem + "_000.wmo", stem + "_001.wmo"};
    quarnel_fuzz::load_through_server<quarnel_assets::wmo::WmoModel>(
        files[data[0] % 3], {data + 1, size - 1}, quarnel_assets::wmo_url(inst::kWmoPath),
        [](const quarnel_assets::wmo::WmoModel& m) {
            if (m.submeshes.size() != m.submesh_groups.size()) __builtin_trap();
            for (const auto& l : m.liquids)
                if (l && !quarnel_assets::wmo::liquid_is_consistent(*l)) __builtin_trap();
            if (m.collision)
                for (uint32_t i : m.collision->indices)
                    if (i >= m.collision->vertices.size()) __builtin_trap();
        });
    return 0;
}
