// "saved-variables.lua": what a session end writes (the header, the registered globals, the one
// warning logged), what the next interface load reads back, and the files it leaves alone: a file
// that did not load, nothing registered, no per-user folder, a failed write.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/interface/ui_saved/saved_file.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_saved {
namespace {

namespace fs = std::filesystem;
using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using quarnel_ui::script::UiScript;

UiScript fresh_host() {
    auto host = UiScript::create();
    if (!host) ADD_FAILURE() << host.error().message;
    return std::move(*host);
}

// A host whose frame counts "VARIABLES_LOADED" in Loaded, seen after the file's globals ran.
UiScript watching_host() {
    // The handler also copies Opts into SeenOpts when the event fires, so a test can later compare
    // the two and tell that the table was already there at that moment, not assigned afterwards.
    UiScript host = fresh_host();
    EXPECT_TRUE(host.run("Loaded = 0 local f = CreateFrame('Frame') f:RegisterEvent('VARIABLES_LOADED')\n"
                         "f:SetScript('OnEvent', function() Loaded = Loaded + 1 SeenOpts = Opts end)"));
    return host;
}

// A failed expression comes back as its error text, so the comparison in the test fails and shows
// the reason.
std::string text_of(UiScript& host, std::string_view expression) {
    auto value = host.eval_string(expression);
    return value ? *value : "error: " + value.error().message;
}

// The logged lines since the last call that contain `part`.
std::vector<std::string> logged(std::string_view part) {
    std::vector<std::string> lines;
    for (std::string& line : engine::log::recent())
        if (line.find(part) != std::string::npos) lines.push_back(std::move(line));
    // Drops every line, not just the matching ones: a second call for another part of the same
    // output finds nothing. Call it once per step, or clear the log just before the step under
    // test.
    engine::log::clear_recent();
    return lines;
}

TEST(SavedFile, TheHeaderIsTwoLinesOf146Bytes) {
    EXPECT_EQ(SAVED_FILE_HEADER.size(), 146u);
    // Two newlines for two lines means that the second line is ended too, so the first assignment,
    // written straight after the header, starts on a line of its own.
    EXPECT_EQ(std::count(SAVED_FILE_HEADER.begin(), SAVED_FILE_HEADER.end(), '\n'), 2);
}

TEST(SavedFile, WrittenAtSessionEndAndReadBackBeforeVariablesLoaded) {
    quarnel_app_test::TempDir home;
    const fs::path file = home.path() / "saved-variables.lua";
    {
        // This host is gone before the next one is made, so what the second session sees can only
        // have come from the file.
        UiScript host = watching_host();
        // Names are registered before they have values, so the save must look the values up when
        // it runs. Opts covers escapes and a table with an entry that cannot be written, Gone is
        // never assigned, and Fn holds a function, which has no written form.
        ASSERT_TRUE(host.run("RegisterForSave('Opts') RegisterForSave('Gone') RegisterForSave('Fn')\n"
                             "Opts = {scale = 0.1, text = 'a\\0b\\nc\"d', list = {1, math.floor, 3}} Fn = math.floor"));
        engine::log::clear_recent();
        EXPECT_EQ(save(host, file), SaveOutcome::Written);
        // Globals stand in the order of registration, and Gone is written as an explicit nil while
        // Fn gets no line at all. Dropping math.floor from the list leaves keys 1 and 3 as they
        // were, since each entry carries its own index. The zero byte is written with three
        // digits, so a digit after it could not be read as part of the escape.
        EXPECT_EQ(slurp(file), std::string(SAVED_FILE_HEADER) +
                                   "Opts = {\n\t[\"list\"] = {\n\t\t[1] = 1,\n\t\t[3] = 3,\n\t},\n\t[\"scale\"] = 0.1,\n"
                                   "\t[\"text\"] = \"a\\000b\\nc\\\"d\",\n}\nGone = nil\n");
        // Opts's dropped entry goes unnamed; the subject stands before the serializer's own.
        EXPECT_EQ(logged("saved variables: saved variables: not serializable, skipped: Fn").size(), 1u);
        // The warning went to the log and none waits in the host, so a later take would not report
        // it again.
        EXPECT_TRUE(host.take_warnings().empty());
    }
    engine::log::clear_recent();
    // The watcher has to be in place before the load, because the load itself fires the event.
    UiScript next = watching_host();
    load_saved_variables(next, file);
    EXPECT_EQ(logged("saved variables: loaded " + file.string()).size(), 1u);
    // One event, the same table seen by the handler as afterwards, and the number unchanged. Two
    // nils would also compare equal, so reading Opts.scale is what proves that the table exists.
    EXPECT_EQ(text_of(next, "tostring(Loaded) .. ' ' .. tostring(SeenOpts == Opts) .. ' ' .. tostring(Opts.scale)"), "1 true 0.1");
    EXPECT_EQ(text_of(next, "tostring(Opts.text == 'a\\0b\\nc\"d') .. tostring(Opts.list[2]) .. Opts.list[3]"), "truenil3");
    // A file that loaded is not held, which leaves the session end free to replace it.
    EXPECT_FALSE(next.saved_file_held(file));
}

TEST(SavedFile, AFileThatDidNotLoadIsHeldAndSurvivesTheSessionByteForByte) {
    quarnel_app_test::TempDir home;
    const fs::path broken = home.path() / "saved-variables.lua";
    const std::string text = "First = 1\nSecond = Missing.field\n";  // raises on its second line
    spit(broken, text);
    // A directory stands where the file should be: the path exists but cannot be read as a file,
    // which gives the second kind of warning.
    const fs::path folder = home.path() / "as-folder" / "saved-variables.lua";
    fs::create_directories(folder);
    const struct {
        fs::path file;
        std::string warning;
    } cases[] = {
        {broken, "saved variables: " + broken.string() + " did not load ("},
        {folder, "saved variables: cannot read " + folder.string() + ": "},
    };
    for (const auto& c : cases) {
        UiScript host = watching_host();
        engine::log::clear_recent();
        load_saved_variables(host, c.file);
        EXPECT_EQ(logged(c.warning).size(), 1u) << c.warning;
        EXPECT_TRUE(host.saved_file_held(c.file));
        EXPECT_EQ(text_of(host, "tostring(Loaded)"), "1");  // fired all the same
        // Something has to be registered here, or the save could stop at NothingRegistered and
        // never show that the hold is what prevents the write.
        ASSERT_TRUE(host.run("RegisterForSave('First') First = 2"));
        EXPECT_EQ(save(host, c.file), SaveOutcome::Held);
        EXPECT_EQ(logged(c.file.string() + " did not load this session — left as it is").size(), 1u);
    }
    EXPECT_EQ(slurp(broken), text);
    // The statement before the failing one ran.
    UiScript host = fresh_host();
    // A failed load is not rolled back: First keeps the 1 it got before the second line raised,
    // although the file counts as not loaded.
    load_saved_variables(host, broken);
    EXPECT_EQ(text_of(host, "tostring(First)"), "1");
}

TEST(SavedFile, FilesLeftAloneAndTheWriteThatFails) {
    quarnel_app_test::TempDir home;
    const fs::path kept = home.path() / "saved-variables.lua";
    spit(kept, "Old = 1\n");
    spit(home.path() / "blocker", "");
    // The parent of this path is an ordinary file, so nothing can be created under it, whatever
    // rights the test runs with.
    const fs::path blocked = home.path() / "blocker" / "saved-variables.lua";
    const struct {
        const char* setup;
        std::optional<fs::path> file;
        SaveOutcome outcome;
    } cases[] = {
        {"", kept, SaveOutcome::NothingRegistered},
        {"RegisterForSave('X')", std::nullopt, SaveOutcome::NoFolder},
        {"RegisterForSave('X')", blocked, SaveOutcome::Failed},
    };
    for (const auto& c : cases) {
        UiScript host = watching_host();
        ASSERT_TRUE(host.run(c.setup));
        engine::log::clear_recent();
        EXPECT_EQ(save(host, c.file), c.outcome) << c.setup;
        // This call also empties the log, so the check after the load below sees only what the
        // load itself wrote.
        const size_t write_warnings = logged("saved variables: cannot write " + blocked.string()).size();
        EXPECT_EQ(write_warnings, c.outcome == SaveOutcome::Failed ? 1u : 0u) << c.setup;
        // Without a folder or a file, the load only fires the event, and says nothing.
        load_saved_variables(host, c.file ? home.path() / "absent.lua" : c.file);
        EXPECT_EQ(logged("saved variables").size(), 0u);
        EXPECT_EQ(text_of(host, "tostring(Loaded)"), "1");
    }
    // A session that registers nothing keeps the values of earlier ones instead of replacing them
    // with an empty file.
    EXPECT_EQ(slurp(kept), "Old = 1\n");
    EXPECT_FALSE(fs::exists(blocked));
}

}  // namespace
}  // namespace quarnel_app::ui_saved
