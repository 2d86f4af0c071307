/*
 * Runs the table and texture exports against real files in a temporary folder and reads the
 * results back. Table bytes go through dbc_to_csv and are compared as text; textures go through
 * blp_to_png or blp_mips_to_png and are read again with libpng. Failure cases check the message
 * and also what is left on disk. One test changes the file-size limit and a signal handler for the
 * whole process and must restore both before it asserts on the result.
 */
#include "quarnel_formats/exports.hpp"

#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "quarnel_dbc/csv.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/record_builder.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::exports {
namespace {

namespace fs = std::filesystem;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::RecordBuilder;

// Owns a fresh folder for one test and deletes it with its contents on scope exit, which also
// covers a test that returns early from a failed ASSERT.
class TempDir {
public:
    TempDir() {
        // The process id separates test runs going on at the same time, and the counter separates
        // folders within one run.
        path_ = fs::temp_directory_path() / ("quarnel-exports-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(counter_++));
        fs::create_directories(path_);
    }
    ~TempDir() {
        // With an error code, a failed removal is ignored; the throwing form would end the program
        // if it threw inside this destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Only joins the path and creates nothing, so tests can name files and folders that must not
    // exist.
    [[nodiscard]] fs::path operator/(std::string_view name) const { return path_ / name; }

private:
    fs::path path_;
    static inline int counter_ = 0;
};

// Reads in binary so that line endings arrive as written. A file that cannot be opened gives an
// empty string, just like an empty file.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CsvRules, QuotingAndNumbers) {
    struct Text {
        const char* in;
        const char* out;
    };
    // A comma, a quote, a line feed or a carriage return makes a field quoted, and inner quotes
    // are doubled. Spaces and non-ASCII letters do not.
    for (const Text& t : {Text{"plain words", "plain words"}, Text{"a,b", "\"a,b\""}, Text{"say \"hi\"", "\"say \"\"hi\"\"\""},
                          Text{"two\nlines", "\"two\nlines\""}, Text{"cr\r", "\"cr\r\""}, Text{"", ""},
                          Text{"Zoë’s", "Zoë’s"}}) {
        EXPECT_EQ(quarnel_dbc::csv_quote(t.in), t.out) << t.in;
    }
    RecordBuilder b(1);
    struct Number {
        quarnel_dbc::Value v;
        const char* out;
    };
    // Floats use the shortest digits that identify them, so 0.1f is not written as 0.100000001.
    // Whole values lose the decimal point, large ones have no exponent, and negative zero keeps
    // its sign.
    const Number numbers[] = {
        {RecordBuilder::u(4294967295u), "4294967295"},
        {RecordBuilder::i(-17), "-17"},
        {RecordBuilder::f(0.5f), "0.5"},
        {RecordBuilder::f(3.0f), "3"},
        {RecordBuilder::f(0.25f), "0.25"},
        {RecordBuilder::f(1e20f), "100000000000000000000"},
        {RecordBuilder::f(-0.0f), "-0"},
        {RecordBuilder::f(0.1f), "0.1"},
        {RecordBuilder::f(std::numeric_limits<float>::quiet_NaN()), "NaN"},
        {RecordBuilder::f(std::numeric_limits<float>::infinity()), "inf"},
        {RecordBuilder::f(-std::numeric_limits<float>::infinity()), "-inf"},
        {b.s("Elwynn, Forest"), "\"Elwynn, Forest\""},
        {{quarnel_dbc::FieldType::String, 9999}, ""},  // past the string block
    };
    // Built only now, because b.s above adds its text to the builder and csv_field looks the text
    // up in the finished set.
    auto set = b.build();
    for (const auto& n : numbers) EXPECT_EQ(quarnel_dbc::csv_field(set, n.v), n.out) << n.out;
}

// Two records with a quoted name and a plain one. A count other than 25 gives a table that no
// longer fits the AreaTable schema; it must be at least 12 because column 11 is written.
std::vector<uint8_t> area_table(uint32_t fields = 25) {
    DbcWriter w(fields);
    std::vector<quarnel_fixtures::DbcCell> row(fields, quarnel_fixtures::DbcCell(0u));
    row[0] = 12u;
    row[11] = "Elwynn \"Forest\"";
    if (fields > 24) row[24] = 7u;
    w.row(row);
    // The same row is changed and written again, so the 7 in column 24 appears in both records.
    row[0] = 40u;
    row[11] = "Westfall";
    w.row(row);
    return w.bytes();
}

TEST(DbcToCsv, WritesTheHeaderAndOneLinePerRecord) {
    TempDir dir;
    const auto out = dir / "area.csv";
    // The schema is chosen by the last part of the name, after either kind of slash and without
    // regard to case. Each round overwrites the same output.
    for (std::string_view name : {"DBFilesClient\\AreaTable.dbc", "areatable.DBC", "x/y/AreaTable.dbc"}) {
        auto r = dbc_to_csv(area_table(), name, out);
        ASSERT_TRUE(r) << name << ": " << r.error().to_string();
        // The pair is the number of records, then the number of fields.
        EXPECT_EQ(*r, (std::pair<uint32_t, uint32_t>{2, 25}));
    }
    const std::string csv = slurp(out);
    const std::string header =
        "ID,ContinentID,ParentAreaID,AreaBit,Flags,SoundProviderPref,SoundProviderPrefUnderwater,AmbienceID,ZoneMusic,"
        "IntroSound,ExplorationLevel,AreaName,AreaNameOtherLocales[0],AreaNameOtherLocales[1],AreaNameOtherLocales[2],"
        "AreaNameOtherLocales[3],AreaNameOtherLocales[4],AreaNameOtherLocales[5],AreaNameOtherLocales[6],"
        "AreaNameFlags,FactionGroupMask,LiquidTypeID[0],LiquidTypeID[1],LiquidTypeID[2],LiquidTypeID[3]\n";
    // The seven other-locale columns hold string offset 0 and come out empty, while the integer
    // columns after them print 0.
    EXPECT_EQ(csv, header + "12,0,0,0,0,0,0,0,0,0,0,\"Elwynn \"\"Forest\"\"\",,,,,,,,0,0,0,0,0,7\n" +
                       "40,0,0,0,0,0,0,0,0,0,0,Westfall,,,,,,,,0,0,0,0,0,7\n");

    const auto empty_out = dir / "empty.csv";
    // A table without records still gives the header line.
    ASSERT_TRUE(dbc_to_csv(DbcWriter(25).bytes(), "AreaTable.dbc", empty_out));
    EXPECT_EQ(slurp(empty_out), header);
}

TEST(DbcToCsv, EveryKnownSchemaExports) {
    TempDir dir;
    for (std::string_view name : known_tables()) {
        auto schema = schema_for(name);
        ASSERT_TRUE(schema) << name;
        // The width comes from the schema itself, so this proves that every schema can drive an
        // export, not that its width matches the game's file.
        DbcWriter w(static_cast<uint32_t>(schema->field_total()));
        w.row({1u});
        auto r = dbc_to_csv(w.bytes(), name, dir / "t.csv");
        ASSERT_TRUE(r) << name << ": " << r.error().to_string();
        EXPECT_EQ(r->first, 1u);
    }
    // Pins the size of the list, so adding or dropping a table has to be reflected here.
    EXPECT_EQ(known_tables().size(), 19u);
}

TEST(DbcToCsv, Failures) {
    TempDir dir;
    const auto out = dir / "spell.csv";
    DbcWriter spell(173);
    // The message reports the bare file name and the field count from the header, although the
    // argument is a full path.
    auto r = dbc_to_csv(spell.bytes(), "DBFilesClient\\Spell.dbc", out);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message().starts_with(
        "no schema defined for 'Spell.dbc' (173 fields); known: TaxiNodes.dbc, AreaTable.dbc, GameObjectDisplayInfo.dbc"))
        << r.error().message();
    EXPECT_TRUE(r.error().message().ends_with("ItemRandomProperties.dbc, AreaTrigger.dbc"));
    EXPECT_FALSE(fs::exists(out));

