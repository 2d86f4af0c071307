/*
 * Turns the charter and registrar states into an interface snapshot and window events.
 * feed_petition shows the queued lines, gathers its sources, builds the snapshot and derives a
 * FedPetition from it, then hands the snapshot over and fires what registrar_events and
 * charter_events find against the memo. The snapshot goes in before the events, so that a handler
 * reading the charter finds the new one. The two event functions only compare, and the memo is
 * replaced last.
 */
#include "quarnel_app/interface/ui_petition/feed.hpp"

#include <algorithm>
#include <utility>

#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_action/fail_lines.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_petition::feed {

namespace {

constexpr std::string_view kTag = "ui_petition";

// Without a name cache this is none, which keeps a charter that has signers from becoming ready.
std::optional<std::string> name_of(uint64_t guid, const SnapshotSources& from) {
    return from.names ? from.names->resolve(guid, from.commands) : std::nullopt;
}

bool signed_by(const PetitionState& state, uint64_t player) {
    return state.signers && std::ranges::find(*state.signers, player) != state.signers->end();
}

// The charter is ready to be announced: shown, its record known and every signer named.
bool ready(const PetitionSnapshot& snapshot, const PetitionState& state) {
    // all_of is true for an empty list, so a charter nobody has signed is ready as soon as its
    // record is known.
    return state.shown() && snapshot.record &&
           std::ranges::all_of(snapshot.signers, [](const auto& name) { return name.has_value(); });
}

// The queued lines, each through the interface's global of its key; a key without one is dropped.
void show_lines(quarnel_ui::script::UiScript& vm, PetitionState& state, ui_action::MessageSink& sink) {
    if (state.messages.empty()) return;
    // The queue is emptied before anything is shown, so each line gets one attempt and a dropped
    // one does not come back next frame.
    const std::vector<ui_action::UiError> messages = std::exchange(state.messages, {});
    const quarnel_ui::strings::Lookup globals = ui_action::globals_of(vm);
    std::vector<ui_action::Shown> lines;
    for (const ui_action::UiError& message : messages)
        if (auto line = ui_action::keyed_error_line(message, globals)) lines.push_back(std::move(*line));
    if (!lines.empty()) ui_action::show_messages(vm, sink, kTag, lines);
}

void fire(quarnel_ui::script::UiScript& vm, const WindowEvents& events) {
    for (const std::string_view event : events.events) vm.fire_event(std::string(event), {});
    if (events.drop_close_intents) vm.drop_petition_close_intents();
}

}  // namespace

WindowEvents registrar_events(const FedPetition& last, const FedPetition& now) {
    WindowEvents out;
    if (now.registrar_shown) {
        if (!last.registrar_shown) {
            out.events.push_back("GUILD_REGISTRAR_SHOW");
        } else if (last.registrar_npc != now.registrar_npc) {
            // Going from NPC 5 to NPC 7 without a closed frame between them gives CLOSED and then
            // SHOW, so the interface treats it as a new window.
            out.events.insert(out.events.end(), {"GUILD_REGISTRAR_CLOSED", "GUILD_REGISTRAR_SHOW"});
            out.drop_close_intents = true;
        }
    } else if (last.registrar_shown) {
        out.events.push_back("GUILD_REGISTRAR_CLOSED");
    }
    return out;
}

WindowEvents charter_events(const FedPetition& last, const FedPetition& now) {
    WindowEvents out;
    if (!last.petition_shown) {
        if (now.petition_shown) out.events.push_back("PETITION_SHOW");
        return out;
    }
    if (!now.petition_shown) {
        // A charter that stops being ready counts as closed. If a new signer's name is still
        // unknown, CLOSED fires now and SHOW follows once the name arrives.
        out.events.push_back("PETITION_CLOSED");
    } else if (last.petition != now.petition) {
        out.events.insert(out.events.end(), {"PETITION_CLOSED", "PETITION_SHOW"});
        out.drop_close_intents = true;
    } else if (last.record != now.record || last.signer_names != now.signer_names) {
        // The same charter with a new named signer or a changed record is announced again without
        // a CLOSED, so the window refreshes in place.
        out.events.push_back("PETITION_SHOW");
    }
    return out;
}

