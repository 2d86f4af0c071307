/*
 * Expands `$` tokens in one left-to-right pass that builds a new string; inserted text is not
 * scanned again, so a name containing `$` stays as it is. The subject for the pass comes from
 * player_identity or subject_for_guid, which return nothing until a name resolves and share one
 * step for race, class and gender. Without a subject, tokens about a person remain as `$` plus
 * their letter and mark the result incomplete, while line breaks and world-state values still
 * expand.
 */
#include "quarnel_app/session/npc_text/npc_text.hpp"

#include <fmt/format.h>

namespace quarnel_app::npc_text {

// An unlisted id, including the 0 a subject carries when its race is unknown, gives an empty
// string, so `$R` then adds nothing and the expansion still counts as complete.
std::string_view race_name(uint8_t race) {
    switch (race) {
        case 1: return "Human";
        case 2: return "Orc";
        case 3: return "Dwarf";
        case 4: return "Night Elf";
        case 5: return "Undead";
        case 6: return "Tauren";
        case 7: return "Gnome";
        case 8: return "Troll";
        default: return "";
    }
}

// The ids have gaps: 6 and 10 fall to the default and give an empty string like any other unlisted
// value.
std::string_view class_name(uint8_t class_id) {
    switch (class_id) {
        case 1: return "Warrior";
        case 2: return "Paladin";
        case 3: return "Hunter";
        case 4: return "Rogue";
        case 5: return "Priest";
        case 7: return "Shaman";
        case 8: return "Mage";
        case 9: return "Warlock";
        case 11: return "Druid";
        default: return "";
    }
}

namespace {

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string_view trim_spaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

// Every token letter, digit, `$`, space, ':' and ';' is ASCII, so the scan can walk bytes: a byte of
// a multi-byte character is never one of them and is copied as it is.
Expanded substitute_checked(std::string_view text, const world_state::WorldStates& states,
                            const TextSubject* subject) {
    Expanded out;
    out.text.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const char ch = text[i];
        if (ch != '$') {
            out.text += ch;
            ++i;
            continue;
        }
        if (i + 1 == n) {
            out.text += '$';
            out.complete = false;
            break;
        }
        size_t j = i + 1;
        while (j < n && text[j] >= '0' && text[j] <= '9') ++j;
        const std::string_view digits = text.substr(i + 1, j - i - 1);
        // The digits ran to the end of the text, so there is no letter at j to read: "abc$12"
        // yields "abc$".
        if (j == n) {
            out.text += '$';
            out.complete = false;
            break;
        }
        const char letter = text[j];
        // Tokens match in either case, but the letter as written is kept because `$r` and `$c` ask
        // for lower-case words.
        const char upper = (letter >= 'a' && letter <= 'z') ? char(letter - 'a' + 'A') : letter;
        const bool known = upper == 'B' || upper == 'N' || upper == 'R' || upper == 'C' || upper == 'G' ||
                           upper == 'T' || upper == 'W' || upper == 'E';
        const bool needs_subject = upper == 'N' || upper == 'R' || upper == 'C' || upper == 'G' || upper == 'T';
        // Only the `$` is written. The letter is then scanned afresh, so it is copied as plain
        // text or starts a token itself: "$$B" gives a `$` and a line break. This check also
        // guarantees a non-null subject for the cases below that dereference it.
        if (!known || (needs_subject && !subject)) {
            out.text += '$';
            out.complete = false;
            i = j;  // continue at the letter
            continue;
        }
        size_t next = j + 1;
        switch (upper) {
            case 'B': out.text += '\n'; break;
            case 'N': out.text += subject->name; break;
            case 'R': {
                const std::string_view r = race_name(subject->race);
                out.text += letter == 'r' ? lower_ascii(r) : std::string(r);
                break;
            }
            case 'C': {
                const std::string_view c = class_name(subject->class_);
                out.text += letter == 'c' ? lower_ascii(c) : std::string(c);
                break;
            }
            case 'G':
            case 'T': {
                size_t k = j + 1;
                while (k < n && text[k] == ' ') ++k;
                // Looking for either separator lets a ';' that comes before any ':' rule out a
                // choice, so a colon later in the sentence is not taken for this token's.
                const size_t sep = text.find_first_of(":;", k);
                if (sep != std::string_view::npos && text[sep] == ':') {
                    const size_t end = text.find(';', sep + 1);
                    if (end != std::string_view::npos) {
                        const std::string_view male = trim_spaces(text.substr(k, sep - k));
                        const std::string_view female = trim_spaces(text.substr(sep + 1, end - sep - 1));
                        // Any gender other than 0 takes the second word: "$g lad : lass;" gives
                        // "lad" for 0 and "lass" for 1 or 2.
                        out.text += subject->gender == 0 ? male : female;
                        next = end + 1;
                        // Leaves the switch, past the fallback that would set next back to the
                        // first word.
                        break;
                    }
                }
                next = k;  // no choice: nothing for the token
                break;
            }
            case 'W':
            case 'E': {
                uint64_t id = 0;
                for (char d : digits) {
                    id = id * 10 + uint64_t(d - '0');
                    // Tested after each digit, so the 64-bit value cannot overflow however long
                    // the number is. Anything above 4294967295 becomes id 0, the same as a token
                    // without digits.
                    if (id > 0xFFFFFFFFull) {
                        id = 0;
                        break;
                    }
                }
                uint32_t key = uint32_t(id);
                // `$E` reads the negated id modulo 2^32, so "$5E" looks up key 4294967291;
                // unsigned subtraction keeps the wrap well defined.
                if (upper == 'E') key = uint32_t(0u - key);
                fmt::format_to(std::back_inserter(out.text), "{}", int32_t(states.get(key)));
                break;
            }
            default: break;
        }
        i = next;
    }
    return out;
}

namespace {

// A store takes precedence even when it lacks a field: that field becomes 0 and the cached traits
// are not consulted. With neither source all three stay 0, which reads as no race, no class and
// male.
TextSubject subject_of(std::string name, const net::ObjectStore* store, const names::NameCache& names, uint64_t guid) {
    TextSubject s;
    s.name = std::move(name);
    if (store) {
        s.race = store->fields.unit_race().value_or(0);
        s.class_ = store->fields.unit_class().value_or(0);
        s.gender = store->fields.unit_gender().value_or(0);
    } else if (auto t = names.player_traits(guid)) {
        s.race = t->race;
        s.class_ = t->class_;
        s.gender = t->gender;
    }
    return s;
}

}  // namespace

std::optional<TextSubject> player_identity(engine::Query<const net::ObjectStore&, const net::Guid&,
                                                         engine::With<net::SelfPlayer>>& self,
                                           const names::NameCache& names, net::NetCommands* commands) {
    auto it = self.begin();
    if (it == self.end()) return std::nullopt;
    auto [store, guid] = *it;
    auto name = names.resolve_unit(guid.value, nullptr, commands);
    if (!name) return std::nullopt;
    return subject_of(std::move(*name), &store, names, guid.value);
}

std::optional<TextSubject> subject_for_guid(uint64_t guid, const net::GuidIndex& index,
                                            const engine::Query<const net::ObjectStore&>& stores,
                                            const names::NameCache& names, net::NetCommands* commands) {
    if (guid == 0) return std::nullopt;
    const net::ObjectStore* store = nullptr;
    // Either lookup may miss and leave store null; the name can still resolve from the GUID, and
    // the traits then come from the name cache.
    if (auto e = index.find(guid))
        if (auto item = stores.get(*e)) store = &std::get<0>(*item);
    auto name = names.resolve_unit(guid, store ? &store->fields : nullptr, commands);
    if (!name) return std::nullopt;
    return subject_of(std::move(*name), store, names, guid);
}

}  // namespace quarnel_app::npc_text
