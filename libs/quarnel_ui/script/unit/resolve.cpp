/*
 * Turns a unit token into a GUID in two stages: the text is parsed into a base, an index and a
 * count of "target" suffixes, and UnitGuids then looks up the base and follows its targets map
 * once per suffix. Both stages share the letter folding defined first, which the token hash and
 * equality at the end use too. An unknown word is kept apart from a malformed token throughout,
 * because guid_of reports the former as an error and the latter as no unit.
 */
#include "quarnel_ui/script/unit/resolve.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <lua.hpp>

namespace quarnel_ui::script::unit {

namespace token_grammar_detail {

constexpr char fold_letter(char c) noexcept { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Whether `text` starts with the lower-case `word`, letters folded.
constexpr bool starts_with_folded(std::string_view text, std::string_view word) noexcept {
    // The length test must come first, since the loop indexes text up to the length of word.
    if (text.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (fold_letter(text[i]) != word[i]) return false;
    return true;
}

constexpr bool equals_folded(std::string_view text, std::string_view word) noexcept {
    return text.size() == word.size() && starts_with_folded(text, word);
}

struct BaseWord {
    std::string_view word;
    UnitBase base;
};

// The order is the grammar's: "partypet" before "party" and "raidpet" before "raid", so that
// "partypet2" is the second member's pet and never member "pet2".
constexpr std::array<BaseWord, 8> kBaseWords{{
    {"player", UnitBase::Player},
    {"pet", UnitBase::Pet},
    {"target", UnitBase::Target},
    {"partypet", UnitBase::PartyPet},
    {"party", UnitBase::Party},
    {"raidpet", UnitBase::RaidPet},
    {"mouseover", UnitBase::Mouseover},
    {"raid", UnitBase::Raid},
}};

// Digits after a base not listed here are left for the suffix loop, which rejects them, so
// "target2" is malformed.
constexpr bool takes_index(UnitBase base) noexcept {
    return base == UnitBase::Party || base == UnitBase::PartyPet || base == UnitBase::Raid ||
           base == UnitBase::RaidPet;
}

// The suffix is spelled like the base word Target, so "targettarget" parses as base Target with a
// chain of 1.
constexpr std::string_view kSuffix = "target";

}  // namespace token_grammar_detail

namespace resolve {

// The first matching entry wins, not the longest, which is why the order of kBaseWords matters.
std::optional<std::pair<UnitBase, size_t>> base_of(std::string_view text) {
    for (const auto& entry : token_grammar_detail::kBaseWords)
        if (token_grammar_detail::starts_with_folded(text, entry.word))
            return std::pair{entry.base, entry.word.size()};
    return std::nullopt;
}

ParsedToken parse_unit_token(std::string_view text) {
    namespace g = token_grammar_detail;
    // Empty text is malformed rather than unknown, so guid_of answers it with no unit instead of
    // an error.
    if (text.empty()) return MalformedToken{};
    const auto base = base_of(text);
    if (!base) {
        // "npc" matches as a whole word, so it takes no suffix: "npctarget" is an unknown token.
        if (g::equals_folded(text, "npc")) return UnitRef{UnitBase::Npc, 0, 0};
        return UnknownToken{};
    }
    UnitRef ref{base->first, 0, 0};
    std::string_view rest = text.substr(base->second);
    if (g::takes_index(ref.base)) {
        // The number wraps modulo 2^32 and the index is one less, wrapping too: "party0", "party"
        // and "party4294967296" all give 4294967295, which no roster reaches.
        uint32_t number = 0;
        // For "party2target" this reads one digit, giving index 1, and leaves "target" for a chain
        // of 1.
        size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
            number = number * 10u + uint32_t(rest[digits] - '0');
            ++digits;
        }
        ref.index = number - 1u;
        rest.remove_prefix(digits);
    }
    while (!rest.empty()) {
        // Whatever is left must be whole suffixes; a single stray byte, as in "playerx", makes the
        // whole token malformed.
        if (!g::starts_with_folded(rest, g::kSuffix)) return MalformedToken{};
        ++ref.chain;
        rest.remove_prefix(g::kSuffix.size());
    }
    return ref;
}

bool token_recognised(std::string_view text) {
    if (text.empty()) return false;
    if (token_grammar_detail::equals_folded(text, "pet") || token_grammar_detail::equals_folded(text, "npc"))
        return true;
    return base_of(text).has_value();
}

LuaError unknown_unit_error(std::string_view token) { return LuaError{"Unknown unit name: " + std::string(token)}; }

// This is looser than the parser because it looks at the start of the text: "playerx" passes here
// and later resolves to no unit.
std::expected<void, LuaError> check_unit_token(std::optional<std::string_view> token) {
    if (!token || token->empty() || token_recognised(*token)) return {};
    return std::unexpected(unknown_unit_error(*token));
}

// For example, ("player", "target") gives "target", while ("target", "player") and ("player",
// absent) both give their first argument. The result owns its text and does not depend on the
// views passed in.
std::optional<std::string> pick_unit_token(std::optional<std::string_view> a, std::optional<std::string_view> b) {
    if (!a) return b ? std::optional<std::string>(std::string(*b)) : std::nullopt;
    if (b && token_grammar_detail::equals_folded(*a, "player")) return std::string(*b);
    return std::string(*a);
}

// Each path that returns leaves exactly one new value on the stack.
void unknownobject(lua_State* L) {
    // A raw read: UNKNOWNOBJECT is plain data of the global strings, and no script may run here.
    lua_pushstring(L, "UNKNOWNOBJECT");
    lua_rawget(L, LUA_GLOBALSINDEX);
    const int type = lua_type(L, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        lua_pushvalue(L, -1);
        size_t length = 0;
        lua_tolstring(L, -1, &length);  // a number becomes its text on the copy only
        if (length > 0) {
            // Removes the original from beneath the copy, leaving the text as the result.
            lua_remove(L, -2);
            return;
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    lua_pushliteral(L, "Unknown Being");
}

}  // namespace resolve

std::optional<uint64_t> UnitGuids::resolve_unit(UnitBase base, uint32_t index, uint32_t chain) const {
    // An index past the end reads as 0, no unit; this is what absorbs the wrapped index 4294967295
    // of "party0".
    const auto member = [index](const auto& list) -> uint64_t { return index < list.size() ? list[index] : 0; };
    uint64_t guid = 0;
    switch (base) {
    case UnitBase::Player: guid = player; break;
    case UnitBase::Pet: guid = player != 0 ? pet : 0; break;
    case UnitBase::Target: guid = target; break;
    // The mouseover GUID counts while it is a key of targets, that is, while the game side follows
    // that unit.
    case UnitBase::Mouseover: guid = targets.contains(mouseover) ? mouseover : 0; break;
    case UnitBase::Npc: guid = npc; break;
    case UnitBase::Party: guid = member(party); break;
    case UnitBase::PartyPet: guid = member(party_pets); break;
    case UnitBase::Raid: guid = member(raid); break;
    case UnitBase::RaidPet: guid = member(raid_pets); break;
    }
    if (chain > 0 && targets.empty()) return std::nullopt;
    // With target = 7 and targets {7: 9, 9: 0}, "targettarget" ends at 9, while one more suffix
    // ends at 0 and gives none. Units that target each other cannot loop forever, since chain
    // bounds the steps.
    for (uint32_t step = 0; step < chain; ++step) {
        if (guid == 0) return std::nullopt;
        const auto next = targets.find(guid);
        // A unit missing from the map has no known target, so the chain breaks off without a
        // result.
        if (next == targets.end()) return std::nullopt;
        guid = next->second;
    }
    if (guid == 0) return std::nullopt;
    return guid;
}

std::expected<std::optional<uint64_t>, LuaError> UnitGuids::guid_of(std::string_view text) const {
    const ParsedToken parsed = parse_unit_token(text);
    if (std::holds_alternative<UnknownToken>(parsed)) return std::unexpected(unknown_unit_error(text));
    if (const auto* ref = std::get_if<UnitRef>(&parsed)) return resolve_unit(*ref);
    // A malformed token is a success holding an empty optional, so callers must test both layers.
    return std::optional<uint64_t>{};
}

Resolution UnitGuids::resolve(std::string_view text) const {
    const ParsedToken parsed = parse_unit_token(text);
    if (std::holds_alternative<UnknownToken>(parsed)) return NotAToken{};
    if (const auto* ref = std::get_if<UnitRef>(&parsed))
        if (const auto guid = resolve_unit(*ref)) return *guid;
    // Reached by a malformed token as well as by a well-formed one whose unit is absent.
    return NoUnit{};
}

// Duplicates stay: two units with the same target contribute that GUID twice.
std::vector<uint64_t> UnitGuids::chain_ends() const {
    std::vector<uint64_t> ends;
    for (const auto& [unit, target_guid] : targets)
        if (target_guid != 0) ends.push_back(target_guid);
    return ends;
}

size_t FoldedTokenHash::operator()(std::string_view token) const noexcept {
    // FNV-1a over the folded bytes: tokens are short, and the fold must happen inside the hash.
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : token) {
        // The cast keeps bytes from 0x80 up from being sign-extended into the high bits where char
        // is signed.
        h ^= uint8_t(token_grammar_detail::fold_letter(c));
        h *= 0x100000001b3ull;
    }
    return size_t(h);
}

// Must fold exactly as FoldedTokenHash does, since keys that compare equal have to hash alike.
// Both sides are folded here, whereas starts_with_folded expects its word in lower case already.
bool FoldedTokenEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (token_grammar_detail::fold_letter(a[i]) != token_grammar_detail::fold_letter(b[i])) return false;
    return true;
}

}  // namespace quarnel_ui::script::unit
