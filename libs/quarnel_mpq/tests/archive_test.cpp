// The reader against hand-made archives: header search, name lookup, sector decoding and every
// refusal of a damaged archive, with the exact texts.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <fmt/format.h>
#include <thread>
#include <zlib.h>

// The cases name only the fields they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "libs/quarnel_mpq/tests/scratch_dir.hpp"
#include "quarnel_mpq/archive.hpp"
#include "quarnel_mpq/crypt.hpp"
#include "tests/fixtures/alloc_budget.hpp"
#include "tests/fixtures/mpq_writer.hpp"

namespace {

using quarnel_fixtures::MpqFile;
using quarnel_fixtures::MpqOptions;
using quarnel_fixtures::MpqStorage;
using quarnel_mpq::Archive;
using quarnel_mpq::ErrorKind;
using quarnel_mpq::SeekFrom;

// One archive on disk together with the answer to opening it. Members are destroyed in reverse
// order, so the archive goes before the scratch folder its file lies in.
struct Written {
    ScratchDir dir;
    std::filesystem::path path;
    // Holds a placeholder error until write() assigns what Archive::open answered.
    quarnel_mpq::Result<Archive> archive = std::unexpected(quarnel_mpq::Error::no_header());
};

// Writes the files into a new archive and opens it. The answer to opening is stored unchecked,
// because some cases expect a refusal; a test must look at w->archive before it uses the value.
std::unique_ptr<Written> write(const std::vector<MpqFile>& files, const MpqOptions& options = {}) {
    auto w = std::make_unique<Written>();
    w->path = w->dir / "test.MPQ";
    quarnel_fixtures::write_mpq_file(w->path, files, options);
    w->archive = Archive::open(w->path);
    return w;
}

std::vector<uint8_t> zlib(const std::vector<uint8_t>& data) {
    // bound goes in as the room available and comes back as the length written, so the vector is
    // cut to it afterwards.
    uLongf bound = compressBound(uLong(data.size()));
    std::vector<uint8_t> out(bound);
    compress2(out.data(), &bound, data.data(), uLong(data.size()), 9);
    out.resize(bound);
    return out;
}

// The string_view takes its length from the literal's first zero byte, so the terminator is not
// part of the content.
std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(MpqCipher, HashesMatchTheFormatsPublishedValues) {
    // Both keys are written out as literals in crypt.hpp; hashing the names here ties those
    // literals to hash_name, so a slip in either one shows.
    EXPECT_EQ(quarnel_mpq::hash_name("(hash table)", quarnel_mpq::HashType::FileKey), quarnel_mpq::kHashTableKey);
    EXPECT_EQ(quarnel_mpq::hash_name("(block table)", quarnel_mpq::HashType::FileKey), quarnel_mpq::kBlockTableKey);
    EXPECT_EQ(quarnel_mpq::hash_name("", quarnel_mpq::HashType::NameA), 0x7FED7FEDu);
    EXPECT_EQ(quarnel_mpq::crypt_table()[0], 0x55C636E2u);
}

TEST(MpqCipher, RunsAndPairsDecryptAsTheWholeTable) {
    // Two tables decrypted together, each in two runs of uneven lengths, against each decrypted whole.
    std::vector<uint32_t> first_table(23), second_table(17);
    for (size_t i = 0; i < first_table.size(); ++i) first_table[i] = uint32_t(i * 2654435761u);
    for (size_t i = 0; i < second_table.size(); ++i) second_table[i] = uint32_t(i * 40503u + 7);
    // The reference results: each table is copied before it is touched and decrypted in a single
    // call.
    std::vector<uint32_t> first_whole = first_table, second_whole = second_table;
    quarnel_mpq::decrypt_words(first_whole, quarnel_mpq::kHashTableKey);
    quarnel_mpq::decrypt_words(second_whole, quarnel_mpq::kBlockTableKey);
    struct Case {
        size_t first_split, second_split;
    };
    // The splits mix equal, unequal and empty runs. 0/0 makes the first call empty for both
    // tables; 2/17 finishes the 17-word table in the first call and gives it an empty run in the
    // second, while the 23-word table goes on with its remaining 21 words.
    for (const Case c : {Case{0, 0}, Case{5, 5}, Case{2, 17}, Case{23, 3}, Case{11, 0}}) {
        SCOPED_TRACE(fmt::format("split {} / {}", c.first_split, c.second_split));
        std::vector<uint32_t> first = first_table, second = second_table;
        // New states for each case: a Decryptor carries its seeds from run to run, so a reused one
        // would continue the previous case's table.
        quarnel_mpq::Decryptor a(quarnel_mpq::kHashTableKey), b(quarnel_mpq::kBlockTableKey);
        // The spans view the two vectors, so the calls below decrypt first and second in place.
        const std::span<uint32_t> f(first), s(second);
        quarnel_mpq::Decryptor::decrypt_together(a, f.first(c.first_split), b, s.first(c.second_split));
        quarnel_mpq::Decryptor::decrypt_together(a, f.subspan(c.first_split), b, s.subspan(c.second_split));
        EXPECT_EQ(first, first_whole);
        EXPECT_EQ(second, second_whole);
    }
}

TEST(MpqHeader, FoundAtA512StepOrThroughAUserDataBlockOnly) {
    struct Case {
        const char* what;
        MpqOptions options;
        bool found;
    };
    // The plain offsets that must be found are multiples of 512: 1536 is 3 steps, 4096 is 8 and
    // 70144 is 137. 700 lies 188 bytes into a step and must be missed. 1000 is no multiple either,
    // so that header can be reached only through the user-data block at 512.
    const std::vector<Case> cases = {
        {"at 0", {}, true},
        {"behind 1536 bytes of other data", {.header_offset = 1536}, true},
        {"right behind the first search block", {.header_offset = 4096}, true},
        {"behind the second search block", {.header_offset = 70144}, true},
        {"in the middle of a step", {.header_offset = 700}, false},
        {"through a user-data block at 512", {.header_offset = 1000, .user_data_at = 512}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = write({{.name = "a.txt", .data = bytes("hello")}}, c.options);
        ASSERT_EQ(w->archive.has_value(), c.found);
        if (c.found) {
            // A found header is not enough: the content must come back too, which it does only if
            // the tables and the file are located correctly from where the header was found.
            auto data = w->archive->read_file("a.txt");
            ASSERT_TRUE(data) << data.error().message();
            EXPECT_EQ(*data, bytes("hello"));
        } else {
            EXPECT_EQ(w->archive.error().kind(), ErrorKind::NoHeader);
            EXPECT_EQ(w->archive.error().message(), "not an MPQ archive (no header signature found)");
        }
    }
}

TEST(MpqHeader, RefusesDamagedHeadersAndTables) {
    struct Case {
        const char* what;
        MpqOptions options;
        std::string message;
    };
    // Each claim is measured against the room the archive really has. 0x10000000 is the 268435456
    // of the message, and one stored file gives one block entry, so a claim of 2 is a single entry
    // too many.
    const std::vector<Case> cases = {
        {"shift 24", {.sector_shift = 24}, "corrupt archive: block size shift 24 exceeds the sanity cap"},
        {"huge hash table", {.claimed_hash_count = 0x10000000},
         "corrupt archive: hash table: header claims 268435456 entries, only room for 5 in the archive"},
        {"block table past the end", {.claimed_block_count = 2},
         "corrupt archive: block table: header claims 2 entries, only room for 1 in the archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = write({{.name = "a.txt", .data = bytes("hello")}}, c.options);
        ASSERT_FALSE(w->archive);
        EXPECT_EQ(w->archive.error().kind(), ErrorKind::Corrupt);
        EXPECT_EQ(w->archive.error().message(), c.message);
    }
    // A failing system call takes the other route: the error is of kind Io, and its message is the
    // prefix and the system's text for ENOENT, without the path.
    auto missing = Archive::open("/nonexistent/quarnel/x.MPQ");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), ErrorKind::Io);
    EXPECT_EQ(missing.error().message(), "io: No such file or directory");
}

TEST(MpqLookup, NamesIgnoreAsciiCaseAndSlashDirection) {
    // The second name holds two-byte UTF-8 letters. Each hex escape ends where it should because
    // the 't' and '.' behind them are not hex digits.
    auto w = write({{.name = "Interface\\Icons\\x.blp", .data = bytes("icon")},
                    {.name = "Sound\\\xC3\xA9t\xC3\xA9.wav", .data = bytes("summer")}});
    ASSERT_TRUE(w->archive);
    const Archive& a = *w->archive;
    EXPECT_TRUE(a.contains("INTERFACE\\ICONS\\X.BLP"));
    EXPECT_TRUE(a.contains("interface/icons/x.blp"));
    EXPECT_TRUE(a.contains("sound\\\xC3\xA9t\xC3\xA9.WAV"));
    EXPECT_FALSE(a.contains("Sound\\\xC3\x89t\xC3\x89.wav"));  // non-ASCII bytes compare as they are
    EXPECT_FALSE(a.contains("Interface\\Icons\\y.blp"));
    // The error names the file as the caller wrote it, not in the upper-cased form that is hashed.
    auto missing = a.read_file("nope.txt");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "file not in archive: nope.txt");
}

