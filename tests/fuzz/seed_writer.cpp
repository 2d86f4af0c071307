// Writes seed inputs that the fixture writers make, for formats whose valid files are mostly one
// fixed-size table (a WDT is 32 KiB of MAIN entries): without a valid seed the fuzzer never gets
// past the table's length check. Each seed must read before it is written, so a writer that drifts
// from its reader fails the build instead of quietly seeding garbage.
//   fuzz_seed_writer <folder>   writes <folder>/<target>/<name>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "quarnel_wdt/wdt.hpp"
#include "tests/fixtures/chunk_writer.hpp"

namespace {

using quarnel_fixtures::ByteVec;
using quarnel_fixtures::ByteWriter;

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
    const bool ok = write_wdt(folder, "tiles.wdt", tiles) && write_wdt(folder, "global_wmo.wdt", building);
    return ok ? 0 : 1;
}
