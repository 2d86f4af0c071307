/*
 * Pushes the quest giver's dialog to the interface and fires the events that announce its changes.
 * Each run of feed_quest first hands over the completion sound and queued messages, then builds a
 * new PushedQuest from the dialog and lets quest_events compare it with the last one pushed. If
 * they match, nothing more happens. Names, items and materials are looked up again on each run, so
 * an answer that comes late changes the result and reaches the interface as an update of the open
 * dialog.
 */
#include "quarnel_app/interface/ui_quest/feed.hpp"

#include <type_traits>

#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/npc_text/npc_text.hpp"
#include "quarnel_app/interface/ui_action/fail_lines.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/interface/ui_quest/reward_spell.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_quest {

namespace {

namespace qs = quarnel_ui::script::quest;
namespace qm = quarnel_protocol::messages::quest;
using ::quarnel_app::net::NetCommands;

constexpr std::string_view kTag = "ui_quest";

// A reward money word below 1 as a signed number (the server's "none") shows as no money.
uint32_t reward_money(uint32_t word) { return static_cast<int32_t>(word) < 1 ? 0 : word; }

std::vector<qs::QuestItemView> items_of(const std::vector<qm::QuestRewardItem>& list, const StageSources& from) {
    if (!from.items) {
        // Without the item cache nothing resolves; the lines still show their counts.
        std::vector<qs::QuestItemView> out;
        // Quality 1 and the usable mark are the defaults resolve_item also starts from, so a line
        // differs only by what the cache and the displays add later.
        for (const auto& item : list) out.push_back({{}, {}, {}, item.count, 1, item.item, true});
        return out;
    }
    return resolve_items(list, *from.items, from.displays, from.commands);
}

qs::QuestState greeting_snapshot(const QuestGreeting& g, const StageSources& from) {
    qs::QuestState s;
    s.greeting_text = from.text(g.greeting);
    // Each title goes to one of the two lists and keeps its order within it; greeting_entries
    // splits the entries by the same test.
    for (const auto& e : g.entries) (is_active_entry(e) ? s.active_titles : s.available_titles).push_back(e.title);
    s.stage = 0;
    return s;
}

qs::QuestState detail_snapshot(const QuestDetailView& d, const StageSources& from) {
    qs::QuestState s;
    s.title = from.text(d.title);
    s.text = from.text(d.details);
    s.objective_text = from.text(d.objectives);
    s.choices = items_of(d.choice_rewards, from);
    s.rewards = items_of(d.rewards, from);
    s.reward_spell = reward_spell_view(d.reward_spell, from.spells);
    // The word is judged as signed: 250 stays 250, while 0xFFFFFFFF reads as -1 and gives 0.
    s.reward_money = reward_money(d.money);
    s.stage = 1;
    return s;
}

qs::QuestState progress_snapshot(const QuestProgressView& p, const StageSources& from) {
    qs::QuestState s;
    s.title = from.text(p.title);
    s.text = from.text(p.request_text);
    s.required_items = items_of(p.required_items, from);
    s.required_money = p.required_money;
    s.completable = p.completable;
    s.stage = 2;
    return s;
}

qs::QuestState offer_snapshot(const QuestOfferView& o, const StageSources& from) {
    qs::QuestState s;
    s.title = from.text(o.title);
    s.text = from.text(o.offer_text);
    s.choices = items_of(o.choice_rewards, from);
    s.rewards = items_of(o.rewards, from);
    // The offer's first spell word is not the one the reward frame shows; the word cast on completion is.
    s.reward_spell = reward_spell_view(o.spell_cast, from.spells);
    s.reward_money = reward_money(o.money);
    s.stage = 3;
    return s;
}

// The dialog's queued messages as shown lines; a key the interface has no string for is dropped.
std::vector<ui_action::Shown> message_lines(const quarnel_ui::script::UiScript& vm,
                                            const std::vector<ui_action::UiError>& messages) {
    std::vector<ui_action::Shown> out;
    const quarnel_ui::strings::Lookup globals = ui_action::globals_of(vm);
    for (const ui_action::UiError& m : messages)
        if (auto line = ui_action::keyed_error_line(m, globals)) out.push_back(std::move(*line));
    return out;
}

}  // namespace

// Uses the same test and order as greeting_snapshot, so a position in the shown active or
// available titles finds the same entry here. The pointers lead into greeting.entries and are
// valid only while that list is neither changed nor destroyed.
std::vector<const qm::QuestListEntry*> greeting_entries(const QuestGreeting& greeting, bool active) {
    std::vector<const qm::QuestListEntry*> out;
    for (const auto& e : greeting.entries)
        if (is_active_entry(e) == active) out.push_back(&e);
    return out;
}

