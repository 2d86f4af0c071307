/*
 * Loads the client's emote tables into two catalogs that are queried without further file access.
 * The first answers numeric lookups: command word to text emote, text emote to emote and voice,
 * emote to animation, flags and sounds. The second chooses a sentence for the viewer's situation
 * through a table of 16 text ids per emote and fills in the names. Both loaders give up at the
 * first table that cannot be read, and otherwise skip rows without an integer key.
 */
#include "quarnel_formats/emotes.hpp"

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats {

using dbc::FieldType;
using rows::is_int;
using rows::u32_or;

namespace {

// Builds a schema of count columns named f0, f1 and so on. Columns whose index is in strings are
// text and the others U32, so rows are read by position.
dbc::Schema f_columns(std::string_view table, size_t count, std::initializer_list<size_t> strings) {
    dbc::Schema s{std::string(table)};
    for (size_t c = 0; c < count; ++c) {
        bool text = false;
        for (size_t t : strings) text = text || t == c;
        s.add_field(fmt::format("f{}", c), text ? FieldType::String : FieldType::U32);
    }
    return s;
}

// Changes a to z only, whatever the locale; other bytes, such as those of UTF-8 letters, pass
// through. The loader and text_id must fold alike or lookups would miss.
std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return out;
}

// Keeps a missing key apart from a stored 0; callers for which 0 means nothing filter it
// themselves.
std::optional<uint32_t> find(const std::unordered_map<uint32_t, uint32_t>& map, uint32_t key) {
    auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

}  // namespace

namespace emotes {

std::optional<uint32_t> EmoteSoundCatalog::text_id(std::string_view token) const {
    auto it = text_ids.find(ascii_upper(token));
    if (it == text_ids.end()) return std::nullopt;
    return it->second;
}
// A stored 0 is reported as no emote, the same as an unknown id.
std::optional<uint32_t> EmoteSoundCatalog::text_emote(uint32_t id) const {
    auto e = find(text_emotes, id);
    if (!e || *e == 0) return std::nullopt;
    return e;
}
std::optional<uint32_t> EmoteSoundCatalog::voice(uint32_t id, uint32_t race, uint32_t sex) const {
    auto it = voices.find({id, race, sex});
    if (it == voices.end()) return std::nullopt;
    return it->second;
}
std::optional<uint32_t> EmoteSoundCatalog::event_sound(uint32_t id) const {
    auto s = find(event_sounds, id);
    if (!s || *s == 0) return std::nullopt;
    return s;
}
std::optional<uint32_t> EmoteSoundCatalog::anim(uint32_t id) const {
    auto a = find(animations, id);
    if (!a || *a == 0) return std::nullopt;
    return a;
}
// Unlike anim, this passes a stored 0 on, so a caller can tell an animation of 0 from an unknown
// emote.
std::optional<uint32_t> EmoteSoundCatalog::state_anim(uint32_t id) const { return find(animations, id); }
std::optional<uint32_t> EmoteSoundCatalog::emote_flags(uint32_t id) const { return find(flags, id); }
std::optional<uint32_t> EmoteSoundCatalog::spec_proc(uint32_t id) const { return find(special_procs, id); }
std::optional<uint32_t> EmoteSoundCatalog::posture_state(uint32_t id) const {
    // An empty optional also compares unequal to 1, so an unknown emote leaves here too.
    if (spec_proc(id) != 1u) return std::nullopt;
    return find(special_params, id);
}

// Returns a changed copy and leaves this catalog as it was. Gestures are not worked out again from
// the new flags, and sounds and special procedures carry over.
EmoteSoundCatalog EmoteSoundCatalog::with_row(uint32_t emote_id, uint32_t animation, uint32_t emote_flags) const {
    EmoteSoundCatalog out = *this;
    out.animations.insert_or_assign(emote_id, animation);
    out.flags.insert_or_assign(emote_id, emote_flags);
    return out;
}

engine::Result<EmoteSoundCatalog> load_emote_sound_catalog(const chain::Chain& chain) {
    EmoteSoundCatalog cat;
    auto texts = rows::read_table(chain, "DBFilesClient\\EmotesText.dbc", f_columns("EmotesText", 19, {1}),
                                  "EmotesText", "reading EmotesText.dbc");
    if (!texts) return std::unexpected(std::move(texts.error()));
    for (const dbc::Record r : texts->records()) {
        if (!is_int(r, 0)) continue;
        // Two tokens that differ only in ASCII case share one key, and the later row wins.
        if (auto token = dbc::str_at(*texts, r, 1)) cat.text_ids.insert_or_assign(ascii_upper(*token), r[0].raw);
        cat.text_emotes.insert_or_assign(r[0].raw, u32_or(r, 2));
    }
    auto sounds = rows::read_table(chain, "DBFilesClient\\EmotesTextSound.dbc", f_columns("EmotesTextSound", 5, {}),
                                   "EmotesTextSound", "reading EmotesTextSound.dbc");
    if (!sounds) return std::unexpected(std::move(sounds.error()));
    for (const dbc::Record r : sounds->records()) {
        // Column 0 is not used: the key is made of columns 1 to 3 and the sound is in column 4.
        if (r.size() < 5 || !is_int(r, 1) || !is_int(r, 2) || !is_int(r, 3) || !is_int(r, 4)) continue;
        cat.voices.insert_or_assign({r[1].raw, r[2].raw, r[3].raw}, r[4].raw);
    }
    auto emotes = rows::read_table(chain, "DBFilesClient\\Emotes.dbc", f_columns("Emotes", 7, {1}), "Emotes",
                                   "reading Emotes.dbc");
    if (!emotes) return std::unexpected(std::move(emotes.error()));
    // The order must match the Gesture enum, whose values index the gestures array.
    constexpr std::array<uint32_t, 5> kGestureBits = {0x8, 0x10, 0x20, 0x40, 0x100};
    for (const dbc::Record r : emotes->records()) {
        if (!is_int(r, 0)) continue;
        const uint32_t id = r[0].raw;
        const uint32_t f = u32_or(r, 3);
        for (size_t g = 0; g < kGestureBits.size(); ++g) {
            if ((f & kGestureBits[g]) == 0) continue;
            if (!cat.gestures[g]) cat.gestures[g] = id;
            // An emote counts for its first matching bit alone, even if an earlier row already
            // holds that slot. Flags 0x18 match 0x8 and so never fill the slot for 0x10.
            break;
        }
        // Each column is stored only if it is an integer, so one bad column leaves out that value
        // and not the whole emote.
        if (is_int(r, 6)) cat.event_sounds.insert_or_assign(id, r[6].raw);
        if (is_int(r, 2)) cat.animations.insert_or_assign(id, r[2].raw);
        if (is_int(r, 3)) cat.flags.insert_or_assign(id, r[3].raw);
        if (is_int(r, 4)) cat.special_procs.insert_or_assign(id, r[4].raw);
        if (is_int(r, 5)) cat.special_params.insert_or_assign(id, r[5].raw);
    }
    return cat;
}

}  // namespace emotes

namespace emote_text {

// Works in one pass and does not search inserted texts, so a name that itself contains "%s" stays
// as it is. "%s waves at %s." with A and B gives "A waves at B."
std::string fill(std::string_view templ, const std::vector<std::string_view>& texts) {
    std::string out;
    size_t next = 0;
    size_t pos = 0;
    while (next < texts.size()) {
        const size_t at = templ.find("%s", pos);
        if (at == std::string_view::npos) break;
        out += templ.substr(pos, at - pos);
        out += texts[next++];
        pos = at + 2;
    }
    out += templ.substr(pos);
    return out;
}

// Picks a slot from who acts and who is targeted, tries fallbacks until one has text in this
// locale, then fills in the names. Nothing is returned for an unknown emote, a locale above 7 or
// when no slot has text.
std::optional<std::string> EmoteTextCatalog::compose(uint32_t id, const EmoteTextRequest& r, size_t locale) const {
    auto v = variants.find(id);
    if (v == variants.end() || texts.empty() || locale > 7) return std::nullopt;
    size_t s = 0;
    bool target_is_viewer = false;
    if (r.from_player) {
        // Slots used here: 0 someone targets another, 1 someone targets the viewer, 2 the viewer
        // targets someone, 4 someone without a target, 6 the viewer without a target. Adding 8
        // gives the female form.
        s = r.target_name.empty() ? 6 : 2;
    } else if (r.target_name.empty()) {
        s = 4;
    } else if (rows::iequals(r.target_name, r.player_name)) {
        s = 1;
        target_is_viewer = true;
    }
    const size_t female = r.female ? 8 : 0;
    // Bit 2 marks the viewer as the actor, so this gives 6 for the viewer and 4 for others.
    const size_t untargeted = (s & 2) + 4;
    const std::string* templ = nullptr;
    // The same situation is tried in both forms before the target is given up. A female viewer
    // with a target tries 10, 2, 14 and 6.
    for (size_t slot : {s + female, s, untargeted + female, untargeted}) {
        auto t = texts.find(v->second[slot]);
        if (t == texts.end() || !t->second[locale]) continue;
        templ = &*t->second[locale];
        break;
    }
    if (!templ) return std::nullopt;
    std::vector<std::string_view> args;
    if (r.from_player) {
        args = {r.target_name};
    } else if (target_is_viewer) {
        args = {r.sender_name};
    } else {
        // The sender comes first, so an untargeted fallback with a single "%s" still names the
        // sender and fill ignores the target.
        args = {r.sender_name, r.target_name};
    }
    return fill(*templ, args);
}

engine::Result<EmoteTextCatalog> load_emote_text_catalog(const chain::Chain& chain) {
    EmoteTextCatalog cat;
    auto vschema = rows::schema_of("EmotesText", {{"ID"}, {"Name", FieldType::String}, {"EmoteID"}});
    rows::add_run(vschema, "EmoteText", 16, FieldType::U32);
    auto set = rows::read_table(chain, "DBFilesClient\\EmotesText.dbc", std::move(vschema), "EmotesText.dbc",
                                "reading DBFilesClient\\EmotesText.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    for (const dbc::Record r : set->records()) {
        if (!is_int(r, 0)) continue;
        std::array<uint32_t, 16> ids{};
        // The 16 text ids start at column 3, after ID, Name and EmoteID; their order is the slot
        // order compose counts on.
        for (size_t i = 0; i < 16; ++i) ids[i] = u32_or(r, 3 + i);
        cat.variants.insert_or_assign(r[0].raw, ids);
    }
    auto tschema = rows::schema_of("EmotesTextData", {{"ID"}});
    rows::add_run(tschema, "Text", 8, FieldType::String);
    tschema.add_field("Flags", FieldType::U32);
    auto data = rows::read_table(chain, "DBFilesClient\\EmotesTextData.dbc", std::move(tschema), "EmotesTextData.dbc",
                                 "reading DBFilesClient\\EmotesTextData.dbc");
    if (!data) return std::unexpected(std::move(data.error()));
    for (const dbc::Record r : data->records()) {
        if (!is_int(r, 0)) continue;
        std::array<std::optional<std::string>, 8> locales;
        // The array index is the locale number that compose receives, and a column without a
        // string leaves that locale empty.
        for (size_t i = 0; i < 8; ++i) locales[i] = dbc::str_at(*data, r, 1 + i);
        cat.texts.insert_or_assign(r[0].raw, std::move(locales));
    }
    return cat;
}

}  // namespace emote_text

}  // namespace quarnel_formats
