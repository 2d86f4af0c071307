#include "quarnel_app/interface/ui_mail/pending.hpp"

#include <algorithm>
#include <cmath>

namespace quarnel_app::ui_mail::pending {

bool MailPending::has_new_mail() const { return std::fabs(next_mail_in) < kWaitingNow; }

void MailPending::on_received_closed(float delay) {
    // A value that is not a number of seconds would never count down nor be replaced by an earlier one.
    if (!std::isfinite(delay)) return;
    if (std::fabs(delay) < kWaitingNow) {
        next_mail_in = delay;
        changed = true;
    } else if (next_mail_in < 0.0f || delay < next_mail_in) {
        next_mail_in = delay;
    }
}

void MailPending::on_next_mail_time(float seconds) {
    next_mail_in = std::isfinite(seconds) ? seconds : kUnknown;
    changed = true;
}

void MailPending::tick(float dt) {
    if (!(next_mail_in > 0.0f)) return;
    next_mail_in = std::max(0.0f, next_mail_in - std::max(0.0f, dt));
    if (next_mail_in < kWaitingNow) changed = true;
}

}  // namespace quarnel_app::ui_mail::pending
