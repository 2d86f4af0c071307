// The start-up catalogs over one hostile client table: every table the catalogs read holds one
// plain row in the base archive, and the table the first byte chooses is replaced, in a patch
// archive, by the rest of the input. Then every catalog loads from the chain as at start-up; each
// either fails with its message or builds from what the table holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fuzz/catalogs/catalog_tables.hpp"
#include "tests/fuzz/catalogs/every_catalog.hpp"

namespace {

std::string table_path(const char* name) { return fmt::format("DBFilesClient\\{}.dbc", name); }

// One plain row in every table, and the minimap's name list.
std::vector<quarnel_fixtures::NamedBytes> base_tables() {
    std::vector<quarnel_fixtures::NamedBytes> files;
    for (const auto& [name, fields] : quarnel_fuzz::kCatalogTables) {
        quarnel_fixtures::DbcWriter w(fields);
        w.row({1});
        files.emplace_back(table_path(name), w.bytes());
    }
    files.emplace_back("textures\\Minimap\\md5translate.trs", quarnel_fixtures::text_bytes("Azeroth\\map1_1.blp\tx.blp\n"));
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data_bytes, size_t size) {
    if (size < 1) return 0;
    const char* table = quarnel_fuzz::kCatalogTables[data_bytes[0] % quarnel_fuzz::kCatalogTableCount].first;
    // The base archive is written once; each input rewrites only the patch archive.
    static quarnel_fixtures::MemoryChain chain(base_tables());
    chain.archive("patch.MPQ", {{table_path(table), std::vector<uint8_t>(data_bytes + 1, data_bytes + size)}});
    quarnel_fuzz::load_every_catalog(chain.chain());
    return 0;
}
