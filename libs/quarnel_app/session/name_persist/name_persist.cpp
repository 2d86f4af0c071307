/*
 * Stores creature query answers as one tab-separated text file per realm and reads them back on a
 * later login. When the roster reports an entered character of another realm, select_realm saves
 * the old realm's answers, re-targets the file and fills the cache through parse_file. From then
 * on write_now, driven by a ten-second timer and by the exit hook, turns the cache into text with
 * format_file and replaces the file atomically. NameCacheFile::saved remembers the cache
 * generation last written or loaded; comparing it with NameCache::generation decides whether a
 * write is due.
 */
#include "quarnel_app/session/name_persist/name_persist.hpp"

#include <charconv>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/session/shutdown.hpp"

namespace quarnel_app::name_persist {

namespace {

// parse_file compares these four as exact text, so changing one of them makes existing files be
// discarded as a whole. A change to the record columns needs a new kVersion, or old lines would be
// read into the wrong fields.
constexpr std::string_view kMagic = "quarnel-namecache";
constexpr std::string_view kVersion = "2";
constexpr std::string_view kBuild = "5875";
constexpr std::string_view kLocale = "enUS";

// Returns at least one field, even for an empty line, so callers may read index 0 unchecked. A
// trailing tab yields an empty last field: "a\t" gives "a" and "". The views point into the
// caller's text.
std::vector<std::string_view> split_tabs(std::string_view line) {
    std::vector<std::string_view> out;
    for (;;) {
        const size_t tab = line.find('\t');
        out.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return out;
        line.remove_prefix(tab + 1);
    }
}

// The whole field must be a decimal number that fits: "", "12x", "-1" and "4294967296" all give
// nothing.
std::optional<uint32_t> parse_u32(std::string_view s) {
    uint32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

}  // namespace

// The result holds no raw tab or line break, which split_tabs and next_line rely on. The backslash
// is doubled so that a name containing a literal backslash and "t" is not read back as a tab.
std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end has no partner to read and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            default:  // an unknown escape stays as written
                out += '\\';
                out += text[i];
        }
    }
    return out;
}

std::string format_file(std::string_view realm, const Creatures& creatures) {
    std::string out = fmt::format("{}\t{}\t{}\t{}\t{}\n", kMagic, kVersion, kBuild, kLocale, escape(realm));
    for (const auto& [entry, record] : creatures.answers()) {
        // An answer without a record is saved too, as a short "c" line, so the known absence
        // survives a restart.
        if (!record) {
            out += fmt::format("c\t{}\n", entry);
            continue;
        }
        // The column order is a contract with the indexes in parse_file: name is field 9, subname
        // field 10. A missing subname leaves an empty last field, so the line still splits into
        // the 11 fields required there.
        const names::CreatureRecord& r = *record;
        out += fmt::format("C\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\n", entry, r.creature_type, r.family, r.rank,
                           r.type_flags, r.civilian ? 1 : 0, r.racial_leader ? 1 : 0, r.display_id, escape(r.name),
                           r.subname ? escape(*r.subname) : std::string());
    }
    return out;
}

std::optional<Creatures> parse_file(std::string_view text, std::string_view realm) {
    // Consumes text line by line. A last line without a line feed still counts, and a final line
    // feed adds no empty line. The stripped carriage return can't belong to a name, because escape
    // writes those as two characters.
    auto next_line = [&]() -> std::optional<std::string_view> {
        if (text.empty()) return std::nullopt;
        const size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        text = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    };
    const auto header = next_line();
    if (!header) return std::nullopt;
    const auto h = split_tabs(*header);
    // The size test comes first because it guards the indexes after it. The realm is compared in
    // full since file_token can map two names to one file: "A b" and "A-b" both become "A_b".
    if (h.size() != 5 || h[0] != kMagic || h[1] != kVersion || h[2] != kBuild || h[3] != kLocale ||
        unescape(h[4]) != realm)
        return std::nullopt;
    Creatures out;
    while (auto line = next_line()) {
        const auto f = split_tabs(*line);
        if (f[0].size() != 1) continue;
        if (f[0] == "c" && f.size() >= 2) {
            if (auto entry = parse_u32(f[1])) out.insert(*entry, std::nullopt);
        } else if (f[0] == "C" && f.size() >= 11) {
            const auto entry = parse_u32(f[1]), type = parse_u32(f[2]), family = parse_u32(f[3]),
                       rank = parse_u32(f[4]), flags = parse_u32(f[5]), display = parse_u32(f[8]);
            // One bad number drops this record alone; the rest of the file still loads.
            if (!entry || !type || !family || !rank || !flags || !display) continue;
            names::CreatureRecord r;
            r.creature_type = *type;
            r.family = *family;
            r.rank = *rank;
            r.type_flags = *flags;
            r.civilian = f[6] == "1";
            r.racial_leader = f[7] == "1";
            r.display_id = *display;
            r.name = unescape(f[9]);
            if (!f[10].empty()) r.subname = unescape(f[10]);
            out.insert(*entry, std::move(r));
        }
    }
    return out;
}

