// Truncations and bit flips of valid archives (a fixed seed, so every run sees the same inputs):
// every mutant must open or fail with an error, and every read must end in bytes or an error,
// without a read past the data or an allocation the archive's bytes do not justify.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <optional>
#include <random>

#include "libs/quarnel_mpq/tests/scratch_dir.hpp"
#include "libs/quarnel_mpq/tests/storm_writer.hpp"
#include "quarnel_mpq/archive.hpp"
#include "tests/fixtures/alloc_budget.hpp"
#include "tests/fixtures/mpq_writer.hpp"

// The fixtures name only the fields they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using quarnel_fixtures::MpqFile;
using quarnel_fixtures::MpqStorage;

const std::vector<std::string> kNames = {"(listfile)", "zlib.txt", "raw.bin", "plain.txt", "empty.txt", "tiny", "checked.bin",
                                         "checked.txt"};

void read_everything(const std::filesystem::path& path) {
    auto archive = quarnel_mpq::Archive::open(path);
    if (!archive) {
        EXPECT_FALSE(archive.error().message().empty());
        return;
    }
    for (const auto& name : kNames) {
        auto whole = archive->read_file(name);
        if (whole) {
            // Every sector decodes to exactly its length, so a whole read is the whole file.
            EXPECT_EQ(whole->size(), archive->file_size(name).value_or(0)) << name;
        } else {
            EXPECT_FALSE(whole.error().message().empty());
        }
        auto file = archive->open_file(name);
        if (!file) continue;
        std::array<uint8_t, 700> buffer{};
        for (int i = 0; i < 200; ++i) {
            auto n = file->read(buffer);
            if (!n || *n == 0) break;
        }
    }
}

std::vector<std::vector<uint8_t>> seed_archives(const ScratchDir& dir) {
    std::vector<std::vector<uint8_t>> out;
    const auto text = quarnel_fixtures::sample_bytes(9000, 1);
    std::vector<uint8_t> noise(3000);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 2654435761u >> 13);
    const std::vector<MpqFile> files = {
        {.name = "zlib.txt", .data = text},
        {.name = "raw.bin", .data = noise, .storage = MpqStorage::Raw},
        {.name = "plain.txt", .data = text, .storage = MpqStorage::Plain},
        {.name = "empty.txt", .data = {}},
        {.name = "tiny", .data = {1, 2, 3}},
    };
    auto with_checksums = files;
    with_checksums.push_back({.name = "checked.bin", .data = noise, .storage = MpqStorage::Raw, .sector_checksums = true});
    with_checksums.push_back({.name = "checked.txt", .data = text, .sector_checksums = true});
    out.push_back(quarnel_fixtures::write_mpq(with_checksums, {.sector_shift = 1}));
    out.push_back(quarnel_fixtures::write_mpq(files, {.sector_shift = 0, .header_offset = 512, .user_data_at = 0}));
    // One made by StormLib, with its compressed listfile.
    storm::write(dir / "storm.MPQ", {{"zlib.txt", text}, {"plain.txt", text, 0, 0}, {"tiny", {1, 2, 3}}}, 1024);
    std::ifstream in(dir / "storm.MPQ", std::ios::binary);
    out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return out;
}

void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

TEST(MpqMutation, TruncatedAndBitFlippedArchivesFailCleanly) {
    ScratchDir dir;
    const auto seeds = seed_archives(dir);
    const auto path = dir / "mutant.MPQ";
    std::mt19937 rng(0x5EED1234);
    size_t mutants = 0;
    for (const auto& seed : seeds) {
        ASSERT_GT(seed.size(), 100u);
        // The seed itself reads in full.
        write_bytes(path, seed);
        auto archive = quarnel_mpq::Archive::open(path);
        ASSERT_TRUE(archive) << archive.error().message();
        ASSERT_TRUE(archive->read_file("zlib.txt"));

        // Where the file flagged with sector checksums lies (its offset table, sectors and
        // checksum words), for mutants whose only damage is inside its run.
        std::optional<std::pair<uint64_t, uint64_t>> checked;
        if (auto entry = archive->index().find("checked.bin")) {
            const uint64_t from = archive->index().header_position + entry->file_position;
            checked.emplace(from, from + entry->stored_size);
        }
        std::vector<std::vector<uint8_t>> variants;
        for (int i = 0; checked && i < 150; ++i) {
            auto v = seed;
            const int flips = 1 + int(rng() % 3);
            for (int f = 0; f < flips; ++f) v[checked->first + rng() % (checked->second - checked->first)] ^= uint8_t(1u << (rng() % 8));
            variants.push_back(std::move(v));
        }
        for (size_t len = 0; len < seed.size(); len += 1 + len / 16) variants.emplace_back(seed.begin(), seed.begin() + ptrdiff_t(len));
        for (int i = 0; i < 600; ++i) {
            auto v = seed;
            const int flips = 1 + int(rng() % 4);
            for (int f = 0; f < flips; ++f) {
                // Half the flips land in the header and the tables at the end, where a bit decides most.
                const size_t at = (rng() % 2 == 0) ? rng() % v.size() : v.size() - 1 - rng() % std::min<size_t>(v.size(), 400);
                v[at] ^= uint8_t(1u << (rng() % 8));
            }
            variants.push_back(std::move(v));
        }
        for (int i = 0; i < 100; ++i) {
            // Header fields replaced by extreme words.
            auto v = seed;
            const size_t header = seed[0] == 'M' && seed[3] == 0x1A ? 0 : 512;
            const size_t field = header + 12 + 4 * (rng() % 5);
            const uint32_t word = std::array<uint32_t, 4>{0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, uint32_t(rng())}[rng() % 4];
            for (int b = 0; b < 4; ++b) v[field + b] = uint8_t(word >> (8 * b));
            variants.push_back(std::move(v));
        }
        for (const auto& v : variants) {
            write_bytes(path, v);
            quarnel_fixtures::AllocationBudget budget(v.size());
            read_everything(path);
            // Nothing is sized beyond what a few times the archive's bytes (or one zlib step) justify.
            EXPECT_LE(budget.largest(), std::max<size_t>(8 * v.size(), 256 * 1024)) << "mutant " << mutants;
            ++mutants;
        }
    }
    EXPECT_GT(mutants, 2000u);
}
