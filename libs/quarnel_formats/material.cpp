/*
 * Keeps the flags and foley sound of each Material.dbc row in two maps keyed by material id, and
 * answers the sound queries from them.
 */
#include "quarnel_formats/material.hpp"

namespace quarnel_formats::material {

table::Schema material_schema() {
    table::Schema s("Material");
    for (const char* name : {"ID", "Flags", "FoleySoundID"}) s.add_field(name, table::FieldType::U32);
    return s;
}

MaterialCatalog MaterialCatalog::from_records(const table::RecordSet& set) {
    MaterialCatalog c;
    c.foley_.reserve(set.size());
    c.flags_.reserve(set.size());
    for (const auto r : set.records()) {
        auto id = table::id_of(r);
        if (!id) continue;
        // The indices follow material_schema, Flags 1 and FoleySoundID 2, so reordering fields
        // there changes what is stored here.
        c.foley_.insert(*id, table::u32(r, 2));
        c.flags_.insert(*id, table::u32(r, 1));
    }
    return c;
}

std::optional<uint32_t> MaterialCatalog::foley_kit(uint32_t id) const {
    const uint32_t* kit = foley_.get(id);
    // A stored 0 means no sound and is reported just like an unknown id.
    if (kit == nullptr || *kit == 0) return std::nullopt;
    return *kit;
}

bool MaterialCatalog::is_metal(uint32_t id) const {
    const uint32_t* f = flags_.get(id);
    return f && (*f & 0x1u);
}

uint32_t MaterialCatalog::armor_impact_slot(uint32_t id) const {
    const uint32_t* f = flags_.get(id);
    if (f == nullptr) return 0;
    // 0x2 is tested first and wins when both bits are set: flags 0x6 give 2, 0x4 gives 1 and 0x1
    // gives 0.
    if (*f & 0x2u) return 2;
    return (*f & 0x4u) ? 1 : 0;
}

engine::Result<MaterialCatalog> load_material_catalog(const chain::Chain& chain) {
    auto set = table::load(chain, "DBFilesClient\\Material.dbc", "reading Material.dbc", material_schema(), "Material");
    if (!set) return std::unexpected(std::move(set.error()));
    return MaterialCatalog::from_records(*set);
}

}  // namespace quarnel_formats::material