    r = dbc_to_csv(area_table(24), "AreaTable.dbc", out);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "applying schema (field count mismatch?): schema has 25 fields but file has 24");
    // Ten zero bytes are also shorter than a header, but the bad magic is what gets reported.
    r = dbc_to_csv(std::vector<uint8_t>(10, 0), "AreaTable.dbc", out);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "parsing DBC header: not a WDBC file (bad magic)");
    // The output is opened only after parsing and the schema have succeeded, so none of these
    // failures leaves a file.
    EXPECT_FALSE(fs::exists(out));
}

TEST(DbcToCsv, WritesTheOutputPathItselfIntoAnExistingFolder) {
    TempDir dir;
    // An earlier file of the name is replaced; a file beside it that shares its stem is not touched.
    const auto out = dir / "area.csv";
    // The name area.tmp is what swapping the extension for .tmp would give; a temporary file made
    // that way would destroy the neighbour's text.
    for (const auto& [path, text] : {std::pair{out, "old\n"}, std::pair{dir / "area.tmp", "mine\n"}}) {
        // The stream closes at the end of each round, so the text is on disk before the export
        // runs.
        std::ofstream f(path);
        f << text;
    }
    ASSERT_TRUE(dbc_to_csv(area_table(), "AreaTable.dbc", out));
    EXPECT_TRUE(slurp(out).starts_with("ID,ContinentID,"));
    EXPECT_EQ(slurp(dir / "area.tmp"), "mine\n");

    // A missing folder is not made.
    const auto nested = dir / "missing" / "area.csv";
    auto r = dbc_to_csv(area_table(), "AreaTable.dbc", nested);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "creating " + nested.string() + ": No such file or directory");
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

