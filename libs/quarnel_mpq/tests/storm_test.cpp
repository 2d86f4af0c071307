// The reader against archives written by StormLib: sector sizes, zlib, raw and plain files, the
// refused encodings, delete markers and one name in two locales.
#include <gtest/gtest.h>

// The cases name only the fields they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <fmt/format.h>
#include <fstream>

#include "libs/quarnel_mpq/tests/scratch_dir.hpp"
#include "quarnel_bytes/cursor.hpp"
#include "libs/quarnel_mpq/tests/storm_writer.hpp"
#include "quarnel_mpq/archive.hpp"
#include "quarnel_mpq/crypt.hpp"
#include "tests/fixtures/mpq_writer.hpp"

namespace {

using quarnel_mpq::Archive;
using quarnel_mpq::ErrorKind;

// Builds file contents in memory, has storm::write pack them into a fresh ScratchDir, opens the
// result with Archive and compares what comes back with the input. Contents are fetched in two
// ways: read_file gives the whole file at once, and open_file gives a handle that stream_all
// drains in chunks. Refusal cases check the error text, so a change of wording shows up here. One
// case edits the archive's bytes directly and another changes it through StormLib; both finish
// writing before Archive opens the result.
std::vector<uint8_t> noise(size_t size, uint32_t seed) {
    std::vector<uint8_t> out(size);
    // A xorshift state of zero stays zero, which would turn the noise into compressible zeros.
    // Setting the low bit rules that out, at the price that seeds 2 and 3 give the same bytes.
    uint32_t x = seed | 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = uint8_t(x);
    }
    return out;
}

// Gathers reads until one returns 0 bytes. A read may fill less than the buffer, so just the first
// *n bytes are kept. On an error it records a failure and returns what it has so far.
std::vector<uint8_t> stream_all(quarnel_mpq::ArchiveFile& file, size_t chunk) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(chunk);
    while (true) {
        auto n = file.read(buffer);
        // EXPECT, because gtest's ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_TRUE(n.has_value()) << (n ? "" : n.error().text);
        if (!n || *n == 0) break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + ptrdiff_t(*n));
    }
    return out;
}

TEST(StormArchive, ReadsEveryStorageAtEverySectorSize) {
    for (const DWORD sector_size : {512u, 4096u, 65536u}) {
        SCOPED_TRACE(sector_size);
        ScratchDir dir;
        std::vector<storm::File> files;
        // Sizes on both sides of a sector boundary, plus a half-filled last sector: for 4096 these
        // are 4095, 4096, 4097 and 14336 (three and a half sectors). The size goes into the file
        // name, so the values must differ from one another to keep the names unique.
        for (const size_t size : {size_t(0), size_t(1), size_t(sector_size - 1), size_t(sector_size),
                                  size_t(sector_size + 1), size_t(sector_size) * 7 / 2, size_t(200000)}) {
            files.push_back({"Data\\zlib_" + std::to_string(size) + ".txt", quarnel_fixtures::sample_bytes(size, uint32_t(size))});
            // Noise does not shrink, so its sectors are stored raw behind an offset table.
            files.push_back({"Data\\raw_" + std::to_string(size) + ".bin", noise(size, uint32_t(size + 7))});
            // The two zeros are the flags and the compression: no compression flag is set.
            files.push_back({"Data\\plain_" + std::to_string(size) + ".bin", quarnel_fixtures::sample_bytes(size, 3), 0, 0});
        }
        storm::write(dir / "a.MPQ", files, sector_size);
        auto archive = Archive::open(dir / "a.MPQ");
        ASSERT_TRUE(archive) << archive.error().message();
        EXPECT_EQ(archive->index().sector_size, sector_size);
        for (const auto& f : files) {
            SCOPED_TRACE(f.name);
            auto bytes = archive->read_file(f.name);
            ASSERT_TRUE(bytes) << bytes.error().message();
            EXPECT_EQ(*bytes, f.data);
            EXPECT_EQ(archive->file_size(f.name), f.data.size());
            auto file = archive->open_file(f.name);
            ASSERT_TRUE(file);
            // 1000 divides none of the three sector sizes, so chunks cross sector boundaries in
            // the larger files.
            EXPECT_EQ(stream_all(*file, 1000), f.data);
        }
        auto listfile = archive->read_file("(listfile)");
        ASSERT_TRUE(listfile) << listfile.error().message();
        // Size 1 is in the list for all sector sizes, so this name is always present. The ".txt"
        // keeps longer names such as zlib_1792.txt from matching.
        EXPECT_NE(std::string(listfile->begin(), listfile->end()).find("Data\\zlib_1.txt"), std::string::npos);
    }
}

