// The new-mail indicator: the time until the next mail arrives as the server last told it, counted
// down frame by frame; mail is waiting once it reaches (about) zero.
#pragma once

namespace quarnel_app::ui_mail::pending {

// Below this magnitude (2^-22 seconds) a countdown counts as zero: mail is waiting.
inline constexpr float kWaitingNow = 2.3841858e-7f;
inline constexpr float kUnknown = -1.0f;

struct MailPending {
    float next_mail_in = kUnknown;  // seconds; 0 waiting now, negative nothing known
    bool requery_on_close = false;  // ask for the next mail time again when the mailbox closes
    bool changed = false;           // the feed fires UPDATE_PENDING_MAIL

    [[nodiscard]] bool has_new_mail() const;
    // A mail arrived with a delay while the mailbox was closed: a delay of (about) zero means mail
    // waits now; a later one only moves an unknown or later countdown earlier, silently.
    void on_received_closed(float delay);
    // The server's next mail time.
    void on_next_mail_time(float seconds);
    // One frame of `dt` seconds passes: a running countdown goes down to no less than 0, and
    // reaching zero marks the state changed.
    void tick(float dt);
    // The world session ended.
    void reset() { *this = MailPending{}; }
};

}  // namespace quarnel_app::ui_mail::pending
