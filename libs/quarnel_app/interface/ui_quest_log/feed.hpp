// The quest log feed: once per frame it turns the player's quest-log slots and the cached quest
// templates into the interface's quest log, keeps the selection on the same quest when the log
// changes, hands each newly accepted quest to the quest information lines, and announces objective
// progress and completed quests. A quest whose template has not
// arrived is left out until it does. The second feed hands the server's clock to the interface for
// the quest timers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_quest_log/entries.hpp"
#include "quarnel_app/interface/ui_quest_log/state.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script/quest/state.hpp"

namespace quarnel_app::entities {
struct ItemDisplays;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct Guid;
struct GuidIndex;
struct ObjectStore;
struct SelfPlayer;
struct ServerWallClock;
}  // namespace quarnel_app::net
namespace quarnel_app::ui_action {
struct Spells;
}
namespace quarnel_app::world_state {
struct WorldStates;
}
namespace quarnel_app::ui_quest {
struct QuestHeaderNamesRes;
}
namespace quarnel_app::ui_quest::lines {
struct QuestLines;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_quest_log {

// (quest id, state byte) per quest-log slot, (0, 0) for an empty one.
using SlotList = std::vector<std::pair<uint32_t, uint8_t>>;

// One quest's progress report of a new snapshot.
struct QuestProgress {
    std::string title;
    std::vector<std::string> lines;  // the objectives whose progress rose
    uint64_t index = 0;              // the entry's 1-based position
    bool completed = false;
    bool operator==(const QuestProgress&) const = default;
};

// The twenty slots of the player's fields, and the occupied ones as rows in slot order.
SlotList slot_list(const quarnel_protocol::messages::update_object::fields::ObjectFields& player);
std::vector<Row> rows_of(const quarnel_protocol::messages::update_object::fields::ObjectFields& player);

// The quests newly in a slot: the slot was empty, or the same quest lost its failed bit.
std::vector<uint32_t> accepted_quests(const SlotList& now, const SlotList& before);

// The snapshot of the rows whose template is cached, with what the requests read.
struct Snapshot {
    quarnel_ui::script::quest::QuestLogState state;
    std::vector<std::optional<std::string>> entry_headers;
    std::vector<std::pair<uint32_t, uint8_t>> shown_slots;
};
using DetailOf = std::function<quarnel_ui::script::quest::QuestLogDetail(
    const quarnel_protocol::messages::quest::QuestTemplate&)>;
// Asks for every missing template (once per quest) and groups, orders and builds the rest.
Snapshot build_snapshot(const std::vector<Row>& rows, const QuestLog& log, ::quarnel_app::net::NetCommands* commands,
                        const ui_quest::QuestHeaderNamesRes* headers,
                        const quarnel_formats::quest_info::QuestTagNames* tags, const ObjectiveSources& sources,
                        const DetailOf& detail);

// The 1-based selection that keeps the quest selected before: 0 for none, a header or a quest gone.
uint32_t moved_selection(uint32_t selected, const std::vector<quarnel_ui::script::quest::QuestLogEntryView>& before,
                         const std::vector<quarnel_ui::script::quest::QuestLogEntryView>& now);

// The progress of each quest entry against the last pushed entries (none after an empty memo).
std::vector<QuestProgress> quests_with_progressed_objectives(
    const std::vector<quarnel_ui::script::quest::QuestLogEntryView>& now,
    const std::vector<quarnel_ui::script::quest::QuestLogEntryView>& before);

// What the entries read besides the log.
struct QuestLogSources {
    engine::Option<engine::Res<names::NameCache>> names;
    // The player's carried items, counted for item objectives.
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Query<const ::quarnel_app::net::ObjectStore&> stores;
    engine::Query<engine::Entity, engine::With<::quarnel_app::net::SelfPlayer>> me;
    engine::Option<engine::Res<items::Items>> items;
    engine::Option<engine::Res<entities::ItemDisplays>> displays;
    engine::Option<engine::Res<ui_quest::QuestHeaderNamesRes>> headers;
    engine::Option<engine::Res<QuestTagNamesRes>> tags;
    engine::Option<engine::Res<world_state::WorldStates>> states;
    engine::Option<engine::Res<ui_action::Spells>> spells;
    using bundle = engine::Bundle<decltype(names), decltype(index), decltype(stores), decltype(me), decltype(items), decltype(displays),
                                  decltype(headers), decltype(tags), decltype(states), decltype(spells)>;
};

void feed_quest_log(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                    engine::Query<const ::quarnel_app::net::ObjectStore&, const ::quarnel_app::net::Guid&,
                                  engine::With<::quarnel_app::net::SelfPlayer>>
                        self,
                    engine::ResMut<QuestLog> log, QuestLogSources sources,
                    engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                    ui_action::MessageSink sink, engine::ResMut<ui_quest::lines::QuestLines> lines,
                    engine::Local<ui_script::VmMemo<quarnel_ui::script::quest::QuestLogState>> memo,
                    engine::Local<ui_script::VmMemo<std::optional<SlotList>>> slot_memo);

void feed_server_clock(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                       engine::Option<engine::Res<::quarnel_app::net::ServerWallClock>> clock);

}  // namespace quarnel_app::ui_quest_log
