/*
 * Builds combat log lines from the interface's own string templates. A unit is first classified by
 * its relation to the player; the two affiliations of an event give the sides, and the sides
 * choose both the template key and which names the template has room for. `queue` packs a line
 * with its fills for later, and `compose_line` turns such parts into text, adding trailers last. A
 * template that is missing or does not fit its arguments yields no line rather than a wrong one.
 * The setting observer keeps the ranges that can be passed to `in_range`.
 */
#include "quarnel_app/game/ui_chat/combat.hpp"

#include <iterator>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_app::ui_chat::combat {

namespace detail {

// The settings that set a range, with the range each sets.
struct RangeSetting {
    std::string_view name;
    size_t index;
};
// Each index is a position in `CombatLogRanges::yards`; the affiliations serve as indexes
// themselves, with the death range kept under its own.
constexpr RangeSetting kRangeSettings[] = {
    {"CombatLogRangeParty", size_t(CombatAffiliation::PartyMember)},
    {"CombatLogRangePartyPet", size_t(CombatAffiliation::PartyPet)},
    {"CombatLogRangeFriendlyPlayers", size_t(CombatAffiliation::FriendlyPlayer)},
    {"CombatLogRangeFriendlyPlayersPets", size_t(CombatAffiliation::FriendlyPet)},
    {"CombatLogRangeHostilePlayers", size_t(CombatAffiliation::HostilePlayer)},
    {"CombatLogRangeHostilePlayersPets", size_t(CombatAffiliation::HostilePet)},
    {"CombatLogRangeCreature", size_t(CombatAffiliation::Creature)},
    {"CombatDeathLogRange", CombatLogRanges::kDeath},
};

// Indexed by the number of the `Slot`, so the order here must follow that enum.
constexpr std::string_view kSlotNames[] = {"Attacker", "Victim", "Spell",  "School", "Power",
                                           "Amount",   "Amount2", "Power2", "Named"};

// Indexed by the power type: 0 gives MANA_POINTS, 3 gives ENERGY_POINTS, and 5 or more has no
// text.
constexpr std::string_view kPowerKeys[] = {"MANA_POINTS", "RAGE_POINTS", "FOCUS_POINTS", "ENERGY_POINTS",
                                           "HAPPINESS_POINTS"};

// Bits of `Trailers::hit_flags` that add a glancing or a crushing trailer.
constexpr uint32_t kGlancing = 0x4000, kCrushing = 0x8000;

// The entity's update fields, through the index and the caller's lookup.
const net::ObjectStore* store_of(uint64_t guid, const net::GuidIndex& index, const Stores& stores) {
    // Null covers both a GUID the index does not know and an entity without a store.
    const auto entity = index.find(guid);
    return entity ? stores.store(*entity) : nullptr;
}

std::optional<glm::vec3> pose_of(std::optional<uint64_t> guid, const net::GuidIndex& index, const Poses& poses) {
    if (!guid) return std::nullopt;
    const auto entity = index.find(*guid);
    return entity ? poses.pose(*entity) : std::nullopt;
}

// Whether the GUID is a member of the player's own subgroup; false outside a group.
bool in_own_subgroup(uint64_t guid, const ui_party::GroupState& group) {
    // The low three bits of the flags hold the subgroup, so the other bits must be masked off on
    // both sides: 0x82 and 0x02 are both subgroup 2.
    const uint8_t own = group.own_flags & 0x7;
    return std::ranges::any_of(group.roster, [&](const auto& m) { return m.guid == guid && (m.flags & 0x7) == own; });
}

std::optional<std::string> power_text(lua_State* lua, std::optional<uint32_t> power) {
    if (!power || *power >= std::size(kPowerKeys)) return std::nullopt;
    return global_string(lua, kPowerKeys[*power]);
}

bool source_is_player(LineSides sides) { return sides == LineSides::SelfOther || sides == LineSides::SelfSelf; }
bool target_is_player(LineSides sides) { return sides == LineSides::OtherSelf || sides == LineSides::SelfSelf; }

// One trailer: looked up, filled with its number (or none), appended; a missing string is silent.
void append_trailer(lua_State* lua, std::string_view key, std::optional<int64_t> number, std::string& text) {
    const auto tmpl = global_string(lua, key);
    if (!tmpl) return;
    std::optional<std::string> filled;
    if (number) {
        // The span only points at the argument, so it needs a named local that lives through the
        // call.
        const FillArg arg = *number;
        filled = fill(*tmpl, std::span(&arg, 1));
    } else {
        // With no arguments the fill succeeds only for a template without %s or %d.
        filled = fill(*tmpl, {});
    }
    if (!filled) {
        // A mismatch drops just this trailer; the line built so far stays as it was.
        engine::log::warn("combat log: {} does not match its trailer shape", key);
        return;
    }
    text += *filled;
}

}  // namespace detail

