// The chat feed: the chat log's queued items become interface lines. Server chat is named, expanded,
// garbled by the player's languages, filtered and routed; the program's own lines (experience,
// honour, rolls, zone discovery, text emotes, combat) are composed from the interface's global
// strings. An item whose names are not known yet waits, in order, for a later run, and lines whose
// names are known overtake it.
#include <algorithm>
#include <array>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/game/creature_anim/gesture.hpp"
#include "quarnel_app/game/creature_anim/server_events.hpp"
#include "quarnel_app/interface/combat_log/standing_lines.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/npc_text/npc_text.hpp"
#include "quarnel_app/interface/text_filter.hpp"
#include "quarnel_app/interface/ui_chat/channels.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_chat/frames.hpp"
#include "quarnel_app/interface/ui_chat/language.hpp"
#include "quarnel_app/interface/ui_tooltip/keyed.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_app::ui_chat::feed {

namespace {

using event::ChatEvent;
using event::ChatEventKind;
using quarnel_ui::strings::Arg;
using quarnel_ui::script::UiScript;

// The flags bit of a unit that speaks without gesturing on its first line.
constexpr uint16_t kUnitFlagsField = 46;
// Bit 29 of that field; speaker_effects tests it only for items that never had to wait.
constexpr uint32_t kNoTalkGestureFlag = 0x20000000;

// The server chat types whose text carries $-tokens for a subject.
bool npc_text_type(uint8_t type) {
    // Text of other types goes past expand, so a $ in a say or whisper line is shown as it was
    // written.
    switch (type) {
    case 11:
    case 12:
    case 13:
    case 26:
    case 82:
    case 83:
    case 84:
    case 90: return true;
    default: return false;
    }
}

// What the interface's gesture choice reads of the loaded interface: string globals only, so a
// number set under a laugh word's name ends the word list as a missing one does.
class HostGlobals final : public creature_anim::gesture::GlobalStrings {
public:
    // Keeps only a reference to the host; speaker_effects makes one for the length of a single
    // gesture choice.
    explicit HostGlobals(const UiScript& host) : host_(host) {}
    std::optional<std::string> string_global(std::string_view name) const override {
        return quarnel_ui::strings::string_global(host_.lua(), name);
    }

private:
    const UiScript& host_;
};

// One run's walk of the pending list.
class Walk {
public:
    // Holds references to feed_chat's own parameters, so a walk must not outlive the run that made
    // it.
    Walk(UiScript& host, engine::ResMut<frames::ChatWindows>& windows, engine::ResMut<channels::ChannelState>& channels,
         FeedSources& sources, SpeakerEffects& effects)
        : host_(host), windows_(windows), channels_(channels), sources_(sources), effects_(effects) {}

    // False: the item waits for the next run.
    bool take(Pending& item) {
        // Picks the overload for the item's type. True means the item is finished, shown or
        // dropped; false means feed_chat puts the same object back on the list. An overload must
        // therefore move nothing out of the item before it returns false, or the next run would
        // find it emptied.
        return std::visit([this](auto& it) { return this->item(it); }, item);
    }

private:
    // Null when the session has no command queue; the name and item lookups are then handed a null
    // pointer and must do without one.
    qnet::NetCommands* commands() { return sources_.commands ? &(*sources_.commands).edit() : nullptr; }

    // The replicated fields behind a GUID, borrowed from the entity's store for use within this
    // run. Null for GUID 0, without an index, for a GUID the index does not hold, or for an entity
    // without a store.
    const qnet::ObjectStore* store_of(uint64_t guid) const {
        if (!sources_.index || guid == 0) return nullptr;
        const std::optional<engine::Entity> e = (*sources_.index)->find(guid);
        if (!e) return nullptr;
        const auto found = sources_.stores.get(*e);
        return found ? &std::get<0>(*found) : nullptr;
    }

