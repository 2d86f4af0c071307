// The FrameXML load-log file: stamped lines, replace and append batches, the untouched cases, and
// the interface digest.
#include "quarnel_app/interface/ui_script/load_log/load_log.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/interface/ui_script/addons/addon.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/interface/ui_script/tick/tick.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_script::load_log {
namespace {

using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using quarnel_app_test::TempDir;

// A clock that steps one millisecond per stamp from 7 March 09:05:02.045.
struct SteppingClock {
    // Post-increment hands out 45 first and then 46, 47 and so on. A temporary clock starts again
    // at 045, while a clock passed through std::ref keeps counting from one call to the next.
    uint16_t millisecond = 45;
    WallTime operator()() { return {3, 7, 9, 5, 2, millisecond++}; }
};

std::filesystem::path log_path(const TempDir& home) { return home.path() / "Logs" / "FrameXML.log"; }

TEST(LoadLogFile, ReplaceBatchStampsEveryLineAndStartsTheFileAnew) {
    TempDir home;
    // The old line must be gone from the whole-file comparison below, which shows that Replace
    // truncates instead of adding to the end.
    spit(log_path(home), "an earlier build's log\r\n");
    const std::vector<LogWrite> writes = {
        {LogWriteKind::Replace, {"** Loading table of contents Interface\\FrameXML\\FrameXML.toc",
                                 "++ Loading file Interface\\FrameXML\\UIParent.lua", "Couldn't open Missing.xml"}}};
    write_into(home.path(), writes, SteppingClock{});
    // Three lines carry three different stamps, 045 to 047, so the clock is asked once for each
    // line and not once for the batch.
    EXPECT_EQ(slurp(log_path(home)),
              "3/7 09:05:02.045  ** Loading table of contents Interface\\FrameXML\\FrameXML.toc\r\n"
              "3/7 09:05:02.046  ++ Loading file Interface\\FrameXML\\UIParent.lua\r\n"
              "3/7 09:05:02.047  Couldn't open Missing.xml\r\n");
}

TEST(LoadLogFile, StampsPadTimeButNotDate) {
    // Second 9 becomes 09 and millisecond 7 becomes 007, while month and day are written as plain
    // numbers, which the 1/1 of the next case shows.
    EXPECT_EQ(format_line({12, 31, 23, 59, 9, 7}, "x"), "12/31 23:59:09.007  x\r\n");
    // Empty text still gets its stamp, both separating spaces and the line end.
    EXPECT_EQ(format_line({1, 1, 0, 0, 0, 999}, ""), "1/1 00:00:00.999  \r\n");
}

TEST(LoadLogFile, BatchesKeepTheirOrderAcrossOneCallAndLaterCalls) {
    TempDir home;
    SteppingClock clock;
    const std::vector<LogWrite> build = {{LogWriteKind::Replace, {"build"}}, {LogWriteKind::Append, {"first addon"}}};
    // std::ref lets every call advance this one clock, so the stamps run on from 045 to 048 and
    // show the order in which the lines were formatted.
    write_into(home.path(), build, std::ref(clock));
    const std::vector<LogWrite> later = {{LogWriteKind::Append, {"Loading add-on Later"}}};
    write_into(home.path(), later, std::ref(clock));
    EXPECT_EQ(slurp(log_path(home)),
              "3/7 09:05:02.045  build\r\n3/7 09:05:02.046  first addon\r\n3/7 09:05:02.047  Loading add-on Later\r\n");

    // A replace after appends starts over; an empty batch between them is skipped.
    const std::vector<LogWrite> next = {{LogWriteKind::Replace, {}}, {LogWriteKind::Replace, {"next build"}}};
    // The skipped empty batch takes no stamp either: the previous call ended at 047 and "next
    // build" gets 048.
    write_into(home.path(), next, std::ref(clock));
    EXPECT_EQ(slurp(log_path(home)), "3/7 09:05:02.048  next build\r\n");
}

TEST(LoadLogFile, NothingToWriteTouchesNothing) {
    TempDir home;
    // Both kinds are tried, because an empty Replace could still truncate and an empty Append
    // could still create the folder or the file.
    const std::vector<LogWrite> empty = {{LogWriteKind::Replace, {}}, {LogWriteKind::Append, {}}};
    write_into(home.path(), empty, SteppingClock{});
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Logs")) << "no folder for empty batches";

    spit(log_path(home), "kept\r\n");
    write_into(home.path(), empty, SteppingClock{});
    EXPECT_EQ(slurp(log_path(home)), "kept\r\n") << "an empty replace batch does not truncate";

    // This batch does hold a line, so the missing folder is the one reason left for writing
    // nothing.
    const std::vector<LogWrite> some = {{LogWriteKind::Replace, {"line"}}};
    write_into(std::nullopt, some, SteppingClock{});  // no per-user folder: silently nothing
}

TEST(LoadLogFile, AFailedBatchWarnsAndTheNextIsStillTried) {
    // The count further down reads recent log lines, so the ring gets room for them and is emptied
    // first. Warnings from earlier tests would otherwise be counted too.
    engine::log::set_ring_capacity(100);
    engine::log::clear_recent();
    TempDir home;
    // A folder where the file should be: no batch can open it.
    std::filesystem::create_directories(log_path(home));
    int stamps = 0;
    // The count is captured by reference, so it stays correct even if the callable is copied on
    // its way to the formatting.
    const auto clock = [&] {
        ++stamps;
        return WallTime{};
    };
    const std::vector<LogWrite> writes = {{LogWriteKind::Replace, {"a"}}, {LogWriteKind::Append, {"b"}}};
    write_into(home.path(), writes, clock);
    // One warning belongs to the Replace and one to the Append. A loop that gave up after the
    // first failure would leave 1 here and one stamp below.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_script: cannot write "), 2u);
    EXPECT_EQ(stamps, 2) << "both batches were formatted";
    // The checks above are EXPECTs, which do not return on failure, so the default capacity is put
    // back for later tests either way.
    engine::log::set_ring_capacity(engine::log::DEFAULT_RING_CAPACITY);
}

TEST(LoadLogFile, TheTicksHookWritesIntoThePerUserFolder) {
    TempDir home;
    // The hook takes no folder argument, so the variable has to point at the temporary folder
    // before the hook is made and run. Being declared after the TempDir, this object is also
    // destroyed before it.
    engine::env::ScopedEnv env({{"QUARNEL_HOME", home.str()}});
    const tick::LoadLogWriter hook = writer();
    // Calling an empty hook would throw or crash, so the test stops here if there is none.
    ASSERT_TRUE(hook.write);
    hook.write({});
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Logs"));
    hook.write({{LogWriteKind::Replace, {"Loading add-on Meter"}}});
    const std::string text = slurp(log_path(home));
    // The stamp comes from a clock the test does not control, so the comparison covers just the
    // end of the text, from the two separating spaces on.
    EXPECT_TRUE(text.ends_with("  Loading add-on Meter\r\n")) << text;
}

// ---- the digest ----

// FNV-1a over the whole stream in 64 bits, low half: the form the digest promises to equal.
std::string fnv64_low(std::string_view stream) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : stream) {
        // The cast comes first because char may be signed: a byte such as 0xff would otherwise
        // widen to a value with all its upper bits set and spoil the hash. The exclusive-or before
        // the multiplication is what makes this the 1a form.
        h ^= static_cast<uint8_t>(c);
        h *= 0x100000001b3ull;
    }
    char out[9];
    // The cast keeps the low 32 bits, which print as eight zero-padded digits; with the terminator
    // they fill the nine bytes exactly.
    std::snprintf(out, sizeof out, "%08x", static_cast<uint32_t>(h));
    return out;
}

