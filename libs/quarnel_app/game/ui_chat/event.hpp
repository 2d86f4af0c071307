// One chat line as the interface receives it: its kind, which names its CHAT_MSG_ event, and the
// ten arguments that event carries.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_chat::channels {
// How a joined channel slot stands: joined, renamed by the server, or suspended (its record and
// number kept while the channel is away).
enum class SlotState : uint8_t { Joined, Renamed, Suspended };
}  // namespace quarnel_app::ui_chat::channels

namespace quarnel_app::ui_chat::event {

using channels::SlotState;

// X(kind, event name). The order is the numbering: kinds from CombatMiscInfo (38) on are the
// combat-log kinds.
#define QUARNEL_CHAT_EVENT_KINDS(X)                                                                                   \
    X(Say, "CHAT_MSG_SAY")                                                                                            \
    X(Party, "CHAT_MSG_PARTY")                                                                                        \
    X(Raid, "CHAT_MSG_RAID")                                                                                          \
    X(Guild, "CHAT_MSG_GUILD")                                                                                        \
    X(Officer, "CHAT_MSG_OFFICER")                                                                                    \
    X(Yell, "CHAT_MSG_YELL")                                                                                          \
    X(Whisper, "CHAT_MSG_WHISPER")                                                                                    \
    X(WhisperInform, "CHAT_MSG_WHISPER_INFORM")                                                                       \
    X(Emote, "CHAT_MSG_EMOTE")                                                                                        \
    X(TextEmote, "CHAT_MSG_TEXT_EMOTE")                                                                               \
    X(System, "CHAT_MSG_SYSTEM")                                                                                      \
    X(MonsterSay, "CHAT_MSG_MONSTER_SAY")                                                                             \
    X(MonsterYell, "CHAT_MSG_MONSTER_YELL")                                                                           \
    X(MonsterEmote, "CHAT_MSG_MONSTER_EMOTE")                                                                         \
    X(MonsterWhisper, "CHAT_MSG_MONSTER_WHISPER")                                                                     \
    X(Channel, "CHAT_MSG_CHANNEL")                                                                                    \
    X(ChannelJoin, "CHAT_MSG_CHANNEL_JOIN")                                                                           \
    X(ChannelLeave, "CHAT_MSG_CHANNEL_LEAVE")                                                                         \
    X(ChannelNotice, "CHAT_MSG_CHANNEL_NOTICE")                                                                       \
    X(ChannelNoticeUser, "CHAT_MSG_CHANNEL_NOTICE_USER")                                                              \
    X(ChannelList, "CHAT_MSG_CHANNEL_LIST")                                                                           \
    X(Afk, "CHAT_MSG_AFK")                                                                                            \
    X(Dnd, "CHAT_MSG_DND")                                                                                            \
    X(Ignored, "CHAT_MSG_IGNORED")                                                                                    \
    X(Skill, "CHAT_MSG_SKILL")                                                                                        \
    X(Loot, "CHAT_MSG_LOOT")                                                                                          \
    X(Money, "CHAT_MSG_MONEY")                                                                                        \
    X(CombatXpGain, "CHAT_MSG_COMBAT_XP_GAIN")                                                                        \
    X(CombatHonorGain, "CHAT_MSG_COMBAT_HONOR_GAIN")                                                                  \
    X(RaidLeader, "CHAT_MSG_RAID_LEADER")                                                                             \
    X(RaidWarning, "CHAT_MSG_RAID_WARNING")                                                                           \
    X(RaidBossEmote, "CHAT_MSG_RAID_BOSS_EMOTE")                                                                      \
    X(Filtered, "CHAT_MSG_FILTERED")                                                                                  \
    X(Battleground, "CHAT_MSG_BATTLEGROUND")                                                                          \
    X(BattlegroundLeader, "CHAT_MSG_BATTLEGROUND_LEADER")                                                             \
    X(BgSystemNeutral, "CHAT_MSG_BG_SYSTEM_NEUTRAL")                                                                  \
    X(BgSystemAlliance, "CHAT_MSG_BG_SYSTEM_ALLIANCE")                                                                \
    X(BgSystemHorde, "CHAT_MSG_BG_SYSTEM_HORDE")                                                                      \
    X(CombatMiscInfo, "CHAT_MSG_COMBAT_MISC_INFO")                                                                    \
    X(CombatSelfHits, "CHAT_MSG_COMBAT_SELF_HITS")                                                                    \
    X(CombatSelfMisses, "CHAT_MSG_COMBAT_SELF_MISSES")                                                                \
    X(CombatPetHits, "CHAT_MSG_COMBAT_PET_HITS")                                                                      \
    X(CombatPetMisses, "CHAT_MSG_COMBAT_PET_MISSES")                                                                  \
    X(CombatPartyHits, "CHAT_MSG_COMBAT_PARTY_HITS")                                                                  \
    X(CombatPartyMisses, "CHAT_MSG_COMBAT_PARTY_MISSES")                                                              \
    X(CombatFriendlyPlayerHits, "CHAT_MSG_COMBAT_FRIENDLYPLAYER_HITS")                                                \
    X(CombatFriendlyPlayerMisses, "CHAT_MSG_COMBAT_FRIENDLYPLAYER_MISSES")                                            \
    X(CombatHostilePlayerHits, "CHAT_MSG_COMBAT_HOSTILEPLAYER_HITS")                                                  \
    X(CombatHostilePlayerMisses, "CHAT_MSG_COMBAT_HOSTILEPLAYER_MISSES")                                              \
    X(CombatCreatureVsSelfHits, "CHAT_MSG_COMBAT_CREATURE_VS_SELF_HITS")                                              \
    X(CombatCreatureVsSelfMisses, "CHAT_MSG_COMBAT_CREATURE_VS_SELF_MISSES")                                          \
    X(CombatCreatureVsPartyHits, "CHAT_MSG_COMBAT_CREATURE_VS_PARTY_HITS")                                            \
    X(CombatCreatureVsPartyMisses, "CHAT_MSG_COMBAT_CREATURE_VS_PARTY_MISSES")                                        \
    X(CombatCreatureVsCreatureHits, "CHAT_MSG_COMBAT_CREATURE_VS_CREATURE_HITS")                                      \
    X(CombatCreatureVsCreatureMisses, "CHAT_MSG_COMBAT_CREATURE_VS_CREATURE_MISSES")                                  \
    X(CombatFriendlyDeath, "CHAT_MSG_COMBAT_FRIENDLY_DEATH")                                                          \
    X(CombatHostileDeath, "CHAT_MSG_COMBAT_HOSTILE_DEATH")                                                            \
    X(SpellSelfDamage, "CHAT_MSG_SPELL_SELF_DAMAGE")                                                                  \
    X(SpellSelfBuff, "CHAT_MSG_SPELL_SELF_BUFF")                                                                      \
    X(SpellPetDamage, "CHAT_MSG_SPELL_PET_DAMAGE")                                                                    \
    X(SpellPetBuff, "CHAT_MSG_SPELL_PET_BUFF")                                                                        \
    X(SpellPartyDamage, "CHAT_MSG_SPELL_PARTY_DAMAGE")                                                                \
    X(SpellPartyBuff, "CHAT_MSG_SPELL_PARTY_BUFF")                                                                    \
    X(SpellFriendlyPlayerDamage, "CHAT_MSG_SPELL_FRIENDLYPLAYER_DAMAGE")                                              \
    X(SpellFriendlyPlayerBuff, "CHAT_MSG_SPELL_FRIENDLYPLAYER_BUFF")                                                  \
    X(SpellHostilePlayerDamage, "CHAT_MSG_SPELL_HOSTILEPLAYER_DAMAGE")                                                \
    X(SpellHostilePlayerBuff, "CHAT_MSG_SPELL_HOSTILEPLAYER_BUFF")                                                    \
    X(SpellCreatureVsSelfDamage, "CHAT_MSG_SPELL_CREATURE_VS_SELF_DAMAGE")                                            \
    X(SpellCreatureVsSelfBuff, "CHAT_MSG_SPELL_CREATURE_VS_SELF_BUFF")                                                \
    X(SpellCreatureVsPartyDamage, "CHAT_MSG_SPELL_CREATURE_VS_PARTY_DAMAGE")                                          \
    X(SpellCreatureVsPartyBuff, "CHAT_MSG_SPELL_CREATURE_VS_PARTY_BUFF")                                              \
    X(SpellCreatureVsCreatureDamage, "CHAT_MSG_SPELL_CREATURE_VS_CREATURE_DAMAGE")                                    \
    X(SpellCreatureVsCreatureBuff, "CHAT_MSG_SPELL_CREATURE_VS_CREATURE_BUFF")                                        \
    X(SpellTradeskills, "CHAT_MSG_SPELL_TRADESKILLS")                                                                 \
    X(SpellDamageShieldsOnSelf, "CHAT_MSG_SPELL_DAMAGESHIELDS_ON_SELF")                                               \
    X(SpellDamageShieldsOnOthers, "CHAT_MSG_SPELL_DAMAGESHIELDS_ON_OTHERS")                                           \
    X(SpellAuraGoneSelf, "CHAT_MSG_SPELL_AURA_GONE_SELF")                                                             \
    X(SpellAuraGoneParty, "CHAT_MSG_SPELL_AURA_GONE_PARTY")                                                           \
    X(SpellAuraGoneOther, "CHAT_MSG_SPELL_AURA_GONE_OTHER")                                                           \
    X(SpellItemEnchantments, "CHAT_MSG_SPELL_ITEM_ENCHANTMENTS")                                                      \
    X(SpellBreakAura, "CHAT_MSG_SPELL_BREAK_AURA")                                                                    \
    X(SpellPeriodicSelfDamage, "CHAT_MSG_SPELL_PERIODIC_SELF_DAMAGE")                                                 \
    X(SpellPeriodicSelfBuffs, "CHAT_MSG_SPELL_PERIODIC_SELF_BUFFS")                                                   \
    X(SpellPeriodicPartyDamage, "CHAT_MSG_SPELL_PERIODIC_PARTY_DAMAGE")                                               \
    X(SpellPeriodicPartyBuffs, "CHAT_MSG_SPELL_PERIODIC_PARTY_BUFFS")                                                 \
    X(SpellPeriodicFriendlyPlayerDamage, "CHAT_MSG_SPELL_PERIODIC_FRIENDLYPLAYER_DAMAGE")                             \
    X(SpellPeriodicFriendlyPlayerBuffs, "CHAT_MSG_SPELL_PERIODIC_FRIENDLYPLAYER_BUFFS")                               \
    X(SpellPeriodicHostilePlayerDamage, "CHAT_MSG_SPELL_PERIODIC_HOSTILEPLAYER_DAMAGE")                               \
    X(SpellPeriodicHostilePlayerBuffs, "CHAT_MSG_SPELL_PERIODIC_HOSTILEPLAYER_BUFFS")                                 \
    X(SpellPeriodicCreatureDamage, "CHAT_MSG_SPELL_PERIODIC_CREATURE_DAMAGE")                                         \
    X(SpellPeriodicCreatureBuffs, "CHAT_MSG_SPELL_PERIODIC_CREATURE_BUFFS")                                           \
    X(SpellFailedLocalPlayer, "CHAT_MSG_SPELL_FAILED_LOCALPLAYER")                                                    \
    X(CombatFactionChange, "CHAT_MSG_COMBAT_FACTION_CHANGE")

// The numbers run from 0 in list order, so a kind's number is also its index into kEventNames: Say
// is 0, ChannelNotice 18, CombatFactionChange 92. A kind put in before CombatMiscInfo shifts all
// later numbers, and one put in after it counts as a combat kind. Names do not decide this:
// CombatXpGain (27) and CombatHonorGain (28) lie below 38, so is_combat_kind is false for them.
enum class ChatEventKind : uint8_t {
// Takes the first half of each pair and drops the event name, which the array below picks up from
// the same list. It is undefined again after use, to keep it out of the files that include this
// header.
#define QUARNEL_CHAT_KIND_ENUM(kind, name) kind,
    QUARNEL_CHAT_EVENT_KINDS(QUARNEL_CHAT_KIND_ENUM)
#undef QUARNEL_CHAT_KIND_ENUM
};

// Sharing the enum's list keeps each name at its kind's index: entry 6 is CHAT_MSG_WHISPER because
// Whisper is the seventh line. event_name indexes this without a bounds check, so a kind cast from
// a number above 92 must not reach it. The size is written out, so adding a kind means raising it;
// more names than elements do not compile.
inline constexpr std::array<std::string_view, 93> kEventNames{
#define QUARNEL_CHAT_KIND_NAME(kind, name) std::string_view{name},
    QUARNEL_CHAT_EVENT_KINDS(QUARNEL_CHAT_KIND_NAME)
#undef QUARNEL_CHAT_KIND_NAME
};
// Catches a size too large for the list, since an array with fewer initializers than elements
// compiles and leaves empty names at its end. With one kind removed the left side is 92 and the
// build stops. The last kind is named here, so one added after it has to take its place.
static_assert(static_cast<size_t>(ChatEventKind::CombatFactionChange) + 1 == kEventNames.size());
// is_combat_kind compares with the bare number 37, so the first combat kind has to stay at 38.
// With one more chat kind ahead of it, BgSystemHorde would become 38 and be sent to the combat
// log; this stops the build instead.
static_assert(static_cast<uint8_t>(ChatEventKind::CombatMiscInfo) == 38);

// The CHAT_MSG_ event of a kind.
constexpr std::string_view event_name(ChatEventKind kind) { return kEventNames[static_cast<size_t>(kind)]; }
// Kinds from CombatMiscInfo on go to the combat log.
constexpr bool is_combat_kind(ChatEventKind kind) { return static_cast<uint8_t>(kind) > 37; }

// The name a channel notice number stands for as the first argument of its event: "YOU_JOINED" or,
// for a renamed slot, "YOU_CHANGED"; "YOU_LEFT" or, for a suspended slot, "SUSPENDED"; empty for
// 0, 1, 12 and numbers above 31.
std::string_view notice_name(uint8_t notice, std::optional<SlotState> state);

// One line with its values held by name; script_args puts them into the event's order, which is
// not the order here: channel_base goes ninth, after the two channel numbers. A default one has
// empty texts, zero numbers, no slot state and no kind, and text_only sets just the text and the
// kind. notice, slot_state and kind can change the first argument without being arguments
// themselves.
struct ChatEvent {
    // For ChannelNotice and ChannelNoticeUser this reaches the script only when the notice does
    // not parse. The field is not overwritten by the notice's name, so debug_form still shows what
    // was stored.
    std::string text;          // the message
    // Passed even when empty, so that the arguments after it keep their positions.
    std::string sender;        // the speaker's display name
    std::string language;      // the language name shown for the line
    // A stamped line holds the slot number in this text too: for slot 2 and a channel called Trade
    // it is "2. Trade", while channel_base keeps "Trade".
    std::string channel;       // the channel's display name; "N. name" once a slot stamped it
    std::string target;        // a second player's name, for channel notices
    // A text and not a bit mask; it is passed on as it stands, after target.
    std::string flags;         // "AFK", "DND", "GM" or empty
    // Empty for a line no slot has stamped, and the ninth argument is then an empty string.
    std::string channel_base;  // the channel name without its slot number, set when stamped
    // Kept as text, so it can hold something that is not a number; notice_byte decides. "3" and
    // "+3" both read as 3, while an empty string, "-1" and "256" give no number and the event then
    // carries the text. script_args looks at it for the two notice kinds only.
    std::string notice;        // a channel notice's notify type in decimal
    // Not passed to the script. It appears in debug_form in hexadecimal and counts in the
    // comparison, so two lines with the same texts from different GUIDs are unequal.
    uint64_t sender_guid = 0;
    // Widened to a signed 64-bit number when passed, so even 4294967295 stays positive; the
    // default goes out as 0, not as a missing argument.
    uint32_t zone_channel_id = 0;
    // Nothing here derives this from the number inside channel, or the other way round, so code
    // that stamps a slot has to set the two together.
    uint32_t channel_number = 0;
    // Matters for two notices only: Renamed with 2 and Suspended with 3. Any other pairing, such
    // as Suspended with 2, gives the same name as no state at all. It is read when script_args
    // runs, so it has to be set before that.
    std::optional<SlotState> slot_state;
    // No kind is different from Say, which is number 0. script_args works without one and starts
    // with the text, but event_name needs a value, so check this before asking for the event's
    // name, as debug_form does.
    std::optional<ChatEventKind> kind;

    // A line of that kind carrying only its text.
    static ChatEvent text_only(ChatEventKind kind, std::string text);
    // The notice read as an unsigned 8-bit decimal: an optional "+", then digits, at most 255.
    std::optional<uint8_t> notice_byte() const;
    // The ten arguments of the line's event, in order: text (or a channel notice's name), sender,
    // language, channel, target, flags, zone channel id, channel number, channel base, 0.
    std::vector<quarnel_ui::script::types::ScriptValue> script_args() const;
    // A one-line form for the log.
    std::string debug_form() const;

    // Compares all the members, also those the script never receives. An empty optional equals
    // only another empty one, so a line without a kind differs from a Say line with the same text.
    // A new field joins this comparison by itself, while script_args and debug_form have to be
    // extended by hand.
    bool operator==(const ChatEvent&) const = default;
};

}  // namespace quarnel_app::ui_chat::event