// A table whose CSV passes the writer's buffer several times over.
std::vector<uint8_t> long_area_table() {
    DbcWriter w(25);
    std::vector<quarnel_fixtures::DbcCell> row(25, quarnel_fixtures::DbcCell(0u));
    // Every line has its own id, so a lost or repeated block would break the prefix comparison in
    // the next test.
    for (uint32_t id = 1; id <= 1000; ++id) {
        row[0] = id;
        row[11] = "Area " + std::to_string(id);
        w.row(row);
    }
    return w.bytes();
}

TEST(DbcToCsv, AFailedWriteIsAFailureAndKeepsWhatWasWritten) {
    TempDir dir;
    const auto whole = dir / "whole.csv";
    ASSERT_TRUE(dbc_to_csv(long_area_table(), "AreaTable.dbc", whole));
    const std::string csv = slurp(whole);
    // The CSV has to be well beyond the 20000-byte limit set below, or the write would not fail.
    ASSERT_GT(csv.size(), 30000u);

    // Files of this process may not grow past 20000 bytes: the write that crosses it fails.
    const auto out = dir / "area.csv";
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // SIGXFSZ ends the process by default. While it is ignored, the write returns an error
    // instead, which is the failure under test.
    const auto signal_before = std::signal(SIGXFSZ, SIG_IGN);
    // Copying the old limits keeps the hard limit, so the soft one can be raised again afterwards
    // without special rights.
    rlimit small = before;
    small.rlim_cur = 20000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is only stored here and asserted after both settings are restored. A failed
    // ASSERT in between would return with the limit still in force for every later test.
    auto r = dbc_to_csv(long_area_table(), "AreaTable.dbc", out);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, signal_before);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "writing CSV " + out.string() + ": File too large");
    const std::string written = slurp(out);
    // The file is filled exactly to the limit and kept, and its content is the start of the
    // complete CSV.
    EXPECT_EQ(written.size(), 20000u);
    EXPECT_TRUE(csv.starts_with(written));

    // A failure of the final flush counts the same: the CSV is small enough to sit in the buffer
    // until then, and the device refuses every write for want of space.
    if (!fs::exists("/dev/full")) {
        // Under CI every case must run: a skip would be counted as a pass.
        if (engine::env::flag("CI")) GTEST_FAIL() << "no /dev/full under CI";
        GTEST_SKIP() << "no /dev/full";
    }
    const auto full = dir / "full.csv";
    // The link gives the device a name inside the temporary folder. The export has to write
    // through that path to reach it, and cleaning up removes the link, not the device.
    fs::create_symlink("/dev/full", full);
    r = dbc_to_csv(area_table(), "AreaTable.dbc", full);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "writing CSV " + full.string() + ": No space left on device");
}