// Fills in what is known now and leaves defaults for the rest. The icon comes from the display id
// and the name, quality and link from the item's template, so an item can show its icon before its
// name.
qs::QuestItemView resolve_item(const qm::QuestRewardItem& item, const items::Items& items,
                               const entities::ItemDisplays* displays, NetCommands* commands) {
    qs::QuestItemView v;
    v.count = item.count;
    v.item_id = item.item;
    v.usable = true;
    v.quality = 1;
    // A missing catalog, an unknown display id and a display without an icon all leave the texture
    // unset.
    if (displays)
        if (const auto* display = displays->catalog.get(item.display_id); display && display->icon)
            v.texture = display->icon;
    if (const auto* info = items.template_of(item.item, 0, commands)) {
        v.name = info->name;
        v.quality = info->quality;
        v.link = ui_items::item_link(info->name, item.item, info->quality);
    }
    return v;
}

// Gives one view for each entry in the same order, unresolved ones included, so positions in the
// result match positions in the server's list.
std::vector<qs::QuestItemView> resolve_items(const std::vector<qm::QuestRewardItem>& list, const items::Items& items,
                                             const entities::ItemDisplays* displays, NetCommands* commands) {
    std::vector<qs::QuestItemView> out;
    out.reserve(list.size());
    for (const auto& item : list) out.push_back(resolve_item(item, items, displays, commands));
    return out;
}

// The builder is chosen by the type the view holds, and each builder sets the stage number that
// stage_event later turns into an event. sources.text has to be set, since all four builders call
// it without a test, while a missing item cache is allowed.
qs::QuestState stage_snapshot(const QuestView& view, const StageSources& sources) {
    return std::visit(
        [&](const auto& stage) {
            using T = std::decay_t<decltype(stage)>;
            // The last branch stands for the offer, so a further stage type needs its own branch
            // before it.
            if constexpr (std::is_same_v<T, QuestGreeting>) return greeting_snapshot(stage, sources);
            else if constexpr (std::is_same_v<T, QuestDetailView>) return detail_snapshot(stage, sources);
            else if constexpr (std::is_same_v<T, QuestProgressView>) return progress_snapshot(stage, sources);
            else return offer_snapshot(stage, sources);
        },
        view);
}

// The numbers are those the snapshot builders set: 0 greeting, 1 detail, 2 progress, 3 offer. The
// default takes 3 and also anything above it.
std::string_view stage_event(uint8_t stage) {
    switch (stage) {
        case 0: return "QUEST_GREETING";
        case 1: return "QUEST_DETAIL";
        case 2: return "QUEST_PROGRESS";
        default: return "QUEST_COMPLETE";
    }
}

// Goes from the giver's GUID to its template, from there to a page material number, and from that
// to the material's name. Only game objects and items have a branch; a giver of another kind gives
// none.
std::optional<std::string> background_material(uint64_t giver, const MaterialSources& from) {
    // The giver's template is asked for whether or not the page materials are loaded.
    std::optional<uint32_t> material;
    switch (::quarnel_app::net::guid_kind(giver)) {
        case ::quarnel_app::net::GuidKind::GameObject:
            if (from.objects)
                if (const auto* t = from.objects->request(giver, from.commands)) material = t->page_material;
            break;
        case ::quarnel_app::net::GuidKind::Item: {
            // A template is found by entry and not by GUID, so an item whose entry cannot be read
            // has no material.
            const std::optional<uint32_t> entry = from.item_entry ? from.item_entry(giver) : std::nullopt;
            if (entry && from.items)
                if (const auto* t = from.items->template_of(*entry, giver, from.commands)) material = t->page_material;
            break;
        }
        default: break;
    }
    // Also reached while the template is still unknown; a later call can then return the name once
    // the template is there.
    if (!material || !from.pages) return std::nullopt;
    const std::string* name = from.pages->catalog.name(*material);
    return name ? std::optional<std::string>(*name) : std::nullopt;
}

// Decides whether to push and which events go with it. From nothing to stage 1 gives QUEST_DETAIL,
// from stage 1 to stage 3 QUEST_COMPLETE, new content within stage 1 QUEST_ITEM_UPDATE, and a
// snapshot that goes away QUEST_FINISHED. An empty optional means there is nothing to push.
std::optional<QuestEvents> quest_events(const PushedQuest& last, const PushedQuest& now) {
    // A dialog that moved from one giver to another is a new dialog even when its stage looks the same.
    const bool switched = last.giver && now.giver && *last.giver != *now.giver;
    // The name is compared apart from the snapshot, so a giver's name that arrives late is enough
    // for an update even when the dialog's content is the same.
    if (!switched && now.name == last.name && now.snapshot == last.snapshot) return std::nullopt;
    QuestEvents out;
    out.switched = switched;
    if (!now.snapshot) {
        if (last.snapshot) out.events.push_back("QUEST_FINISHED");
        return out;
    }
    const std::string_view opened = stage_event(now.snapshot->stage);
    if (switched) {
        // The order matters: the interface hears that the old dialog is finished before the new
        // one opens.
        out.events = {"QUEST_FINISHED", opened};
    } else if (last.snapshot && last.snapshot->stage == now.snapshot->stage) {
        out.events.push_back("QUEST_ITEM_UPDATE");
    } else {
        out.events.push_back(opened);
    }
    return out;
}

