// A creature model replaced by the input, loaded through the asset server with its textures, clips
// and effect models; every submesh that loaded builds its skinned mesh or is refused.
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/model/mesh.hpp"
#include "quarnel_assets/paths.hpp"
#include "tests/fuzz/assets/load_through_server.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace inst = quarnel_fixtures::installation;
    quarnel_fuzz::load_through_server<quarnel_assets::m2::M2Model>(
        inst::kCreatureModel, {data, size}, quarnel_assets::m2_url(inst::kCreatureModel),
        [](const quarnel_assets::m2::M2Model& m) {
            for (const auto& s : m.submeshes) (void)quarnel_assets::model::submesh_to_skinned_mesh(*s.submesh);
        });
    return 0;
}