TEST(MpqLookup, TablesLongerThanOneReadRunDecryptWhole) {
    // Both tables are read a few thousand entries at a time: the cipher and the positions must carry
    // from one run into the next.
    std::vector<MpqFile> files(9000);
    for (size_t i = 0; i < files.size(); ++i) {
        // Each file has its own name and its own content, so an entry that leads to the wrong
        // block shows as a mismatch and not as a lucky match.
        files[i].name = fmt::format("World\\file{}.dat", i);
        files[i].data = bytes(fmt::format("content {}", i));
        files[i].storage = MpqStorage::Plain;
    }
    auto w = write(files, {.hash_table_size = 32768});
    ASSERT_TRUE(w->archive) << w->archive.error().message();
    // The entry counts are pinned first: a run dropped or read twice would change them before any
    // file is looked up.
    ASSERT_EQ(w->archive->index().hash_entries.size(), 32768u);
    ASSERT_EQ(w->archive->index().block_entries.size(), files.size());
    // All 9000 files are read back, since an entry garbled where two runs meet would spoil only
    // the few files that depend on it.
    for (const MpqFile& f : files) {
        auto data = w->archive->read_file(f.name);
        ASSERT_TRUE(data) << f.name << ": " << data.error().message();
        ASSERT_EQ(*data, f.data) << f.name;
    }
}