std::string_view slot_name(Slot slot) {
    // The bound check keeps a value outside the table printable, since this text goes into log
    // messages.
    const auto i = size_t(slot);
    return i < std::size(detail::kSlotNames) ? detail::kSlotNames[i] : std::string_view("?");
}

// Written for the mismatch warning, for example "[Attacker, Victim, Amount]"; no slots give "[]".
std::string slot_list(std::span<const Slot> slots) {
    std::string out = "[";
    for (size_t i = 0; i < slots.size(); ++i) {
        if (i > 0) out += ", ";
        out += slot_name(slots[i]);
    }
    out += "]";
    return out;
}

void on_cvar(engine::Trigger<cvars::CvarChanged> ev, engine::ResMut<CombatLogRanges> ranges,
             engine::ResMut<LogPeriodicSpells> periodic) {
    const auto& change = ev.event();
    // Only a matching name writes, so the changes of every other setting leave both unmarked.
    // Any float counts here: not a number is not zero, so it turns the switch on, and an infinite
    // range passes every distance.
    const std::optional<float> value = cvars::parse_float(change.value);
    // Text that does not parse as a number turns the switch off, just as zero does.
    if (change.is("CombatLogPeriodicSpells")) {
        periodic.edit().on = value && *value != 0.0f;
        return;
    }
    for (const auto& setting : detail::kRangeSettings) {
        if (!change.is(setting.name)) continue;
        // An unreadable value becomes 0, a range that `in_range` lets nothing pass.
        ranges.edit().yards[setting.index] = value.value_or(0.0f);
        return;
    }
}

// The order of the tests matters, as a unit can fit several groups: the player's own pet must be
// caught before the party tests, and party members before the general friendly or hostile split.
// Unknown means that the player's GUID is absent or that the unit has no stored fields.
CombatAffiliation classify(uint64_t guid, std::optional<uint64_t> self, const ui_party::GroupState& group,
                           const net::GuidIndex& index, const Stores& stores,
                           const target::relations::Factions* factions, const net::Reputations& reputations) {
    if (!self) return CombatAffiliation::Unknown;
    // Tested before the store lookup, so the player is recognised even while their own fields are
    // absent.
    if (guid == *self) return CombatAffiliation::Me;
    const net::ObjectStore* unit = detail::store_of(guid, index, stores);
    if (!unit) return CombatAffiliation::Unknown;

    const std::optional<uint64_t> owner = unit->fields.unit_owner(false);
    if (owner && *owner == *self) return CombatAffiliation::MyPet;
    // An empty roster means no group, and both party tests are skipped.
    const bool grouped = !group.roster.empty();
    if (grouped && detail::in_own_subgroup(guid, group)) return CombatAffiliation::PartyMember;
    if (grouped && owner && detail::in_own_subgroup(*owner, group)) return CombatAffiliation::PartyPet;

    // The player's fields may be absent here; the attack test is then given null for them.
    const net::ObjectStore* me = detail::store_of(*self, index, stores);
    const bool is_player = net::is_player_guid(guid);
    const bool hostile = target::relations::can_attack_from_player(factions, reputations, &unit->fields,
                                                                   me ? &me->fields : nullptr, is_player);
    if (is_player) return hostile ? CombatAffiliation::HostilePlayer : CombatAffiliation::FriendlyPlayer;
    // Only a unit owned by a player counts as a pet; one owned by a creature falls through to
    // Creature.
    if (owner && net::is_player_guid(*owner)) return hostile ? CombatAffiliation::HostilePet : CombatAffiliation::FriendlyPet;
    return CombatAffiliation::Creature;
}

// Both limits are settled before any position is looked up: 100000 or more passes everything, and
// zero or less passes nothing, not even the player.
bool in_range(uint64_t guid, float range, std::optional<uint64_t> self, const net::GuidIndex& index,
              const Poses& poses) {
    if (range >= 100000.0f) return true;
    if (range <= 0.0f) return false;
    const auto player = detail::pose_of(self, index, poses);
    const auto unit = detail::pose_of(guid, index, poses);
    // A distance that cannot be measured lets the line through instead of hiding it.
    if (!player || !unit) return true;
    const glm::vec3 d = *unit - *player;
    // Squares are compared to spare the root, and the limit itself is outside: an offset of (30,
    // 40, 0) gives 2500, which fails a range of 50.
    return d.x * d.x + d.y * d.y + d.z * d.z < range * range;
}