    // The unit's name from the name cache, which asks the server once for a name it lacks.
    std::optional<std::string> name_of(uint64_t guid) {
        // GUID 0 never has a name, so a caller for whom 0 means "nobody" has to test for it before
        // calling wanted, or the item waits until its retries are spent.
        if (!sources_.names || guid == 0) return std::nullopt;
        const qnet::ObjectStore* store = store_of(guid);
        return (*sources_.names)->resolve_unit(guid, store ? &store->fields : nullptr, commands());
    }

    // A name that lets the item wait while it is unknown and its waits are not spent.
    struct Lookup {
        std::optional<std::string> name;
        bool wait = false;
    };
    // The retry count is the number of runs the item has already waited. While it is below
    // kNameWaits a missing name asks for another run; once it reaches kNameWaits, wait stays false
    // and the caller must go on without the name, usually as "Unknown". A name that is found never
    // waits.
    Lookup wanted(uint64_t guid, uint16_t retry) {
        Lookup out{name_of(guid), false};
        out.wait = !out.name && retry < kNameWaits;
        return out;
    }

    // Counts one wait and returns the false that take passes on, so that "return hold(...)" does
    // both. Call it at most once for an item in a run, or its waits are used up early.
    static bool hold(uint16_t& retry) {
        ++retry;
        return false;
    }

    std::optional<std::string> text(std::string_view key, std::initializer_list<Arg> args) {
        // The span points into the caller's braced list, which lives until the call returns. None
        // means no line could be composed, and callers then show nothing.
        return keyed(host_, key, std::span<const Arg>(args.begin(), args.size()));
    }

    // Routing marks the chat windows changed only when it keeps a copy; writing a log line is no
    // change others watch for.
    frames::ChatWindows& windows() {
        return windows_.get().capture ? windows_.edit() : windows_.bypass_change_detection();
    }
    // Only the server's join and leave confirmations change the channel slots.
    channels::ChannelState& channels_for(const ChatEvent& line) {
        return line.kind == ChatEventKind::ChannelNotice ? channels_.edit() : channels_.bypass_change_detection();
    }
    // For lines that leave the channel slots alone. The line goes straight to the windows, so a
    // caller whose line belongs to a channel stamps it first, as the Chat overload does.
    void show(ChatEvent line) {
        offer_bubble(line);
        frames::route(host_, windows(), line);
    }
    // For ready events, which may be channel notices: deliver also updates the channel slots
    // around the line. The bubble is offered first because the line is moved away afterwards.
    void hand_over(ChatEvent line) {
        offer_bubble(line);
        channels::ChannelState& channels = channels_for(line);
        deliver(host_, windows(), channels, std::move(line));
    }
    void offer_bubble(const ChatEvent& line) {
        // The bubble takes the text of the finished line, so for server chat it shows the same
        // garbled and masked words as the chat window.
        if (!line.kind || !effects_.bubbles || !effects_.bubble_config) return;
        (*effects_.bubbles).edit().push((*effects_.bubble_config).get(), line.sender_guid, *line.kind, line.text);
    }
    std::optional<std::string> compose(const combat::PendingCombat& line) {
        return combat::compose_line(host_.lua(), line.line, line.sides, line.fills);
    }

    bool item(pending::Chat& item);
    bool item(pending::ChannelNotice& item);
    bool item(pending::Addon& item);
    bool item(pending::Roll& item);
    bool item(pending::XpGain& item);
    bool item(pending::PvpCredit& item);
    bool item(pending::TextEmote& item);
    bool item(pending::Exploration& item);
    bool item(pending::Combat& item);
    // A ready event needs no name and so never waits, which makes it fine to move it out here.
    bool item(pending::Event& item) {
        hand_over(std::move(item.event));
        return true;
    }

    // The $-tokens of an NPC line expanded: Done with the text to show, Drop, or Wait for the
    // subject's name.
    enum class Expansion : uint8_t { Done, Drop, Wait };
    Expansion expand(const quarnel_protocol::messages::social::ChatMessage& m, uint16_t retry, std::string& text);
    void speaker_effects(const quarnel_protocol::messages::social::ChatMessage& m, const std::string& spoken,
                         uint16_t retry);

