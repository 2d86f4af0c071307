// What every combat-log chat line shares: the template it is composed from, its values, the name
// resolved at delivery and the sides it is about. A line is queued as a template key with values and
// composed from the loaded interface's global strings only when the chat feed delivers it. Here
// too: the ranges beyond which combat lines are not logged, kept in step with their settings, and
// the classification of a unit relative to the player that picks its range.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>

#include <glm/vec3.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/ui_chat/event.hpp"

struct lua_State;

namespace engine {
struct Transform;
}
namespace quarnel_app::cvars {
struct CvarChanged;
}
namespace quarnel_app::net {
struct GuidIndex;
struct NetCommands;
struct ObjectStore;
struct Reputations;
}  // namespace quarnel_app::net
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::target::relations {
struct Factions;
}
namespace quarnel_formats::spells {
class SpellCatalog;
}
namespace quarnel_app::ui_party {
struct GroupState;
}

namespace quarnel_app::ui_chat::combat {

// The class of a unit relative to the player; it indexes the combat log ranges.
enum class CombatAffiliation : uint8_t {
    Me,
    MyPet,
    PartyMember,
    PartyPet,
    FriendlyPlayer,
    FriendlyPet,
    HostilePlayer,
    HostilePet,
    Creature,
    Unknown,
};

// One argument position of a template.
enum class Slot : uint8_t { Attacker, Victim, Spell, School, Power, Amount, Amount2, Power2, Named };

// "Attacker", "Victim" … as the slot is named.
std::string_view slot_name(Slot slot);
// The names between square brackets, separated by a comma and a space: "[Attacker, Amount]".
std::string slot_list(std::span<const Slot> slots);

// The distance in yards beyond which a line about a unit of each affiliation is not logged, and as
// the eleventh entry the range of death lines. A range of 100000 or more always passes, one of 0 or
// less never does.
struct CombatLogRanges {
    static constexpr size_t kDeath = 10;
    std::array<float, 11> yards{100000, 100000, 50, 50, 50, 50, 50, 50, 30, 0, 60};

    float operator[](CombatAffiliation a) const { return yards[size_t(a)]; }
    float death() const { return yards[kDeath]; }
    bool operator==(const CombatLogRanges&) const = default;
};

// Whether periodic spell lines are logged.
struct LogPeriodicSpells {
    bool on = true;
    bool operator==(const LogPeriodicSpells&) const = default;
};

// Observer of the settings' changes: the eight range settings and the periodic switch, by name in
// any ASCII case. A range that does not read as a number becomes 0; no bounds are applied.
void on_cvar(engine::Trigger<cvars::CvarChanged> ev, engine::ResMut<CombatLogRanges> ranges,
             engine::ResMut<LogPeriodicSpells> periodic);

// How a template's key gets its middle part.
enum class SuffixMode : uint8_t {
    BySides,      // "SELFOTHER", "OTHERSELF", "OTHEROTHER" or "SELFSELF"
    SelfOrOther,  // the self suffix when the line's source is the player, else the other suffix
    NoSuffix,
};

// The constant description of one kind of line; the key is stem, suffix and tail run together.
struct LineTemplate {
    SuffixMode mode = SuffixMode::NoSuffix;
    std::string_view stem;
    std::string_view tail;
    std::span<const Slot> slots;
    std::string_view self_suffix = "SELF";    // SelfOrOther only
    std::string_view other_suffix = "OTHER";  // SelfOrOther only

    bool operator==(const LineTemplate& other) const {
        return mode == other.mode && stem == other.stem && tail == other.tail &&
               std::equal(slots.begin(), slots.end(), other.slots.begin(), other.slots.end()) &&
               self_suffix == other.self_suffix && other_suffix == other.other_suffix;
    }
};

// Who the line is about.
enum class LineSides : uint8_t { SelfOther, OtherSelf, OtherOther, SelfSelf };

// The notes appended to a line.
struct Trailers {
    uint32_t absorbed = 0;
    int32_t resisted = 0;  // negative: extra damage taken from a vulnerability
    uint32_t blocked = 0;
    uint32_t hit_flags = 0;  // 0x4000 glancing, 0x8000 crushing

    bool operator==(const Trailers&) const = default;
};

// The values of one line.
struct Fills {
    std::string attacker;
    std::string victim;
    std::string spell;
    std::string named;
    std::optional<uint32_t> power;
    std::optional<uint32_t> power2;
    int64_t amount = 0;
    int64_t amount2 = 0;
    std::optional<Trailers> trailers;
    std::optional<uint8_t> school;

    bool operator==(const Fills&) const = default;
};

// A name resolved at delivery into Fills::named: none, an item entry or a unit GUID.
struct ItemEntry {
    uint32_t entry = 0;
    bool operator==(const ItemEntry&) const = default;
};
struct UnitGuid {
    uint64_t guid = 0;
    bool operator==(const UnitGuid&) const = default;
};
using DeferredName = std::variant<std::monostate, ItemEntry, UnitGuid>;

// One queued combat line.
struct PendingCombat {
    LineTemplate line;
    Fills fills;
    DeferredName deferred;
    uint64_t source = 0;
    uint64_t target = 0;
    uint16_t attempts = 0;
    LineSides sides = LineSides::OtherOther;
    event::ChatEventKind kind = event::ChatEventKind::CombatMiscInfo;

