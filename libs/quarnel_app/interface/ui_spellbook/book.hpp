// The player's spellbook as the interface shows it, built from the spells the player knows: one tab
// per skill line valid for the player's race and class, a General tab for the rest, the spells of
// each tab in name and rank order; then the slot views with their icons, current-form marks and
// cooldowns, what changed against the last book, and which tab each newly learned spell landed in.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "quarnel_ui/script/spellbook/state.hpp"

namespace quarnel_formats::spells {
struct SpellDisplay;
class SpellCatalog;
}  // namespace quarnel_formats::spells
namespace quarnel_formats::skill_lines {
class SkillLineCatalog;
}
namespace quarnel_app::spell::cooldowns {
class Cooldowns;
}

namespace quarnel_app::ui_spellbook {

using quarnel_formats::skill_lines::SkillLineCatalog;
using quarnel_formats::spells::SpellCatalog;
using quarnel_formats::spells::SpellDisplay;
using quarnel_ui::script::spellbook::SpellBookState;
using quarnel_ui::script::spellbook::SpellSlotView;

// The tab of every spell without a skill line of its own.
inline constexpr std::string_view kGeneralTab = "General";
inline constexpr std::string_view kGeneralTexture = "Interface\\Icons\\Ability_Kick";

// (name, rank number, rank text): the ranks of one spell stand in numeric order, "Rank 10" after
// "Rank 9".
using SortKey = std::tuple<std::string, uint64_t, std::string>;

// The rank number is the first run of decimal digits in the rank text (0 without one); a run too
// long for 64 bits reads as the largest value.
[[nodiscard]] SortKey spell_sort_key_of(std::string_view name, const std::optional<std::string>& rank);
// A spell the catalog does not know sorts with an empty name and no rank.
[[nodiscard]] SortKey spell_sort_key(const SpellCatalog& spells, uint32_t spell);

// The book leaves out trade spells (attribute 0x20), spells hidden from books (0x80) and the
// spells of a craft window (a craft type in column 3).
[[nodiscard]] bool shown_in_book(const SpellDisplay& spell);

// Whose book it is: race and class pick the valid skill lines (0 when unknown), form marks the
// current form's spell (0 for none).
struct BookOwner {
    uint8_t race = 0;
    uint8_t klass = 0;
    uint8_t form = 0;
};

// The tab key of a spell: its skill line when that line is valid for the race and class, else 0;
// always 0 without the skill lines.
[[nodiscard]] uint32_t tab_key(uint32_t spell, const SkillLineCatalog* lines, const BookOwner& owner);

// One tab before its views are made.
struct TabRecord {
    uint32_t key = 0;  // skill line id, 0 for General
    std::string name;
    std::optional<std::string> texture;
    std::vector<uint32_t> spells;
    bool operator==(const TabRecord&) const = default;
};

// The known spells grouped into named tabs, General (key 0) first and the rest by name (equal names
// by key), the spells of each tab by `spell_sort_key`.
[[nodiscard]] std::vector<TabRecord> build_book(const std::set<uint32_t>& known, const SpellCatalog& spells,
                                                const SkillLineCatalog* lines, const BookOwner& owner);

// The weapon icon a spell shows instead of its own (the melee attack's, the ranged shot's), none for
// any other spell or when the weapon has none.
using WeaponIcon = std::function<std::optional<std::string>(const SpellDisplay&)>;

// The tab and slot views of the tabs, slots in tab order, cooldowns absent and no slot current.
[[nodiscard]] SpellBookState make_views(const std::vector<TabRecord>& tabs, const SpellCatalog& spells,
                                        const WeaponIcon& weapon_icon);

// With the player in a form, the slots whose spell applies that form are current.
void mark_current_form(SpellBookState& book, const SpellCatalog& spells, uint8_t form);

// Each slot's cooldown at `now`, its start moved onto the interface clock that read `clock_seconds`
// at `clock_at`.
void fill_cooldowns(std::vector<SpellSlotView>& slots, const SpellCatalog& spells,
                    const spell::cooldowns::Cooldowns& cooldowns, std::chrono::steady_clock::time_point now,
                    std::chrono::steady_clock::time_point clock_at, double clock_seconds);
void fill_cooldowns(SpellBookState& book, const SpellCatalog& spells, const spell::cooldowns::Cooldowns& cooldowns,
                    std::chrono::steady_clock::time_point now, std::chrono::steady_clock::time_point clock_at,
                    double clock_seconds);

// Whether two slot lists read differently in a book: the slot count, or a slot's spell, name, rank,
// texture or passive mark. Cooldowns, autocast states and current marks do not count.
[[nodiscard]] bool listing_changed(const std::vector<SpellSlotView>& was, const std::vector<SpellSlotView>& now);

// What a new book changes for the interface: the book (tabs, or a slot's spell, name, rank,
// texture or passive mark, or the slot count) and the ring of current casts (a current mark or
// the slot count). Cooldowns alone change neither.
struct BookChanges {
    bool book = false;
    bool ring = false;
};
[[nodiscard]] BookChanges book_changes(const SpellBookState& was, const SpellBookState& now);

// The 1-based tab each learned spell landed in, in learning order, as (spell, tab); spells the book
// does not show and spells whose tab is missing are left out.
[[nodiscard]] std::vector<std::pair<uint32_t, uint32_t>> tab_flashes(const std::vector<uint32_t>& learned,
                                                                     const std::vector<TabRecord>& tabs,
                                                                     const SpellCatalog& spells,
                                                                     const SkillLineCatalog* lines,
                                                                     const BookOwner& owner);

}  // namespace quarnel_app::ui_spellbook
