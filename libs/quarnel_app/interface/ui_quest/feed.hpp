// The quest-giver dialog as the interface sees it: once per frame the feed shows the dialog's queued
// messages, plays the completion sound, rebuilds the snapshot of the open stage (texts with their
// $-tokens filled, items and the reward spell resolved as far as their templates are known, the
// background of a book or object giver, the giver's name) and pushes it with the quest frame's event
// only when something changed. A new interpreter is told the open dialog again.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_protocol/messages/quest.hpp"
#include "quarnel_ui/script/quest/state.hpp"

namespace quarnel_app::entities {
struct ItemDisplays;
struct PageMaterials;
}  // namespace quarnel_app::entities
namespace quarnel_app::go_templates {
struct GameObjectTemplates;
}
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct Guid;
struct GuidIndex;
struct NetCommands;
struct ObjectStore;
struct SelfPlayer;
}  // namespace quarnel_app::net
namespace quarnel_app::ui_action {
struct Spells;
}
namespace quarnel_app::world_state {
struct WorldStates;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_quest {

// A greeting entry with icon 3 or 4 is a quest the player is on; every other one is offered.
[[nodiscard]] constexpr bool is_active_entry(const quarnel_protocol::messages::quest::QuestListEntry& e) {
    return e.icon == 3 || e.icon == 4;
}
// The greeting's active entries, or its offered ones, in message order.
std::vector<const quarnel_protocol::messages::quest::QuestListEntry*> greeting_entries(const QuestGreeting& greeting,
                                                                                       bool active);

// One quest item as the interface shows it: name, quality and link once the item's template is
// cached (asked for once), the icon of the message's display id.
quarnel_ui::script::quest::QuestItemView resolve_item(const quarnel_protocol::messages::quest::QuestRewardItem& item,
                                                      const items::Items& items,
                                                      const entities::ItemDisplays* displays,
                                                      ::quarnel_app::net::NetCommands* commands);
std::vector<quarnel_ui::script::quest::QuestItemView> resolve_items(
    const std::vector<quarnel_protocol::messages::quest::QuestRewardItem>& list, const items::Items& items,
    const entities::ItemDisplays* displays, ::quarnel_app::net::NetCommands* commands);

// What a stage's snapshot reads: the text filler ($-tokens), the item tables and the spell table.
struct StageSources {
    std::function<std::string(std::string_view)> text;
    const items::Items* items = nullptr;  // none: every item shows unresolved
    const entities::ItemDisplays* displays = nullptr;
    const ui_action::Spells* spells = nullptr;
    ::quarnel_app::net::NetCommands* commands = nullptr;
};

// The snapshot of a stage, without its background material.
quarnel_ui::script::quest::QuestState stage_snapshot(const QuestView& view, const StageSources& sources);

// The event that announces a stage (0 greeting, 1 detail, 2 progress, 3 offer).
[[nodiscard]] std::string_view stage_event(uint8_t stage);

// What the background of a giver's dialog is read from; each may be absent.
struct MaterialSources {
    const go_templates::GameObjectTemplates* objects = nullptr;
    const entities::PageMaterials* pages = nullptr;
    const items::Items* items = nullptr;
    // The item entry of an item in view, by GUID.
    std::function<std::optional<uint32_t>(uint64_t guid)> item_entry;
    ::quarnel_app::net::NetCommands* commands = nullptr;
};
// The page material of a game-object or item giver (its template asked for once); none for every
// other giver and while anything it needs is unknown.
std::optional<std::string> background_material(uint64_t giver, const MaterialSources& sources);

// What the feed pushed last into one interpreter.
struct PushedQuest {
    std::optional<quarnel_ui::script::quest::QuestState> snapshot;
    std::optional<std::string> name;
    std::optional<uint64_t> giver;
};

// What a push fires, in order: "QUEST_FINISHED" for a dialog that closed or moved to another giver,
// the stage's event for one that opened, changed stage or moved, "QUEST_ITEM_UPDATE" for a change
// within the stage. `switched`: the interface's queued dialog actions belong to the old giver.
struct QuestEvents {
    std::vector<std::string_view> events;
    bool switched = false;
};
// None when nothing changed since `last`.
std::optional<QuestEvents> quest_events(const PushedQuest& last, const PushedQuest& now);

// The tables and caches the feed reads besides the dialog.
struct QuestFeedSources {
    engine::Option<engine::Res<names::NameCache>> names;
    engine::Option<engine::Res<items::Items>> items;
    engine::Option<engine::Res<entities::ItemDisplays>> displays;
    engine::Option<engine::Res<ui_action::Spells>> spells;
    engine::Option<engine::Res<go_templates::GameObjectTemplates>> objects;
    engine::Option<engine::Res<entities::PageMaterials>> pages;
    engine::Option<engine::Res<world_state::WorldStates>> states;
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Query<const ::quarnel_app::net::ObjectStore&> stores;
    using bundle = engine::Bundle<decltype(names), decltype(items), decltype(displays), decltype(spells),
                                  decltype(objects), decltype(pages), decltype(states), decltype(index),
                                  decltype(stores)>;
};

void feed_quest(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, engine::ResMut<QuestGiver> giver,
                engine::Query<const ::quarnel_app::net::ObjectStore&, const ::quarnel_app::net::Guid&,
                              engine::With<::quarnel_app::net::SelfPlayer>>
                    self,
                QuestFeedSources sources, engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                ui_action::MessageSink sink, engine::Local<ui_script::VmMemo<PushedQuest>> memo);

}  // namespace quarnel_app::ui_quest
