// What the game side knows of the current duel: the request the interface is still owed, the chat
// lines not yet shown, the start countdown, the duel flag of the request or duel, and whether the
// player has left the duel area.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel_app::ui_duel {

// A timer that completes a period every `period` seconds of frame time; a frame that spans several
// periods completes one.
struct RepeatingTimer {
    double period = 1.0;
    double elapsed = 0;

    // Advances by `seconds` (a negative or not-a-number step counts as none); true when a period
    // completed in this step.
    bool tick(double seconds) {
        if (!(seconds > 0)) return false;
        elapsed += seconds;
        if (elapsed < period) return false;
        elapsed = std::fmod(elapsed, period);
        return true;
    }
};

// A chat line owed to the interface: a countdown number, or the winner line with the two names in
// the order of the server's message (kind 0 knockout, 1 retreat).
struct OwedLine {
    enum class Kind : uint8_t { Countdown, Winner };
    Kind kind = Kind::Countdown;
    uint32_t seconds = 0;
    std::string first, second;
    uint8_t winner_kind = 0;

    static OwedLine countdown(uint32_t seconds) { return {Kind::Countdown, seconds, {}, {}, 0}; }
    static OwedLine winner(std::string first, std::string second, uint8_t kind) {
        return {Kind::Winner, 0, std::move(first), std::move(second), kind};
    }
    bool operator==(const OwedLine&) const = default;
};

struct DuelState {
    bool request_owed = false;   // "DUEL_REQUESTED" is owed to the interface
    uint64_t requester = 0;      // who asked for the duel
    std::vector<OwedLine> owed;  // chat lines not yet shown
    std::optional<RepeatingTimer> countdown;  // runs while the start countdown counts
    uint32_t seconds_left = 0;   // the next number the countdown shows
    uint64_t arbiter = 0;        // the duel flag of the current request or duel; 0 when none
    bool out_of_bounds = false;  // the player has left the duel area

    // A countdown of `seconds` starts now; 0 stops a running one.
    void apply_countdown(uint32_t seconds) {
        if (seconds == 0) {
            countdown.reset();
            seconds_left = 0;
            return;
        }
        countdown = RepeatingTimer{};
        seconds_left = seconds;
    }
};

}  // namespace quarnel_app::ui_duel
