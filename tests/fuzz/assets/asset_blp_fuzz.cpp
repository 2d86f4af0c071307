// A creature skin replaced by the input, loaded through the asset server as the image a model's
// batch samples.
#include "engine/render/image.hpp"
#include "quarnel_assets/paths.hpp"
#include "tests/fuzz/assets/load_through_server.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace inst = quarnel_fixtures::installation;
    quarnel_fuzz::load_through_server<engine::Image>(inst::kCreatureSkin, {data, size},
                                                     quarnel_assets::texture_url(inst::kCreatureSkin, true, true),
                                                     [](const engine::Image&) {});
    return 0;
}