TEST(MpqLookup, ProbeSkipsDeletedSlotsAndStopsAtTheFirstMatch) {
    // The two b.txt entries have equal hashes and therefore share one probe path. The block table
    // has an entry for each of the four files, so index 7 points behind it.
    auto w = write({{.name = "a.txt", .data = bytes("a"), .deleted_slot_before = true},
                    {.name = "b.txt", .data = bytes("first"), .block_index = 7},
                    {.name = "b.txt", .data = bytes("second")},
                    {.name = "c.txt", .data = bytes("c"), .flags = 0x00000000u}});
    ASSERT_TRUE(w->archive);
    const Archive& a = *w->archive;
    // A deleted slot must be stepped over, unlike a slot that was never used, which ends the
    // probe. If the two were treated alike, a.txt would be reported missing.
    auto found = a.read_file("a.txt");
    ASSERT_TRUE(found) << found.error().message();
    EXPECT_EQ(*found, bytes("a"));
    // The first matching entry points past the block table: it hides the second one.
    EXPECT_FALSE(a.contains("b.txt"));
    // An entry without the exists flag is found but cannot be opened.
    EXPECT_TRUE(a.contains("c.txt"));
    // A true answer from contains() is therefore no promise that the read succeeds, and the
    // refusal has the same kind as for a name that is not there.
    auto absent = a.read_file("c.txt");
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error().kind(), ErrorKind::NotFound);
}