std::optional<PetitionRecordView> record_view(const PetitionState& state, const SnapshotSources& from) {
    const Record* record = state.shown_record();
    if (!record) return std::nullopt;
    PetitionRecordView view;
    // can_sign compares this text with "charter", so the two spellings must stay the same.
    view.kind = is_charter(*record) ? "charter" : "petition";
    view.title = record->guild_name;
    view.body = record->body;
    view.owner = name_of(state.owner, from);
    view.max_signatures = int32_t(signatures_needed(*record));
    // With the player's GUID not known yet nobody counts as him.
    view.is_owner = from.self != 0 && record->owner == from.self;
    return view;
}

bool can_sign(const PetitionState& state, const std::optional<PetitionRecordView>& record, const SnapshotSources& from) {
    if (!state.shown()) return true;
    const bool unsigned_yet = !signed_by(state, from.self);
    // Until the record arrives, only the player's own signature can rule signing out.
    if (!record) return unsigned_yet;
    if (record->is_owner) return false;
    if (record->kind == "charter") {
        if (from.in_guild) return false;
        // The needed count is a signed word on the wire.
        if (record->max_signatures <= int32_t(state.signers->size())) return false;
    }
    return unsigned_yet;
}

PetitionSnapshot build_snapshot(const PetitionState& state, const GuildRegistrarState& registrar,
                                const SnapshotSources& from) {
    PetitionSnapshot out;
    if (state.shown()) {
        out.signers.reserve(state.signers->size());
        for (const uint64_t signer : *state.signers) out.signers.push_back(name_of(signer, from));
        out.record = record_view(state, from);
    }
    out.charter_cost = registrar.window ? registrar.window->cost : 0;
    // Must follow the record, since can_sign reads its owner flag, kind and signature count.
    out.can_sign = can_sign(state, out.record, from);
    return out;
}

FedPetition fed_now(const PetitionSnapshot& snapshot, const PetitionState& state, const GuildRegistrarState& registrar) {
    FedPetition now;
    now.registrar_shown = registrar.window.has_value();
    now.registrar_npc = registrar.npc();
    now.petition_shown = ready(snapshot, state);
    now.petition = state.petition;
    now.signer_names = snapshot.signers;
    now.record = snapshot.record;
    return now;
}

void feed_petition(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                   engine::Res<GuildRegistrarState> registrar, engine::ResMut<PetitionState> charter,
                   PetitionFeedSources sources, engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                   ui_action::MessageSink sink, engine::Local<ui_script::VmMemo<FedPetition>> memo) {
    if (!host) return;
    auto& vm = (*host).bypass_change_detection();
    FedPetition& last = memo->get(vm);

    // The queue is looked at through get() first, so edit() is called only on frames that have
    // lines to show.
    if (!charter.get().messages.empty()) show_lines(vm, charter.edit(), sink);

    SnapshotSources from;
    from.names = sources.names ? &**sources.names : nullptr;
    from.commands = commands ? &(*commands).bypass_change_detection() : nullptr;
    from.self = sources.self ? (*sources.self)->guid.value_or(0) : 0;
    // Only the first match is read; with no player entity in_guild stays false.
    for (auto [store] : sources.player) {
        from.in_guild = store.fields.player_guild_id() != 0;
        break;
    }
    const PetitionState& state = charter.get();
    PetitionSnapshot snapshot = build_snapshot(state, *registrar, from);
    // Copies the names and the record out of the snapshot, so it has to come before the move
    // below.
    FedPetition now = fed_now(snapshot, state, *registrar);
    vm.set_petition(std::move(snapshot));

    fire(vm, registrar_events(last, now));
    fire(vm, charter_events(last, now));
    last = std::move(now);
}

}  // namespace quarnel_app::ui_petition::feed
