// The spell catalog: every Spell.dbc row as its display, the spells, skills and pet spells each
// spell teaches, the languages language spells grant, and the dispel-type names.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_formats/spells/dispel_types.hpp"
#include "quarnel_formats/spells/display.hpp"

namespace quarnel_formats::spells {

struct LearnEffect {
    enum class Kind : uint32_t { Spell = 0, Skill = 1, PetSpell = 2 };
    Kind kind = Kind::Spell;
    // The taught spell (Spell, PetSpell) or skill (Skill).
    uint32_t id = 0;
    // The skill step of a Skill effect; 0 otherwise.
    uint32_t step = 0;

    bool operator==(const LearnEffect&) const = default;
};

using Displays = table::IdMap<SpellDisplay>;
using LearnEffects = table::IdMap<std::vector<LearnEffect>>;

class SpellCatalog {
public:
    SpellCatalog() = default;
    static SpellCatalog from_displays(Displays displays);
    // The taught-spells map comes from each spell's first Spell learn effect.
    static SpellCatalog from_displays_and_effects(Displays displays, LearnEffects learn);
    // The catalog over parsed Spell.dbc and SpellCategory.dbc tables.
    static SpellCatalog from_tables(const table::RecordSet& spells, const table::RecordSet& categories,
                                    const IconMap& icons, dispel_types::SpellDispelTypes dispel_names);

    [[nodiscard]] const SpellDisplay* get(uint32_t id) const { return displays_.get(id); }
    // Every (id, display) in file order.
    [[nodiscard]] const Displays& iter() const { return displays_; }
    [[nodiscard]] size_t size() const { return displays_.size(); }
    [[nodiscard]] std::span<const LearnEffect> learn_effects(uint32_t id) const;
    [[nodiscard]] std::optional<uint32_t> learned_spell(uint32_t id) const;
    [[nodiscard]] std::optional<uint32_t> declared_language(uint32_t id) const;
    // Every (spell id, language id) in file order.
    [[nodiscard]] const std::vector<std::pair<uint32_t, uint32_t>>& declared_languages() const {
        return languages_.entries();
    }
    [[nodiscard]] const std::string* dispel_name(const SpellDisplay& spell) const {
        return dispel_names_.get(spell.dispel_type);
    }

private:
    Displays displays_;
    table::IdMap<uint32_t> taught_;
    LearnEffects learn_;
    table::IdMap<uint32_t> languages_;
    dispel_types::SpellDispelTypes dispel_names_;
};

table::Schema spell_category_schema();
// The SpellCategory ids whose Flags have bit 0x2.
CategorySet flagged_categories(const table::RecordSet& categories);
// A row's learn effects, effects 0..2 in order.
std::vector<LearnEffect> learn_effects_of(const table::Record& r);
// The integer of column 61 + i (the effect kinds), 0 when missing or not an integer.
uint32_t effect_column(const table::Record& r, size_t i);

// Spell icons and dispel-type names first, then SpellCategory.dbc and Spell.dbc.
engine::Result<SpellCatalog> load_spell_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::spells
