// Render submesh building (skin, batches, curves, billboard cards) over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_m2/models/m2_batches.hpp"

// Builds the render submeshes from the input and, if that succeeds, derives a ground quad from
// each one and samples its alpha sequences where present.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const quarnel_m2::Bytes bytes(data, size);
    // The empty middle entry puts a missing name between two present ones. The list never changes,
    // so it is built once per process.
    static const std::vector<std::optional<std::string>> names{std::string("a"), std::nullopt, std::string("c")};
    if (auto r = quarnel_m2::models::m2_batches::parse_m2_render_submeshes(bytes, "d", names))
        for (const auto& s : *r) {
            (void)quarnel_m2::models::types::ground_quad(s);
            if (s.alpha_seqs) (void)s.alpha_seqs->sample(0, 0.5f, 1.0);
        }
    return 0;
}