    UiScript& host_;
    engine::ResMut<frames::ChatWindows>& windows_;
    engine::ResMut<channels::ChannelState>& channels_;
    FeedSources& sources_;
    SpeakerEffects& effects_;
};

Walk::Expansion Walk::expand(const quarnel_protocol::messages::social::ChatMessage& m, uint16_t retry,
                             std::string& text) {
    // Stands in when no world states are loaded. Being static, it can be bound by reference in the
    // call below just like the real resource.
    static const world_state::WorldStates kNoStates{};
    // The line is about its target when it has one, otherwise about the speaker. With both 0,
    // nobody is looked up and only text that needs no subject can be completed.
    const uint64_t subject = m.target != 0 ? m.target : m.sender;
    std::optional<npc_text::TextSubject> who;
    if (subject != 0 && sources_.index && sources_.names)
        who = npc_text::subject_for_guid(subject, **sources_.index, sources_.stores, **sources_.names, commands());
    const npc_text::Expanded expanded = npc_text::substitute_checked(
        m.text, sources_.world_states ? (*sources_.world_states).get() : kNoStates, who ? &*who : nullptr);
    if (expanded.complete) {
        text = expanded.text;
        return Expansion::Done;
    }
    // peek_unit is given no command queue, so this test sends no request. If the name is known and
    // the text still could not be completed, another run would not help and the line is dropped.
    // If the name is unknown, it may yet arrive and the line waits.
    const bool named = subject != 0 && sources_.names && (*sources_.names)->peek_unit(subject, nullptr).has_value();
    if (subject == 0 || named) {
        engine::log::debug("chat: dropping unexpandable [{}] {} (subject {:#x})", m.chat_type, m.text, subject);
        return Expansion::Drop;
    }
    if (retry < kNameWaits) return Expansion::Wait;
    text = m.text;  // the subject never became known: the line as the server sent it
    return Expansion::Done;
}

// The talk gesture is chosen from the text as spoken, before garbling.
void Walk::speaker_effects(const quarnel_protocol::messages::social::ChatMessage& m, const std::string& spoken,
                           uint16_t retry) {
    if (!effects_.gestures) return;
    // HostGlobals reads the laugh words and the like from the live interface, so the choice
    // follows its current string globals.
    const auto gesture = creature_anim::gesture::select_gesture(m.chat_type, spoken, HostGlobals(host_));
    if (!gesture) return;
    // A unit marked so does not act out the line it was just seen saying.
    if (const qnet::ObjectStore* store = store_of(m.sender);
        store && retry == 0 && (store->fields.raw(kUnitFlagsField) & kNoTalkGestureFlag) != 0)
        return;
    (*effects_.gestures)->push(m.sender, *gesture);
}

bool Walk::item(pending::Chat& item) {
    const auto& m = item.message;
    // Checked before any lookup, so a type without a kind never causes a name request or a wait.
    const std::optional<ChatEventKind> kind = kind_of_chat_type(m.chat_type);
    if (!kind) {
        engine::log::warn("chat: unmodeled wire type {:#x} dropped: {}", m.chat_type, m.text);
        return true;
    }
    // A name carried in the message wins. Otherwise the GUID is looked up, but only for types that
    // show a speaker; the remaining types keep an empty sender and do not wait for one.
    const bool named_by_guid = needs_name(m.chat_type) && m.sender != 0;
    std::optional<std::string> sender;
    if (m.sender_name && !m.sender_name->empty()) {
        sender = *m.sender_name;
    } else if (named_by_guid) {
        Lookup found = wanted(m.sender, item.retry);
        if (found.wait) return hold(item.retry);
        sender = std::move(found.name);
    }

    std::string text = m.text;
    // No type in this group is one that needs_name accepts, so an item waits either for its sender
    // or for its subject, never for both, and the single retry count serves either case.
    if (npc_text_type(m.chat_type)) {
        switch (expand(m, item.retry, text)) {
        case Expansion::Done: break;
        case Expansion::Drop: return true;
        case Expansion::Wait: return hold(item.retry);
        }
    }

    const language::ChatLanguages* languages = sources_.languages ? &(*sources_.languages).get() : nullptr;
    // Without language data the language counts as 0 and the text stays plain. The expansion above
    // has to come first, since garbled text would no longer hold readable $-tokens.
    const uint32_t applied = languages ? languages->effective_language(m.chat_type, m.language) : 0;
    std::string shown = languages ? languages->garble(applied, text) : text;

    if (sources_.filter) {
        static const text_filter::TextFilterSwitches kDefaultSwitches{};
        const text_filter::TextFilterSwitches& switches =
            sources_.switches ? (*sources_.switches).get() : kDefaultSwitches;
        // Without language data the player does not count as a GM for the filter.
        const bool gm = languages && languages->gm;
        // The filter judges the text as the player would see it, after garbling. Dropping comes
        // before masking, so the spam test still sees the unmasked words and the filter is opened
        // for writing only for lines that survive.
        if (text_filter::should_drop((*sources_.filter).get(), switches, m.chat_type, m.chat_tag, gm, shown)) {
            engine::log::debug("chat: spam filter dropped [{}] {}", m.chat_type, shown);
            return true;
        }
        text_filter::mask_chat((*sources_.filter).edit(), switches, m.chat_type, shown);
    }

    ChatEvent line;
    line.text = std::move(shown);
    // "Unknown" appears only when a name was wanted and its waits ran out. A type that needs no
    // name, or a sender of 0, gets an empty string.
    line.sender = sender ? std::move(*sender) : (named_by_guid ? "Unknown" : "");
    // Names the language actually applied, which can differ from the one in the message.
    line.language = std::string(language_name(applied));
    line.channel = m.channel.value_or("");
    line.flags = std::string(flags_text(m.chat_tag));
    line.sender_guid = m.sender;
    line.kind = kind;
    // show does not stamp the line, so this has to happen before it.
    channels_.get().stamp_channel(line);
    show(std::move(line));
    // Gets the expanded text before garbling and masking. It runs only once the line has been
    // shown, so a filtered or dropped line causes no gesture.
    speaker_effects(m, text, item.retry);
    return true;
}

bool Walk::item(pending::ChannelNotice& item) {
    Lookup player = wanted(item.player, item.retry);
    Lookup second;
    // A second GUID of 0 means the notice has no second player; the default Lookup then has no
    // name and does not wait.
    if (item.second != 0) second = wanted(item.second, item.retry);
    // Tested only after both lookups, so that both names are requested in the same run instead of
    // one after the other.
    if (player.wait || second.wait) return hold(item.retry);
    const std::string player_name = player.name.value_or("Unknown");
    std::optional<ChatEvent> line =
        notice_event(item.notify, item.channel, player_name,
                     second.name ? std::optional<std::string_view>(*second.name) : std::nullopt);
    // Notice 12 gives no event; the item is finished all the same.
    if (line) hand_over(std::move(*line));
    return true;
}

bool Walk::item(pending::Addon& item) {
    Lookup sender = wanted(item.sender, item.retry);
    if (sender.wait) return hold(item.retry);
    // An addon message goes to the interface's scripts as an event and never passes the filter,
    // the windows or the bubbles.
    host_.fire_event("CHAT_MSG_ADDON", {item.prefix, item.message, item.distribution, sender.name.value_or("Unknown")});
    return true;
}

bool Walk::item(pending::Roll& item) {
    Lookup roller = wanted(item.roller, item.retry);
    if (roller.wait) return hold(item.retry);
    // The arguments follow the order of the global string: name, result, low, high. When no text
    // can be composed, the roll is finished without a line.
    if (auto line = text("RANDOM_ROLL_RESULT", {Arg(roller.name.value_or("Unknown")), Arg(int64_t(item.rolled)),
                                                Arg(int64_t(item.low)), Arg(int64_t(item.high))}))
        show(ChatEvent::text_only(ChatEventKind::System, std::move(*line)));
    return true;
}

bool Walk::item(pending::XpGain& item) {
    std::optional<std::string> line;
    if (item.victim == 0) {
        line = text("COMBATLOG_XPGAIN_FIRSTPERSON_UNNAMED", {Arg(int64_t(item.amount))});
    } else {
        Lookup victim = wanted(item.victim, item.retry);
        if (victim.wait) return hold(item.retry);
        const std::string name = victim.name.value_or("Unknown");
        // For 150 experience with a bonus of 50 the arguments are the victim's name, 150, "+50"
        // and "Rested". The amount is the full gain, so the bonus must not be added to it again.
        if (item.rested_bonus != 0)
            line = text("COMBATLOG_XPGAIN_EXHAUSTION1", {Arg(name), Arg(int64_t(item.amount)),
                                                         Arg(fmt::format("+{}", item.rested_bonus)), Arg("Rested")});
        else
            line = text("COMBATLOG_XPGAIN_FIRSTPERSON", {Arg(name), Arg(int64_t(item.amount))});
    }
    if (line) show(ChatEvent::text_only(ChatEventKind::CombatXpGain, std::move(*line)));
    return true;
}

bool Walk::item(pending::PvpCredit& item) {
    std::optional<std::string> line;
    // An award without a victim needs no name and so never waits.
    if (item.victim == 0) {
        line = text("COMBATLOG_HONORAWARD", {Arg(int64_t(item.honour))});
    } else {
        Lookup victim = wanted(item.victim, item.retry);
        if (victim.wait) return hold(item.retry);
        const std::string name = victim.name.value_or("Unknown");
        // Read as a signed number, so 0xFFFFFFFF counts as -1. Zero and negative values give the
        // dishonour line, which names the victim but no amount.
        if (static_cast<int32_t>(item.honour) < 1) {
            line = text("COMBATLOG_DISHONORGAIN", {Arg(name)});
        } else {
            const std::optional<names::PlayerTraits> traits =
                sources_.names ? (*sources_.names)->player_traits(item.victim) : std::nullopt;
            // Races 1, 3, 4 and 7 take the Alliance title. Unknown traits leave race 0, so the
            // title falls to the other side and to the male form; the line does not wait for them.
            const uint8_t race = traits ? traits->race : 0;
            const bool alliance = race == 1 || race == 3 || race == 4 || race == 7;
            const bool female = traits && traits->gender == 1;
            const std::string title = host_.pvp_rank_title(item.rank, alliance ? 1 : 0, female).value_or("");
            line = text("COMBATLOG_HONORGAIN", {Arg(name), Arg(title), Arg(int64_t(item.honour))});
        }
    }
    if (line) show(ChatEvent::text_only(ChatEventKind::CombatHonorGain, std::move(*line)));
    return true;
}

bool Walk::item(pending::TextEmote& item) {
    Lookup sender = wanted(item.sender, item.retry);
    // 0 while the session has not learned the player's own GUID.
    const uint64_t self = sources_.self ? (*sources_.self)->guid.value_or(0) : 0;
    Lookup own;
    // The player's own name is wanted because the sentence may address the player. While the own
    // GUID is unknown there is nothing to look up, and the name stays empty.
    if (self != 0) own = wanted(self, item.retry);
    // A missing own name holds the line only when the sender is known. Once the sender's waits are
    // spent the emote cannot be shown, so waiting for the own name would be pointless.
    if (sender.wait || (sender.name && own.wait)) return hold(item.retry);
    if (!sender.name || !sources_.emotes) {
        engine::log::debug("chat: text emote {} from {:#x} has no sentence source", item.emote, item.sender);
        return true;
    }
    const std::optional<names::PlayerTraits> traits =
        sources_.names ? (*sources_.names)->player_traits(item.sender) : std::nullopt;
    quarnel_formats::emote_text::EmoteTextRequest request;
    request.sender_name = *sender.name;
    request.target_name = item.target;
    request.player_name = own.name.value_or("");
    // The test for 0 keeps an unknown own GUID from matching a sender of 0.
    request.from_player = self != 0 && self == item.sender;
    request.female = traits && traits->gender == 1;
    std::optional<std::string> sentence = (*sources_.emotes)->catalog.compose(item.emote, request, 0);
    // The catalog has no sentence for this emote and request, so nothing is shown.
    if (!sentence) return true;
    ChatEvent line = ChatEvent::text_only(ChatEventKind::TextEmote, std::move(*sentence));
    line.sender = std::move(*sender.name);
    show(std::move(line));
    return true;
}

bool Walk::item(pending::Exploration& item) {
    // A discovery gives up to two results: an on-screen message through an interface event, and a
    // chat line only when experience was gained. Each depends on its own global string, so either
    // can be absent without the other.
    const std::optional<std::string> info = text("ERR_ZONE_EXPLORED", {Arg(item.area)});
    std::optional<std::string> gained;
    if (item.experience != 0) gained = text("ERR_ZONE_EXPLORED_XP", {Arg(item.area), Arg(int64_t(item.experience))});
    if (info) host_.fire_event("UI_INFO_MESSAGE", {*info});
    if (gained) show(ChatEvent::text_only(ChatEventKind::System, std::move(*gained)));
    return true;
}

bool Walk::item(pending::Combat& item) {
    // An item without a line is finished at once.
    if (!item.line) return true;
    combat::PendingCombat& line = *item.line;
    bool missing = false;
    // Writes names straight into the queued line and only notes a missing one instead of stopping.
    // All names are thus requested in the same run, and each later run fills every slot again.
    // GUID 0 leaves its slot as it is and does not hold the line.
    const auto fill_name = [&](uint64_t guid, std::string& into) {
        if (guid == 0) return;
        if (std::optional<std::string> name = name_of(guid))
            into = std::move(*name);
        else
            missing = true;
    };
    fill_name(line.source, line.fills.attacker);
    fill_name(line.target, line.fills.victim);
    if (const auto* unit = std::get_if<combat::UnitGuid>(&line.deferred)) {
        fill_name(unit->guid, line.fills.named);
    } else if (const auto* entry = std::get_if<combat::ItemEntry>(&line.deferred)) {
        // An item the server answered as unknown leaves the name empty instead of holding the line.
        const items::Items* items = sources_.items ? &(*sources_.items).get() : nullptr;
        // Passes the command queue along, so an item template not yet held can be requested. While
        // there is no item cache at all, the line counts as missing a name.
        const items::ItemInfo* info = items ? items->template_of(entry->entry, 0, commands()) : nullptr;
        if (info)
            line.fills.named = info->name;
        else if (!items || !items->template_answered_unknown(entry->entry))
            missing = true;
    }
    if (missing) {
        // Combat lines count their waits in the line itself. Unlike chat and rolls, they do not
        // fall back to "Unknown".
        if (line.attempts < kNameWaits) return hold(line.attempts);
        return true;  // a line whose names never came is left out
    }
    if (std::optional<std::string> text = compose(line)) show(ChatEvent::text_only(line.kind, std::move(*text)));
    return true;
}

// Used for the debug log only.
std::string_view state_name(std::optional<channels::SlotState> state) {
    if (!state) return "no slot";
    switch (*state) {
    case channels::SlotState::Joined: return "joined";
    case channels::SlotState::Renamed: return "renamed";
    case channels::SlotState::Suspended: return "suspended";
    }
    return "no slot";
}

// The server confirmed a join: the zone and custom records, then a number for the channel unless a
// slot already holds it.
void joined(UiScript& host, channels::ChannelState& channels, const std::string& name) {
    // The records are noted for every confirmed join, even when the channel already has a number.
    // confirm_slot must run before number_of, so that the check sees the slot as confirmed.
    // Scripts are told the new channel list only when a slot is newly claimed.
    channels.note_zone_channel_joined(name);
    channels.note_custom_channel_joined(name);
    channels.confirm_slot(name);
    if (channels.number_of(name)) return;
    if (const std::optional<uint32_t> slot = channels.claim_slot(name)) {
        engine::log::debug("chat: server confirms channel {} joined (slot {})", name, *slot);
        host.set_joined_channels(channels.names());
    } else {
        engine::log::warn("chat: server confirms channel {} joined but all {} slots are taken — it has no number, so "
                          "/N cannot reach it",
                          name, channels::kMaxSlots);
    }
}

// The server confirmed a leave, after its line was shown with the channel's number.
void left(UiScript& host, channels::ChannelState& channels, const std::string& name,
          std::optional<channels::SlotState> state) {
    // The state is the one deliver read before the line was shown. A suspended channel returns
    // here, so its number is not given to another channel.
    if (state == channels::SlotState::Suspended) {
        engine::log::debug("chat: channel {} suspended — the record and its number stay", name);
        return;
    }
    const std::optional<uint32_t> freed = channels.free_slot(name);
    // The channel held no slot, so the list known to scripts has not changed.
    if (!freed) return;
    engine::log::debug("chat: server confirms channel {} left (slot {} now free)", name, *freed);
    host.set_joined_channels(channels.names());
}

}  // namespace

