/*
 * Joins the skill tables into one catalogue and answers questions about spells, ranks and the
 * rules for a race and class. from_tables fills the maps once, and the getters only read them. A
 * spell leads through its ability record to a line, and the line leads to its race and class rows,
 * of which srci_row picks the one that applies; the flag getters and spell_tab build on that
 * choice. Rank questions follow successor links forward and a reversed map backward.
 */
#include "quarnel_formats/skill_lines.hpp"

#include "quarnel_formats/chain.hpp"

namespace quarnel_formats::skill_lines {

table::Schema skill_line_schema() {
    table::Schema s("SkillLine");
    // Placeholder ranges exclude their end, so the name lands in column 3, the description in
    // column 12 and the last column is 21. from_tables reads by these numbers, so adding or
    // removing a column here shifts what it reads.
    table::add_placeholders(s, 0, 3);
    s.add_field("NameEnUs", table::FieldType::String);
    table::add_placeholders(s, 4, 12);
    s.add_field("DescEnUs", table::FieldType::String);
    table::add_placeholders(s, 13, 22);
    return s;
}

table::Schema skill_line_ability_schema() {
    table::Schema s("SkillLineAbility");
    table::add_placeholders(s, 0, 15);
    return s;
}

table::Schema skill_race_class_info_schema() {
    table::Schema s("SkillRaceClassInfo");
    table::add_placeholders(s, 0, 8);
    return s;
}

table::Schema skill_line_category_schema() {
    table::Schema s("SkillLineCategory");
    s.add_field("F0", table::FieldType::U32).add_field("F1", table::FieldType::String);
    table::add_placeholders(s, 2, 11);
    return s;
}

// Reverses the successor links: a spell 10 with successor 20 gives the entry 20 -> 10. Successor 0
// means none and makes no entry.
table::IdMap<uint32_t> previous_ranks(const table::IdMap<SlaInfo>& abilities) {
    table::IdMap<uint32_t> out;
    out.reserve(abilities.size());
    for (const auto& [spell, info] : abilities) {
        // Two spells naming one successor: the first in file order keeps it, so the answer is the
        // same on every run (the map walked here is in file order).
        if (info.successor != 0) out.insert_if_absent(info.successor, spell);
    }
    return out;
}

SkillLineCatalog SkillLineCatalog::from_tables(const table::RecordSet& lines, const table::RecordSet& abilities,
                                               const table::RecordSet* race_class,
                                               const table::RecordSet* categories,
                                               const std::unordered_map<uint32_t, std::string>& icons) {
    SkillLineCatalog c;
    c.lines_.reserve(lines.size());
    for (const auto r : lines.records()) {
        auto id = table::id_of(r);
        if (!id) continue;
        SkillLineInfo info;
        info.name = dbc::str_at(lines, r, 3).value_or(std::string());
        info.description = dbc::str_at(lines, r, 12).value_or(std::string());
        info.category = table::u32(r, 1);
        // Icon id 0, or one that the icon map does not hold, leaves the icon unset; the line
        // itself is kept.
        if (auto icon = table::integer(r, 21); icon && *icon != 0) {
            if (auto it = icons.find(*icon); it != icons.end()) info.icon = it->second;
        }
        c.lines_.insert(*id, std::move(info));
    }

    c.abilities_.reserve(abilities.size());
    for (const auto r : abilities.records()) {
        if (r.size() < 3) continue;
        auto line = table::integer(r, 1);
        auto spell = table::integer(r, 2);
        if (!line || !spell) continue;
        // The order of the columns matters: 11 goes to trivial_low and 10 to trivial_high, against
        // their order in the record.
        const SlaInfo fresh{*line, table::u32(r, 7), table::u32(r, 8), table::u32(r, 11), table::u32(r, 10)};
        SlaInfo& kept = c.abilities_.insert_if_absent(*spell, fresh);
        // A spell listed under several lines keeps its first line; only a missing successor is
        // filled in from a later record.
        if (kept.successor == 0) kept.successor = fresh.successor;
    }
    // This has to wait until all abilities are read, because a later record may still fill in a
    // successor.
    c.previous_ = previous_ranks(c.abilities_);

    if (race_class != nullptr) {
        for (const auto r : race_class->records()) {
            if (r.size() < 2) continue;
            auto line = table::integer(r, 1);
            if (!line) continue;
            // One line may have several rows. They stay in file order, which matters because
            // srci_row takes the first match.
            auto& rows = c.race_class_.insert_if_absent(*line, {});
            rows.push_back({table::u32(r, 2), table::u32(r, 3), table::u32(r, 4), table::u32(r, 5), table::u32(r, 7)});
        }
    }
    if (categories != nullptr) {
        for (const auto r : categories->records()) {
            auto id = table::id_of(r);
            if (!id) continue;
            auto name = dbc::str_at(*categories, r, 1);
            if (!name) continue;
            c.categories_.insert(*id, {std::move(*name), table::u32(r, 10)});
        }
    }
    return c;
}

std::optional<uint32_t> SkillLineCatalog::spell_to_line(uint32_t spell) const {
    const SlaInfo* a = abilities_.get(spell);
    return a ? std::optional(a->line) : std::nullopt;
}

std::optional<uint32_t> SkillLineCatalog::rank_successor(uint32_t spell) const {
    const SlaInfo* a = abilities_.get(spell);
    if (a == nullptr || a->successor == 0) return std::nullopt;
    return a->successor;
}

std::optional<uint32_t> SkillLineCatalog::previous_rank(uint32_t spell) const {
    const uint32_t* p = previous_.get(spell);
    return p ? std::optional(*p) : std::nullopt;
}

namespace {
constexpr int kRankSteps = 16;  // bounds the walks on rank chains that loop or run long
}

// Looks past ranks that are not known: with 10 -> 20 -> 30 and only 30 known, the answer for 10 is
// true. The walk starts at the successor, so knowing just the spell itself does not count when the
// chain has no loop. It gives false when the chain ends or the step limit is reached.
bool SkillLineCatalog::higher_rank_known(uint32_t spell, const KnownSpells& known) const {
    uint32_t at = spell;
    for (int step = 0; step < kRankSteps; ++step) {
        auto next = rank_successor(at);
        if (!next) return false;
        if (known.contains(*next)) return true;
        at = *next;
    }
    return false;
}

// Walks back to the first rank, then forward, keeping the last known spell it meets. With 10 -> 20
// -> 30 and {10, 20} known, asking for 30 goes back to 10 and returns 20, so the answer can be
// below the spell asked for. It is none when no rank on the walk is known.
std::optional<uint32_t> SkillLineCatalog::highest_known_rank(uint32_t spell, const KnownSpells& known) const {
    uint32_t first = spell;
    for (int step = 0; step < kRankSteps; ++step) {
        auto prev = previous_rank(first);
        // A spell that names itself as successor is its own previous rank, and stepping back would
        // make no progress.
        if (!prev || *prev == first) break;
        first = *prev;
    }
    std::optional<uint32_t> best;
    if (known.contains(first)) best = first;
    uint32_t at = first;
    for (int step = 0; step < kRankSteps; ++step) {
        auto next = rank_successor(at);
        if (!next) break;
        if (known.contains(*next)) best = *next;
        at = *next;
    }
    return best;
}

// Finds the first row of the line whose masks admit both race and class. The pointer leads into
// the catalogue, so it must not outlive it.
const SrciRow* SkillLineCatalog::srci_row(uint32_t line, uint8_t race, uint8_t cls) const {
    // Ids count from 1 and mask bits from 0: race 3 becomes 2 and tests bit 0x4. Id 0 wraps to 255
    // and fails the range check, which also keeps the shifts below the 32 bits of the mask.
    const auto r = static_cast<uint8_t>(race - 1);
    const auto k = static_cast<uint8_t>(cls - 1);
    if (r > 31 || k > 31) return nullptr;
    const auto* rows = race_class_.get(line);
    if (rows == nullptr) return nullptr;
    for (const auto& row : *rows) {
        const bool race_ok = row.race_mask == 0 || ((row.race_mask >> r) & 1u);
        const bool class_ok = row.class_mask == 0 || ((row.class_mask >> k) & 1u);
        if (race_ok && class_ok) return &row;
    }
    return nullptr;
}

std::optional<RaceClass> SkillLineCatalog::race_class(uint32_t line, uint8_t race, uint8_t cls) const {
    const SrciRow* row = srci_row(line, race, cls);
    if (row == nullptr) return std::nullopt;
    return RaceClass{row->flags, row->min_level, row->skill_cost_index};
}

bool SkillLineCatalog::abandonable(uint32_t line, uint8_t race, uint8_t cls) const {
    const SrciRow* row = srci_row(line, race, cls);
    return row != nullptr && (row->flags & 0x020) != 0;
}

bool SkillLineCatalog::mono_value(uint32_t line, uint8_t race, uint8_t cls) const {
    const SrciRow* row = srci_row(line, race, cls);
    return row != nullptr && (row->flags & 0x400) != 0;
}

// Needs a matching row with both bits clear, so a line for which mono_value is true never
// announces. Without a row the answer is false, as with the other flag getters.
bool SkillLineCatalog::announces_skill_ups(uint32_t line, uint8_t race, uint8_t cls) const {
    const SrciRow* row = srci_row(line, race, cls);
    return row != nullptr && (row->flags & (0x002 | 0x400)) == 0;
}

// Gives the line under which the spell is listed, or 0 when it has no ability record or the line
// is barred for this race and class.
uint32_t SkillLineCatalog::spell_tab(uint32_t spell, uint8_t race, uint8_t cls) const {
    const SlaInfo* a = abilities_.get(spell);
    if (a == nullptr) return 0;
    // Tested here as well, because srci_row returns null both for ids out of range and for a line
    // without a fitting row. The first case skips the filter and returns the line, as does an
    // empty rule table; the second must give 0.
    const bool in_range = static_cast<uint8_t>(race - 1) <= 31 && static_cast<uint8_t>(cls - 1) <= 31;
    if (in_range && !race_class_.empty()) {
        const SrciRow* row = srci_row(a->line, race, cls);
        // Bit 0x080 on the matching row hides the line just as a missing row does.
        if (row == nullptr || (row->flags & 0x080)) return 0;
    }
    return a->line;
}

engine::Result<SkillLineCatalog> load_skill_line_catalog(const chain::Chain& chain) {
    auto icons = dbc::load_spell_icon_map(chain);
    // Icons, lines and abilities are required, and the first of them to fail ends the load with
    // its error.
    if (!icons) return std::unexpected(std::move(icons.error()));
    auto lines = table::load(chain, "DBFilesClient\\SkillLine.dbc", "reading SkillLine.dbc", skill_line_schema(),
                             "SkillLine.dbc");
    if (!lines) return std::unexpected(std::move(lines.error()));
    auto abilities = table::load(chain, "DBFilesClient\\SkillLineAbility.dbc", "reading SkillLineAbility.dbc",
                                 skill_line_ability_schema(), "SkillLineAbility.dbc");
    if (!abilities) return std::unexpected(std::move(abilities.error()));
    // The two optional tables: without them the getters answer none, false or the unfiltered line.
    auto race_class = table::load(chain, "DBFilesClient\\SkillRaceClassInfo.dbc", "reading SkillRaceClassInfo.dbc",
                                  skill_race_class_info_schema(), "SkillRaceClassInfo.dbc");
    auto categories = table::load(chain, "DBFilesClient\\SkillLineCategory.dbc", "reading SkillLineCategory.dbc",
                                  skill_line_category_schema(), "SkillLineCategory.dbc");
    // A failed optional table is passed as null and its error is dropped. The pointers refer to
    // locals, which live until from_tables has returned.
    return SkillLineCatalog::from_tables(*lines, *abilities, race_class ? &*race_class : nullptr,
                                         categories ? &*categories : nullptr, *icons);
}

}  // namespace quarnel_formats::skill_lines
