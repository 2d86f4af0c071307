// The quest information lines: the accepted and completed quests and the experience, money
// and items a completion gave. A line that names a quest or an item waits until its template is
// cached (the server is asked once) and is dropped when the server does not know it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"

namespace quarnel_app::net {
struct NetCommands;
}
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::ui_quest_log {
struct QuestLog;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_quest::lines {

// What a line tells; any kind above `Item` is read as `Accepted`.
enum QuestLineKind : uint32_t {
    Accepted = 0,    // quest id
    Completed = 1,   // quest id
    Experience = 2,  // amount
    Money = 3,       // copper
    Item = 4,        // item id
};

struct QuestLine {
    uint32_t kind = Accepted;
    uint32_t value = 0;
    bool operator==(const QuestLine&) const = default;
};

// The lines in arrival order.
struct QuestLines {
    std::vector<QuestLine> lines;
    void push(uint32_t kind, uint32_t value) { lines.push_back({kind, value}); }
    [[nodiscard]] bool empty() const { return lines.empty(); }
};

// A line's fate this frame: shown with this keyed error, kept for a later frame, or removed unseen.
struct Pending {
    bool operator==(const Pending&) const = default;
};
struct Dropped {
    bool operator==(const Dropped&) const = default;
};
using Outcome = std::variant<ui_action::UiError, Pending, Dropped>;

// The outcome of one line; a quest or item template that is not cached is asked for (once).
[[nodiscard]] Outcome resolve(const QuestLine& line, const ui_quest_log::QuestLog& log, const items::Items& items,
                              ::quarnel_app::net::NetCommands* commands, const ui_action::TemplateLookup& words);

// "1 Gold, 23 Silver, 45 Copper": the non-zero parts in that order, each the amount, a blank and the
// interface's word (empty when the word is missing), joined by ", ".
[[nodiscard]] std::string coin_text(uint32_t copper, const ui_action::TemplateLookup& words);

// Inserts the empty `QuestLines`, empties it when the world session ends, and adds `feed_quest_lines`
// to the unit feeds after the quest log's feed.
void register_lines(engine::App& app);

// Shows every ready line as an interface message (source "ui_quest") and keeps the waiting ones in
// order; nothing happens without a script host.
void feed_quest_lines(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                      engine::ResMut<QuestLines> lines, engine::Option<engine::Res<ui_quest_log::QuestLog>> log,
                      engine::Option<engine::Res<items::Items>> items,
                      engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                      ui_action::MessageSink sink);

}  // namespace quarnel_app::ui_quest::lines
