// The addon pass over a loose AddOns folder alone (no archives): what an addon with a missing, a
// failing and a malformed file writes to the load log and the problems, and the host's
// saved-variables text, which the next interface runs before the addon.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "quarnel_app/interface/ui_script/addons/discovery.hpp"
#include "quarnel_app/interface/ui_script/addons/walk.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/diagnostics.hpp"

namespace quarnel_app::ui_script::addons::load_log_test {
namespace {

namespace fs = std::filesystem;

class AddonFolder : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("quarnel-addon-load-log-" + std::to_string(::getpid()));
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    void write(const std::string& relative, const std::string& text) {
        const fs::path path = root_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // The walk's load of one addon of the folder, as the addon pass runs it (no archives).
    std::vector<std::string> load(quarnel_ui::script::UiScript& host, std::string_view name) {
        Walk walk;
        walk.archives = [](std::string_view) { return std::optional<std::vector<uint8_t>>(); };
        walk.load(host, discover_folder_in(root_), name);
        return walk.problems;
    }
    fs::path root_;
};

quarnel_ui::script::UiScript fresh_host() {
    auto host = quarnel_ui::script::UiScript::create();
    if (!host) ADD_FAILURE() << host.error().message;
    return std::move(host.value());  // throws when the host could not be built
}

// The results of an expression as texts, or the error's text as the one result.
std::vector<std::string> eval_texts(quarnel_ui::script::UiScript& host, std::string_view expression) {
    auto results = host.eval(expression);
    return results ? *results : std::vector<std::string>{"error: " + results.error().message};
}

std::vector<std::string> load_log_of(quarnel_ui::script::UiScript& host) {
    host.finish_ui_load_log();
    std::vector<std::string> lines;
    for (auto& write : host.take_load_log_writes()) lines.insert(lines.end(), write.lines.begin(), write.lines.end());
    return lines;
}

TEST_F(AddonFolder, FailingFilesAreLoggedAndTheNextFileStillLoads) {
    write("Broken/Broken.toc", "## Interface: 11200\nGone.lua\nGone.xml\nFails.lua\nBad.xml\nSub\\Last.lua\n");
    write("Broken/Fails.lua", "Reached = 1\n\nerror('third line')\n");
    write("Broken/Bad.xml", "<Ui><Frame></Ui>");
    write("Broken/Sub/Last.lua", "Last = 'ran'\n");
    auto host = fresh_host();
    const std::vector<std::string> problems = load(host, "Broken");
    ASSERT_EQ(problems.size(), 4u) << ::testing::PrintToString(problems);
    EXPECT_NE(problems[0].find("Gone.lua"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("Gone.xml"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("Interface\\AddOns\\Broken\\Fails.lua:3:"), std::string::npos) << problems[2];
    EXPECT_NE(problems[3].find("Bad.xml"), std::string::npos) << problems[3];
    EXPECT_EQ(eval_texts(host, "Reached, Last"), (std::vector<std::string>{"1", "ran"}));
    // Debug logging is off: the failing files' lines stand inside the table of contents' and the
    // addon's banners, in load order.
    EXPECT_EQ(load_log_of(host), (std::vector<std::string>{
                                     "Loading add-on Broken",
                                     "** Loading table of contents Interface\\AddOns\\Broken\\Broken.toc",
                                     "Error loading Interface\\AddOns\\Broken\\Gone.lua",
                                     "Couldn't open Interface\\AddOns\\Broken\\Gone.xml",
                                     "Couldn't parse XML in Interface\\AddOns\\Broken\\Bad.xml",
                                 }));
}

TEST_F(AddonFolder, ACleanAddonWritesNothing) {
    write("Clean/Clean.toc", "Clean.lua\n");
    write("Clean/Clean.lua", "Clean = true\n");
    auto host = fresh_host();
    EXPECT_EQ(load(host, "Clean"), std::vector<std::string>{});
    EXPECT_EQ(eval_texts(host, "tostring(Clean)"), std::vector<std::string>{"true"});
    EXPECT_EQ(load_log_of(host), std::vector<std::string>{});
}

TEST(SavedVariablesText, ReadsBackAsTheValuesItWasWrittenFrom) {
    auto host = fresh_host();
    ASSERT_TRUE(host.run(R"(Saved = { count = 3, name = "a \"quoted\"\nline\\", flags = { true, false },
                                      ["two words"] = 1.5, [7] = "seven", ["end"] = "kept" }
                            Empty = {})"));
    const std::vector<std::string> names = {"Saved", "Unset", "Empty"};
    const std::string text = host.saved_variables_bytes_for(names);
    EXPECT_NE(text.find("Unset = nil\n"), std::string::npos) << text;

    auto restarted = fresh_host();
    ASSERT_TRUE(restarted.run("Unset = 1"));
    ASSERT_TRUE(restarted.run(text)) << text;
    EXPECT_EQ(eval_texts(restarted, "Saved.count, Saved.name, tostring(Saved.flags[1]), tostring(Saved.flags[2]), "
                                    "Saved['two words'], Saved[7], Saved['end'], type(Empty), type(Unset)"),
              (std::vector<std::string>{"3", "a \"quoted\"\nline\\", "true", "false", "1.5", "seven", "kept", "table",
                                        "nil"}));
    EXPECT_EQ(host.take_warnings(), std::vector<std::string>{});
}

TEST(SavedVariablesText, SkipsWhatCannotBeWrittenWithOneWarning) {
    auto host = fresh_host();
    ASSERT_TRUE(host.run("Fn = function() end Nan = 0/0 Loop = {} Loop.self = Loop Kept = { n = 1, f = Fn }"));
    const std::vector<std::string> names = {"Fn", "Nan", "Loop", "Kept"};
    const std::string text = host.saved_variables_bytes_for(names);
    EXPECT_EQ(text, "Loop = {\n}\nKept = {\n\t[\"n\"] = 1,\n}\n") << "a refused entry inside a table is left out";
    // ... silently: the warning names only the globals skipped whole.
    EXPECT_EQ(host.take_warnings(), std::vector<std::string>{"saved variables: not serializable, skipped: Fn, Nan"});
}

}  // namespace
}  // namespace quarnel_app::ui_script::addons::load_log_test