// There are three outcomes: the name, an empty string when the catalog or the row is absent, and
// none when the spell is hidden or nameless. Callers must keep the last two apart.
std::optional<std::string> spell_text(const quarnel_formats::spells::SpellCatalog* spells, uint32_t spell) {
    const auto* display = spells ? spells->get(spell) : nullptr;
    if (!display) return std::string();
    // These attribute bits mark spells the combat log never names (internal triggers and the like).
    constexpr uint32_t kHiddenFromLog = 0x80 | 0x100;
    if ((display->attributes & kHiddenFromLog) != 0 || display->name.empty()) return std::nullopt;
    return display->name;
}

// GUID 0 names nobody. For others the name cache is asked even without stored fields, and is
// handed `commands` along with the GUID.
std::optional<std::string> object_name(uint64_t guid, const names::NameCache& names, const net::GuidIndex& index,
                                       const Stores& stores, net::NetCommands* commands) {
    if (guid == 0) return std::nullopt;
    const net::ObjectStore* store = detail::store_of(guid, index, stores);
    return names.resolve_unit(guid, store ? &store->fields : nullptr, commands);
}

std::optional<std::string> global_string(lua_State* lua, std::string_view key) {
    if (!lua) return std::nullopt;
    return quarnel_ui::strings::global(lua, key);
}

