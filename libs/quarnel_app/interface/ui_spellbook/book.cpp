/*
 * Builds the spellbook in stages. build_book filters the known spells, groups them by tab key and
 * sorts them; make_views flattens those tabs into one slot list with an offset and count per tab;
 * mark_current_form and fill_cooldowns then add the parts that change during play. book_changes
 * compares two finished books, and tab_flashes finds the tab of newly learned spells by the same
 * filter and key as the grouping. The functions keep no state, so callers must pass the same
 * catalogs and owner to the stages that belong together.
 */
#include "quarnel_app/interface/ui_spellbook/book.hpp"

#include <algorithm>
#include <limits>
#include <map>

#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_formats/spells/catalog.hpp"

namespace quarnel_app::ui_spellbook {

namespace book_detail {

// Bits of a spell's attributes. The trade and hidden bits keep a spell out of the book; the
// passive bit merely marks its slot.
constexpr uint32_t kAttrTradeSpell = 0x20;
constexpr uint32_t kAttrPassive = 0x40;
constexpr uint32_t kAttrHiddenFromBooks = 0x80;

// The first run of decimal digits, saturating instead of wrapping.
uint64_t first_number(std::string_view text) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto begin = std::find_if(text.begin(), text.end(), digit);
    uint64_t value = 0;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    for (auto it = begin; it != text.end() && digit(*it); ++it) {
        const uint64_t d = uint64_t(*it - '0');
        // Tests before multiplying, as the product could wrap. With 1844674407370955161 read so
        // far, a next digit of 5 still fits and gives the largest value exactly, while a 6 exceeds
        // the limit and returns that largest value.
        if (value > (kMax - d) / 10) return kMax;
        value = value * 10 + d;
    }
    return value;
}

// The tab's name and texture: General for key 0 and for a line the catalog lacks.
void name_tab(TabRecord& tab, const SkillLineCatalog* lines) {
    const auto* line = tab.key != 0 && lines ? lines->line(tab.key) : nullptr;
    if (line) {
        tab.name = line->name;
        tab.texture = line->icon;
        return;
    }
    tab.name = std::string(kGeneralTab);
    // A nonzero key the catalog lacks gets the General name but no texture, and remains a separate
    // tab.
    if (tab.key == 0) tab.texture = std::string(kGeneralTexture);
}

}  // namespace book_detail

SortKey spell_sort_key_of(std::string_view name, const std::optional<std::string>& rank) {
    const std::string rank_text = rank.value_or(std::string());
    // The text comes last to order ranks with equal numbers, such as two different texts without
    // digits, which both read as 0. A missing rank sorts like an empty one.
    return {std::string(name), book_detail::first_number(rank_text), rank_text};
}

SortKey spell_sort_key(const SpellCatalog& spells, uint32_t spell) {
    const SpellDisplay* row = spells.get(spell);
    return row ? spell_sort_key_of(row->name, row->rank) : spell_sort_key_of({}, std::nullopt);
}

bool shown_in_book(const SpellDisplay& spell) {
    using namespace book_detail;
    // Both attribute bits must be clear and the craft column zero; one of them set is enough to
    // leave the spell out.
    return (spell.attributes & (kAttrTradeSpell | kAttrHiddenFromBooks)) == 0 && spell.raw_f3 == 0;
}

uint32_t tab_key(uint32_t spell, const SkillLineCatalog* lines, const BookOwner& owner) {
    return lines ? lines->spell_tab(spell, owner.race, owner.klass) : 0;
}

std::vector<TabRecord> build_book(const std::set<uint32_t>& known, const SpellCatalog& spells,
                                  const SkillLineCatalog* lines, const BookOwner& owner) {
    // The map walks its keys in ascending order, which the stable sort of the tabs relies on to
    // leave equal names in key order.
    std::map<uint32_t, std::vector<uint32_t>> by_key;
    for (const uint32_t spell : known) {
        const SpellDisplay* row = spells.get(spell);
        // Spells unknown to the catalog are dropped here, so the later stages find a row for every
        // id when given the same catalog.
        if (!row || !shown_in_book(*row)) continue;
        by_key[tab_key(spell, lines, owner)].push_back(spell);
    }
    std::vector<TabRecord> tabs;
    tabs.reserve(by_key.size());
    for (auto& [key, ids] : by_key) {
        // Moves the ids out of the map, whose lists are not read again.
        TabRecord tab{key, {}, std::nullopt, std::move(ids)};
        book_detail::name_tab(tab, lines);
        tabs.push_back(std::move(tab));
    }
    std::stable_sort(tabs.begin(), tabs.end(), [](const TabRecord& a, const TabRecord& b) {
        // False sorts before true, so key 0 comes first whatever its name; the names decide among
        // the rest.
        return std::pair(a.key != 0, std::string_view(a.name)) < std::pair(b.key != 0, std::string_view(b.name));
    });
    for (TabRecord& tab : tabs) {
        // Builds the sort keys once per spell instead of at each comparison. The ids came from a
        // set in ascending order, so the stable sort leaves spells with equal keys in id order.
        std::vector<std::pair<SortKey, uint32_t>> keyed;
        keyed.reserve(tab.spells.size());
        for (const uint32_t spell : tab.spells) keyed.emplace_back(spell_sort_key(spells, spell), spell);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i) tab.spells[i] = keyed[i].second;
    }
    return tabs;
}