TEST(MpqSectors, DecodeZlibRawAndShortLastSectors) {
    // With sectors of 4096 bytes this makes 12388 bytes: three full sectors and a last one of 100,
    // whose expected length differs from the others.
    std::vector<uint8_t> text = quarnel_fixtures::sample_bytes(4096 * 3 + 100, 9);
    auto w = write({{.name = "zlib.txt", .data = text},
                    {.name = "raw.txt", .data = text, .storage = MpqStorage::Raw},
                    {.name = "plain.txt", .data = text, .storage = MpqStorage::Plain},
                    {.name = "empty.txt", .data = {}}});
    ASSERT_TRUE(w->archive);
    for (const char* name : {"zlib.txt", "raw.txt", "plain.txt"}) {
        auto data = w->archive->read_file(name);
        ASSERT_TRUE(data) << data.error().message();
        EXPECT_EQ(*data, text) << name;
    }
    // A file of size 0 has no sectors to decode, and reading it must answer an empty vector rather
    // than an error.
    auto empty = w->archive->read_file("empty.txt");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(MpqSectors, EmptyFileHasOneOffsetEntry) {
    // Its one entry is read like any table, whatever it holds: inside the archive the file reads
    // as empty, and a data start with no room for it left is a damaged entry.
    struct Case {
        const char* what;
        MpqFile file;
        std::optional<std::string> message;
    };
    // The value 0xFFFFFFFF would be far outside the archive as an offset, yet with no sector to
    // bound it is never used. The position 0x7FFFFFFF is different: there the one entry itself
    // cannot be read.
    const std::vector<Case> cases = {
        {"lone entry", {.name = "empty.dbc", .data = {}}, std::nullopt},
        {"lone entry of any value", {.name = "empty.dbc", .file_size = 0, .sector_offsets = std::vector<uint32_t>{0xFFFFFFFF}}, std::nullopt},
        {"data start past the archive", {.name = "empty.dbc", .data = {}, .file_position = 0x7FFFFFFF},
         "corrupt archive: empty.dbc: sector offset table (1 entries) larger than the archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = write({c.file});
        ASSERT_TRUE(w->archive);
        auto data = w->archive->read_file("empty.dbc");
        // Both ways in are tried before either is judged, because a damaged table must be refused
        // with the same text when the file is opened as when it is read whole.
        auto file = w->archive->open_file("empty.dbc");
        if (c.message) {
            ASSERT_FALSE(data);
            EXPECT_EQ(data.error().message(), *c.message);
            ASSERT_FALSE(file);
            EXPECT_EQ(file.error().message(), *c.message);
            continue;
        }
        ASSERT_TRUE(data) << data.error().message();
        EXPECT_TRUE(data->empty());
        ASSERT_TRUE(file) << file.error().message();
        // The buffer has room, so an answer of 0 means the end of the file and not an empty
        // request.
        std::array<uint8_t, 8> buffer{};
        EXPECT_EQ(file->read(buffer), 0u);
    }
}

TEST(MpqSectors, HandMadeTablesDecodeOrFailWithTheirTexts) {
    // 8000 bytes make two sectors, the second 3904 bytes long.
    const std::vector<uint8_t> data = quarnel_fixtures::sample_bytes(8000, 4);
    // A compressed sector starts with its codec byte, 0x02 for zlib, and the stream follows it.
    std::vector<uint8_t> long_stream = {0x02};
    for (uint8_t b : zlib(quarnel_fixtures::sample_bytes(10000, 4))) long_stream.push_back(b);
    // This stream ends properly but gives only 100 bytes where the case below expects a sector of
    // 4096.
    std::vector<uint8_t> short_stream = {0x02};
    for (uint8_t b : zlib(quarnel_fixtures::sample_bytes(100, 4))) short_stream.push_back(b);
    std::vector<uint8_t> raw_long = quarnel_fixtures::sample_bytes(5000, 4);
    // The cases compare this sector with the start of what long_stream inflates to. That holds
    // only while sample_bytes(4096, 4) equals the first 4096 bytes of sample_bytes(10000, 4).
    const std::vector<uint8_t> sector = quarnel_fixtures::sample_bytes(4096, 4);
    std::vector<uint8_t> exact_stream = {0x02};
    for (uint8_t b : zlib(sector)) exact_stream.push_back(b);
    // The same damage (the stream's own checksum) at the exact length, and in a longer stream,
    // where it lies past the sector and is never read.
    std::vector<uint8_t> exact_bad_check = exact_stream;
    // A zlib stream ends with its four-byte Adler-32, so flipping a bit of the last byte damages
    // the checksum and leaves the compressed data as it was.
    exact_bad_check.back() ^= 1;
    std::vector<uint8_t> long_bad_check = long_stream;
    long_bad_check.back() ^= 1;
    // All of the sector's bytes but not the stream's end.
    const std::vector<uint8_t> cut_stream(exact_stream.begin(), exact_stream.end() - 4);
    // Builds the table of a one-sector file. Offsets count from the start of the file's data,
    // where the table's own two entries take 8 bytes: 50 stored bytes give {8, 58}.
    const auto one_sector = [&](const std::vector<uint8_t>& stored) {
        return std::vector<uint32_t>{8, 8 + uint32_t(stored.size())};
    };
    // A file flagged as carrying sector checksums: a two-word checksum table, one of them wrong,
    // behind its two raw sectors, and one more offset entry locating it. The reader looks at
    // neither: the table of such a file is read as any other's.
    const std::vector<uint8_t> two = quarnel_fixtures::sample_bytes(8192, 6);
    std::vector<uint8_t> checksummed(two);
    // The checksum starts from 0 here, where the Adler-32 inside a zlib stream starts from 1.
    const uint32_t check0 = uint32_t(adler32(0, two.data(), 4096));
    const uint32_t check1 = uint32_t(adler32(0, two.data() + 4096, 4096)) ^ 0x10;  // recorded wrong
    for (uint32_t w : {check0, check1}) {
        // Each word is stored low byte first: 0x11223344 becomes 44 33 22 11.
        for (int b = 0; b < 4; ++b) checksummed.push_back(uint8_t(w >> (8 * b)));
    }
    const uint32_t c = 16;  // two sectors and the checksum table: a four-entry table
    // A sector whose offsets point into the table itself is raw bytes like any other.
    std::vector<uint8_t> over_table = {0, 0, 0, 0, 0x00, 0x10, 0, 0};
    // The first eight bytes are the table as it is stored, offsets 0 and 4096 in little-endian
    // order. With 4088 sevens behind them they make the 4096 bytes that the sector 0 to 4096
    // spans.
    over_table.insert(over_table.end(), 4088, 7);

    struct Case {
        const char* what;
        MpqFile file;
        // When set, this is the content to be read, and kind and message are ignored; when empty,
        // the read must fail with exactly those two.
        std::optional<std::vector<uint8_t>> expected;
        ErrorKind kind;
        std::string message;
    };
    const uint32_t t = 8;  // one sector: a two-entry table
    // Some numbers behind the texts. A size of 0xFFFFFFFF needs 1048576 sectors of 4096 bytes, so
    // its table has 1048577 entries. A sector from 8 to 0x10000000 is 268435448 bytes long. In
    // "reversed", sector 0 is a sound raw one and sector 1 runs from 4108 back to 4000. The
    // imploded file is refused as codec 0x08 although its first stored byte is 0x02: there the
    // flag names the codec, not the byte.
    const std::vector<Case> cases = {
        {"stream of exactly the sector", {.name = "x", .file_size = 4096, .sector_offsets = one_sector(exact_stream), .stored_sectors = exact_stream},
         sector, {}, ""},
        {"raw sector stored longer than expected", {.name = "x", .file_size = 4000, .sector_offsets = std::vector<uint32_t>{t, t + 5000}, .stored_sectors = raw_long},
         quarnel_fixtures::sample_bytes(4000, 4), {}, ""},
        {"stream that would give more", {.name = "x", .file_size = 4096, .sector_offsets = one_sector(long_stream), .stored_sectors = long_stream},
         sector, {}, ""},
        {"bad stream checksum at the exact length", {.name = "x", .file_size = 4096, .sector_offsets = one_sector(exact_bad_check), .stored_sectors = exact_bad_check},
         std::nullopt, ErrorKind::Decompress, "decompress: x: zlib: incorrect data check"},
        {"bad stream checksum in a longer stream", {.name = "x", .file_size = 4096, .sector_offsets = one_sector(long_bad_check), .stored_sectors = long_bad_check},
         sector, {}, ""},
        {"stream cut before its end", {.name = "x", .file_size = 4096, .sector_offsets = one_sector(cut_stream), .stored_sectors = cut_stream},
         sector, {}, ""},
        // The stored size of a block is not what a file is read by: whatever it claims, the
        // offset table (or, for a plain file, the file size) decides.
        {"plain file with another stored size", {.name = "x", .data = data, .storage = MpqStorage::Plain, .stored_size = 100},
         data, {}, ""},
        {"size 0 over a stored block", {.name = "x", .file_size = 0, .sector_offsets = one_sector(exact_stream), .stored_sectors = exact_stream},
         std::vector<uint8_t>{}, {}, ""},
        {"offset past the stored run", {.name = "x", .file_size = 4096, .stored_size = 8 + 100, .sector_offsets = one_sector(exact_stream), .stored_sectors = exact_stream},
         sector, {}, ""},
        {"stored run longer than the table says", {.name = "x", .file_size = 4096, .stored_size = uint32_t(8 + exact_stream.size() + 3), .sector_offsets = one_sector(exact_stream), .stored_sectors = exact_stream},
         sector, {}, ""},
        {"stored size past the archive", {.name = "x", .file_size = 4096, .stored_size = 0x10000000, .sector_offsets = one_sector(exact_stream), .stored_sectors = exact_stream},
         sector, {}, ""},
        {"table longer than the stored size", {.name = "x", .file_size = 8192, .stored_size = 8, .sector_offsets = std::vector<uint32_t>{12, 12 + 4096, 12 + 8192}, .stored_sectors = two},
         two, {}, ""},
        {"sector inside the offset table", {.name = "x", .file_size = 4096, .sector_offsets = std::vector<uint32_t>{0, 4096}, .stored_sectors = std::vector<uint8_t>(4088, 7)},
         over_table, {}, ""},
        {"recorded sector checksum that disagrees", {.name = "x", .flags = 0x84000200u, .file_size = 8192, .sector_offsets = std::vector<uint32_t>{c, c + 4096, c + 8192, c + 8200}, .stored_sectors = checksummed},
         two, {}, ""},
        {"checksum table entry past the archive", {.name = "x", .flags = 0x84000200u, .file_size = 8192, .sector_offsets = std::vector<uint32_t>{c, c + 4096, c + 8192, 0xFFFFFFFF}, .stored_sectors = checksummed},
         two, {}, ""},
        {"checksum flag over a table without the extra entry", {.name = "x", .flags = 0x84000200u, .file_size = 8192, .sector_offsets = std::vector<uint32_t>{12, 12 + 4096, 12 + 8192}, .stored_sectors = two},
         two, {}, ""},
        {"stream that ends early", {.name = "x", .file_size = 4096, .sector_offsets = std::vector<uint32_t>{t, t + uint32_t(short_stream.size())}, .stored_sectors = short_stream},
         std::nullopt, ErrorKind::Decompress, "decompress: x: sector 0 inflates to 100 bytes, not 4096"},
        {"broken stream", {.name = "x", .file_size = 4096, .sector_offsets = std::vector<uint32_t>{t, t + 5}, .stored_sectors = std::vector<uint8_t>{0x02, 1, 2, 3, 4}},
         std::nullopt, ErrorKind::Decompress, "decompress: x: zlib: incorrect header check"},
        {"unknown codec", {.name = "x", .file_size = 4096, .sector_offsets = std::vector<uint32_t>{t, t + 3}, .stored_sectors = std::vector<uint8_t>{0x22, 1, 2}},
         std::nullopt, ErrorKind::Unsupported, "unsupported (outside 1.12.1 envelope): x: sector codec 0x22 not yet implemented"},
        {"imploded", {.name = "x", .flags = 0x80000100u, .file_size = 4096, .sector_offsets = std::vector<uint32_t>{t, t + 3}, .stored_sectors = std::vector<uint8_t>{0x02, 1, 2}},
         std::nullopt, ErrorKind::Unsupported, "unsupported (outside 1.12.1 envelope): x: sector codec 0x08 not yet implemented"},
        {"reversed", {.name = "x", .file_size = 8000, .sector_offsets = std::vector<uint32_t>{12, 12 + 4096, 4000}, .stored_sectors = std::vector<uint8_t>(4096, 0)},
         std::nullopt, ErrorKind::Decompress, "decompress: x: sector 1 offsets reversed"},
        {"empty sector", {.name = "x", .file_size = 4096, .sector_offsets = std::vector<uint32_t>{t, t}},
         std::nullopt, ErrorKind::Corrupt, "corrupt archive: x: sector 0 is empty"},
        {"sector longer than the archive", {.name = "x", .file_size = 4096, .sector_offsets = std::vector<uint32_t>{t, 0x10000000}},
         std::nullopt, ErrorKind::Corrupt, "corrupt archive: x: sector 0 length (268435448) larger than the archive"},
        {"offset table longer than the archive", {.name = "x", .data = data, .file_size = 0xFFFFFFFF},
         std::nullopt, ErrorKind::Corrupt, "corrupt archive: x: sector offset table (1048577 entries) larger than the archive"},
        {"plain file longer than the archive", {.name = "x", .data = data, .storage = MpqStorage::Plain, .file_size = 9000},
         std::nullopt, ErrorKind::Corrupt, "corrupt archive: x: stored size (9000) larger than the archive"},
        {"encrypted", {.name = "x", .data = data, .extra_flags = 0x00010000u},
         std::nullopt, ErrorKind::Unsupported, "unsupported (outside 1.12.1 envelope): encrypted file x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = write({c.file});
        ASSERT_TRUE(w->archive) << w->archive.error().message();
        // Read whole first; only the failing cases go on to the stream path below.
        auto r = w->archive->read_file("x");
        if (c.expected) {
            ASSERT_TRUE(r) << r.error().message();
            EXPECT_EQ(*r, *c.expected);
            continue;
        }
        // Recorded without leaving the test, so the remaining cases still run. The continue is
        // needed because r.error() may not be asked of a result that holds a value.
        if (r) {
            ADD_FAILURE() << "read " << r->size() << " bytes";
            continue;
        }
        EXPECT_EQ(r.error().kind(), c.kind);
        EXPECT_EQ(r.error().message(), c.message);
        // The stream path reports the same fault (as the archive error it carries).
        auto file = w->archive->open_file("x");
        // Some faults are found on opening, such as an offset table that does not fit the archive.
        // Others show only when a sector is read, so a file that opens is read on below.
        if (!file) {
            EXPECT_EQ(file.error().message(), c.message);
            continue;
        }
        std::vector<uint8_t> buffer(8192);
        std::string streamed;
        // A read stops at the end of a sector, so a fault in sector 1 comes with the second read
        // at the earliest. Four reads cover the two sectors these files have and keep the loop
        // finite if no error appears.
        for (int i = 0; i < 4; ++i) {
            auto n = file->read(buffer);
            if (!n) {
                // The stream's own text must equal the archive error's full message, prefix
                // included; its source then gives the kind.
                streamed = n.error().text;
                ASSERT_NE(n.error().source, nullptr);
                EXPECT_EQ(n.error().source->kind(), c.kind);
                break;
            }
        }
        // If no read failed, streamed is still empty and matches no expected message.
        EXPECT_EQ(streamed, c.message);
    }
}

// One of the kernel's counts of this process's reads so far, positioned reads included: "rchar:"
// (bytes) or "syscr:" (calls).
uint64_t read_count(std::string_view which) {
    // Linux lists these counters as pairs of a name with its colon and a number, which is why
    // callers pass the colon and the loop reads two values at a time.
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value) {
        if (key == which) return value;
    }
    // 0 stands for a counter that could not be read. The tests assert a value above 0 first;
    // otherwise every difference would be 0 and a limit would hold without having measured
    // anything.
    return 0;
}

uint64_t bytes_read_so_far() { return read_count("rchar:"); }

// A file read whole reads its table together with its sectors (and the words some tools write
// behind them): one positioned read where a table read and a run read would each pay a call. A run
// whose sectors lie beyond what that head may hold (here a gap behind the table) still reads right,
// in two.
TEST(MpqSectors, AWholeReadTakesTheFilesRunInOnePositionedRead) {
    const std::vector<uint8_t> text = quarnel_fixtures::sample_bytes(4096 * 3 + 100, 11);
    // Two raw sectors, one of 4096 bytes and one of 10.
    const std::vector<uint8_t> raw = quarnel_fixtures::sample_bytes(4096 + 10, 12);
    std::vector<uint8_t> behind_gap(64, 0xEE);
    behind_gap.insert(behind_gap.end(), raw.begin(), raw.end());
    // The table's three entries take 12 bytes, and 64 filler bytes separate them from the first
    // sector.
    const uint32_t gap_start = 12 + 64;
    struct Case {
        MpqFile file;
        std::vector<uint8_t> content;
        // How many read calls read_file may make for this file, the cost of sampling the counter
        // not included.
        uint64_t reads;
    };
    const std::vector<Case> cases = {
        {{.name = "zlib", .data = text}, text, 1},
        {{.name = "raw", .data = text, .storage = MpqStorage::Raw}, text, 1},
        {{.name = "checked", .data = text, .sector_checksums = true}, text, 1},
        {{.name = "gap", .file_size = uint32_t(raw.size()), .sector_offsets = std::vector<uint32_t>{gap_start, gap_start + 4096, gap_start + 4096 + 10},
          .stored_sectors = behind_gap},
         raw, 2},
    };
    // All the cases share one archive, so opening it and reading its tables is over before the
    // counting begins.
    std::vector<MpqFile> files;
    for (const Case& c : cases) files.push_back(c.file);
    auto w = write(files, {.sector_shift = 3});
    ASSERT_TRUE(w->archive) << w->archive.error().message();
    ASSERT_NE(read_count("syscr:"), 0u) << "no read counter in /proc/self/io";
    // Reading the counter is itself counted.
    const uint64_t counting = [] {
        // Two samples with nothing between them differ by what one sample costs. Taking that off
        // below leaves the calls made by read_file: if a sample costs 3 calls and the counter rose
        // by 4, the read took one.
        const uint64_t first = read_count("syscr:");
        return read_count("syscr:") - first;
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.name);
        const uint64_t before = read_count("syscr:");
        auto data = w->archive->read_file(c.file.name);
        // The second sample is taken before any check, so nothing but the read lies between the
        // two.
        const uint64_t reads = read_count("syscr:") - before - counting;
        ASSERT_TRUE(data) << data.error().message();
        EXPECT_EQ(*data, c.content);
        EXPECT_EQ(reads, c.reads);
    }
}

TEST(MpqSectors, HostileTableReadsNoMoreThanTheFilesOwnContent) {
    // A 100-byte file whose table (and claimed stored size) span the 4 MB file behind it: its one
    // sector is raw, and only its first 100 bytes are read.
    const std::vector<uint8_t> big = quarnel_fixtures::sample_bytes(4 << 20, 8);
    // The table's 8 bytes and the 4194304 of the big file: the end offset makes the sector reach
    // across all of its neighbour.
    const uint32_t span = 8 + uint32_t(big.size());
    auto w = write({{.name = "small", .file_size = 100, .stored_size = span, .sector_offsets = std::vector<uint32_t>{8, span}},
                    {.name = "big", .data = big, .storage = MpqStorage::Plain}});
    ASSERT_TRUE(w->archive);
    ASSERT_NE(bytes_read_so_far(), 0u) << "no read counter in /proc/self/io";
    // Nothing is stored behind the small file's table, so its sector starts where the big file's
    // data does, and the right answer is the first 100 bytes of that.
    const std::vector<uint8_t> head(big.begin(), big.begin() + 100);
    for (const bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "streamed" : "whole");
        const uint64_t before = bytes_read_so_far();
        std::vector<uint8_t> content;
        if (stream) {
            auto file = w->archive->open_file("small");
            ASSERT_TRUE(file);
            // Twice the file's size, so the count returned shows that the read ends at the file's
            // 100 bytes and not where the buffer does.
            content.resize(200);
            auto n = file->read(content);
            ASSERT_TRUE(n) << n.error().text;
            content.resize(*n);
        } else {
            auto r = w->archive->read_file("small");
            ASSERT_TRUE(r) << r.error().message();
            content = std::move(*r);
        }
        EXPECT_EQ(content, head);
        // The limit leaves room for the table, the content and the bytes of the counter file
        // itself, which are counted as well, yet stays far below the 4 MB the table claims.
        EXPECT_LT(bytes_read_so_far() - before, 64u * 1024);
    }
}

