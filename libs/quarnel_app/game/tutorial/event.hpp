// The tutorial triggers other features announce: a trigger asks for a tutorial to be shown (after a
// delay, unless it was seen already); the seen form marks it seen, so it is never shown and the
// server learns so. The tutorial feature registers the message; writers hold an optional writer and
// stay quiet while it is absent.
//
// A tutorial is named by its bit in the player's flag bank (0 to 255); the interface numbers it one
// higher.
#pragma once

#include <cstdint>

namespace quarnel_app::tutorial {

struct TutorialEvent {
    enum class Form : uint8_t { Trigger = 0, Seen = 1 };
    Form form = Form::Trigger;
    uint32_t tutorial = 0;
    uint32_t delay_ms = 0;  // of a trigger; 0 shows it at once

    static TutorialEvent trigger(uint32_t tutorial, uint32_t delay_ms = 0) {
        return {Form::Trigger, tutorial, delay_ms};
    }
    static TutorialEvent seen(uint32_t tutorial) { return {Form::Seen, tutorial, 0}; }
    bool operator==(const TutorialEvent&) const = default;
};

}  // namespace quarnel_app::tutorial
