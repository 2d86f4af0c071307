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
    // A refusal of the player's own cast before it was sent, shown as the server's would be.
    void push_local(uint32_t spell, uint8_t code) { push({spell, code, std::nullopt, false}); }
    void push_local_arg(uint32_t spell, uint8_t code, uint32_t arg) { push({spell, code, arg, false}); }
};

}  // namespace quarnel_app::ui_action
