// The queue of chat-frame items: every game part that wants a line in the chat frames pushes it
// here, and the chat feed delivers the queued items to the interface once per frame while it is up.
// Items that wait for a name carry their own retry count.
//
// Systems and where they run: load_emote_texts at start-up after the world asset set; feed_chat in
// UiFeed after UnitFeed and GuildFeed (and after the language, watch-line, broadcast and channel
// seeding systems), only while the in-game interface is up; played_time_bridge in UiFeed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/ecs/label.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/chat_bubble/bubbles.hpp"
#include "quarnel_app/interface/ui_chat/broadcast.hpp"
#include "quarnel_app/game/ui_chat/combat.hpp"
#include "quarnel_app/game/ui_chat/event.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_formats/emotes.hpp"
#include "quarnel_ui/strings.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/messages/social.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_app::creature_anim::gesture {
struct GestureQueue;
}
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct NetCommands;
struct PlayedTimeAnswer;
}  // namespace quarnel_app::net
namespace quarnel_app::text_filter {
struct TextFilter;
struct TextFilterSwitches;
}  // namespace quarnel_app::text_filter
namespace quarnel_app::world_state {
struct WorldStates;
}
namespace quarnel_app::ui_chat::channels {
struct ChannelState;
}
namespace quarnel_app::ui_chat::frames {
struct ChatWindows;
}
namespace quarnel_app::ui_chat::language {
struct ChatLanguages;
}

namespace quarnel_app::ui_chat {

// The set of the chat input drain; the animation chain runs after it.
inline const engine::SetLabel ChatDrain = engine::declare_set("quarnel_app::ui_chat::ChatDrain");

}  // namespace quarnel_app::ui_chat

namespace quarnel_app::ui_chat::feed {

// The network session's types, named from the root: the chat's own server-handler module is also
// called `net`.
namespace qnet = ::quarnel_app::net;

namespace pending {
// A server chat message, whole.
struct Chat {
    quarnel_protocol::messages::social::ChatMessage message;
    uint16_t retry = 0;
    bool operator==(const Chat&) const = default;
};
struct ChannelNotice {
    std::string channel;
    uint64_t player = 0;
    uint64_t second = 0;  // 0 when none
    uint16_t retry = 0;
    uint8_t notify = 0;
    bool operator==(const ChannelNotice&) const = default;
};
struct Addon {
    std::string prefix;
    std::string message;
    std::string distribution;
    uint64_t sender = 0;
    uint16_t retry = 0;
    bool operator==(const Addon&) const = default;
};
struct Roll {
    uint64_t roller = 0;
    uint32_t low = 0;
    uint32_t high = 0;
    uint32_t rolled = 0;
    uint16_t retry = 0;
    bool operator==(const Roll&) const = default;
};
struct XpGain {
    uint64_t victim = 0;  // 0 for a gain without victim
    uint32_t amount = 0;
    uint32_t rested_bonus = 0;
    uint16_t retry = 0;
    bool operator==(const XpGain&) const = default;
};
struct PvpCredit {
    uint64_t victim = 0;  // 0 when none
    uint32_t honour = 0;
    uint16_t retry = 0;
    uint8_t rank = 0;
    bool operator==(const PvpCredit&) const = default;
};
// A text emote: the feed waits for the sender's name before it builds the line.
struct TextEmote {
    std::string target;
    uint64_t sender = 0;
    uint32_t emote = 0;
    uint16_t retry = 0;
    bool operator==(const TextEmote&) const = default;
};
struct Exploration {
    std::string area;
    uint32_t experience = 0;
    bool operator==(const Exploration&) const = default;
};
// A combat line in an allocation of its own; it counts its own attempts.
struct Combat {
    std::unique_ptr<combat::PendingCombat> line;
    bool operator==(const Combat& other) const {
        return line == other.line || (line && other.line && *line == *other.line);
    }
};
struct Event {
    event::ChatEvent event;
    bool operator==(const Event&) const = default;
};
}  // namespace pending
using Pending = std::variant<pending::Chat, pending::ChannelNotice, pending::Addon, pending::Roll, pending::XpGain,
                             pending::PvpCredit, pending::TextEmote, pending::Exploration, pending::Combat,
                             pending::Event>;

using LevelUpRecord = quarnel_protocol::messages::progression::LevelUpInfo;

struct ChatLog {
    std::vector<Pending> pending;
    std::vector<broadcast::Broadcast> broadcasts;
    std::vector<std::pair<LevelUpRecord, uint32_t>> level_up_gains;

