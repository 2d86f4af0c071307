/*
 * Reads the cause chain from either end or joined into one text, which fmt also prints.
 */
#include "engine/core/error.hpp"

#include <fmt/format.h>

namespace engine {

namespace {
// Outlives the call, so the accessors can return a reference for an empty chain.
const std::string kEmpty;
}

const std::string& Error::message() const { return chain_.empty() ? kEmpty : chain_.front(); }

const std::string& Error::root_cause() const { return chain_.empty() ? kEmpty : chain_.back(); }

std::string Error::to_string() const {
    std::string out;
    for (const auto& part : chain_) {
        // Tests the text so far, not the position: {"", "disk"} gives "disk".
        if (!out.empty()) out += ": ";
        out += part;
    }
    return out;
}

}  // namespace engine

fmt::format_context::iterator fmt::formatter<engine::Error>::format(const engine::Error& e, format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.to_string(), ctx);
}