TEST(StormArchive, SectorChecksumsAreNotRead) {
    ScratchDir dir;
    const DWORD crc = MPQ_FILE_COMPRESS | MPQ_FILE_SECTOR_CRC;
    const std::vector<storm::File> files = {
        {"zlib.txt", quarnel_fixtures::sample_bytes(4096 * 3 + 5, 1), crc},
        {"raw.bin", noise(4096 * 2 + 300, 2), crc},  // raw sectors
        // Three hundred equal checksums: StormLib compresses the checksum table itself.
        {"zeros.bin", std::vector<uint8_t>(4096 * 300, 0), crc},
        {"one.txt", {7}, crc},
        {"empty.txt", {}, crc},
    };
    storm::write(dir / "a.MPQ", files);
    auto archive = Archive::open(dir / "a.MPQ");
    ASSERT_TRUE(archive) << archive.error().message();
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const auto entry = archive->index().find(f.name);
        ASSERT_TRUE(entry);
        // An empty file has no sectors to checksum, so the flag is not demanded of it.
        if (!f.data.empty()) {
            EXPECT_NE(entry->flags & MPQ_FILE_SECTOR_CRC, 0u);
        }
        auto bytes = archive->read_file(f.name);
        ASSERT_TRUE(bytes) << bytes.error().message();
        EXPECT_EQ(*bytes, f.data);
        auto file = archive->open_file(f.name);
        ASSERT_TRUE(file) << file.error().message();
        EXPECT_EQ(stream_all(*file, 1000), f.data);
    }

    // One byte of sector 1 changed in each file reads as its sector says, whatever the recorded
    // checksum: the raw sector gives the changed byte, a zlib stream fails its own header check
    // (naming the file), while sector 0 still streams.
    std::ifstream in(dir / "a.MPQ", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<uint8_t> original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& f : files) {
        // The damaged byte is number 4097 of the contents, so a file needs at least 4098 bytes.
        // This leaves out one.txt and empty.txt.
        if (f.data.size() <= 4096 + 1) continue;
        SCOPED_TRACE(f.name);
        // Used directly as an offset in the file, which relies on the archive header sitting at
        // byte 0.
        const uint32_t start = archive->index().find(f.name)->file_position;
        // The file's data opens with a table of 32-bit sector offsets counted from that same
        // start, so the word at +4 tells where sector 1 begins.
        const uint32_t sector1 = quarnel_bytes::load_u32(original.data() + start + 4);
        std::vector<uint8_t> damaged = original;
        // In a compressed sector byte 0 names the codec and byte 1 starts the zlib header. That
        // header, read as a big-endian 16-bit number, must be a multiple of 31; flipping 0x40 in
        // its high byte moves it by 16384, which is not one, so the check has to fail.
        damaged[start + sector1 + 1] ^= 0x40;
        {
            // The inner scope closes the stream, so the bytes are written out before Archive opens
            // the file.
            std::ofstream out(dir / "b.MPQ", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));
        }
        auto bad = Archive::open(dir / "b.MPQ");
        ASSERT_TRUE(bad);
        auto r = bad->read_file(f.name);
        auto file = bad->open_file(f.name);
        ASSERT_TRUE(file);
        // One sector long, so the first read covers the intact sector 0 and the second starts at
        // the damaged one.
        std::vector<uint8_t> buffer(4096);
        EXPECT_EQ(file->read(buffer), 4096u);
        auto n = file->read(buffer);
        if (f.name == "raw.bin") {
            std::vector<uint8_t> changed = f.data;
            changed[4096 + 1] ^= 0x40;
            ASSERT_TRUE(r) << r.error().message();
            EXPECT_EQ(*r, changed);
            ASSERT_TRUE(n);
            EXPECT_EQ(buffer[1], changed[4096 + 1]);
            continue;
        }
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind(), ErrorKind::Decompress);
        EXPECT_EQ(r.error().message(), fmt::format("decompress: {}: zlib: incorrect header check", f.name));
        ASSERT_FALSE(n);
        // Streaming reports the same full text as the whole read, file name included.
        EXPECT_EQ(n.error().text, r.error().message());
    }
}

TEST(StormArchive, RefusesEncodingsOutsideTheEnvelope) {
    struct Case {
        storm::File file;
        ErrorKind kind;
        std::string message;
    };
    const auto text = quarnel_fixtures::sample_bytes(10000, 5);
    // The first two are refused by sector codec, the last two by a file flag although their codec,
    // zlib, is one the reader supports.
    const std::vector<Case> cases = {
        {{"imploded.txt", text, MPQ_FILE_IMPLODE, 0}, ErrorKind::Unsupported,
         "unsupported (outside 1.12.1 envelope): imploded.txt: sector codec 0x08 not yet implemented"},
        {{"bzip2.txt", text, MPQ_FILE_COMPRESS, MPQ_COMPRESSION_BZIP2}, ErrorKind::Unsupported,
         "unsupported (outside 1.12.1 envelope): bzip2.txt: sector codec 0x10 not yet implemented"},
        {{"encrypted.txt", text, MPQ_FILE_COMPRESS | MPQ_FILE_ENCRYPTED, MPQ_COMPRESSION_ZLIB}, ErrorKind::Unsupported,
         "unsupported (outside 1.12.1 envelope): encrypted file encrypted.txt"},
        {{"single.txt", text, MPQ_FILE_COMPRESS | MPQ_FILE_SINGLE_UNIT, MPQ_COMPRESSION_ZLIB}, ErrorKind::Unsupported,
         "unsupported (outside 1.12.1 envelope): single-unit file single.txt"},
    };
    ScratchDir dir;
    std::vector<storm::File> files;
    for (const auto& c : cases) files.push_back(c.file);
    storm::write(dir / "a.MPQ", files);
    auto archive = Archive::open(dir / "a.MPQ");
    // Unsupported files do not stop the archive from opening; the refusal comes when one is read.
    ASSERT_TRUE(archive) << archive.error().message();
    for (const auto& c : cases) {
        auto r = archive->read_file(c.file.name);
        ASSERT_FALSE(r) << c.file.name;
        EXPECT_EQ(r.error().kind(), c.kind);
        EXPECT_EQ(r.error().message(), c.message);
    }
}