bool needs_name(uint8_t chat_type) {
    // Types whose line shows a speaker by name, so the item waits for it: 0 to 8, 14, 20 to 22 and
    // four from 87 up. For example, 11 is not among them, so its sender stays empty unless the
    // message itself carries a name.
    return chat_type <= 8 || chat_type == 14 || (chat_type >= 20 && chat_type <= 22) || chat_type == 87 ||
           chat_type == 88 || chat_type == 92 || chat_type == 93;
}

std::optional<ChatEventKind> kind_of_chat_type(uint8_t chat_type) {
    // The cast relies on ChatEventKind having the same numbers as the wire for 0 to 8 and 10 to
    // 13; renumbering the enum would silently mislabel lines. Type 9 is left out on purpose of the
    // range and ends in the default, as none.
    if (chat_type <= 8 || (chat_type >= 10 && chat_type <= 13)) return static_cast<ChatEventKind>(chat_type);
    switch (chat_type) {
    case 14: return ChatEventKind::Channel;
    case 20: return ChatEventKind::Afk;
    case 21: return ChatEventKind::Dnd;
    case 22: return ChatEventKind::Ignored;
    case 26:
    case 89: return ChatEventKind::MonsterWhisper;
    case 82: return ChatEventKind::BgSystemNeutral;
    case 83: return ChatEventKind::BgSystemAlliance;
    case 84: return ChatEventKind::BgSystemHorde;
    case 87: return ChatEventKind::RaidLeader;
    case 88: return ChatEventKind::RaidWarning;
    case 90: return ChatEventKind::RaidBossEmote;
    case 91: return ChatEventKind::Filtered;
    case 92: return ChatEventKind::Battleground;
    case 93: return ChatEventKind::BattlegroundLeader;
    default: return std::nullopt;
    }
}