    bool operator==(const PendingCombat&) const = default;
};

// ---- lookups over the caller's queries ---------------------------------------------------------

// The update fields of an entity, or none. The combat-log handlers hold them in a query of their
// own and the watch systems in their object query; classification reads either through this.
class Stores {
public:
    virtual ~Stores() = default;
    virtual const net::ObjectStore* store(engine::Entity entity) const = 0;
};

// The position of an entity, or none.
class Poses {
public:
    virtual ~Poses() = default;
    virtual std::optional<glm::vec3> pose(engine::Entity entity) const = 0;
};

namespace detail {
template <class C, class T>
const C* term_as(const T& term) {
    if constexpr (std::is_same_v<T, C>) return &term;
    else if constexpr (std::is_same_v<T, const C*>) return term;
    else return nullptr;
}
// The first term of a query item holding a C, by reference or as an optional term; none without.
template <class C, class Item>
const C* item_term(const Item& item) {
    const C* found = nullptr;
    std::apply([&found](const auto&... terms) { ((found = found ? found : term_as<C>(terms)), ...); }, item);
    return found;
}
}  // namespace detail

// Stores over any query whose items carry `const net::ObjectStore&` or `Opt<const net::ObjectStore>`.
template <class Q>
class QueryStores final : public Stores {
public:
    explicit QueryStores(const Q& query) : query_(query) {}
    const net::ObjectStore* store(engine::Entity entity) const override {
        auto item = query_.get(entity);
        return item ? detail::item_term<net::ObjectStore>(*item) : nullptr;
    }

private:
    const Q& query_;
};

// Poses over any query whose items carry `const engine::Transform&` or `Opt<const engine::Transform>`:
// the transform's translation.
template <class Q>
class QueryPoses final : public Poses {
public:
    explicit QueryPoses(const Q& query) : query_(query) {}
    std::optional<glm::vec3> pose(engine::Entity entity) const override {
        auto item = query_.get(entity);
        if (!item) return std::nullopt;
        // Deduced, so the transform is needed only where the adapter is used.
        const auto* t = detail::item_term<engine::Transform>(*item);
        if (!t) return std::nullopt;
        return t->translation;
    }

private:
    const Q& query_;
};

// ---- classification and range -------------------------------------------------------------------

// The class of a unit relative to the player: the player, the player's pet, the members of the
// player's own subgroup and their pets, other players and their pets (hostile or friendly), and
// creatures; Unknown before the player is known and for units whose fields are not known.
CombatAffiliation classify(uint64_t guid, std::optional<uint64_t> self, const ui_party::GroupState& group,
                           const net::GuidIndex& index, const Stores& stores,
                           const target::relations::Factions* factions, const net::Reputations& reputations);

// Whether a unit is near enough to the player for a range: 100000 or more always, 0 or less never;
// a position that is not known (the player's or the unit's) counts as near; otherwise the straight
// distance must be strictly less than the range.
bool in_range(uint64_t guid, float range, std::optional<uint64_t> self, const net::GuidIndex& index,
              const Poses& poses);

// The spell's text in a line: its plain name; none when the spell table keeps it out of the log (the
// first attribute word has 0x80 or 0x100, or the name is empty); empty when there is no table or it
// does not know the spell, and the line is still made.
std::optional<std::string> spell_text(const quarnel_formats::spells::SpellCatalog* spells, uint32_t spell);

// The display name of a unit from the name cache, which asks the server once for a name it does not
// hold; none for GUID 0 and while the name is not known.
std::optional<std::string> object_name(uint64_t guid, const names::NameCache& names, const net::GuidIndex& index,
                                       const Stores& stores, net::NetCommands* commands);

// ---- composition ----------------------------------------------------------------------------------

// The interface's global of that name as text (a number reads as its text); none when it is
// missing, of another type or empty. A raw read: no script code runs.
std::optional<std::string> global_string(lua_State* lua, std::string_view key);

// One argument of `fill`: a text or a signed number.
using FillArg = std::variant<std::string_view, int64_t>;

// The template with "%s" replaced by the next argument, which must be a text, "%d" by the next,
// which must be a number, in decimal, and "%%" by "%". None for any other use of "%" (also one at
// the end), a missing argument or one of the wrong kind, and arguments left over.
std::optional<std::string> fill(std::string_view tmpl, std::span<const FillArg> args);

// The global-string key of a line: stem, the suffix its sides give, tail.
std::string line_key(const LineTemplate& line, LineSides sides);

// The finished text of a line from the loaded interface's global strings, with its trailers; none
// when the line is not to be shown (its template, or a school or power text it needs, is missing;
// or the template does not take the line's values, which is warned about).
std::optional<std::string> compose_line(lua_State* lua, const LineTemplate& line, LineSides sides,
                                        const Fills& fills);

// Appends the glancing, crushing, resist or vulnerability, block and absorb notes, each only when
// its global string is there and takes its value.
void append_trailers(lua_State* lua, const Trailers& trailers, std::string& text);

// The sides a line has from which of its units is the player.
LineSides sides_of(CombatAffiliation source, CombatAffiliation target);

// A line ready for the chat log, or none when neither unit is known. No range is applied here.
std::optional<PendingCombat> queue(event::ChatEventKind kind, const LineTemplate& line, uint64_t source,
                                   CombatAffiliation source_affiliation, uint64_t target,
                                   CombatAffiliation target_affiliation, Fills fills, DeferredName deferred);

}  // namespace quarnel_app::ui_chat::combat
