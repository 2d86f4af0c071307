// The start-up catalogs over damaged client tables: each table in turn, truncated, bit-flipped and
// given lying header words, replaces its plain copy through a patch archive, and every catalog
// loads from the chain. Nothing may crash, and what the loads build beyond a clean start-up stays
// within the damaged table's allocation budget.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "tests/fixtures/alloc_budget.hpp"
#include "tests/fixtures/chunk_writer.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fuzz/catalogs/catalog_tables.hpp"
#include "tests/fuzz/catalogs/every_catalog.hpp"

namespace {

using quarnel_fixtures::DbcCell;

std::string table_path(const char* name) { return fmt::format("DBFilesClient\\{}.dbc", name); }

// Two rows: the plain one, and one of ones with a text in its second column.
std::vector<uint8_t> two_rows(uint32_t fields) {
    quarnel_fixtures::DbcWriter w(fields);
    w.row({1});
    std::vector<DbcCell> second(fields, DbcCell(1));
    if (fields > 1) second[1] = "Name";
    w.row(second);
    return w.bytes();
}

TEST(CatalogsMutation, DamagedTablesStayWithinTheirBudget) {
    std::vector<quarnel_fixtures::NamedBytes> base;
    for (const auto& [name, fields] : quarnel_fuzz::kCatalogTables) base.emplace_back(table_path(name), two_rows(fields));
    base.emplace_back("textures\\Minimap\\md5translate.trs", quarnel_fixtures::text_bytes("Azeroth\\map1_1.blp\tx.blp\n"));
    quarnel_fixtures::MemoryChain data(base);
    for (const auto& [name, fields] : quarnel_fuzz::kCatalogTables) {
        const std::vector<uint8_t> table = two_rows(fields);
        // A clean start-up with this table in the patch is the fixed cost every damaged copy adds to.
        data.archive("patch.MPQ", {{table_path(name), table}});
        size_t clean = 0;
        {
            quarnel_fixtures::AllocationBudget probe(0, size_t(1) << 40);
            quarnel_fuzz::load_every_catalog(data.chain());
            clean = probe.total();
        }
        // Every load reads all the tables, so each table gets a sample of its damaged copies: every
        // eighth truncation and every flipped or overwritten copy.
        const auto damaged = quarnel_fixtures::mutations(table, 0xca7 + fields, 12);
        for (size_t i = 0; i < damaged.size(); i += damaged.size() - i > 12 ? 8 : 1) {
            const auto& m = damaged[i];
            data.archive("patch.MPQ", {{table_path(name), m}});
            SCOPED_TRACE(name);
            quarnel_fixtures::AllocationBudget budget(m.size(), clean);
            quarnel_fuzz::load_every_catalog(data.chain());
        }
    }
}

}  // namespace