// A file read whole has a bounded plain size: sectors of zeros inflate a thousandfold, so a small
// archive may otherwise yield (or claim) gigabytes. The cap is checked before any sector is read,
// and what is reserved for the content stays within what its stored run can inflate to.
TEST(MpqSectors, PlainSizePastTheCapIsRefusedAndRoomFollowsTheStoredRun) {
    // A stream of 1000 zeros, shared by the three claiming files: each says it holds more than
    // that.
    std::vector<uint8_t> stream = {0x02};
    for (uint8_t b : zlib(std::vector<uint8_t>(1000, 0))) stream.push_back(b);
    // The two-entry table and the stored stream, and so also the end offset of the single sector.
    const uint32_t run = 8 + uint32_t(stream.size());
    // One sector per file (sectors of 4 GiB), each claiming a plain size its run cannot fill; a
    // 4 MB plain file behind them gives the archive room that is not theirs.
    auto claiming = [&](std::string name, uint32_t size) {
        return MpqFile{.name = std::move(name), .file_size = size, .stored_size = run,
                       .sector_offsets = std::vector<uint32_t>{8, run}, .stored_sectors = stream};
    };
    // The sizes sit around two caps. 4294967295 passes the default one, while 4194304 and 1001 are
    // under it and fail only when decoded. Under the cap of 1000 set later, 1001 is one byte too
    // many and "fits" is exactly at the limit. Shift 23 gives sectors of 512 << 23 bytes, which is
    // 4 GiB, so every claim is a single sector.
    auto w = write({claiming("four_gib", 0xFFFFFFFFu), claiming("four_mb", 4u << 20), claiming("capped", 1001),
                    {.name = "fits", .data = quarnel_fixtures::sample_bytes(1000, 3)},
                    {.name = "behind", .data = quarnel_fixtures::sample_bytes(4 << 20, 5), .storage = MpqStorage::Plain}},
                   {.sector_shift = 23});
    ASSERT_TRUE(w->archive);
    EXPECT_EQ(w->archive->file_size_cap(), 256u << 20);
    auto huge = w->archive->read_file("four_gib");
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error().kind(), ErrorKind::Unsupported);
    EXPECT_EQ(huge.error().message(),
              "unsupported (outside 1.12.1 envelope): four_gib: plain size (4294967295 bytes) passes the cap of "
              "268435456 bytes on a file read whole");
    {
        // Under the cap, the claim fails at its sector without having been given 4 MB.
        quarnel_fixtures::AllocationCount count;
        // Only the read is counted: the count ends before the checks, which may allocate for their
        // own messages.
        quarnel_fixtures::begin_allocation_count(count);
        auto r = w->archive->read_file("four_mb");
        quarnel_fixtures::end_allocation_count(count);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "decompress: four_mb: sector 0 inflates to 1000 bytes, not 4194304");
        // The output of a sector starts at the larger of 64 KiB and four times its input, and
        // grows only when filled. This stream stops at 1000 bytes, so the room never follows the
        // claim of 4 MB.
        EXPECT_LT(count.total, 512u * 1024);
    }
    // The cap is a setting of the archive, kept by its copies; streaming is not bounded by it.
    Archive copy = *w->archive;
    // Set on a copy and then copied again, to show that a copy takes the setting along.
    copy.set_file_size_cap(1000);
    Archive capped = copy;
    // The file is exactly as long as the cap, so the limit itself is still allowed.
    EXPECT_TRUE(capped.read_file("fits"));
    auto over = capped.read_file("capped");
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message(),
              "unsupported (outside 1.12.1 envelope): capped: plain size (1001 bytes) passes the cap of 1000 bytes "
              "on a file read whole");
    EXPECT_TRUE(capped.open_file("capped"));
    // The first archive keeps its own cap. There 1001 bytes are allowed, so the read gets as far
    // as the sector and fails because that gives 1000, which is why the kind is Decompress and not
    // Unsupported.
    EXPECT_EQ(w->archive->read_file("capped").error().kind(), ErrorKind::Decompress);
}