std::string_view language_name(uint32_t language) {
    switch (language) {
    case 1: return "Orcish";
    case 2: return "Darnassian";
    case 3: return "Taurahe";
    case 6: return "Dwarvish";
    case 7: return "Common";
    case 8: return "Demonic";
    case 9: return "Titan";
    case 10: return "Thalassian";
    case 11: return "Draconic";
    case 12: return "Kalimag";
    case 13: return "Gnomish";
    case 14: return "Troll";
    case 33: return "Gutterspeak";
    // Language 0 and unlisted numbers have no name, and the line then carries an empty language.
    default: return "";
    }
}

std::string_view flags_text(uint8_t chat_tag) {
    switch (chat_tag) {
    case 1: return "AFK";
    case 2: return "DND";
    case 3: return "GM";
    // Only one tag is shown at a time, since the byte is compared as a whole and not as bits.
    default: return "";
    }
}

std::optional<std::string> keyed(const UiScript& host, std::string_view key, std::span<const Arg> args) {
    // Reads the string from the host's current globals at each call; nothing is cached here.
    return ui_tooltip::keyed(ui_tooltip::global_strings(host), key, args);
}

void deliver(UiScript& host, frames::ChatWindows& windows, channels::ChannelState& channels, ChatEvent line) {
    const std::optional<uint8_t> notice = line.notice_byte();
    // Read before joined can claim a slot, so a first join still reports no slot here. left relies
    // on this value later to tell a suspended channel from one that was really left.
    line.slot_state = channels.slot_state(line.channel);
    std::optional<std::string> leaving;
    if (line.kind == ChatEventKind::ChannelNotice && notice) {
        engine::log::debug("chat: channel notice {:#x} for {} (slot {}, {})", *notice, line.channel,
                           channels.number_of(line.channel).value_or(0), state_name(line.slot_state));
        // A join (2) updates the slots before the line is stamped, so that the line can already
        // carry the new number. A leave (3) is only remembered here and carried out after routing,
        // because freeing the slot first would take the number from the line that announces it.
        if (*notice == 2) joined(host, channels, line.channel);
        if (*notice == 3) leaving = line.channel;
    }
    // The slots must not change between this stamp and the routing below.
    channels.stamp_channel(line);
    frames::route(host, windows, line);
    if (leaving) left(host, channels, *leaving, line.slot_state);
}

