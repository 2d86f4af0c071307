// The camera-view requests of the interface, in call order, for the game side's camera, which keeps
// the five views themselves.
#pragma once

#include <cstdint>
#include <variant>

namespace quarnel_ui::script::camera_view {

// A view index is the Lua view number minus one: 0 to 4.
struct CameraViewRequest {
    struct Set {
        uint8_t view = 0;
        bool operator==(const Set&) const = default;
    };
    struct Save {
        uint8_t view = 0;
        bool operator==(const Save&) const = default;
    };
    struct Reset {
        uint8_t view = 0;
        bool operator==(const Reset&) const = default;
    };
    struct Next {
        bool operator==(const Next&) const = default;
    };
    struct Prev {
        bool operator==(const Prev&) const = default;
    };
    struct FlipYaw {
        float angle = 0;
        bool operator==(const FlipYaw&) const = default;
    };
    std::variant<Set, Save, Reset, Next, Prev, FlipYaw> request;
    bool operator==(const CameraViewRequest&) const = default;
};

}  // namespace quarnel_ui::script::camera_view