TEST(StormArchive, FirstHashEntryServesANameInTwoLocales) {
    ScratchDir dir;
    const std::vector<uint8_t> neutral = {'n', 'e', 'u'};
    const std::vector<uint8_t> german = {'d', 'e', 'u', 't'};
    // The last field is the locale: 0 for neutral, 0x407 for German.
    storm::write(dir / "a.MPQ", {{"Sound\\hello.wav", neutral, MPQ_FILE_COMPRESS, MPQ_COMPRESSION_ZLIB, 0},
                                 {"Sound\\hello.wav", german, MPQ_FILE_COMPRESS, MPQ_COMPRESSION_ZLIB, 0x407}});
    auto archive = Archive::open(dir / "a.MPQ");
    ASSERT_TRUE(archive);
    // Both entries sit in the name's probe run; the locale word is not looked at.
    const auto& hashes = archive->index().hash_entries;
    const uint32_t a = quarnel_mpq::hash_name("Sound\\hello.wav", quarnel_mpq::HashType::NameA);
    int matches = 0;
    for (const auto& h : hashes) matches += h.name_a == a;
    // Shows that both entries really are in the table, so the read below does have two candidates.
    EXPECT_EQ(matches, 2);
    // Other case and a forward slash must still find the name.
    auto bytes = archive->read_file("sound/HELLO.wav");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, neutral);
}

TEST(StormArchive, DeleteMarkerHidesTheName) {
    ScratchDir dir;
    storm::write(dir / "patch.MPQ", {{"DBFilesClient\\Gone.dbc", {}, MPQ_FILE_DELETE_MARKER, 0},
                                     {"DBFilesClient\\Kept.dbc", {1, 2, 3}}});
    auto archive = Archive::open(dir / "patch.MPQ");
    ASSERT_TRUE(archive) << archive.error().message();
    // The marker counts as an entry, so contains is true although reading reports the file as
    // absent. Callers that need to tell the two apart ask is_delete_marker.
    EXPECT_TRUE(archive->contains("DBFilesClient\\Gone.dbc"));
    EXPECT_TRUE(archive->is_delete_marker("DBFilesClient\\Gone.dbc"));
    EXPECT_FALSE(archive->is_delete_marker("DBFilesClient\\Kept.dbc"));
    auto r = archive->read_file("DBFilesClient\\Gone.dbc");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "file not in archive: DBFilesClient\\Gone.dbc");
}

TEST(StormArchive, RemovedFileLeavesADeletedSlotThatLaterNamesProbePast) {
    ScratchDir dir;
    std::vector<storm::File> files;
    // Sizes run from 100 to 111, so a lookup that lands on another file's entry shows up as a
    // mismatch.
    for (int i = 0; i < 12; ++i) files.push_back({"f" + std::to_string(i), quarnel_fixtures::sample_bytes(100 + i, i)});
    storm::write(dir / "a.MPQ", files);
    HANDLE mpq = nullptr;
    ASSERT_TRUE(SFileOpenArchive((dir / "a.MPQ").c_str(), 0, 0, &mpq));
    for (int i = 0; i < 12; i += 2) ASSERT_TRUE(SFileRemoveFile(mpq, files[i].name.c_str(), 0));
    // StormLib must finish saving its changed tables before Archive reads the file.
    ASSERT_TRUE(SFileCloseArchive(mpq));
    auto archive = Archive::open(dir / "a.MPQ");
    ASSERT_TRUE(archive);
    for (int i = 0; i < 12; ++i) {
        auto bytes = archive->read_file(files[i].name);
        // Even names were removed and must fail. Odd ones must still be found, even where a
        // deleted slot lies in their probe run; a lookup that took such a slot for an empty one
        // would stop too early.
        if (i % 2 == 0) {
            EXPECT_FALSE(bytes) << files[i].name;
        } else {
            ASSERT_TRUE(bytes) << bytes.error().message();
            EXPECT_EQ(*bytes, files[i].data);
        }
    }
}

}  // namespace
