// Feeds arbitrary bytes to the TGA decoder.
#include <cstddef>
#include <cstdint>

#include "quarnel_formats/tga.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto image = quarnel_formats::tga::tga_to_rgba({data, size});
    if (image && image->pixels.size() != size_t(image->width) * image->height * 4) __builtin_trap();
    return 0;
}