std::optional<Path> realm_file(const std::optional<Path>& home, std::string_view realm) {
    if (!home) return std::nullopt;
    return *home / "cache" / (local_state::file_token(realm) + ".tsv");
}

void write_now(NameCacheFile& file, const names::NameCache& cache) {
    // Players and pets raise the generation as well, so a write can be due although no creature
    // changed.
    if (cache.generation == file.saved || !file.path || !file.realm) return;
    const std::string text = format_file(*file.realm, cache.creatures);
    // On failure saved keeps its old value, so the next call tries again.
    if (auto r = local_state::write_atomic(*file.path, text); !r) {
        engine::log::warn("names: cannot write {}: {}", file.path->string(), r.error().message());
        return;
    }
    file.saved = cache.generation;
    engine::log::debug("names: wrote {} records to {}",
                       cache.players.answers().size() + cache.creatures.answers().size() + cache.pets.answers().size(),
                       file.path->string());
}

void select_realm(NameCacheFile& file, names::NameCache& cache, std::string_view realm,
                  const std::optional<Path>& home) {
    if (file.realm && *file.realm == realm) return;
    // What the old realm learnt since the last save goes to the old realm's file now: re-targeting
    // first would lose those answers, written to neither file.
    write_now(file, cache);
    // Read before the realm is replaced below. On the first pick, creatures already in memory stay
    // if no file loads; after a realm change they are dropped.
    const bool had_realm = file.realm.has_value();
    file.realm = std::string(realm);
    file.path = realm_file(home, realm);
    std::optional<Creatures> loaded;
    if (file.path) {
        if (auto bytes = local_state::read(*file.path)) {
            const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
            loaded = parse_file(text, realm);
            if (!loaded) engine::log::debug("names: discarding {} — header is not this build/locale/format",
                                            file.path->string());
        }
    }
    if (loaded) {
        const size_t n = loaded->answers().size();
        cache.creatures = std::move(*loaded);
        ++cache.generation;
        engine::log::debug("names: loaded {} cached records for {} from {}", n, realm, file.path->string());
    } else if (had_realm) {
        // Creature entries are the realm's own: answers kept from another realm would be shown here
        // without ever asking this realm's server, and then saved as this realm's file.
        cache.creatures = Creatures{};
        ++cache.generation;
    }
    // Taken after the increments above, so freshly loaded data isn't written straight back:
    // generation 4 becomes 5, and saved becomes 5 too.
    file.saved = cache.generation;
}

namespace {

// The roster belongs to the character screens; a program without them never picks a character.
void load_name_cache(engine::Option<engine::Res<char_select::Roster>> roster, engine::ResMut<NameCacheFile> file,
                     engine::ResMut<names::NameCache> cache) {
    if (!roster) return;
    const std::optional<CharacterIdentity> who = char_select::entered_identity((*roster).get());
    // Tested before home() is called, which would otherwise read the environment on each update
    // while the realm stays the same.
    if (!who || (file.get().realm && *file.get().realm == who->realm)) return;
    select_realm(file.edit(), cache.edit(), who->realm, local_state::home());
}

void save_name_cache(engine::Option<engine::Res<engine::FrameTime>> time, engine::ResMut<NameCacheFile> file,
                     engine::Res<names::NameCache> cache) {
    file->timer += time ? (*time)->delta_secs() : 0.0f;
    if (file->timer < 10.0f) return;
    // Reset whether or not the write succeeds, so a failing disk is retried after another ten
    // seconds, not on each frame.
    file->timer = 0;
    write_now(file.edit(), *cache);
}

}  // namespace

void NamePersistPlugin::build(engine::App& app) {
    app.world().init_resource<NameCacheFile>();
    app.world().init_resource<names::NameCache>();
    app.add_systems(engine::Update, engine::group(engine::system<&load_name_cache>("quarnel_app::name_persist::load_name_cache"),
                                                  engine::system<&save_name_cache>("quarnel_app::name_persist::save_name_cache"))
                                        .chain());
    // Catches answers that arrived after the last timed save.
    shutdown::on_app_exit(app, engine::system("quarnel_app::name_persist::save_on_exit",
                                              [](engine::ResMut<NameCacheFile> file, engine::Res<names::NameCache> cache) {
                                                  write_now(file.edit(), *cache);
                                              }));
}

}  // namespace quarnel_app::name_persist