// The span points into the text and owns nothing, so the text must outlive every LayerImage built
// from it.
std::span<const uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(InterfaceDigest, HashesTheStreamInItsOrder) {
    constexpr std::string_view toc = "## Title: layer\nOptions.xml\nLog.xml\n";
    constexpr std::string_view options = "<Ui/>";
    constexpr std::string_view log = "<Ui><Script>x()</Script></Ui>";
    const LayerImage layer{bytes_of(toc), {{"Options.xml", bytes_of(options)}, {"Log.xml", bytes_of(log)}}};
    const std::vector<std::string> core = {"Interface\\FrameXML\\UIParent.lua", "Interface\\FrameXML\\UIParent.xml"};

    // The names and contents follow one another without separators: the core's manifest path,
    // "layer.toc" with its bytes, then each file's name with its bytes in the order of the list.
    EXPECT_EQ(digest(std::nullopt, layer),
              fnv64_low(std::string("Interface\\FrameXML\\FrameXML.toc") + "layer.toc" + std::string(toc) +
                        "Options.xml" + std::string(options) + "Log.xml" + std::string(log)));
    // The core's files add their names between the manifest path and "layer.toc", and no contents.
    EXPECT_EQ(digest(core, layer),
              fnv64_low(std::string("Interface\\FrameXML\\FrameXML.toc") + core[0] + core[1] + "layer.toc" +
                        std::string(toc) + "Options.xml" + std::string(options) + "Log.xml" + std::string(log)));
    const std::string bare = digest(std::nullopt, {});
    EXPECT_EQ(bare, fnv64_low("Interface\\FrameXML\\FrameXML.toclayer.toc"));
    EXPECT_EQ(bare.size(), 8u);
    EXPECT_EQ(bare.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(InterfaceDigest, MissingAndNonTextFilesCountByNameOnly) {
    constexpr std::string_view bad = "\xff\xfe";
    // The layer's own table of contents is left empty, so these digests can differ through A.xml
    // alone.
    const LayerImage missing{{}, {{"A.xml", std::nullopt}}};
    const LayerImage not_text{{}, {{"A.xml", bytes_of(bad)}}};
    const LayerImage empty{{}, {{"A.xml", bytes_of("")}}};
    EXPECT_EQ(digest(std::nullopt, missing), digest(std::nullopt, not_text));
    // A file that is present but empty adds no bytes after its name, so the digest cannot tell it
    // from a missing one.
    EXPECT_EQ(digest(std::nullopt, missing), digest(std::nullopt, empty));
    const LayerImage edited{{}, {{"A.xml", bytes_of("<Ui/>")}}};
    EXPECT_NE(digest(std::nullopt, edited), digest(std::nullopt, missing)) << "a layer edit changes the digest";
    const std::vector<std::string> core = {"Interface\\FrameXML\\A.lua"};
    EXPECT_NE(digest(core, edited), digest(std::nullopt, edited)) << "the core's file list changes it";
}

// Without game data the digest covers the embedded layer alone: "layer.toc" and the files it lists.
TEST(InterfaceDigest, TheProgramsDigestCoversTheEmbeddedLayer) {
    const auto files = addons::layer_files();
    auto bytes_named = [&](std::string_view name) -> std::optional<std::span<const uint8_t>> {
        for (const addons::EmbeddedFile& file : files)
            if (file.name == name) return bytes_of(file.bytes);
        return std::nullopt;
    };
    // value() throws when the table of contents is not embedded, which fails the test at this
    // point.
    LayerImage layer{bytes_named("layer.toc").value(), {}};
    const addons::Addon quarnel = addons::Addon::layer();
    ASSERT_FALSE(quarnel.toc.files().empty());
    // The files are taken in the order of the table of contents and not in that of the embedded
    // list, because the hash depends on order.
    for (const std::string& name : quarnel.toc.files()) {
        layer.files.push_back({name, bytes_named(name)});
        EXPECT_TRUE(layer.files.back().bytes.has_value()) << name;
    }
    EXPECT_EQ(framexml_digest(), digest(std::nullopt, layer));
    // This rules out a digest that matched above because the layer had come out empty on both
    // sides.
    EXPECT_NE(framexml_digest(), digest(std::nullopt, {}));
}

}  // namespace
}  // namespace quarnel_app::ui_script::load_log
