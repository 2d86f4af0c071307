/*
 * Shows what became of quests shared within the party and asks the player to accept a quest
 * someone else shared. Each frame the feed turns waiting verdicts into message lines, then opens
 * the confirm dialog; both need a player name that may not be known yet, so unnamed ones wait in
 * QuestShare. Opening the dialog moves the quest from confirm to held_quest, which the drain reads
 * when the player accepts.
 */
#include "quarnel_app/interface/ui_quest_share/feed.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_action/fail_lines.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_quest_share {

namespace {

namespace qnet = ::quarnel_app::net;
using quarnel_ui::script::UiScript;

constexpr std::string_view kTag = "ui_quest_share";

// Indexed by the server's verdict code, so the order of the keys is the mapping: code 0 is the
// success line and code 3 the declined one.
constexpr std::array<std::string_view, 9> kVerdictKeys = {
    "ERR_QUEST_PUSH_SUCCESS_S",  "ERR_QUEST_PUSH_INVALID_S",  "ERR_QUEST_PUSH_ACCEPTED_S",
    "ERR_QUEST_PUSH_DECLINED_S", "ERR_QUEST_PUSH_TOO_FAR_S",  "ERR_QUEST_PUSH_BUSY_S",
    "ERR_QUEST_PUSH_LOG_FULL_S", "ERR_QUEST_PUSH_ONQUEST_S",  "ERR_QUEST_PUSH_ALREADY_DONE_S",
};

qnet::NetCommands* sender_of(Commands& commands) {
    return commands ? &(*commands).bypass_change_detection() : nullptr;
}

std::optional<std::string> name_of(uint64_t guid, const engine::Option<engine::Res<names::NameCache>>& names,
                                   qnet::NetCommands* commands) {
    return names ? (**names).resolve_unit(guid, nullptr, commands) : std::nullopt;
}

// Step 1: every verdict is tried once; the lines of the named ones, in order, and the rest put back.
std::vector<ui_action::Shown> verdict_lines(UiScript& vm, QuestShare& share,
                                            const engine::Option<engine::Res<names::NameCache>>& names,
                                            qnet::NetCommands* commands) {
    std::vector<ui_action::Shown> lines;
    std::vector<PendingVerdict> waiting;
    const quarnel_ui::strings::Lookup globals = ui_action::globals_of(vm);
    // The exchange leaves the stored list empty while the loop owns the old one; each verdict is
    // then shown, dropped or moved to waiting.
    for (PendingVerdict& verdict : std::exchange(share.verdicts, {})) {
        const std::optional<std::string_view> key = verdict_key(verdict.code);
        // An unmapped code is dropped before its name is looked up, so it neither waits nor uses
        // up tries.
        if (!key) {
            engine::log::debug("ui_quest_share: unmapped push verdict {} — no line", verdict.code);
            continue;
        }
        if (std::optional<std::string> name = name_of(verdict.member, names, commands)) {
            // A verdict with a name is finished here even when its key yields no line; it is not
            // tried again.
            if (auto line = ui_action::keyed_error_line(ui_action::UiError::s(*key, std::move(*name)), globals))
                lines.push_back(std::move(*line));
            continue;
        }
        // Counts failed tries, one per feed run. Starting from 0 with a limit of 3, a verdict
        // would wait after the first and second failure and be dropped at the third.
        if (++verdict.retries >= kNameFrames) {
            engine::log::debug("ui_quest_share: gave up naming {:#x} for verdict {}", verdict.member, verdict.code);
            continue;
        }
        waiting.push_back(verdict);
    }
    // Waiting verdicts keep their relative order, but one named sooner is shown ahead of an older
    // one still waiting.
    share.verdicts = std::move(waiting);
    return lines;
}

}  // namespace

std::optional<std::string_view> verdict_key(uint8_t code) {
    // The bound keeps a code from the server inside the table: 8 is the last one mapped, 9 and
    // above give none.
    if (code >= kVerdictKeys.size()) return std::nullopt;
    return kVerdictKeys[code];
}

void feed_quest_share(ScriptHost vm, engine::ResMut<QuestShare> share_res,
                      engine::Option<engine::Res<names::NameCache>> names, Commands commands,
                      ui_action::MessageSink sink) {
    if (!vm) return;
    UiScript& ui = **vm;
    qnet::NetCommands* sender = sender_of(commands);
    // Reads go through get(), and edit() is called only where something is about to change.
    const QuestShare& share = share_res.get();
    if (!share.verdicts.empty()) {
        const std::vector<ui_action::Shown> lines = verdict_lines(ui, share_res.edit(), names, sender);
        if (!lines.empty()) ui_action::show_messages(ui, sink, kTag, lines);
    }
    // Step 2: the shared quest's dialog, once the sharer has a name.
    if (!share.confirm) return;
    // Unlike a verdict, the confirm has no limit on tries: it stays in place and is looked up
    // again on each run until the sharer has a name.
    std::optional<std::string> sharer = name_of(share.confirm->sharer, names, sender);
    if (!sharer) return;
    QuestShare& edit = share_res.edit();
    // Taking the confirm out makes the dialog open once; left in place, the event would fire again
    // on every run. The dereference is sound because confirm was checked above.
    const SharedQuest shown = *std::exchange(edit.confirm, std::nullopt);
    // Set before the event fires, so the quest is already held when the interface answers.
    edit.held_quest = shown.quest;
    ui.fire_event("QUEST_ACCEPT_CONFIRM", {std::move(*sharer), shown.title});
}

void drain_quest_share(ScriptHost vm, engine::Res<QuestShare> share, Commands commands) {
    if (!vm) return;
    // The host reports only how many accepts were made, not for which quest, so each one is sent
    // for the quest held since the last dialog.
    const uint32_t accepts = (**vm).take_quest_confirms();
    for (uint32_t i = 0; i < accepts; ++i) {
        if (!share->held_quest) {
            engine::log::debug("ui_quest_share: ConfirmAcceptQuest with no confirm held — ignored");
            continue;
        }
        if (commands)
            (void)(*commands).bypass_change_detection().send(
                qnet::ClientCommand::make<qnet::ClientCommandKind::QuestConfirmAccept>(*share->held_quest));
    }
}

}  // namespace quarnel_app::ui_quest_share