void feed_quest(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, engine::ResMut<QuestGiver> giver,
                engine::Query<const ::quarnel_app::net::ObjectStore&, const ::quarnel_app::net::Guid&,
                              engine::With<::quarnel_app::net::SelfPlayer>>
                    self,
                QuestFeedSources sources, engine::Option<engine::ResMut<NetCommands>> commands,
                ui_action::MessageSink sink, engine::Local<ui_script::VmMemo<PushedQuest>> memo) {
    // Leaves before anything is consumed, so the completion flag and queued messages wait until
    // there is an interface to show them.
    if (!host) return;
    auto& vm = (*host).bypass_change_detection();
    // A reference into the memo, so the assignment at the end of the function is what the next run
    // compares against.
    PushedQuest& last = memo->get(vm);
    NetCommands* sender = commands ? &(*commands).bypass_change_detection() : nullptr;

    // The state is read through get() and edited only when there is something to clear, so an idle
    // run does not call edit(). Clearing the flag makes the sound play once per completion.
    if (giver.get().completed) {
        giver.edit().completed = false;
        vm.queue_sound_kit("QUESTCOMPLETED");
    }
    if (!giver.get().messages.empty()) {
        // Takes the messages out of the state before they are shown, so each is handled once,
        // including those that yield no line.
        const std::vector<ui_action::UiError> messages = std::exchange(giver.edit().messages, {});
        const std::vector<ui_action::Shown> lines = message_lines(vm, messages);
        if (!lines.empty()) ui_action::show_messages(vm, sink, kTag, lines);
    }

    const QuestGiver& dialog = giver.get();
    const names::NameCache* names = sources.names ? &**sources.names : nullptr;
    const items::Items* items = sources.items ? &**sources.items : nullptr;
    // Gives null when there is no index, when the GUID is not in it, or when its entity has no
    // object store.
    const auto store_of = [&](uint64_t guid) -> const ::quarnel_app::net::ObjectStore* {
        const auto e = sources.index ? (*sources.index)->find(guid) : std::nullopt;
        const auto hit = e ? sources.stores.get(*e) : std::nullopt;
        return hit ? &std::get<0>(*hit) : nullptr;
    };

    PushedQuest now;
    // Without both a view and a giver, now stays empty, which quest_events treats as a closed
    // dialog.
    if (dialog.view && dialog.npc) {
        const std::optional<npc_text::TextSubject> identity =
            names ? npc_text::player_identity(self, *names, sender) : std::nullopt;
        // A named local, because states below may refer to it for as long as the text function is
        // in use.
        const world_state::WorldStates no_states{};
        const world_state::WorldStates& states = sources.states ? **sources.states : no_states;
        StageSources stage;
        // Captures states and identity by reference, so the function may be called only within
        // this block, as stage_snapshot does. While the player's identity is unknown the text is
        // substituted without it.
        stage.text = [&](std::string_view text) {
            return npc_text::substitute_checked(text, states, identity ? &*identity : nullptr).text;
        };
        stage.items = items;
        stage.displays = sources.displays ? &**sources.displays : nullptr;
        stage.spells = sources.spells ? &**sources.spells : nullptr;
        stage.commands = sender;
        now.snapshot = stage_snapshot(*dialog.view, stage);

        MaterialSources material;
        material.objects = sources.objects ? &**sources.objects : nullptr;
        material.pages = sources.pages ? &**sources.pages : nullptr;
        material.items = items;
        material.item_entry = [&](uint64_t guid) -> std::optional<uint32_t> {
            const auto* store = store_of(guid);
            return store ? store->fields.object_entry() : std::nullopt;
        };
        material.commands = sender;
        // Set after stage_snapshot because it depends on the giver and not on the stage. As part
        // of the snapshot, a material that becomes known later makes the comparison differ and is
        // pushed as QUEST_ITEM_UPDATE.
        now.snapshot->background_material = background_material(*dialog.npc, material);

        if (names) {
            const auto* store = store_of(*dialog.npc);
            // The giver's own fields are passed along when his object is known, and null
            // otherwise.
            now.name = names->resolve_unit(*dialog.npc, store ? &store->fields : nullptr, sender);
        }
        // Kept so that the next run can tell a new giver from a new stage of the same one.
        now.giver = dialog.npc;
    }

    const std::optional<QuestEvents> events = quest_events(last, now);
    if (!events) return;
    // Set before the events fire, so handlers that read the quest during an event find the new
    // state.
    vm.set_quest(now.snapshot);
    for (const std::string_view event : events->events) vm.fire_event(std::string(event), {});
    // Has to follow the loop, since the handlers run while the events fire. After a plain close
    // the queue is left as it is.
    if (events->switched) {
        // The old dialog's closed handler may have queued a close or decline for the giver just left.
        vm.take_quest_actions();
    }
    // Done last because the move empties now, which set_quest still needs above.
    last = std::move(now);
}

}  // namespace quarnel_app::ui_quest