    void push_event(event::ChatEvent event) { pending.emplace_back(pending::Event{std::move(event)}); }
    void push_combat(combat::PendingCombat line) {
        pending.emplace_back(pending::Combat{std::make_unique<combat::PendingCombat>(std::move(line))});
    }
    // A kill's rested bonus is what the amount holds beyond the base amount; a kill without victim
    // and every other gain get none.
    void push_xp_gain(const quarnel_protocol::messages::progression::XpGain& gain);
    void push_pvp_credit(uint32_t honour, uint64_t victim, uint8_t rank) {
        pending.emplace_back(pending::PvpCredit{victim, honour, 0, rank});
    }
    void push_text_emote(uint64_t sender, uint32_t emote, std::string target) {
        pending.emplace_back(pending::TextEmote{std::move(target), sender, emote, 0});
    }
    void push_exploration(std::string area, uint32_t experience) {
        pending.emplace_back(pending::Exploration{std::move(area), experience});
    }
    void push_level_up_gains(const LevelUpRecord& record, uint32_t value) { level_up_gains.emplace_back(record, value); }
    // Removes and gives the first pair whose record's level (its first field) is `level`.
    std::optional<std::pair<LevelUpRecord, uint32_t>> take_level_up_gains(uint32_t level);
    // Empties all three lists.
    void clear() {
        pending.clear();
        broadcasts.clear();
        level_up_gains.clear();
    }
};

// The line a channel notify makes: joins and leaves, the notices (2 to 6, 10, 17, 19, 31), the user
// notices (other numbers up to 31) and System lines above 31; the mode change (12) makes none.
std::optional<event::ChatEvent> notice_event(uint8_t notify, std::string_view channel,
                                             std::optional<std::string_view> player,
                                             std::optional<std::string_view> second);

// ---- the feed into the interface ----------------------------------------------------------------

// An item waiting for a name is tried again on the next run until it has waited this many runs;
// then its kind's fallback applies.
inline constexpr uint16_t kNameWaits = 120;

// The text-emote sentences (EmotesText.dbc with EmotesTextData.dbc); absent when they did not load.
struct EmoteTexts {
    quarnel_formats::emote_text::EmoteTextCatalog catalog;
};

// Whether a server chat type names its sender by GUID: say, party, raid, guild, officer, yell,
// whisper, whisper inform, emote, channel, AFK, DND, ignored, raid leader, raid warning,
// battleground and battleground leader.
bool needs_name(uint8_t chat_type);
// The line kind of a server chat type; none for the types this client does not show.
std::optional<event::ChatEventKind> kind_of_chat_type(uint8_t chat_type);
// The name shown for a spoken language; empty for language 0 and the ids without one.
std::string_view language_name(uint32_t language);
// "AFK", "DND", "GM" for the chat tags 1 to 3, else empty.
std::string_view flags_text(uint8_t chat_tag);

// The interface's global string `key` filled with the arguments; none when the global is missing or
// no string, or when the filled text is empty.
std::optional<std::string> keyed(const quarnel_ui::script::UiScript& host, std::string_view key,
                                 std::span<const quarnel_ui::strings::Arg> args);

// Channel slot bookkeeping for a line that may concern a slot (the server's join and leave
// confirmations), then `route`: a left channel's line is shown while the channel still has its
// number.
void deliver(quarnel_ui::script::UiScript& host, frames::ChatWindows& windows, channels::ChannelState& channels,
             event::ChatEvent line);

// What the feed reads to name, expand, garble and filter a line.
struct FeedSources {
    engine::Option<engine::Res<names::NameCache>> names;
    engine::Option<engine::ResMut<qnet::NetCommands>> commands;
    engine::Option<engine::Res<EmoteTexts>> emotes;
    engine::Option<engine::Res<qnet::SelfGuid>> self;
    engine::Option<engine::Res<qnet::GuidIndex>> index;
    engine::Query<const qnet::ObjectStore&> stores;
    engine::Option<engine::Res<world_state::WorldStates>> world_states;
    engine::Option<engine::Res<language::ChatLanguages>> languages;
    engine::Option<engine::Res<items::Items>> items;
    engine::Option<engine::ResMut<text_filter::TextFilter>> filter;
    engine::Option<engine::Res<text_filter::TextFilterSwitches>> switches;
    using bundle = engine::Bundle<decltype(names), decltype(commands), decltype(emotes), decltype(self),
                                  decltype(index), decltype(stores), decltype(world_states), decltype(languages),
                                  decltype(items), decltype(filter), decltype(switches)>;
};

// What a spoken line raises over its speaker: the talk gesture and the chat bubble.
struct SpeakerEffects {
    engine::Option<engine::ResMut<creature_anim::gesture::GestureQueue>> gestures;
    // Every delivered line is offered to the chat bubbles, which keep the kinds they show.
    engine::Option<engine::ResMut<chat_bubble::BubbleQueue>> bubbles;
    engine::Option<engine::Res<chat_bubble::BubbleConfig>> bubble_config;
    using bundle = engine::Bundle<decltype(gestures), decltype(bubbles), decltype(bubble_config)>;
};

// Drains the chat log's pending list into the interface once per run (in UiFeed, after UnitFeed and
// GuildFeed, while the in-game interface is up): each item is named, composed and routed, or kept,
// in order, when it still waits for a name. Nothing happens without a script host.
void feed_chat(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, engine::ResMut<ChatLog> log,
               engine::ResMut<frames::ChatWindows> windows, engine::ResMut<channels::ChannelState> channels,
               FeedSources sources, SpeakerEffects effects);

// Start-up, after the world assets: the emote sentences into EmoteTexts; nothing without assets.
void load_emote_texts(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

// A text emote's line, queued by the emote handler in its own turn through its seam
// (creature_anim::net::TextEmoteLines); nothing without a chat log.
void queue_text_emote(engine::World& world, uint64_t sender, uint32_t emote, std::string_view target);

// Installs the lines that handlers on the floors below write in their own turn, so that they keep
// their place among the frame's chat lines: a standing delta's (the session's standings seam, the
// combat log's builders) and a text emote's.
void install_handler_lines(engine::World& world);

// Each frame in UiFeed: one played-time request per ask of the interface, and TIME_PLAYED_MSG
// (total seconds, seconds at this level) once per answer of the server.
void played_time_bridge(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                        engine::Option<engine::ResMut<qnet::NetCommands>> commands,
                        engine::Option<engine::ResMut<qnet::PlayedTimeAnswer>> answer);

}  // namespace quarnel_app::ui_chat::feed
