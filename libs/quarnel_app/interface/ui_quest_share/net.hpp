// Quest sharing's server events: a verdict on the player's share, a quest another member shares, and
// the end of the session, which forgets both.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_quest_share::net {

// QuestPushResult on_push_result, QuestConfirmAccept on_confirm_accept, Disconnected on_session_end;
// in that order.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_quest_share::net