// Reads a PNG back through libpng's simplified reader as RGBA.
struct ReadPng {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};
std::optional<ReadPng> read_png(const fs::path& path) {
    png_image image{};
    // libpng's simplified reader needs a zeroed struct with the version set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    // Set between the begin and finish calls, this makes libpng convert to four bytes a pixel
    // whatever the file stores; a 4 × 2 image then takes 32 bytes.
    image.format = PNG_FORMAT_RGBA;
    ReadPng out;
    out.width = image.width;
    out.height = image.height;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, which matches the buffer size computed
    // above.
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return std::nullopt;
    return out;
}

TEST(BlpToPng, LevelZeroAndEveryLevelReadBack) {
    TempDir dir;
    const auto blp = quarnel_fixtures::BlpWriter::raw_bgra(4, 2, true).bytes();
    auto size = blp_to_png(blp, dir / "tex.png");
    ASSERT_TRUE(size) << size.error().to_string();
    EXPECT_EQ(*size, (std::pair<uint32_t, uint32_t>{4, 2}));
    auto back = read_png(dir / "tex.png");
    ASSERT_TRUE(back);
    // The expected pixels come from the library's own decoder, so this checks that the PNG step
    // loses nothing, not that the decoded colours are right.
    auto expected = blp_to_rgba(blp);
    ASSERT_TRUE(expected);
    EXPECT_EQ(back->width, 4u);
    EXPECT_EQ(back->rgba, expected->pixels);

    // Level 0 is written under the given name, and further levels get .mipN before the extension,
    // as in mips.mip1.png. Sizes halve, so level 1 of 4 × 2 is 2 × 1.
    auto stats = blp_mips_to_png(blp, dir / "mips.png");
    ASSERT_TRUE(stats) << stats.error().to_string();
    const uint32_t levels = quarnel_fixtures::blp_decoded_levels(4, 2, true);
    // With fewer than two levels there would be no mip1 file to read below.
    ASSERT_GE(levels, 2u);
    EXPECT_EQ(stats->size(), levels);
    auto mip1 = read_png(dir / "mips.mip1.png");
    ASSERT_TRUE(mip1);
    EXPECT_EQ(mip1->width, 2u);
    EXPECT_EQ(mip1->height, 1u);
    EXPECT_TRUE(read_png(dir / ("mips.mip" + std::to_string(levels - 1) + ".png")));
    // Numbering starts at 0, so the last file carries levels - 1 and this one must not exist.
    EXPECT_FALSE(fs::exists(dir / ("mips.mip" + std::to_string(levels) + ".png")));

    // Without further levels a single file is written, under the given name.
    const auto single = quarnel_fixtures::BlpWriter::raw_bgra(2, 2, false).bytes();
    auto one = blp_mips_to_png(single, dir / "one.png");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->size(), 1u);
    EXPECT_FALSE(fs::exists(dir / "one.mip1.png"));

    // The output path itself, into an existing folder only.
    {
        std::ofstream mine(dir / "tex.tmp");
        mine << "mine";
    }
    // Overwrites the earlier tex.png and must leave the neighbouring tex.tmp alone, as with the
    // CSV export.
    ASSERT_TRUE(blp_to_png(blp, dir / "tex.png"));
    EXPECT_EQ(slurp(dir / "tex.tmp"), "mine");
    auto no_folder = blp_to_png(blp, dir / "missing" / "tex.png");
    ASSERT_FALSE(no_folder);
    EXPECT_EQ(no_folder.error().to_string(),
              "writing PNG " + (dir / "missing" / "tex.png").string() + ": No such file or directory");
    EXPECT_FALSE(fs::exists(dir / "missing"));

    // An output name without an extension is refused and leaves no file behind.
    auto no_ext = blp_to_png(blp, dir / "noext");
    ASSERT_FALSE(no_ext);
    EXPECT_EQ(no_ext.error().message(), "writing PNG " + (dir / "noext").string());
    EXPECT_FALSE(fs::exists(dir / "noext"));
    auto bad = blp_mips_to_png(std::vector<uint8_t>(8, 0), dir / "bad.png");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().message().starts_with("decoding BLP: "));
}

}  // namespace
}  // namespace quarnel_formats::exports