// Fills strictly from left to right: "%s hits %s for %d." with "Wolf", "Bear" and 12 gives "Wolf
// hits Bear for 12.". The count and the kinds of the arguments must match the template exactly,
// otherwise the result is none, which is how callers notice a template with a different shape.
std::optional<std::string> fill(std::string_view tmpl, std::span<const FillArg> args) {
    std::string out;
    out.reserve(tmpl.size());
    size_t next = 0;
    for (size_t i = 0; i < tmpl.size(); ++i) {
        const char c = tmpl[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // A lone '%' at the end has no letter to read and spoils the whole template.
        if (++i == tmpl.size()) return std::nullopt;
        const char letter = tmpl[i];
        if (letter == '%') {
            out += '%';
        } else if (letter == 's') {
            if (next == args.size()) return std::nullopt;
            // `next` advances even if the kind is wrong, which does no harm because the function
            // then returns.
            const auto* text = std::get_if<std::string_view>(&args[next++]);
            if (!text) return std::nullopt;
            out += *text;
        } else if (letter == 'd') {
            if (next == args.size()) return std::nullopt;
            const auto* number = std::get_if<int64_t>(&args[next++]);
            if (!number) return std::nullopt;
            fmt::format_to(std::back_inserter(out), "{}", *number);
        } else {
            return std::nullopt;
        }
    }
    // Left-over arguments mean that the template has fewer places than the caller expected.
    if (next != args.size()) return std::nullopt;
    return out;
}

// Joins stem, suffix and tail: a stem "HIT" with BySides, SelfOther and an empty tail gives
// "HITSELFOTHER". SelfOrOther looks at the source alone, so SelfOther and SelfSelf share the self
// suffix.
std::string line_key(const LineTemplate& line, LineSides sides) {
    static constexpr std::string_view kBySides[] = {"SELFOTHER", "OTHERSELF", "OTHEROTHER", "SELFSELF"};
    std::string_view suffix;
    switch (line.mode) {
        // The mask keeps the index within the four entries, whose order must follow the numbers of
        // `LineSides`.
        case SuffixMode::BySides: suffix = kBySides[size_t(sides) & 3]; break;
        case SuffixMode::SelfOrOther:
            suffix = detail::source_is_player(sides) ? line.self_suffix : line.other_suffix;
            break;
        case SuffixMode::NoSuffix: break;
    }
    std::string key;
    key.reserve(line.stem.size() + suffix.size() + line.tail.size());
    key.append(line.stem).append(suffix).append(line.tail);
    return key;
}

// Looks up the template, gathers the arguments in slot order, fills, then adds the trailers. None
// means that the template or a needed school or power text is missing, or that the shapes differ;
// only the last is logged.
std::optional<std::string> compose_line(lua_State* lua, const LineTemplate& line, LineSides sides,
                                        const Fills& fills) {
    const std::string key = line_key(line, sides);
    const auto tmpl = global_string(lua, key);
    if (!tmpl) return std::nullopt;
    // The school number becomes part of the key: 2 asks for SPELL_SCHOOL2_CAP. These texts stay in
    // locals because `args` holds only views of them until the fill.
    const auto school = fills.school ? global_string(lua, fmt::format("SPELL_SCHOOL{}_CAP", unsigned(*fills.school)))
                                     : std::nullopt;
    const auto power = detail::power_text(lua, fills.power);
    const auto power2 = detail::power_text(lua, fills.power2);

    // The player's own side has no name slot in the self forms of a key.
    const bool suffixed = line.mode != SuffixMode::NoSuffix;
    // With NoSuffix neither name is skipped, even if the player is on that side, since the key has
    // no self form.
    const bool skip_attacker = suffixed && detail::source_is_player(sides);
    // SelfOrOther lines leave out the victim whichever side the player is on; BySides lines do so
    // only when the player is the target.
    const bool skip_victim = line.mode == SuffixMode::SelfOrOther ||
                             (line.mode == SuffixMode::BySides && detail::target_is_player(sides));
    std::vector<FillArg> args;
    args.reserve(line.slots.size());
    for (const Slot slot : line.slots) {
        switch (slot) {
            case Slot::Attacker:
                if (!skip_attacker) args.emplace_back(std::string_view(fills.attacker));
                break;
            case Slot::Victim:
                if (!skip_victim) args.emplace_back(std::string_view(fills.victim));
                break;
            case Slot::Spell: args.emplace_back(std::string_view(fills.spell)); break;
            case Slot::Named: args.emplace_back(std::string_view(fills.named)); break;
            case Slot::Amount: args.emplace_back(fills.amount); break;
            case Slot::Amount2: args.emplace_back(fills.amount2); break;
            case Slot::School:
            case Slot::Power:
            case Slot::Power2: {
                const auto& text = slot == Slot::School ? school : slot == Slot::Power ? power : power2;
                // A missing text fails the line only if a slot asks for it, so unused school or
                // power fills do no harm.
                if (!text) return std::nullopt;
                args.emplace_back(std::string_view(*text));
                break;
            }
        }
    }
    auto text = fill(*tmpl, args);
    if (!text) {
        engine::log::warn("combat log: {} does not match our slot order ({})", key, slot_list(line.slots));
        return std::nullopt;
    }
    // Trailers go on only after the main text has been filled, so their numbers never count
    // against the template's places.
    if (fills.trailers) append_trailers(lua, *fills.trailers, *text);
    return text;
}

// Appends in a fixed order: glancing, crushing, resist or vulnerable, block, absorb. The sign of
// `resisted` picks its trailer: 15 reads as 15 resisted, -15 as a vulnerability of 15, and 0 adds
// nothing.
void append_trailers(lua_State* lua, const Trailers& trailers, std::string& text) {
    if (trailers.hit_flags & detail::kGlancing) detail::append_trailer(lua, "GLANCING_TRAILER", std::nullopt, text);
    if (trailers.hit_flags & detail::kCrushing) detail::append_trailer(lua, "CRUSHING_TRAILER", std::nullopt, text);
    // Negated in 64 bits, so the most negative resist still reads as its size.
    if (trailers.resisted > 0) detail::append_trailer(lua, "RESIST_TRAILER", trailers.resisted, text);
    else if (trailers.resisted < 0) detail::append_trailer(lua, "VULNERABLE_TRAILER", -int64_t(trailers.resisted), text);
    if (trailers.blocked != 0) detail::append_trailer(lua, "BLOCK_TRAILER", trailers.blocked, text);
    if (trailers.absorbed != 0) detail::append_trailer(lua, "ABSORB_TRAILER", trailers.absorbed, text);
}

// Only Me counts as self; the player's pet, party members and Unknown are all the other side.
LineSides sides_of(CombatAffiliation source, CombatAffiliation target) {
    const bool source_me = source == CombatAffiliation::Me;
    const bool target_me = target == CombatAffiliation::Me;
    if (source_me && target_me) return LineSides::SelfSelf;
    if (source_me) return LineSides::SelfOther;
    if (target_me) return LineSides::OtherSelf;
    return LineSides::OtherOther;
}

// One known side is enough to queue a line; only an event with both sides unknown is dropped. The
// caller gets the entry back and has to store it itself.
std::optional<PendingCombat> queue(event::ChatEventKind kind, const LineTemplate& line, uint64_t source,
                                   CombatAffiliation source_affiliation, uint64_t target,
                                   CombatAffiliation target_affiliation, Fills fills, DeferredName deferred) {
    if (source_affiliation == CombatAffiliation::Unknown && target_affiliation == CombatAffiliation::Unknown)
        return std::nullopt;
    PendingCombat out;
    out.line = line;
    out.fills = std::move(fills);
    out.deferred = std::move(deferred);
    out.source = source;
    out.target = target;
    out.attempts = 0;
    // The sides are fixed now from the affiliations, which the entry is not given; an unknown side
    // is treated as other.
    out.sides = sides_of(source_affiliation, target_affiliation);
    out.kind = kind;
    return out;
}

}  // namespace quarnel_app::ui_chat::combat