SpellBookState make_views(const std::vector<TabRecord>& tabs, const SpellCatalog& spells,
                          const WeaponIcon& weapon_icon) {
    SpellBookState book;
    book.tabs.reserve(tabs.size());
    for (const TabRecord& tab : tabs) {
        // The offset is the slot count before this tab's spells are added: tabs of 3 and 5 spells
        // get offsets 0 and 3. The count comes from the tab's id list, so it matches the slots
        // added as long as the catalog is the one build_book used.
        book.tabs.push_back({tab.name, tab.texture, uint32_t(book.slots.size()), uint32_t(tab.spells.size())});
        for (const uint32_t id : tab.spells) {
            const SpellDisplay* row = spells.get(id);
            if (!row) continue;  // build_book keeps only spells the catalog knows
            quarnel_ui::script::spellbook::SpellSlotView slot;
            slot.spell_id = id;
            slot.name = row->name;
            slot.rank = row->rank;
            // An empty function is allowed and means no weapon icons; calling it untested would
            // throw.
            std::optional<std::string> weapon = weapon_icon ? weapon_icon(*row) : std::nullopt;
            slot.texture = weapon ? std::move(weapon) : row->icon;
            slot.passive = (row->attributes & book_detail::kAttrPassive) != 0;
            book.slots.push_back(std::move(slot));
        }
    }
    return book;
}

void mark_current_form(SpellBookState& book, const SpellCatalog& spells, uint8_t form) {
    // Form 0 must stop here, or the comparison below would mark the spells whose form column is 0.
    // Existing marks are not cleared, so start from fresh views.
    if (form == 0) return;
    for (auto& slot : book.slots) {
        const SpellDisplay* row = spells.get(slot.spell_id);
        slot.current = row && row->shapeshift_form == uint32_t(form);
    }
}

// A slot without a cooldown triple is left as it was, not reset. Run this on slots from
// make_views, whose cooldowns are absent, or an ended cooldown would stay.
void fill_cooldowns(std::vector<SpellSlotView>& slots, const SpellCatalog& spells,
                    const spell::cooldowns::Cooldowns& cooldowns, std::chrono::steady_clock::time_point now,
                    std::chrono::steady_clock::time_point clock_at, double clock_seconds) {
    for (auto& slot : slots) {
        const auto info = cooldowns.info(slot.spell_id, 0, spells.get(slot.spell_id), now);
        // Measured against the instant the interface clock was read, as the action bars do, so a
        // cooldown shows the same start on the bars and in the book.
        const auto triple = info.ui_triple(clock_at, clock_seconds);
        if (!triple) continue;
        slot.cooldown = quarnel_ui::script::action::Cooldown{triple->start_ms, triple->duration_ms, triple->enabled};
    }
}

// Forwards to the overload on a bare slot list, so both give the same times.
void fill_cooldowns(SpellBookState& book, const SpellCatalog& spells, const spell::cooldowns::Cooldowns& cooldowns,
                    std::chrono::steady_clock::time_point now, std::chrono::steady_clock::time_point clock_at,
                    double clock_seconds) {
    fill_cooldowns(book.slots, spells, cooldowns, now, clock_at, clock_seconds);
}

bool listing_changed(const std::vector<SpellSlotView>& was, const std::vector<SpellSlotView>& now) {
    // The size test comes first because the loop indexes both lists by the same position. Slots
    // are compared by position, so a mere reordering counts as a change.
    if (was.size() != now.size()) return true;
    for (size_t i = 0; i < now.size(); ++i) {
        const auto& a = was[i];
        const auto& b = now[i];
        if (a.spell_id != b.spell_id || a.name != b.name || a.rank != b.rank || a.texture != b.texture ||
            a.passive != b.passive)
            return true;
    }
    return false;
}

BookChanges book_changes(const SpellBookState& was, const SpellBookState& now) {
    BookChanges changes;
    const bool counts = was.slots.size() != now.slots.size();
    changes.book = was.tabs != now.tabs || listing_changed(was.slots, now.slots);
    changes.ring = counts;
    // Skipped when the counts differ: the ring is already set to change, and the older list might
    // be too short to index.
    for (size_t i = 0; !counts && i < now.slots.size(); ++i)
        if (was.slots[i].current != now.slots[i].current) changes.ring = true;
    return changes;
}

// Expects tabs built with the same skill lines and owner; with another race or class the key could
// miss its tab or hit a different one. A spell listed twice in learned flashes twice.
std::vector<std::pair<uint32_t, uint32_t>> tab_flashes(const std::vector<uint32_t>& learned,
                                                       const std::vector<TabRecord>& tabs, const SpellCatalog& spells,
                                                       const SkillLineCatalog* lines, const BookOwner& owner) {
    std::vector<std::pair<uint32_t, uint32_t>> flashes;
    for (const uint32_t spell : learned) {
        const SpellDisplay* row = spells.get(spell);
        if (!row || !shown_in_book(*row)) continue;
        const uint32_t key = tab_key(spell, lines, owner);
        const auto it = std::find_if(tabs.begin(), tabs.end(), [key](const TabRecord& t) { return t.key == key; });
        // The distance from the start counts from 0, so the first tab is reported as 1.
        if (it != tabs.end()) flashes.emplace_back(spell, uint32_t(it - tabs.begin()) + 1);
    }
    return flashes;
}

}  // namespace quarnel_app::ui_spellbook
