// The server's duel messages.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_duel::net {

// DuelRequested on_requested: a request from an ignored player is declined at once; the player's own
// request echoed back is accepted with "ERR_DUEL_REQUESTED"; any other is owed to the interface.
// DuelOutOfBounds, DuelInBounds on_bounds; DuelComplete on_complete; DuelWinner on_winner (the winner
// line); DuelCountdown on_countdown; Disconnected on_session_end (everything forgotten).
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_duel::net
