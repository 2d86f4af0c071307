/*
 * Carries three kinds of interface request to their target: abandons and shares become network
 * commands, collapses become edits of the collapsed header names. Each drain takes its queue from
 * the script host and passes the list to a plain function that works without the host. Abandons
 * and toggles are resolved against the shown_slots and entry_headers of the last snapshot, because
 * that is the list the player was looking at.
 */
#include "quarnel_app/interface/ui_quest_log/requests.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_quest_log {

namespace {

constexpr engine::log::Target kRequestsLog{"quarnel_app::ui_quest_log"};
using ::quarnel_app::net::ClientCommand;
using ::quarnel_app::net::ClientCommandKind;

// A refused send (no writer) is dropped.
void send(::quarnel_app::net::NetCommands* commands, ClientCommand c) {
    // A null pointer means there is no command resource this frame, and the command is dropped
    // just like a refused one.
    if (commands) [[maybe_unused]] bool sent = commands->send(std::move(c));
}

::quarnel_app::net::NetCommands* sender(engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>& commands) {
    // Gives a null pointer when the resource is absent, and reaches it without marking it changed,
    // since sending a command is no change that a reader of the resource should react to.
    return commands ? &(*commands).bypass_change_detection() : nullptr;
}

}  // namespace

void abandon_quests(const QuestLog& log, std::span<const uint32_t> quests, ::quarnel_app::net::NetCommands* commands) {
    for (const uint32_t quest : quests) {
        // The command wants a slot, not a quest id. With shown_slots {(500, 0), (620, 2)},
        // abandoning 620 sends slot 2; the position in the list (1) would be wrong, as empty slots
        // and quests without a template leave gaps.
        const auto it = std::ranges::find(log.shown_slots, quest, &std::pair<uint32_t, uint8_t>::first);
        if (it == log.shown_slots.end()) {
            engine::log::debug(kRequestsLog, "ui_quest_log: abandon quest {} is not in the log — ignored", quest);
            continue;
        }
        engine::log::debug(kRequestsLog, "ui_quest_log: abandon quest {} → slot {}", quest, it->second);
        send(commands, ClientCommand::make<ClientCommandKind::QuestlogRemove>(it->second));
    }
}

// No look-up in the quest log here: each id is sent as the interface gave it.
void share_quests(std::span<const uint32_t> quests, ::quarnel_app::net::NetCommands* commands) {
    for (const uint32_t quest : quests) {
        engine::log::debug(kRequestsLog, "ui_quest_log: sharing quest {} with the party", quest);
        send(commands, ClientCommand::make<ClientCommandKind::PushQuestToParty>(quest));
    }
}

void toggle_headers(QuestLog& log, std::span<const quarnel_ui::script::quest::QuestHeaderToggle> toggles) {
    // Toggles apply in queue order, so a later one for the same header wins.
    for (const auto& t : toggles) {
        if (t.index == 0) {
            if (!t.collapse) {
                log.collapsed.clear();
                continue;
            }
            // Adds to the set without replacing it, so names collapsed earlier stay collapsed even
            // if the last snapshot had no such header.
            for (const auto& header : log.entry_headers)
                if (header) log.collapsed.insert(*header);
            continue;
        }
        // The index is 1-based and 0 was handled above, so the subtraction below cannot wrap. With
        // entries {"Barrens", none, "Durotar"}, 3 means "Durotar", 2 is a quest and is skipped,
        // and 4 is past the end.
        if (t.index > log.entry_headers.size()) continue;
        const auto& header = log.entry_headers[t.index - 1];
        if (!header) continue;
        if (t.collapse) log.collapsed.insert(*header);
        else log.collapsed.erase(*header);
    }
}

void drain_quest_log_abandons(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                              engine::Res<QuestLog> log,
                              engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands) {
    // Returning before the take leaves the queue with the host.
    if (!vm) return;
    const std::vector<uint32_t> quests = (*vm).bypass_change_detection().take_quest_log_abandons();
    if (!quests.empty()) abandon_quests(*log, quests, sender(commands));
}

void drain_quest_log_pushes(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                            engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands) {
    if (!vm) return;
    const std::vector<uint32_t> quests = (*vm).bypass_change_detection().take_quest_log_pushes();
    if (!quests.empty()) share_quests(quests, sender(commands));
}

void drain_quest_log_collapses(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                               engine::ResMut<QuestLog> log) {
    if (!vm) return;
    const auto toggles = (*vm).bypass_change_detection().take_quest_log_collapses();
    // The log is opened for editing only when there is a toggle to apply.
    if (!toggles.empty()) toggle_headers(log.edit(), toggles);
}

}  // namespace quarnel_app::ui_quest_log
