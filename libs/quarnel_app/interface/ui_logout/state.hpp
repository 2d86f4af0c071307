// The logout countdown: whether a logout was asked for and has not completed or failed yet, whether
// it ends the program (a quit), and what of its course the interface has not been told yet. While a
// logout is awaited, further logout and quit requests are ignored.
#pragma once

#include <cstdint>
#include <vector>

namespace quarnel_app::ui_logout {

// What the interface is told of the logout's course, in the order it happened.
enum class LogoutSignal : uint8_t { Camping = 0, Quitting = 1, Cancelled = 2, Failed = 3 };

struct LogoutState {
    std::vector<LogoutSignal> signals;
    // The logout in progress was asked for by Quit: the program exits when it completes.
    bool quitting = false;
    // A logout request was sent and the logout has neither completed nor failed.
    bool awaiting_response = false;

    // The server's answer to the request: a refusal (non-zero reason) ends the logout with a failure;
    // an accepted countdown tells the interface of it; an instant logout waits for the confirmation
    // alone.
    void apply_response(uint32_t reason, bool instant) {
        if (reason != 0) {
            quitting = false;
            awaiting_response = false;
            signals.push_back(LogoutSignal::Failed);
            return;
        }
        if (instant) return;
        signals.push_back(quitting ? LogoutSignal::Quitting : LogoutSignal::Camping);
    }
    // The server cancelled the countdown.
    void apply_cancelled() {
        quitting = false;
        awaiting_response = false;
        signals.push_back(LogoutSignal::Cancelled);
    }
    // The world session ended before the logout completed: the logout is over, so the next request
    // is heard.
    void end_session() {
        quitting = false;
        awaiting_response = false;
    }
    bool operator==(const LogoutState&) const = default;
};

}  // namespace quarnel_app::ui_logout
