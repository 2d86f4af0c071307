// Feeds arbitrary bytes to the sound decoders, whole and as a stream read to its end, and checks
// that both stay within the budget the bytes allow and agree on what they decode.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine::audio;
    const std::span<const uint8_t> bytes(data, size);
    auto sound = decode_static(bytes);
    if (sound && sound->samples().size() > 48 * size + 65536) __builtin_trap();
    auto decoder = open_decoder(std::make_unique<MemorySource>(std::vector<uint8_t>(bytes.begin(), bytes.end())));
    if (sound && !decoder) __builtin_trap();
    if (!decoder) return 0;
    std::vector<Frame> batch(4096);
    std::size_t total = 0;
    while (total <= 48 * size + 65536) {
        auto got = (*decoder)->read(batch);
        if (!got || *got == 0) break;
        total += *got;
    }
    if (sound && total != sound->samples().size()) __builtin_trap();
    return 0;
}
