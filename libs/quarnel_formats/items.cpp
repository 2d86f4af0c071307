/*
 * Decodes ItemDisplayInfo.dbc into display rows keyed by id. The loader reads the table with the
 * schema, then the catalog builder runs item_display_from on each row that has an id. That
 * function addresses cells by number, so the schema's field order and those numbers have to change
 * together. Absent strings do not drop a row; they stay as empty optionals.
 */
#include "quarnel_formats/items.hpp"

#include "quarnel_m2/models/model_path.hpp"

namespace quarnel_formats::items {

// The fields take columns 0 to 22 in the order they are added, which are the numbers
// item_display_from uses.
table::Schema item_display_info_schema() {
    using FT = table::FieldType;
    table::Schema s("ItemDisplayInfo");
    s.add_field("ID", FT::U32)
        .add_field("ModelNameLeft", FT::String)
        .add_field("ModelNameRight", FT::String)
        .add_field("ModelTextureLeft", FT::String)
        .add_field("ModelTextureRight", FT::String)
        .add_field("Icon", FT::String)
        .add_field("GeosetGroup0", FT::U32)
        .add_field("GeosetGroup1", FT::U32)
        .add_field("GeosetGroup2", FT::U32)
        .add_field("Flags", FT::U32)
        .add_field("SpellVisualID", FT::U32)
        .add_field("ItemGroupSoundsID", FT::U32)
        .add_field("HelmVisMale", FT::U32)
        .add_field("HelmVisFemale", FT::U32)
        .add_field("ArmUpperTexture", FT::String)
        .add_field("ArmLowerTexture", FT::String)
        .add_field("HandTexture", FT::String)
        .add_field("TorsoUpperTexture", FT::String)
        .add_field("TorsoLowerTexture", FT::String)
        .add_field("LegUpperTexture", FT::String)
        .add_field("LegLowerTexture", FT::String)
        .add_field("FootTexture", FT::String)
        .add_field("ItemVisualID", FT::U32);
    return s;
}

ItemDisplay item_display_from(const table::RecordSet& set, const table::Record& r) {
    auto text = [&](size_t c) { return dbc::str_at(set, r, c); };
    // Keeps an absent string absent and passes a present one through model_path; the texture
    // cells, by contrast, are stored as read.
    auto model = [&](size_t c) -> std::optional<std::string> {
        auto t = text(c);
        if (!t) return std::nullopt;
        return quarnel_m2::models::model_path(*t);
    };
    ItemDisplay d;
    d.left_model = model(1);
    d.right_model = model(2);
    d.left_texture = text(3);
    d.right_texture = text(4);
    // Without an icon string the field stays unset rather than holding the bare folder prefix.
    if (auto icon = text(5)) d.icon = "Interface\\Icons\\" + *icon;
    d.geoset_groups = {table::u32(r, 6), table::u32(r, 7), table::u32(r, 8)};
    d.flags = table::u32(r, 9);
    d.spell_visual = table::u32(r, 10);
    d.group_sounds = table::u32(r, 11);
    d.helm_geoset_male = table::u32(r, 12);
    d.helm_geoset_female = table::u32(r, 13);
    // Columns 14 to 21 run from ArmUpperTexture to FootTexture, so i = 3 reads column 17,
    // TorsoUpperTexture; the array's order is the schema's order.
    for (size_t i = 0; i < 8; ++i) d.body_textures[i] = text(14 + i);
    d.item_visual = table::u32(r, 22);
    return d;
}

ItemDisplayCatalog ItemDisplayCatalog::from_records(const table::RecordSet& set) {
    ItemDisplayCatalog c;
    c.rows_.reserve(set.size());
    for (const auto r : set.records()) {
        if (auto id = table::id_of(r)) c.rows_.insert(*id, item_display_from(set, r));
    }
    return c;
}

engine::Result<ItemDisplayCatalog> load_item_display_catalog(const chain::Chain& chain) {
    constexpr std::string_view path = "DBFilesClient\\ItemDisplayInfo.dbc";
    auto set = table::load(chain, path, "reading " + std::string(path), item_display_info_schema(), "ItemDisplayInfo");
    if (!set) return std::unexpected(std::move(set.error()));
    return ItemDisplayCatalog::from_records(*set);
}

}  // namespace quarnel_formats::items