TEST(MpqStream, ReadsSectorBySectorAndSeeks) {
    // 2577 bytes: with shift 0 the sectors are 512 bytes long, which makes five full ones and a
    // last one of 17.
    const std::vector<uint8_t> text = quarnel_fixtures::sample_bytes(512 * 5 + 17, 2);
    auto w = write({{.name = "z", .data = text}, {.name = "p", .data = text, .storage = MpqStorage::Plain}},
                   {.sector_shift = 0});
    ASSERT_TRUE(w->archive);
    for (const char* name : {"z", "p"}) {
        SCOPED_TRACE(name);
        auto file = w->archive->open_file(name);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->size(), text.size());
        std::vector<uint8_t> buffer(10000);
        // Position 500 is 12 bytes before the end of sector 0, so a sectored file answers 12
        // although the buffer holds 10000.
        ASSERT_EQ(file->seek(SeekFrom::Start, 500), 500u);
        auto n = file->read(buffer);
        ASSERT_TRUE(n);
        // A plain file has no sectors to stop at, so its count is left open and only the bytes it
        // did return are compared.
        if (file->sectored()) {
            EXPECT_EQ(*n, 12u);  // never across a sector boundary
        }
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + ptrdiff_t(*n), text.begin() + 500));

        // This is position 2567. The last sector starts at 2560, so the ten bytes lie in one
        // sector and a single read returns them for both files.
        ASSERT_EQ(file->seek(SeekFrom::End, -10), text.size() - 10);
        n = file->read(buffer);
        ASSERT_EQ(n, 10u);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 10, text.end() - 10));
        EXPECT_EQ(file->read(buffer), 0u);

        // The position is now 2677, 100 past the end; reading there answers 0 like the end itself.
        ASSERT_EQ(file->seek(SeekFrom::Current, 100), text.size() + 100);  // past the end is allowed
        EXPECT_EQ(file->read(buffer), 0u);
        // The first three targets are each -1, one before the start: from the current position
        // 2677 - 2578, from the end 2577 - 2578. The last one uses the smallest int64_t, whose
        // negation does not fit the type, and it must be refused with the same text.
        for (auto [from, offset] : {std::pair{SeekFrom::Current, -int64_t(text.size()) - 101},
                                    std::pair{SeekFrom::End, -int64_t(text.size()) - 1},
                                    std::pair{SeekFrom::Start, int64_t(-1)},
                                    std::pair{SeekFrom::End, std::numeric_limits<int64_t>::min()}}) {
            auto bad = file->seek(from, offset);
            ASSERT_FALSE(bad);
            EXPECT_EQ(bad.error().kind, quarnel_mpq::IoKind::InvalidInput);
            EXPECT_EQ(bad.error().text, std::string(name) + ": seek before the start");
        }
        EXPECT_EQ(file->position(), text.size() + 100);  // a failed seek leaves the position

        ASSERT_EQ(file->seek(SeekFrom::Start, 0), 0u);
        std::vector<uint8_t> all;
        // 77 does not divide 512: six reads take 462 bytes of a sector and the seventh gets the
        // remaining 50, so short counts occur in the middle of the file.
        std::array<uint8_t, 77> small{};
        while (true) {
            auto got = file->read(small);
            ASSERT_TRUE(got);
            // Only 0 means the end. A count below the buffer's length may just be the end of a
            // sector, so stopping there would lose the rest.
            if (*got == 0) break;
            all.insert(all.end(), small.begin(), small.begin() + ptrdiff_t(*got));
        }
        EXPECT_EQ(all, text);
    }
}

}  // namespace

