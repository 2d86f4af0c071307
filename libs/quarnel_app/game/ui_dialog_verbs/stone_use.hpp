// The message the click dispatch writes when the player uses a meeting stone; the meeting stone's
// join check reads it.
#pragma once

#include <cstdint>

namespace quarnel_app::ui_dialog_verbs {

// A meeting-stone game object the player used.
struct MeetingStoneUse {
    uint64_t stone = 0;
};

}  // namespace quarnel_app::ui_dialog_verbs
