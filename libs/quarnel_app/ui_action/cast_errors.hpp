// Cast failures the interface shows as errors, whether the ladder refused locally or the server
// did. Least form: the queue only; the interface error feed that drains it is not built yet.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quarnel_app::ui_action {

struct CastFailure {
    uint32_t spell = 0;
    uint8_t code = 0;
    std::optional<uint32_t> extra;
    bool pet = false;
    bool operator==(const CastFailure&) const = default;
};

struct CastErrors {
    std::vector<CastFailure> failures;
    void push(CastFailure failure) { failures.push_back(failure); }
};

}  // namespace quarnel_app::ui_action