void feed_chat(engine::Option<engine::NonSendMut<UiScript>> host, engine::ResMut<ChatLog> log,
               engine::ResMut<frames::ChatWindows> windows, engine::ResMut<channels::ChannelState> channels,
               FeedSources sources, SpeakerEffects effects) {
    // Looks through get() first, so a run with nothing queued leaves the log unwritten.
    if (!host || log.get().pending.empty()) return;
    // Takes the whole list out, so every item is tried exactly once per run. Held items are
    // collected in their old order and become the new list. That last assignment replaces whatever
    // the log holds by then, so nothing called during the walk may push to it.
    std::vector<Pending> items = std::exchange(log->pending, {});
    std::vector<Pending> waiting;
    Walk walk((*host).edit(), windows, channels, sources, effects);
    for (Pending& item : items)
        if (!walk.take(item)) waiting.push_back(std::move(item));
    log->pending = std::move(waiting);
}

void load_emote_texts(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    // Without assets or their archive chain there is no resource, and text emotes are then dropped
    // with a debug line.
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::emote_text::load_emote_text_catalog(*(*assets)->chain);
    if (!catalog) {
        engine::log::warn("chat: emote text catalog failed to load: {}", catalog.error());
        // A failed load inserts nothing, so the feed sees the same state as with no assets.
        return;
    }
    engine::log::info("chat: {} emote sentence tables", catalog->variants.size());
    commands.insert_resource(EmoteTexts{std::move(*catalog)});
}

