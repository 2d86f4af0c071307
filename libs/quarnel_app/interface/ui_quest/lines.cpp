/*
 * Turns queued quest facts into interface messages. Each frame feed_quest_lines() runs the queued
 * lines through resolve(), which answers with an error to show, a wait or a drop; waiting lines go
 * back into the queue and the others leave it. A line is held as kind and value alone, so names
 * are looked up at the moment of showing. A later line can therefore overtake one that still waits
 * for its template. The queue is emptied when the session disconnects.
 */
#include "quarnel_app/interface/ui_quest/lines.hpp"

#include "engine/app/main_schedule.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/interface/ui_quest_log/feed.hpp"
#include "quarnel_app/interface/ui_quest_log/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_app::ui_quest::lines {

namespace {

namespace ev = quarnel_protocol::events;
using K = ev::SessionEventKind;
using ui_action::UiError;

// Accepted and completed lines name a quest; with `drop_when_chained` a quest that leads on
// to another shows no line.
Outcome quest_line(std::string_view key, uint32_t quest, bool drop_when_chained, const ui_quest_log::QuestLog& log,
                   ::quarnel_app::net::NetCommands* commands) {
    // A cached template settles the line at once; only without one does the unknown answer count,
    // and with neither the line waits. With `drop_when_chained`, a next_in_chain of 0 shows the
    // title and any other value drops the line.
    if (const auto* t = log.template_of(quest, commands)) {
        if (drop_when_chained && t->next_in_chain != 0) return Dropped{};
        return UiError::s(key, t->title);
    }
    if (log.template_answered_unknown(quest)) return Dropped{};
    return Pending{};
}

void on_session_end(engine::In<ev::SessionEvent> e, engine::ResMut<QuestLines> lines) {
    // Tested through get() first, so an empty queue is not opened for editing.
    if (e->kind() == K::Disconnected && !lines.get().empty()) lines.edit().lines.clear();
}

}  // namespace

Outcome resolve(const QuestLine& line, const ui_quest_log::QuestLog& log, const items::Items& items,
                ::quarnel_app::net::NetCommands* commands, const ui_action::TemplateLookup& words) {
    switch (line.kind) {
        case Completed: return quest_line("ERR_QUEST_COMPLETE_S", line.value, true, log, commands);
        // The amount needs no template, so this line and the money one never wait.
        case Experience: return UiError{{int64_t{line.value}}, "ERR_QUEST_REWARD_EXP_I"};
        case Money: return UiError::s("ERR_QUEST_REWARD_MONEY_S", coin_text(line.value, words));
        case Item: {
            if (const auto* info = items.template_of(line.value, 0, commands))
                return UiError::s("ERR_QUEST_REWARD_ITEM_S", ui_items::item_link(info->name, line.value, info->quality));
            if (items.template_answered_unknown(line.value)) return Dropped{};
            return Pending{};
        }
        // Accepted lands here and passes false: taking a quest is told even when it leads on to
        // another, whereas completing such a quest is not.
        default: return quest_line("ERR_QUEST_ACCEPTED_S", line.value, false, log, commands);
    }
}

std::string coin_text(uint32_t copper, const ui_action::TemplateLookup& words) {
    // Splits by 100 copper to a silver and 100 silver to a gold: 10005 gives 1, 0 and 5, which
    // reads "1 Gold, 5 Copper" with those words. An amount of 0 leaves the text empty.
    const std::pair<uint32_t, std::string_view> parts[] = {
        {copper / 10000, "GOLD"}, {(copper / 100) % 100, "SILVER"}, {copper % 100, "COPPER"}};
    std::string out;
    for (const auto& [amount, word] : parts) {
        if (amount == 0) continue;
        if (!out.empty()) out += ", ";
        out += fmt::format("{} {}", amount, words(word).value_or(std::string{}));
    }
    return out;
}

void feed_quest_lines(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                      engine::ResMut<QuestLines> lines, engine::Option<engine::Res<ui_quest_log::QuestLog>> log,
                      engine::Option<engine::Res<items::Items>> items,
                      engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                      ui_action::MessageSink sink) {
    if (!host || lines.get().empty()) return;
    auto& vm = (*host).bypass_change_detection();
    ::quarnel_app::net::NetCommands* sender = commands ? &(*commands).bypass_change_detection() : nullptr;
    // Without a cache nothing it would hold is known yet: the lines that need it wait.
    std::optional<ui_quest_log::QuestLog> no_log;
    std::optional<items::Items> no_items;
    // Without the resource the reference points into the local optional, so both optionals must
    // outlive the loop.
    const ui_quest_log::QuestLog& quests = log ? **log : no_log.emplace();
    const items::Items& templates = items ? **items : no_items.emplace();
    const ui_action::TemplateLookup words = [&vm](std::string_view key) {
        return quarnel_ui::strings::global(vm.lua(), key);
    };

    std::vector<ui_action::Shown> shown;
    std::vector<QuestLine> waiting;
    for (const QuestLine& line : lines.get().lines) {
        Outcome outcome = resolve(line, quests, templates, sender, words);
        if (std::holds_alternative<Pending>(outcome)) {
            waiting.push_back(line);
        } else if (const auto* error = std::get_if<UiError>(&outcome)) {
            // A line for which no text comes back is not kept: it leaves the queue unseen.
            if (auto text = ui_action::ui_error_text(*error, words))
                shown.push_back(ui_action::Shown::keyed(error->key, std::move(*text)));
        }
    }
    // Equal sizes mean that every line still waits, so the queue is left unedited. Otherwise the
    // waiting lines replace it, still in arrival order.
    if (waiting.size() != lines.get().lines.size()) lines.edit().lines = std::move(waiting);
    ui_action::show_messages(vm, sink, "ui_quest", shown);
}

void register_lines(engine::App& app) {
    app.init_resource<QuestLines>();
    app.init_resource<sound::message::MessageSounds>();
    app.init_resource<ui_chat::feed::ChatLog>();
    ::quarnel_app::net::handlers::NetHandlerApp(app).net_handler(
        K::Disconnected, "quarnel_app::ui_quest::lines::on_session_end", &on_session_end);
    app.add_systems(engine::Update, engine::system<&feed_quest_lines>("quarnel_app::ui_quest::lines::feed_quest_lines")
                                        .in_set(UnitFeed)
                                        .after<&ui_quest_log::feed_quest_log>());
}

}  // namespace quarnel_app::ui_quest::lines
