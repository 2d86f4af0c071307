/*
 * Loads the package table through a schema and turns its records into rows, leaving out those that
 * package_row rejects.
 */
#include "quarnel_formats/packages.hpp"

namespace quarnel_formats::packages {

table::Schema package_schema() {
    table::Schema s("Package");
    s.add_field("F0", table::FieldType::U32)
        .add_field("F1", table::FieldType::String)
        .add_field("F2", table::FieldType::U32)
        .add_field("F3", table::FieldType::String);
    // The end is exclusive: this fills columns 4 to 11 after the four named ones.
    table::add_placeholders(s, 4, 12);
    return s;
}

std::optional<PackageRow> package_row(const table::RecordSet& set, const table::Record& r) {
    // Columns 0 and 2 are required, so fewer than three columns cannot make a row. The strings are
    // optional: one that cannot be read becomes empty and the row stays.
    if (r.size() < 3) return std::nullopt;
    auto id = table::integer(r, 0);
    auto cost = table::integer(r, 2);
    if (!id || !cost) return std::nullopt;
    return PackageRow{dbc::str_at(set, r, 1).value_or(std::string()), dbc::str_at(set, r, 3).value_or(std::string()),
                      *id, *cost};
}

std::vector<PackageRow> packages_from(const table::RecordSet& set) {
    std::vector<PackageRow> out;
    out.reserve(set.size());
    for (const auto r : set.records()) {
        if (auto row = package_row(set, r)) out.push_back(std::move(*row));
    }
    return out;
}

engine::Result<std::vector<PackageRow>> load_packages(const chain::Chain& chain) {
    auto set =
        table::load(chain, "DBFilesClient\\Package.dbc", "reading Package.dbc", package_schema(), "Package.dbc");
    // A table that fails to load passes its error on; an empty list therefore means that no record
    // was usable.
    if (!set) return std::unexpected(std::move(set.error()));
    return packages_from(*set);
}

}  // namespace quarnel_formats::packages