namespace {

TEST(MpqConcurrency, ThreadsReadOneArchiveAtOnce) {
    std::vector<MpqFile> files;
    for (int i = 0; i < 16; ++i) {
        // The sizes run from 3000 to 13500 bytes, so each file spans several of the 512-byte
        // sectors and its reads can interleave with those of other threads.
        files.push_back({.name = "f" + std::to_string(i), .data = quarnel_fixtures::sample_bytes(3000 + 700 * size_t(i), uint32_t(i))});
    }
    auto w = write(files, {.sector_shift = 0});
    ASSERT_TRUE(w->archive);
    const Archive shared = *w->archive;  // copies share the index
    // Shared by all four threads, hence atomic; a plain int would be a data race.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs. The
        // rest is captured by reference, which holds because the threads are joined before those
        // locals end.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (size_t i = 0; i < files.size(); ++i) {
                    // Each thread starts one file further on than the one before it, so at any
                    // moment different files tend to be read; all 16 are still covered in each
                    // round.
                    const auto& f = files[(i + size_t(t)) % files.size()];
                    // Four threads call this on the same const object without a lock, 1280 reads
                    // in all, so read_file must not change shared state unguarded.
                    auto data = shared.read_file(f.name);
                    // A failed read counts like wrong content. The || matters: *data may be looked
                    // at only when there is a value.
                    if (!data || *data != f.data) ++mismatches;
                }
            }
        });
    }
    // Joining comes first: it makes the count final, and a std::thread destroyed while still
    // joinable ends the program.
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
