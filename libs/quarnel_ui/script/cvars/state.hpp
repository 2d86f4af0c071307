// The console-variable state of one interpreter: the slots scripts see, keyed by the lower-cased
// name, and the queues the game side drains. Lives in the script model; starts empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quarnel_ui::script::cvars {

// One console variable as scripts see it.
struct CvarSlot {
    std::string name;  // the spelling it was seeded or registered with; change records carry it
    std::string value;  // what scripts read
    std::string default_value;
    // Only on a latched slot: a written value waiting for the game side's confirmation.
    std::optional<std::string> latched_value;
    bool latched = false;
    bool operator==(const CvarSlot&) const = default;
};

// One cvar handed in by the settings store.
struct SeededCvar {
    std::string name;
    std::string value;
    std::string default_value;
    bool latched = false;
    bool operator==(const SeededCvar&) const = default;
};

// The screen resolution the display offers; text form "1600x900".
struct ScreenResolution {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const ScreenResolution&) const = default;
};

// One multisample format the device offers (the cvars gxColorBits, gxDepthBits, gxMultisample).
struct MultisampleFormat {
    uint32_t color_bits = 0;
    uint32_t depth_bits = 0;
    uint32_t multisample = 0;
    bool operator==(const MultisampleFormat&) const = default;
};

// What GetVideoCaps reports, in its order.
struct VideoCaps {
    bool cap1 = false;
    bool cap2 = false;
    bool cap3 = false;
    bool cap4 = false;
    bool cap5 = false;  // reported as 1 or 0
    uint32_t count = 0;  // nil when 0
    bool cap6 = false;
    bool operator==(const VideoCaps&) const = default;
};

struct CvarState {
    std::unordered_map<std::string, CvarSlot> slots;  // lower-cased name -> slot
    // Settings-file values of cvars the store has not registered: a later registration starts there.
    std::unordered_map<std::string, std::string> saved_base;
    std::unordered_set<std::string> warned;     // unknown names already warned about (lower-cased)
    std::unordered_set<std::string> read_only;  // names SetCVar refuses (lower-cased)
    std::vector<std::pair<std::string, std::string>> changes;        // (slot name, value), write order
    std::vector<std::pair<std::string, std::string>> registrations;  // (name as given, default)

    // The video snapshots and the graphics-restart requests.
    std::vector<ScreenResolution> screen_resolutions;  // ascending by pixel count, width, height
    std::optional<size_t> current_resolution;           // index into screen_resolutions
    std::vector<MultisampleFormat> multisample_formats;
    VideoCaps video_caps;
    uint32_t restart_gx_asks = 0;
};

}  // namespace quarnel_ui::script::cvars
