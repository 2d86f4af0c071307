// Writes seed inputs that the fixture writers make, for formats whose valid files are mostly one
// fixed-size table (a WDT is 32 KiB of MAIN entries): without a valid seed the fuzzer never gets
// past the table's length check. Each seed must read before it is written, so a writer that drifts
// from its reader fails the build instead of quietly seeding garbage. Also the seeds of the targets
// that replace one file of the fixture installation (its own files, which its tests read), the
// one-row tables of the catalog target and the update messages of the object-store targets.
//   fuzz_seed_writer <folder>   writes <folder>/<target>/<name>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "quarnel_wdt/wdt.hpp"
#include "tests/fixtures/chunk_writer.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/world_packets.hpp"
#include "tests/fuzz/catalogs/catalog_tables.hpp"

namespace {

using quarnel_fixtures::ByteVec;
using quarnel_fixtures::ByteWriter;

bool write_seed(const std::filesystem::path& folder, const char* target, const std::string& name, const ByteVec& bytes) {
    std::filesystem::create_directories(folder / target);
    std::ofstream out(folder / target / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

ByteVec prefixed(uint8_t first, const ByteVec& rest) {
    ByteVec out{first};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// Each installation file that a target replaces, with the selector byte the target reads first.
bool write_installation_seeds(const std::filesystem::path& folder) {
    namespace inst = quarnel_fixtures::installation;
    std::map<std::string, ByteVec> files;
    for (const auto& a : inst::archives())
        for (const auto& f : a.files) files[f.name] = f.data;
    const std::string root(inst::kWmoPath);
    const std::string stem = root.substr(0, root.size() - 4);
    for (const auto& name : {std::string(inst::kCreatureModel), std::string(inst::kCreatureSkin), root,
                             stem + "_000.wmo", stem + "_001.wmo"})
        if (!files.contains(name)) {
            std::fprintf(stderr, "the installation has no %s\n", name.c_str());
            return false;
        }
    return write_seed(folder, "asset_m2_fuzz", "creature.m2", files[std::string(inst::kCreatureModel)]) &&
           write_seed(folder, "asset_blp_fuzz", "skin.blp", files[std::string(inst::kCreatureSkin)]) &&
           write_seed(folder, "asset_wmo_fuzz", "root.wmo", prefixed(0, files[root])) &&
           write_seed(folder, "asset_wmo_fuzz", "group0.wmo", prefixed(1, files[stem + "_000.wmo"])) &&
           write_seed(folder, "asset_wmo_fuzz", "group1.wmo", prefixed(2, files[stem + "_001.wmo"])) &&
           // The installation's tiles are larger than the fuzzer's inputs: a tile of one layer
           // without liquids stands in for them.
           write_seed(folder, "asset_adt_fuzz", "tile.adt", quarnel_fixtures::synthetic_adt_tile(32, 32, 1, false));
}

// Every catalog table with two rows: the plain one and one with a text in its second column.
bool write_catalog_seeds(const std::filesystem::path& folder) {
    for (size_t i = 0; i < quarnel_fuzz::kCatalogTableCount; ++i) {
        const auto& [name, fields] = quarnel_fuzz::kCatalogTables[i];
        quarnel_fixtures::DbcWriter w(fields);
        w.row({1});
        std::vector<quarnel_fixtures::DbcCell> second(fields, quarnel_fixtures::DbcCell(1));
        if (fields > 1) second[1] = "Name";
        w.row(second);
        if (!write_seed(folder, "catalogs_fuzz", name, prefixed(uint8_t(i), w.bytes()))) return false;
    }
    return true;
}

// Records of the object-store target (kind, u16 length, body): a player, a creature and a corpse
// created, then updated, then one destroyed.
bool write_object_seeds(const std::filesystem::path& folder) {
    namespace fx = quarnel_fixtures::world;
    fx::MovementPart living;
    living.update_flags = 0x20 | 0x40;
    fx::MovementPart still;
    still.update_flags = 0x40;
    const ByteVec created = fx::UpdateObject{}
                                .create(1, 4, living, {{0, 1}, {2, 0x19}, {4, 0x3F800000}, {131, 49}, {36, 0x01020304}})
                                .create(0xF130000100000005ull, 3, still, {{0, 5}, {2, 0x09}, {131, 100}, {133, 101}})
                                .create(0xF101000000000021ull, 7, still, {{0, 0x21}, {2, 0x81}, {12, 300}, {32, 2u << 8}})
                                .body();
    const ByteVec updated = fx::UpdateObject{}.values(0xF130000100000005ull, {{131, 7}, {36, 1}}).out_of_range({1}).body();
    const ByteVec destroyed = fx::Out{}.u64(0xF101000000000021ull).bytes;
    ByteVec records;
    auto add = [&](uint8_t kind, const ByteVec& body) {
        records.push_back(kind);
        records.push_back(uint8_t(body.size()));
        records.push_back(uint8_t(body.size() >> 8));
        records.insert(records.end(), body.begin(), body.end());
    };
    add(0, created);
    add(1, fx::compressed(updated));
    add(2, destroyed);
    // The entity-fields target: a corpse (kind 4), its block length, a creation block setting fields
    // 0, 2 and 32, then a value update of field 2.
    fx::Out fields;
    fields.u8(4).u16(38);
    fields.u8(2).u32(0x5).u32(0x1).u32(0x21).u32(0x81).u32(2u << 8);
    fields.u8(1).u32(0x4).u32(0x09);
    return write_seed(folder, "object_store_fuzz", "three_objects", records) &&
           write_seed(folder, "entity_fields_fuzz", "corpse", fields.bytes);
}

bool write_wdt(const std::filesystem::path& folder, const char* name, const ByteVec& bytes) {
    if (auto r = quarnel_wdt::WdtReader(bytes).read(); !r) {
        std::fprintf(stderr, "seed %s does not read: %s\n", name, r.error().message.c_str());
        return false;
    }
    std::filesystem::create_directories(folder / "fuzz_wdt");
    std::ofstream out(folder / "fuzz_wdt" / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // Three tiles, one at each edge case of the table (first row, middle, last entry).
    const ByteVec tiles = quarnel_fixtures::wdt_file(0, {{1, 2}, {32, 48}, {63, 63}});
    // A map that is one building: MPHD flag 1 with its name and placement.
    ByteWriter name;
    name.cstr("world/wmo/a.wmo");
    ByteWriter modf;
    modf.zeros(64);
    modf.put_f32(8, 1.5f);
    modf.put_f32(12, 2.5f);
    modf.put_f32(16, 3.5f);
    modf.put_f32(20, 90.0f);
    modf.put_u16(58, 7);
    const ByteVec building = quarnel_fixtures::concat(
        {quarnel_fixtures::wdt_file(1, {}), quarnel_fixtures::chunk("MWMO", name.data()),
         quarnel_fixtures::chunk("MODF", modf.data())});
    const bool ok = write_wdt(folder, "tiles.wdt", tiles) && write_wdt(folder, "global_wmo.wdt", building) &&
                    write_installation_seeds(folder) && write_catalog_seeds(folder) && write_object_seeds(folder);
    return ok ? 0 : 1;
}
