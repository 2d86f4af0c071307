// The quest log's server events: a quest template answer is cached (the next snapshot lists the
// quest), and the session's end forgets the session's templates, asks, bookkeeping and collapses.
//
// This namespace hides the session's `net` from the quest-log sources parsed after it: include
// this header last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_quest_log::net {

// QuestTemplate on_template, Disconnected on_session_end.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_quest_log::net
