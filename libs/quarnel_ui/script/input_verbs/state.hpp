// The records the movement and input verbs leave for the game side's key-binding dispatch, and
// the depth of binding commands being run, which the movement verbs need to act.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

namespace quarnel_ui::script::input_verbs {

// The movement codes, in the order their Start and Stop verbs are installed.
enum class Movement : uint8_t {
    Forward = 0,
    Backward,
    TurnLeft,
    TurnRight,
    StrafeLeft,
    StrafeRight,
    TurnOrAction,
    CameraOrSelectOrMove,
};

// One verb for the game side; the variants in this order are the tags the dispatch reads.
struct BindingInput {
    struct Jump {
        bool operator==(const Jump&) const = default;
    };
    struct ToggleRun {
        bool operator==(const ToggleRun&) const = default;
    };
    struct ToggleAutoRun {
        bool operator==(const ToggleAutoRun&) const = default;
    };
    struct SitOrStand {
        bool operator==(const SitOrStand&) const = default;
    };
    struct ToggleSheath {
        bool operator==(const ToggleSheath&) const = default;
    };
    struct ZoomIn {
        float amount = 1.0f;
        bool operator==(const ZoomIn&) const = default;
    };
    struct ZoomOut {
        float amount = 1.0f;
        bool operator==(const ZoomOut&) const = default;
    };
    struct MoveStart {
        Movement movement = Movement::Forward;
        bool operator==(const MoveStart&) const = default;
    };
    struct MoveStop {
        Movement movement = Movement::Forward;
        bool operator==(const MoveStop&) const = default;
    };
    using Kind = std::variant<Jump, ToggleRun, ToggleAutoRun, SitOrStand, ToggleSheath, ZoomIn, ZoomOut, MoveStart,
                              MoveStop>;
    Kind verb;
    bool operator==(const BindingInput&) const = default;
};

struct InputState {
    std::vector<BindingInput> binding_input;  // in call order
    std::vector<bool> mouselook_calls;        // true MouselookStart, false MouselookStop
    uint32_t binding_depth = 0;               // binding commands being run, nested ones counted
    bool mouselook = false;
};

}  // namespace quarnel_ui::script::input_verbs
