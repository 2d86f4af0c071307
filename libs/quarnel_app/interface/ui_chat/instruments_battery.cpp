// The chat test battery: finished sample chat lines of every chat look, then combat lines over the
// combat templates. Everything is only queued on the chat log, so the samples pass through the
// same routing, stamping, colouring and composition as real lines.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "quarnel_app/game/ui_chat/combat.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_chat/instruments.hpp"

namespace quarnel_app::ui_chat::input {

namespace {

using combat::LineSides;
using combat::LineTemplate;
using combat::Slot;
using combat::SuffixMode;
using event::ChatEventKind;

// These three names are shared by the rows of the chat table, while the combat rows take their
// names from combat_values instead.
constexpr std::string_view kPlayer = "Pelka";
constexpr std::string_view kMonster = "Grunt";
// The bare channel name, used by the ChannelNotice row alone. The Channel and ChannelJoin rows
// spell the same channel with its "1. " number in front, so the two spellings are different on
// purpose of the row and must not be merged into one constant.
constexpr std::string_view kChannel = "General - Elwynn Forest";

// Fills just the three fields that each chat row gives. The remaining fields keep the defaults of
// ChatEvent until chattest_battery copies flags, language, channel and notice over them.
event::ChatEvent chat_line(ChatEventKind kind, std::string_view text, std::string_view sender) {
    event::ChatEvent line;
    line.kind = kind;
    line.text = text;
    line.sender = sender;
    return line;
}

// One row of the chat table. The last four fields default to empty, so a plain row stops after the
// sender. Rows are filled by position: the Channel row has to write "" for flags and "" for
// language before it can reach channel, and the ChannelNotice row writes "" up to the channel and
// then gives "2" as the notice. A new field belongs at the end, or the existing rows shift.
struct SampleLine {
    ChatEventKind kind;
    std::string_view text;
    std::string_view sender;
    std::string_view flags = {};
    std::string_view language = {};
    std::string_view channel = {};
    std::string_view notice = {};
};

// The rows are queued in this order. The array size must equal the number of rows: with too many
// rows the table does not compile, but with too few the rest are value-initialized and would be
// queued as blank lines. The MonsterEmote text keeps its %s and gives the name separately as the
// sender, and the Loot text carries a complete item link.
constexpr std::array<SampleLine, 22> kChatLines{{
    {ChatEventKind::Say, "the quick brown fox — say white.", kPlayer},
    {ChatEventKind::Yell, "yell red!", kPlayer},
    {ChatEventKind::Whisper, "whisper pink (chime + flash if Combat Log is selected).", kPlayer},
    {ChatEventKind::WhisperInform, "the To-echo.", kPlayer},
    {ChatEventKind::Emote, "dances — bare name, orange.", kPlayer},
    {ChatEventKind::Party, "party blue.", kPlayer},
    {ChatEventKind::Guild, "guild green.", kPlayer},
    {ChatEventKind::Officer, "officer deep green.", kPlayer},
    {ChatEventKind::RaidWarning, "raid warning salmon.", kPlayer},
    {ChatEventKind::MonsterSay, "monster say pale yellow.", kMonster},
    {ChatEventKind::MonsterYell, "monster yell red.", kMonster},
    {ChatEventKind::MonsterWhisper, "monster whisper gray.", kMonster},
    {ChatEventKind::MonsterEmote, "%s looks around — emote orange.", kMonster},
    {ChatEventKind::System, "system yellow.", ""},
    {ChatEventKind::Skill, "Your skill in Testing has increased to 300.", ""},
    {ChatEventKind::Loot, "You receive loot: |cff1eff00|Hitem:2000:0:0:0|h[Test Blade]|h|r — click me.", ""},
    {ChatEventKind::Money, "You loot 1 Gold, 23 Silver, 45 Copper.", ""},
    {ChatEventKind::Say, "a GM-tagged line.", kPlayer, "GM"},
    {ChatEventKind::Say, "an Orcish-headered line.", "Drumo", "", "Orcish"},
    {ChatEventKind::Channel, "channel pink.", kPlayer, "", "", "1. General - Elwynn Forest"},
    {ChatEventKind::ChannelJoin, "", kPlayer, "", "", "1. General - Elwynn Forest"},
    {ChatEventKind::ChannelNotice, "", "", "", "", kChannel, "2"},
}};

// The combat values every sample shares, with the amount, school and power of one line.
combat::Fills combat_values(int64_t amount, std::optional<uint8_t> school, bool power) {
    // The four names are the same for each row, whatever its sides or template. A row that needs
    // another value for named gets it afterwards, in the switch of chattest_battery.
    combat::Fills fills;
    fills.attacker = "Gnoll Brute";
    fills.victim = "Target Dummy";
    fills.spell = "Fireball";
    fills.named = "Copper Bar";
    fills.amount = amount;
    // Integer division, so the fraction is dropped: the SPELLPOWERLEECH row's 150 gives 50, and an
    // amount of 1 gives 0.
    fills.amount2 = amount / 3;
    // Both powers are set together because kLeechSlots asks for Power and Power2 in one line. Rows
    // without the power flag leave both at the defaults of Fills.
    if (power) fills.power = fills.power2 = 0;  // mana
    // Stays an optional, so a row without a school remains distinct from a row whose school is 0.
    fills.school = school;
    return fills;
}

// The templates, slots in the order of their placeholders (the combat line builders' own).
constexpr Slot kHitSlots[] = {Slot::Attacker, Slot::Victim, Slot::Amount};
// The plain hit order with the school added last. A template with a school needs a slot list of
// its own, since the list has to match the placeholders one for one.
constexpr Slot kHitSchoolSlots[] = {Slot::Attacker, Slot::Victim, Slot::Amount, Slot::School};
constexpr Slot kPairSlots[] = {Slot::Attacker, Slot::Victim};
constexpr Slot kSpellSchoolSlots[] = {Slot::Attacker, Slot::Spell, Slot::Victim, Slot::Amount, Slot::School};
constexpr Slot kSpellOutcomeSlots[] = {Slot::Attacker, Slot::Spell, Slot::Victim};
constexpr Slot kSpellAmountSlots[] = {Slot::Attacker, Slot::Spell, Slot::Victim, Slot::Amount};
// The victim leads here and the attacker follows the power, unlike the hit lists. Swapping slots
// to look uniform would put names and numbers at the wrong placeholders.
constexpr Slot kPowerGainSlots[] = {Slot::Victim, Slot::Amount, Slot::Power, Slot::Attacker, Slot::Spell};
constexpr Slot kPeriodicDamageSlots[] = {Slot::Victim, Slot::Amount, Slot::School, Slot::Attacker, Slot::Spell};
constexpr Slot kPeriodicHealSlots[] = {Slot::Victim, Slot::Amount, Slot::Attacker, Slot::Spell};
constexpr Slot kShieldSlots[] = {Slot::Attacker, Slot::Amount, Slot::School, Slot::Victim};
// A slot may occur more than once: Attacker stands at the first and the sixth place. With the
// sample amount of 150 the eight places receive attacker, spell, 150, power, victim, attacker, 50
// and the second power.
constexpr Slot kLeechSlots[] = {Slot::Attacker, Slot::Spell,  Slot::Amount,  Slot::Power,
                                Slot::Victim,   Slot::Attacker, Slot::Amount2, Slot::Power2};
constexpr Slot kUnitSlots[] = {Slot::Attacker};
constexpr Slot kAuraSlots[] = {Slot::Attacker, Slot::Spell};
constexpr Slot kStackSlots[] = {Slot::Attacker, Slot::Spell, Slot::Amount};
// The reverse of kAuraSlots: the spell comes before the unit it fades from.
constexpr Slot kFadeSlots[] = {Slot::Spell, Slot::Attacker};
constexpr Slot kEnchantSlots[] = {Slot::Attacker, Slot::Spell, Slot::Victim, Slot::Named};
constexpr Slot kCreateSlots[] = {Slot::Attacker, Slot::Named};
constexpr Slot kInterruptSlots[] = {Slot::Attacker, Slot::Victim, Slot::Spell};
// The amount sits between the unit and the spell, whereas kStackSlots holds the same three slots
// with the amount last.
constexpr Slot kExtraAttackSlots[] = {Slot::Attacker, Slot::Amount, Slot::Spell};
constexpr Slot kProcResistSlots[] = {Slot::Victim, Slot::Attacker, Slot::Spell};
constexpr Slot kEnvironmentSlots[] = {Slot::Attacker, Slot::Amount};
// Takes its first value from named, which the Standing extra replaces with a faction name before
// the line is queued.
constexpr Slot kStandingSlots[] = {Slot::Named, Slot::Amount};
constexpr Slot kFailSlots[] = {Slot::Attacker, Slot::Spell, Slot::Named};

// The span does not own its slots, so callers pass the namespace-scope arrays above, which live as
// long as the program. A temporary array would leave the template pointing at dead storage.
constexpr LineTemplate by_sides(std::string_view stem, std::span<const Slot> slots) {
    return {.mode = SuffixMode::BySides, .stem = stem, .tail = "", .slots = slots};
}
// The tail tells apart templates that share a stem, such as AURAADDED with HARMFUL and with
// HELPFUL. The self and other suffixes stay at the defaults of LineTemplate; the TRADESKILL_LOG
// row is written out in full because it needs suffixes of its own.
constexpr LineTemplate self_or_other(std::string_view stem, std::string_view tail, std::span<const Slot> slots) {
    return {.mode = SuffixMode::SelfOrOther, .stem = stem, .tail = tail, .slots = slots};
}
// For stems that are already whole names, such as SELFKILLOTHER. The slots may be empty, as in the
// DURABILITYDAMAGE_DEATH row, whose line takes no values.
constexpr LineTemplate no_suffix(std::string_view stem, std::span<const Slot> slots) {
    return {.mode = SuffixMode::NoSuffix, .stem = stem, .tail = "", .slots = slots};
}

// How one sample's fills differ from the shared values.
enum class Extra : uint8_t { None, Standing, OutOfMana, Trailers };

// One row of the combat table, filled by position like SampleLine. A miss row can stop after its
// sides because kPairSlots has no place for an amount. A row that needs an extra must write out
// the amount, school and power before it, as the Standing row does with 250, std::nullopt and
// false.
struct SampleCombat {
    LineTemplate line;
    ChatEventKind kind;
    LineSides sides;
    int64_t amount = 0;
    std::optional<uint8_t> school = std::nullopt;
    bool power = false;
    Extra extra = Extra::None;
};

constexpr LineSides SO = LineSides::SelfOther;
constexpr LineSides OS = LineSides::OtherSelf;
constexpr LineSides OO = LineSides::OtherOther;
constexpr LineSides SS = LineSides::SelfSelf;

// As with kChatLines, the size must equal the number of rows, or blank combat lines are queued.
// The COMBATHIT stem comes back with different kinds, sides and extras, so one template is seen as
// the player's hit, a creature's hit, a pet's hit and a hit with trailers. When adding a row, pick
// the slot list that matches its template's placeholders.
const std::array<SampleCombat, 39> kCombatLines{{
    {by_sides("COMBATHIT", kHitSlots), ChatEventKind::CombatSelfHits, SO, 120},
    {by_sides("COMBATHITCRIT", kHitSlots), ChatEventKind::CombatSelfHits, SO, 240},
    {by_sides("COMBATHITSCHOOL", kHitSchoolSlots), ChatEventKind::CombatSelfHits, SO, 35, 2},
    {by_sides("MISSED", kPairSlots), ChatEventKind::CombatSelfMisses, SO},
    {by_sides("COMBATHIT", kHitSlots), ChatEventKind::CombatCreatureVsSelfHits, OS, 87},
    {by_sides("VSDODGE", kPairSlots), ChatEventKind::CombatCreatureVsSelfMisses, OS},
    {by_sides("VSBLOCK", kPairSlots), ChatEventKind::CombatCreatureVsSelfMisses, OS},
    {by_sides("VSPARRY", kPairSlots), ChatEventKind::CombatCreatureVsSelfMisses, OS},
    {by_sides("SPELLLOGSCHOOL", kSpellSchoolSlots), ChatEventKind::SpellSelfDamage, SO, 412, 2},
    {by_sides("SPELLLOGCRITSCHOOL", kSpellSchoolSlots), ChatEventKind::SpellSelfDamage, SO, 830, 2},
    {by_sides("SPELLMISS", kSpellOutcomeSlots), ChatEventKind::SpellSelfDamage, SO},
    {by_sides("SPELLRESIST", kSpellOutcomeSlots), ChatEventKind::SpellSelfDamage, SO},
    {by_sides("HEALED", kSpellAmountSlots), ChatEventKind::SpellSelfBuff, SO, 560},
    {by_sides("POWERGAIN", kPowerGainSlots), ChatEventKind::SpellSelfBuff, SS, 90, std::nullopt, true},
    {by_sides("COMBATHIT", kHitSlots), ChatEventKind::CombatPetHits, OO, 64},
    {by_sides("SPELLLOGSCHOOL", kSpellSchoolSlots), ChatEventKind::SpellHostilePlayerDamage, OS, 305, 5},
    {by_sides("PERIODICAURADAMAGE", kPeriodicDamageSlots), ChatEventKind::SpellPeriodicSelfDamage, SO, 48, 5},
    {by_sides("PERIODICAURAHEAL", kPeriodicHealSlots), ChatEventKind::SpellPeriodicSelfBuffs, SS, 75},
    {by_sides("DAMAGESHIELD", kShieldSlots), ChatEventKind::SpellDamageShieldsOnSelf, SO, 22, 1},
    {by_sides("SPELLPOWERLEECH", kLeechSlots), ChatEventKind::SpellSelfBuff, SO, 150, std::nullopt, true},
    {self_or_other("UNITDIES", "", kUnitSlots), ChatEventKind::CombatHostileDeath, OO},
    {no_suffix("SELFKILLOTHER", kUnitSlots), ChatEventKind::CombatHostileDeath, OO},
    {no_suffix("UNITDESTROYEDOTHER", kUnitSlots), ChatEventKind::CombatFriendlyDeath, OO},
    {self_or_other("AURAADDED", "HARMFUL", kAuraSlots), ChatEventKind::SpellPeriodicSelfDamage, SO},
    {self_or_other("AURAADDED", "HELPFUL", kAuraSlots), ChatEventKind::SpellPeriodicSelfBuffs, SO},
    {self_or_other("AURAAPPLICATIONADDED", "HARMFUL", kStackSlots), ChatEventKind::SpellPeriodicSelfDamage, SO, 3},
    {self_or_other("AURAREMOVED", "", kFadeSlots), ChatEventKind::SpellAuraGoneSelf, SO},
    {self_or_other("AURADISPEL", "", kAuraSlots), ChatEventKind::SpellBreakAura, SO},
    {by_sides("ITEMENCHANTMENTADD", kEnchantSlots), ChatEventKind::SpellItemEnchantments, SS},
    {{.mode = SuffixMode::SelfOrOther,
      .stem = "TRADESKILL_LOG",
      .tail = "",
      .slots = kCreateSlots,
      .self_suffix = "_FIRSTPERSON",
      .other_suffix = "_THIRDPERSON"},
     ChatEventKind::SpellTradeskills,
     SO},
    {by_sides("SPELLINTERRUPT", kInterruptSlots), ChatEventKind::SpellSelfDamage, SO},
    {self_or_other("SPELLEXTRAATTACKS", "_SINGULAR", kExtraAttackSlots), ChatEventKind::SpellSelfDamage, SO, 1},
    {by_sides("SPELLSPLITDAMAGE", kSpellAmountSlots), ChatEventKind::SpellSelfDamage, SO, 66},
    {by_sides("PROCRESIST", kProcResistSlots), ChatEventKind::SpellSelfDamage, SO},
    {self_or_other("VSENVIRONMENTALDAMAGE_FALLING_", "", kEnvironmentSlots), ChatEventKind::CombatCreatureVsSelfHits,
     SO, 94},
    {no_suffix("DURABILITYDAMAGE_DEATH", {}), ChatEventKind::CombatMiscInfo, OO},
    {no_suffix("FACTION_STANDING_INCREASED", kStandingSlots), ChatEventKind::CombatFactionChange, OO, 250,
     std::nullopt, false, Extra::Standing},
    {self_or_other("SPELLFAILCAST", "", kFailSlots), ChatEventKind::SpellFailedLocalPlayer, SO, 0, std::nullopt,
     false, Extra::OutOfMana},
    {by_sides("COMBATHIT", kHitSlots), ChatEventKind::CombatSelfHits, SO, 210, std::nullopt, false, Extra::Trailers},
}};

}  // namespace

// Queues the chat table first and the combat table second. Chat samples go in as finished text
// through push_event, while combat samples go in as a template with its values through
// push_combat. The tables are constant and each row is copied into a fresh item, so the battery
// can be run again with the same result. The Lua state may be null.
void chattest_battery(feed::ChatLog& log, lua_State* lua) {
    for (const SampleLine& sample : kChatLines) {
        event::ChatEvent line = chat_line(sample.kind, sample.text, sample.sender);
        line.flags = sample.flags;
        line.language = sample.language;
        line.channel = sample.channel;
        line.notice = sample.notice;
        log.push_event(std::move(line));
    }
    for (const SampleCombat& sample : kCombatLines) {
        combat::Fills fills = combat_values(sample.amount, sample.school, sample.power);
        // Runs after combat_values because two of the extras overwrite named, which has just been
        // set to "Copper Bar".
        switch (sample.extra) {
            case Extra::None: break;
            case Extra::Standing: fills.named = "Stormwind"; break;
            case Extra::OutOfMana:
                // Without a Lua state, or when the global has no value, the reason becomes empty
                // text; otherwise the failed cast would show the shared item name as its reason.
                fills.named = lua != nullptr ? combat::global_string(lua, "ERR_OUT_OF_MANA").value_or("") : "";
                break;
            case Extra::Trailers:
                // These parts are given beside the row's amount and are not taken out of it: the
                // amount stays 210 with 12 absorbed, 7 resisted and 30 blocked.
                fills.trailers = combat::Trailers{.absorbed = 12, .resisted = 7, .blocked = 30, .hit_flags = 0x4000};
                break;
        }
        combat::PendingCombat item;
        item.line = sample.line;
        // The values can be moved because they are built anew for each row; the template above is
        // copied, which leaves the table intact.
        item.fills = std::move(fills);
        item.sides = sample.sides;
        item.kind = sample.kind;
        log.push_combat(std::move(item));
    }
    engine::log::info("chattest: battery queued");
}

}  // namespace quarnel_app::ui_chat::input