void queue_text_emote(engine::World& world, uint64_t sender, uint32_t emote, std::string_view target) {
    // Copies the target's name, since the view may not last until the feed runs. Without a chat
    // log in the world the emote is ignored.
    if (auto* log = world.res_mut<ChatLog>()) log->push_text_emote(sender, emote, std::string(target));
}

void install_handler_lines(engine::World& world) {
    // Hooks this side into two handlers through function pointers, so that they can write standing
    // lines and queue text emotes without calling the feed directly. init_resource gives the
    // resource to set the pointer on.
    world.init_resource<qnet::StandingsSeam>().lines = &combat_log::write_standing_lines;
    world.init_resource<creature_anim::net::TextEmoteLines>().queue = &queue_text_emote;
}

void played_time_bridge(engine::Option<engine::NonSendMut<UiScript>> host,
                        engine::Option<engine::ResMut<qnet::NetCommands>> commands,
                        engine::Option<engine::ResMut<qnet::PlayedTimeAnswer>> answer) {
    if (!host) return;
    UiScript& script = (*host).edit();
    // Taking the asks clears them, so requests made while there is no command queue are lost and
    // not sent later. Three asks send three commands.
    for (uint32_t asks = script.take_played_time_asks(); asks > 0; --asks)
        if (commands) (void)(*commands).edit().send(qnet::ClientCommand::make<qnet::ClientCommandKind::PlayedTime>());
    if (!answer || !(*answer).get().answer) return;
    // The exchange clears the stored answer, so each one fires the event once. The check above
    // looks through get(), so the resource is opened for writing only when there is an answer to
    // take.
    const qnet::PlayedTimeAnswer::Answer played = *std::exchange((*answer).edit().answer, std::nullopt);
    script.fire_event("TIME_PLAYED_MSG", {int64_t(played.total), int64_t(played.level)});
}

}  // namespace quarnel_app::ui_chat::feed
