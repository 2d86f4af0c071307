// The diagnostics log's folding and bound, and the interface load log with its pending writes.
#include "quarnel_ui/script/diagnostics.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace quarnel_ui::script::diagnostics;
using quarnel_ui::status::Status;
using Lines = std::vector<std::string>;

std::string numbered_message(int i) { return "message " + std::to_string(i); }

TEST(DiagDiagnosticLog, FoldsRepeatsIntoTheFirstEntry) {
    DiagnosticLog log;
    for (int i = 0; i < 1000; ++i) log.record(DiagnosticKind::Warning, "same");
    ASSERT_EQ(log.rows().size(), 1u);
    EXPECT_EQ(log.rows()[0], (Diagnostic{DiagnosticKind::Warning, "same", 1, 1000}));
    EXPECT_EQ(log.next_sequence(), 1u);

    // A repeat keeps its place and number; a new text after it takes the next number.
    log.record(DiagnosticKind::ScriptError, "other");
    log.record(DiagnosticKind::Warning, "same");
    ASSERT_EQ(log.rows().size(), 2u);
    EXPECT_EQ(log.rows()[0].repeats, 1001u);
    EXPECT_EQ(log.rows()[1], (Diagnostic{DiagnosticKind::ScriptError, "other", 2, 1}));
}

TEST(DiagDiagnosticLog, KeepsKindsApartAndComparesTextByteForByte) {
    DiagnosticLog log;
    log.record(DiagnosticKind::Warning, "x");
    log.record(DiagnosticKind::LoadFailure, "x");
    log.record(DiagnosticKind::Warning, "X");
    log.record(DiagnosticKind::Warning, std::string_view("x\0", 2));
    log.record(DiagnosticKind::LoadFailure, "x");
    ASSERT_EQ(log.rows().size(), 4u);
    EXPECT_EQ(log.rows()[1], (Diagnostic{DiagnosticKind::LoadFailure, "x", 2, 2}));
    EXPECT_EQ(log.rows()[3].text, std::string("x\0", 2));
}

TEST(DiagDiagnosticLog, DropsTheOldestBeyond256AndNeverReusesASequence) {
    DiagnosticLog log;
    for (int i = 1; i <= 300; ++i) log.record(DiagnosticKind::ScriptError, numbered_message(i));
    ASSERT_EQ(log.rows().size(), DiagnosticLog::capacity);
    for (std::size_t at = 0; at < log.rows().size(); ++at) {
        const Diagnostic& entry = log.rows()[at];
        EXPECT_EQ(entry.sequence, 45 + at);
        EXPECT_EQ(entry.text, numbered_message(int(45 + at)));
        EXPECT_EQ(entry.repeats, 1u);
    }

    // The first message left the log, so it comes back as a new entry and pushes out number 45.
    log.record(DiagnosticKind::ScriptError, numbered_message(1));
    ASSERT_EQ(log.rows().size(), DiagnosticLog::capacity);
    EXPECT_EQ(log.rows().front().sequence, 46u);
    EXPECT_EQ(log.rows().back(), (Diagnostic{DiagnosticKind::ScriptError, numbered_message(1), 301, 1}));

    // One still held folds, wherever it is.
    log.record(DiagnosticKind::ScriptError, numbered_message(46));
    EXPECT_EQ(log.rows().front().repeats, 2u);
    EXPECT_EQ(log.next_sequence(), 301u);
}

TEST(DiagLoadLog, GathersStatusesUntilFinishedIntoOneReplacingWrite) {
    LoadLog log;
    LoadLogWrites writes;
    log.report(Status{{"++ Loading file a.xml", "Couldn't parse XML in a.xml"}, 2});
    log.report(Status{{"note"}, 0});
    EXPECT_EQ(log.level, 2);

    writes.finish(log);
    EXPECT_EQ(log, LoadLog{});
    // Reports after the finish start a new log; an empty log still makes its write.
    log.report(Status{{"later"}, 1});
    writes.finish(log);
    writes.finish(log);

    const std::vector<LogWrite> want = {
        {LogWriteKind::Replace, {"++ Loading file a.xml", "Couldn't parse XML in a.xml", "note"}},
        {LogWriteKind::Replace, {"later"}},
        {LogWriteKind::Replace, {}},
    };
    EXPECT_EQ(writes.take(), want);
    EXPECT_TRUE(writes.pending().empty());
    EXPECT_TRUE(writes.take().empty());
}

}  // namespace
