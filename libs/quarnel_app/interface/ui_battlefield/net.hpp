// The server's battlemaster list, group-join verdicts and team-mate arrivals.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_battlefield::net {

// on_packet for BattlefieldList (the list replaces the last one and the window is shown on the next
// feed), GroupJoinedBattleground (a verdict to show) and BattlegroundPlayer (a team-mate who joined
// or left, shown once the name is known).
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_battlefield::net
