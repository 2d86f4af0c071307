// The container, the embedded skin, tracks and cameras over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "quarnel_m2/model.hpp"
#include "quarnel_m2/models/records.hpp"
#include "quarnel_m2/skin.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const quarnel_m2::Bytes bytes(data, size);
    if (auto m = quarnel_m2::parse_m2(bytes)) (void)m->parse_embedded_skin(bytes, 0);
    for (const auto& cam : quarnel_m2::models::records::parse_m2_pane_cameras(bytes)) (void)cam.at(500);
    (void)quarnel_m2::models::records::parse_m2_portrait_camera(bytes);
    return 0;
}
