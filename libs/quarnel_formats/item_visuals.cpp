/*
 * Builds two catalogs from client tables: one gives the effect model paths of an item visual, the
 * other an enchantment's visual, name and flags. The first joins two tables while loading, so a
 * lookup needs no second step. The number from EnchantCatalog::visual is of the kind that
 * ItemVisualCatalog::effects takes. Rows are read by column position, so the schemas and the index
 * numbers must change together.
 */
#include "quarnel_formats/item_visuals.hpp"

namespace quarnel_formats::item_visuals {

table::Schema item_visual_effects_schema() {
    table::Schema s("ItemVisualEffects");
    s.add_field("ID", table::FieldType::U32).add_field("Model", table::FieldType::String);
    return s;
}

table::Schema item_visuals_schema() {
    table::Schema s("ItemVisuals");
    s.add_field("ID", table::FieldType::U32);
    table::add_run(s, "Effect", 5, table::FieldType::U32);
    return s;
}

// Positions used by from_records: the id and four runs of three fill 0 to 12, the names 13 to 20,
// then come the name flags at 21, the visual at 22 and the flags at 23.
table::Schema spell_item_enchantment_schema() {
    using FT = table::FieldType;
    table::Schema s("SpellItemEnchantment");
    s.add_field("ID", FT::U32);
    table::add_run(s, "Effect", 3, FT::U32);
    table::add_run(s, "EffectPointsMin", 3, FT::U32);
    table::add_run(s, "EffectPointsMax", 3, FT::U32);
    table::add_run(s, "EffectArg", 3, FT::U32);
    table::add_run(s, "Name", 8, FT::String);
    s.add_field("NameFlags", FT::U32).add_field("ItemVisual", FT::U32).add_field("Flags", FT::U32);
    return s;
}

ItemVisualCatalog ItemVisualCatalog::from_tables(const table::RecordSet& effects, const table::RecordSet& visuals) {
    table::IdMap<std::string> models;
    models.reserve(effects.size());
    for (const auto r : effects.records()) {
        auto id = table::id_of(r);
        auto model = dbc::str_at(effects, r, 1);
        // An effect lacking an id or a model is not entered, so slots that refer to it stay empty.
        if (id && model) models.insert(*id, std::move(*model));
    }
    ItemVisualCatalog c;
    c.visuals_.reserve(visuals.size());
    for (const auto r : visuals.records()) {
        auto id = table::id_of(r);
        if (!id) continue;
        EffectPaths slots{};
        for (size_t i = 0; i < 5; ++i) {
            auto effect = table::integer(r, i + 1);
            // Read as signed, 0 and negative values mean an empty slot: 0xFFFFFFFF is -1 and is
            // skipped. The other effects keep their slot positions.
            if (!effect || static_cast<int32_t>(*effect) <= 0) continue;
            // The path is copied because `models` exists only during this call.
            if (const std::string* path = models.get(*effect)) slots[i] = *path;
        }
        c.visuals_.insert(*id, std::move(slots));
    }
    return c;
}

const EffectPaths* ItemVisualCatalog::effects(uint32_t id) const {
    if (static_cast<int32_t>(id) <= 0) return nullptr;
    return visuals_.get(id);
}

EnchantCatalog EnchantCatalog::from_records(const table::RecordSet& set) {
    EnchantCatalog c;
    c.flags_.reserve(set.size());
    for (const auto r : set.records()) {
        auto id = table::id_of(r);
        if (!id) continue;
        // Entered for each row with an id, even when the flags column is absent, because has_row
        // asks this map whether the enchantment exists.
        c.flags_.insert(*id, r.size() < 24 ? 0u : table::u32(r, 23));
        if (r.size() > 22) {
            // A visual of 0 is not stored, so visual() returns none for it and iter_visuals()
            // leaves it out.
            if (auto v = table::integer(r, 22); v && *v != 0) c.visuals_.insert(*id, *v);
        }
        if (auto name = dbc::str_at(set, r, 13)) c.names_.insert(*id, std::move(*name));
    }
    return c;
}

std::optional<uint32_t> EnchantCatalog::visual(uint32_t id) const {
    const uint32_t* v = visuals_.get(id);
    return v ? std::optional(*v) : std::nullopt;
}

// An unknown id counts as not binding, the same as a row with the bit clear.
bool EnchantCatalog::binds_the_item(uint32_t id) const {
    const uint32_t* f = flags_.get(id);
    return f && (*f & 0x1u);
}

bool EnchantCatalog::tooltip_hides_name(uint32_t id) const {
    const uint32_t* f = flags_.get(id);
    return f && (*f & 0x2u);
}

// Both tables must load before the join; the first failure is returned and no partial catalog is
// made.
engine::Result<ItemVisualCatalog> load_item_visual_catalog(const chain::Chain& chain) {
    constexpr std::string_view effects_path = "DBFilesClient\\ItemVisualEffects.dbc";
    auto effects = table::load(chain, effects_path, "reading " + std::string(effects_path),
                               item_visual_effects_schema(), "ItemVisualEffects");
    if (!effects) return std::unexpected(std::move(effects.error()));
    constexpr std::string_view visuals_path = "DBFilesClient\\ItemVisuals.dbc";
    auto visuals = table::load(chain, visuals_path, "reading " + std::string(visuals_path), item_visuals_schema(),
                               "ItemVisuals");
    if (!visuals) return std::unexpected(std::move(visuals.error()));
    return ItemVisualCatalog::from_tables(*effects, *visuals);
}

engine::Result<EnchantCatalog> load_enchant_catalog(const chain::Chain& chain) {
    constexpr std::string_view path = "DBFilesClient\\SpellItemEnchantment.dbc";
    auto set = table::load(chain, path, "reading " + std::string(path), spell_item_enchantment_schema(),
                           "SpellItemEnchantment");
    if (!set) return std::unexpected(std::move(set.error()));
    return EnchantCatalog::from_records(*set);
}

}  // namespace quarnel_formats::item_visuals
