/*
 * Builds the spell catalog from the game's tables and answers lookups on it by spell id.
 * load_spell_catalog gathers the inputs and stops at the first one that fails; from_tables then
 * derives the flagged categories and walks the spell rows once, filling separate maps for
 * displays, taught spells, learn effects and languages. The lookups only read those maps. The
 * from_displays builders skip the tables and take ready-made maps instead.
 */
#include "quarnel_formats/spells/catalog.hpp"

#include "quarnel_formats/chain.hpp"

namespace quarnel_formats::spells {

table::Schema spell_category_schema() {
    table::Schema s("SpellCategory");
    s.add_field("ID", table::FieldType::U32).add_field("Flags", table::FieldType::U32);
    return s;
}

// Rows with fewer than two columns, or whose id or flags do not read as integers, are skipped
// rather than failing the load. Flags of 0x3 put the id in the set, flags of 0x1 do not.
CategorySet flagged_categories(const table::RecordSet& categories) {
    CategorySet out;
    for (const auto r : categories.records()) {
        if (r.size() < 2) continue;
        auto id = table::integer(r, 0);
        auto flags = table::integer(r, 1);
        if (id && flags && (*flags & 0x2)) out.insert(*id);
    }
    return out;
}

// The index is not checked: 0 to 2 reach columns 61 to 63, while 3 would already read the die
// sides in column 64.
uint32_t effect_column(const table::Record& r, size_t i) { return table::u32(r, 61 + i); }

// Effects that teach nothing leave no gap, so a position in the result is not an effect index:
// kinds 0, 36 and 44 with valid targets give two entries, the spell first.
std::vector<LearnEffect> learn_effects_of(const table::Record& r) {
    std::vector<LearnEffect> out;
    for (size_t e = 0; e < 3; ++e) {
        const uint32_t kind = effect_column(r, e);
        const uint32_t trigger = table::u32(r, 109 + e);
        const int32_t misc = table::i32(r, 106 + e);
        if (kind == 36 && trigger != 0) {
            out.push_back({LearnEffect::Kind::Spell, trigger, 0});
        } else if (kind == 44 && misc > 0) {
            // base points + die sides, wrapping as the client's 32-bit sum does.
            const auto sum = static_cast<int32_t>(static_cast<uint32_t>(table::i32(r, 76 + e)) +
                                                  static_cast<uint32_t>(table::i32(r, 64 + e)));
            // The sum is clamped before it becomes unsigned: base points 1 and die sides 1 give
            // step 2, while -5 and 1 sum to -4 and give step 0, not a huge number.
            out.push_back({LearnEffect::Kind::Skill, static_cast<uint32_t>(misc),
                           sum < 1 ? 0u : static_cast<uint32_t>(sum)});
        } else if (kind == 57 && trigger != 0) {
            out.push_back({LearnEffect::Kind::PetSpell, trigger, 0});
        }
    }
    return out;
}

SpellCatalog SpellCatalog::from_displays(Displays displays) {
    return from_displays_and_effects(std::move(displays), {});
}

SpellCatalog SpellCatalog::from_displays_and_effects(Displays displays, LearnEffects learn) {
    SpellCatalog c;
    c.displays_ = std::move(displays);
    c.learn_ = std::move(learn);
    // Walks the member, because the parameter has already been moved from.
    for (const auto& [id, effects] : c.learn_) {
        for (const auto& e : effects) {
            if (e.kind == LearnEffect::Kind::Spell) {
                c.taught_.insert(id, e.id);
                // Stops at the first Spell entry, so later ones stay in learn_ but never become
                // the taught spell.
                break;
            }
        }
    }
    return c;
}

SpellCatalog SpellCatalog::from_tables(const table::RecordSet& spells, const table::RecordSet& categories,
                                       const IconMap& icons, dispel_types::SpellDispelTypes dispel_names) {
    // Must be ready before the loop, since spell_display looks each spell's category up in it.
    const CategorySet flagged = flagged_categories(categories);
    SpellCatalog c;
    c.dispel_names_ = std::move(dispel_names);
    c.displays_.reserve(spells.size());
    for (const auto r : spells.records()) {
        auto id = table::id_of(r);
        if (!id) continue;
        for (size_t e = 0; e < 3; ++e) {
            const uint32_t trigger = table::u32(r, 109 + e);
            if (effect_column(r, e) == 36 && trigger != 0) {
                // The first row of an id decides what it teaches.
                c.taught_.insert_if_absent(*id, trigger);
                break;
            }
        }
        auto learn = learn_effects_of(r);
        // Spells that teach nothing are not stored; learn_effects answers an empty span for them.
        if (!learn.empty()) c.learn_.insert(*id, std::move(learn));
        // Only effect 0 is tested for the language kind, so its misc value is always column 106.
        if (effect_column(r, 0) == 39) {
            const int32_t misc = table::i32(r, 106);
            if (misc > 0) c.languages_.insert(*id, static_cast<uint32_t>(misc));
        }
        if (auto display = spell_display(spells, r, icons, flagged)) c.displays_.insert(*id, std::move(*display));
    }
    return c;
}

// The span views the vector inside the catalog, so it must not outlive the catalog.
std::span<const LearnEffect> SpellCatalog::learn_effects(uint32_t id) const {
    const auto* list = learn_.get(id);
    if (!list) return {};
    return *list;
}

std::optional<uint32_t> SpellCatalog::learned_spell(uint32_t id) const {
    const auto* v = taught_.get(id);
    return v ? std::optional(*v) : std::nullopt;
}

std::optional<uint32_t> SpellCatalog::declared_language(uint32_t id) const {
    const auto* v = languages_.get(id);
    return v ? std::optional(*v) : std::nullopt;
}

engine::Result<SpellCatalog> load_spell_catalog(const chain::Chain& chain) {
    auto icons = dbc::load_spell_icon_map(chain);
    if (!icons) return std::unexpected(std::move(icons.error()));
    auto dispel = dispel_types::load_spell_dispel_types(chain);
    if (!dispel) return std::unexpected(std::move(dispel.error()));
    auto categories = table::load(chain, "DBFilesClient\\SpellCategory.dbc", "reading SpellCategory.dbc",
                                  spell_category_schema(), "SpellCategory.dbc");
    if (!categories) return std::unexpected(std::move(categories.error()));
    auto spells = table::load(chain, "DBFilesClient\\Spell.dbc", "reading Spell.dbc", spell_schema(), "Spell.dbc");
    if (!spells) return std::unexpected(std::move(spells.error()));
    return SpellCatalog::from_tables(*spells, *categories, *icons, std::move(*dispel));
}

}  // namespace quarnel_formats::spells
