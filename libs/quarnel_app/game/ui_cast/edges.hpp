// The queue of cast-bar edges: the spell messages and the local cancel append one edge per change of
// the player's cast or channel during the frame, and the cast-bar feed turns each, in arrival order,
// into its interface event ("SPELLCAST_START", "SPELLCAST_STOP", …). An edge carries two words: the
// spell (for the two starts) and a time in milliseconds.
#pragma once

#include <cstdint>
#include <vector>

namespace quarnel_app::ui_cast {

struct CastBarEdge {
    // In the order of their numbers, 0 to 6.
    enum class Kind : uint8_t { Start, Stop, Failed, Interrupted, Delayed, ChannelStart, ChannelUpdate };
    Kind kind = Kind::Stop;
    uint32_t spell = 0;  // Start, ChannelStart
    uint32_t ms = 0;     // cast time, delay, channel duration or remaining time
    bool operator==(const CastBarEdge&) const = default;
};

// Filled during the frame, emptied by the feed once a script host exists: edges that arrive before
// the interface has loaded wait for it.
struct CastBarFeed {
    std::vector<CastBarEdge> edges;

    void start(uint32_t spell, uint32_t cast_ms) { edges.push_back({CastBarEdge::Kind::Start, spell, cast_ms}); }
    void stop() { edges.push_back({CastBarEdge::Kind::Stop, 0, 0}); }
    void failed() { edges.push_back({CastBarEdge::Kind::Failed, 0, 0}); }
    void interrupted() { edges.push_back({CastBarEdge::Kind::Interrupted, 0, 0}); }
    void delayed(uint32_t ms) { edges.push_back({CastBarEdge::Kind::Delayed, 0, ms}); }
    void channel_start(uint32_t spell, uint32_t ms) { edges.push_back({CastBarEdge::Kind::ChannelStart, spell, ms}); }
    void channel_update(uint32_t remaining_ms) {
        edges.push_back({CastBarEdge::Kind::ChannelUpdate, 0, remaining_ms});
    }
};

}  // namespace quarnel_app::ui_cast
