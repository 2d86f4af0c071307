// The social lists' server events: the friend and ignore lists, friend-status results, who answers
// and the session's end.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_social::net {

// FriendList on_friend_list, IgnoreList on_ignore_list, FriendStatus on_friend_status, WhoResults
// on_who, Disconnected on_session_end; in that order.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_social::net
