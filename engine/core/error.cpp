#include "engine/core/error.hpp"

namespace engine {

namespace {
const std::string kEmpty;
}

const std::string& Error::message() const { return chain_.empty() ? kEmpty : chain_.front(); }

const std::string& Error::root_cause() const { return chain_.empty() ? kEmpty : chain_.back(); }

std::string Error::to_string() const {
    std::string out;
    for (const auto& part : chain_) {
        if (!out.empty()) out += ": ";
        out += part;
    }
    return out;
}

}  // namespace engine
