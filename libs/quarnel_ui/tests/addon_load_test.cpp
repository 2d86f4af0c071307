// Loading addons on demand from a temporary AddOns folder: dependencies first, nesting and the
// load log, missing and case-mismatched files, the byte-order mark and "#" line, Bindings.xml,
// refused binary chunks, and saved variables with the files they hold.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon/list.hpp"
#include "quarnel_ui/script/addon_load/load.hpp"
#include "quarnel_ui/script/addon_load/state.hpp"
#include "quarnel_ui/script/diagnostics.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {
namespace {

namespace fs = std::filesystem;
using addon::AddOnInfo;

// Owns a temporary folder for as long as it lives: made empty in the constructor, deleted with its
// contents in the destructor. Paths taken from root() are of no use after that.
class Scratch {
public:
    Scratch() {
        static std::atomic<int> counter{0};
        // The process id keeps test processes running side by side apart, the counter keeps
        // objects within one process apart. Removing the path first clears what an earlier process
        // with the same id may have left.
        root_ = fs::temp_directory_path() /
                ("quarnel-addon-load-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~Scratch() {
        std::error_code ec;
        // The overload with an error code reports a file system failure without throwing; an
        // exception leaving a destructor would end the whole test program.
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }
    void write(const fs::path& relative, std::string_view bytes) const {
        const fs::path file = root_ / relative;
        fs::create_directories(file.parent_path());
        // Binary mode and an explicit size put the bytes on disk as given, zero bytes included.
        // The unnamed stream closes at the end of the statement, so the file is complete before a
        // load reads it.
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::string read(const fs::path& relative) const {
        std::ifstream in(root_ / relative, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    fs::path root_;
};

// Makes a row that LoadAddOn can accept: enabled, version 11200 and, unless told otherwise,
// load-on-demand, without which the demand check would answer NOT_DEMAND_LOADED. The files run in
// the order given.
AddOnInfo addon_row(std::string name, std::vector<std::string> files, std::vector<std::string> dependencies = {},
              bool on_demand = true) {
    AddOnInfo info;
    info.name = std::move(name);
    info.files = std::move(files);
    info.dependencies = std::move(dependencies);
    info.load_on_demand = on_demand;
    info.enabled = true;
    info.interface_version = 11200;
    return info;
}

// A host whose ADDON_LOADED handler and addon files append to the global ORDER.
struct LoadHost {
    // Declared before host, so the folder is made first and deleted last, after the host is gone.
    Scratch scratch;
    UiScript host = [] {
        auto made = UiScript::create();
        EXPECT_TRUE(made.has_value()) << (made ? "" : made.error().message);
        return std::move(*made);
    }();

    // The frame registers before an addon is loaded, so it sees the first ADDON_LOADED too. Addon
    // files call the same note(), which puts file runs and events into one sequence for order() to
    // return.
    LoadHost() {
        EXPECT_TRUE(host.run("ORDER = {}; function note(s) table.insert(ORDER, s) end "
                             "local f = CreateFrame('Frame'); f:RegisterEvent('ADDON_LOADED'); "
                             "f:SetScript('OnEvent', function() note('loaded ' .. arg1) end)")
                        .has_value());
    }
    void add(const std::string& relative, std::string_view bytes) { scratch.write(fs::path("AddOns") / relative, bytes); }
    // Registers the rows with three folders below the scratch root: AddOns for the addon files,
    // Account and Character for the saved variables, where an addon S has its S.lua. The empty
    // reply then hides no row.
    void register_rows(std::vector<AddOnInfo> rows) {
        host.register_addons(std::move(rows), scratch.root() / "AddOns", scratch.root() / "Account",
                             scratch.root() / "Character");
        host.note_addon_info_reply({});
    }
    std::string eval(const std::string& source) {
        auto value = host.eval(source);
        return value ? (value->empty() ? "" : [&] {
            std::string joined;
            for (const auto& v : *value) joined += (joined.empty() ? "" : ",") + v;
            return joined;
        }())
                     : "error: " + value.error().message;
    }
    // LoadAddOn's two results as "loaded,reason".
    std::string load(const std::string& name) {
        // tostring runs inside Lua because either result may be nil. Success reads "1,nil", a
        // refusal for example "nil,DEP_MISSING". The name is pasted between single quotes, so it
        // must not hold one.
        return eval("local loaded, reason = LoadAddOn('" + name + "'); return tostring(loaded) .. ',' .. tostring(reason)");
    }
    std::string order() { return eval("table.concat(ORDER, ' | ')"); }
    std::vector<std::string> log_lines() {
        std::vector<std::string> lines;
        for (auto& write : host.take_load_log_writes()) {
            EXPECT_EQ(write.kind, diagnostics::LogWriteKind::Append);
            lines.insert(lines.end(), write.lines.begin(), write.lines.end());
        }
        return lines;
    }
};

bool has(const std::vector<std::string>& lines, std::string_view wanted) {
    return std::ranges::find(lines, wanted) != lines.end();
}

TEST(AddonLoad, DependenciesLoadFirstAndEachAddonOnce) {
    LoadHost h;
    h.add("A/A.lua", "note('A.lua')");
    h.add("B/B.lua", "note('B.lua')");
    h.register_rows({addon_row("A", {"A.lua"}, {"B"}), addon_row("B", {"B.lua"})});

    EXPECT_EQ(h.load("a"), "1,nil");
    EXPECT_EQ(h.order(), "B.lua | loaded B | A.lua | loaded A");
    // Loaded already: nothing runs again, nothing fires.
    EXPECT_EQ(h.load("A"), "1,nil");
    EXPECT_EQ(h.load("B"), "1,nil");
    EXPECT_EQ(h.order(), "B.lua | loaded B | A.lua | loaded A");
    EXPECT_TRUE(h.host.take_errors().empty());
    EXPECT_TRUE(h.host.take_warnings().empty());
    // Clean loads at debug level 0 leave nothing for the log file.
    EXPECT_TRUE(h.log_lines().empty());
}

TEST(AddonLoad, ACycleEndsAtTheRowBeingLoadedWhichCountsAsLoadedMeanwhile) {
    LoadHost h;
    h.add("P/P.lua", "note('P sees P ' .. tostring(IsAddOnLoaded('P')))");
    h.add("Q/Q.lua", "note('Q')");
    h.register_rows({addon_row("P", {"P.lua"}, {"Q"}), addon_row("Q", {"Q.lua"}, {"P"})});
    // Loading P starts with Q, whose dependency P is already under way; that counts as met, so Q
    // runs to its end and then P.lua. IsAddOnLoaded('P') gives 1 inside P.lua, before P's own
    // ADDON_LOADED.
    EXPECT_EQ(h.load("P"), "1,nil");
    EXPECT_EQ(h.order(), "Q | loaded Q | P sees P 1 | loaded P");
}

TEST(AddonLoad, ADependencyThatFailsLeavesTheAddonUnloaded) {
    LoadHost h;
    h.add("A/A.lua", "note('A.lua')");
    AddOnInfo archived = addon_row("Arch", {"Arch.lua"});
    archived.from_archive = true;  // no chain reader installed: its reader is missing
    AddOnInfo off = addon_row("Off", {});
    off.enabled = false;
    h.register_rows({addon_row("A", {"A.lua"}, {"Arch"}), archived, addon_row("C", {}, {"Nowhere"}), addon_row("D", {}, {"Off"}), off});

    // Arch's own reason is MISSING, as the direct load below shows, and A gets it with the DEP_
    // prefix. A.lua is present but does not run, and neither addon is marked loaded, which leaves
    // the later retry open.
    EXPECT_EQ(h.load("A"), "nil,DEP_MISSING");
    EXPECT_EQ(h.eval("tostring(IsAddOnLoaded('A'))"), "nil");
    EXPECT_EQ(h.eval("tostring(IsAddOnLoaded('Arch'))"), "nil");
    EXPECT_EQ(h.load("Arch"), "nil,MISSING");
    EXPECT_EQ(h.load("C"), "nil,DEP_MISSING");
    EXPECT_EQ(h.load("D"), "nil,DEP_DISABLED");
    EXPECT_EQ(h.order(), "");

    // Once the archive reader exists the same call loads both.
    auto chain = std::make_shared<addon::ChainReader>([](std::string_view path) -> std::optional<std::vector<uint8_t>> {
        // The reader is asked with forward slashes and the full path from Interface on. It answers
        // for this one file; A.lua still comes from the folder.
        if (path != "Interface/AddOns/Arch/Arch.lua") return std::nullopt;
        const std::string_view text = "note('Arch.lua')";
        return std::vector<uint8_t>(text.begin(), text.end());
    });
    h.host.set_addon_chain_reader(chain);
    EXPECT_EQ(h.load("A"), "1,nil");
    EXPECT_EQ(h.order(), "Arch.lua | loaded Arch | A.lua | loaded A");
}

TEST(AddonLoad, NestedLoadsReachTheLogFileTogetherAfterTheOutermostCall) {
    LoadHost h;
    h.add("Outer/Outer.lua", "note('outer before'); LoadAddOn('Inner'); note('outer after')");
    h.add("Inner/Inner.lua", "note('inner')");
    h.register_rows({addon_row("Outer", {"Outer.lua"}), addon_row("Inner", {"Inner.lua", "Gone.xml"})});

    EXPECT_EQ(h.load("Outer"), "1,nil");
    EXPECT_EQ(h.order(), "outer before | inner | loaded Inner | outer after | loaded Outer");
    // Two loads, one write: Inner ends while Outer is still running, so its lines wait for the
    // outermost call. The log names files with backslashes and the Interface prefix; the warning
    // below has the addon name and a forward slash.
    const auto writes = h.host.take_load_log_writes();
    ASSERT_EQ(writes.size(), 1u);
    // Only the addon with a problem shows its banners at debug level 0.
    EXPECT_EQ(writes[0].lines, (std::vector<std::string>{
                                   "Loading add-on Inner",
                                   "** Loading table of contents Interface\\AddOns\\Inner\\Inner.toc",
                                   "Couldn't open Interface\\AddOns\\Inner\\Gone.xml",
                               }));
    EXPECT_EQ(h.host.take_warnings(), (std::vector<std::string>{"LoadAddOn: Inner/Gone.xml: not found"}));
    EXPECT_EQ(h.host.model_mut()->addon_load->ondemand_depth, 0);
}

TEST(AddonLoad, DebugLevelKeepsTheBannersOfCleanLoads) {
    LoadHost h;
    h.add("Clean/Clean.lua", "note('clean')");
    h.register_rows({addon_row("Clean", {"Clean.lua"})});
    h.host.model_mut()->framexml_debug = 1;
    EXPECT_EQ(h.load("Clean"), "1,nil");
    const auto lines = h.log_lines();
    EXPECT_TRUE(has(lines, "Loading add-on Clean"));
    EXPECT_TRUE(has(lines, "** Loading table of contents Interface\\AddOns\\Clean\\Clean.toc"));
}

TEST(AddonLoad, FileProblemsAreReportedAndTheLoadGoesOn) {
    LoadHost h;
    // A byte-order mark and a "#" line: the line empties, line numbers stay.
    h.add("E/Bom.lua", "\xEF\xBB\xBF# a comment line for tools\nnote('bom')\nerror('third line')\n");
    // Listed as "Sub\\Real.lua", stored in other letter case.
    h.add("E/sub/REAL.lua", "note('real')");
    // Beside the AddOns folder: the listed path climbs out of it.
    h.scratch.write("Outside.lua", "note('escaped')");
    // The length is given because the chunk holds a zero byte, at which a plain C string would
    // end.
    h.add("E/Bin.lua", std::string("\x1bLuaQ\0\x01\x04", 8));
    h.add("E/Bad.xml", "<Ui><Frame name=\"x\"></Ui>");
    // Loads, with one warning: a key-shaped text that names no string.
    h.add("E/Warn.xml", "<Ui><Frame name=\"EWarn\"><Layers><Layer><FontString name=\"EWarnText\" text=\"E_NO_SUCH_KEY\"/>"
                        "</Layer></Layers></Frame></Ui>");
    h.add("E/Bindings.xml",
          "<Bindings><Binding name=\"E_TOGGLE\" header=\"E\">note('bound')</Binding></Bindings>");
    h.register_rows({addon_row("E", {"Missing.xml", "lib\\Upper.LUA", "Bom.lua", "Sub\\Real.lua", "..\\..\\Outside.lua", "Bin.lua",
                              "Bad.xml", "Warn.xml"})});

    EXPECT_EQ(h.load("E"), "1,nil");
    EXPECT_EQ(h.order(), "bom | real | loaded E");

    // The line for a missing file depends on its type: "Couldn't open" for XML, "Error loading"
    // for Lua, here even with the ending in capitals. Paths keep the spelling of the file list.
    const auto lines = h.log_lines();
    EXPECT_TRUE(has(lines, "Couldn't open Interface\\AddOns\\E\\Missing.xml")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has(lines, "Error loading Interface\\AddOns\\E\\lib\\Upper.LUA"));
    EXPECT_TRUE(has(lines, "Couldn't parse XML in Interface\\AddOns\\E\\Bad.xml"));

    const auto warnings = h.host.take_warnings();
    EXPECT_TRUE(has(warnings, "LoadAddOn: E/Missing.xml: not found"));
    EXPECT_TRUE(has(warnings, "LoadAddOn: E/lib\\Upper.LUA: not found"));
    EXPECT_TRUE(has(warnings, "LoadAddOn: E/..\\..\\Outside.lua: not found"));

    const auto errors = h.host.take_errors();
    EXPECT_TRUE(has(errors, "LoadAddOn: E/Bom.lua: runtime error: Interface\\AddOns\\E\\Bom.lua:3: third line"))
        << ::testing::PrintToString(errors);
    EXPECT_TRUE(has(errors, "LoadAddOn: E/Bin.lua: syntax error: attempt to load a binary chunk (mode is 't')"));

    // The layout's own warnings reach only the diagnostic log, under the loader's prefix like the rest.
    size_t layout_warnings = 0;
    for (const auto& row : h.host.model_mut()->diagnostics.rows()) {
        if (row.kind != diagnostics::DiagnosticKind::Warning) continue;
        ++layout_warnings;
        EXPECT_TRUE(row.text.starts_with("LoadAddOn: E/Warn.xml: ") && row.text.find("E_NO_SUCH_KEY") != std::string::npos)
            << row.text;
    }
    EXPECT_EQ(layout_warnings, 1u);

    // Bindings.xml isn't in the file list above, yet it is read, and its bindings are kept under
    // the addon's name.
    const auto& keybinds = h.host.model_mut()->addon_load->keybinds.registered;
    ASSERT_EQ(keybinds.size(), 1u);
    EXPECT_EQ(keybinds[0].owner, "E");
    ASSERT_EQ(keybinds[0].bindings.size(), 1u);
    EXPECT_EQ(keybinds[0].bindings[0].name, "E_TOGGLE");
}

TEST(AddonLoad, FolderReaderRefusesPathsThatLeaveTheFolder) {
    Scratch scratch;
    scratch.write("AddOns/X/In.lua", "in");
    scratch.write("Outside.lua", "out");
    const addon::FileReader read = addon::folder_reader(scratch.root() / "AddOns");
    EXPECT_EQ(read("X/In.lua"), "in");
    EXPECT_EQ(read("x/in.LUA"), "in");
    // The refusal goes by the form of the path, not by where it ends up: X/../X/In.lua would come
    // back to an existing file and still yields nothing. Also refused are a leading dot part, a
    // root or drive start, and the empty path.
    for (std::string_view refused : {"../Outside.lua", "X/../X/In.lua", "./X/In.lua", "/X/In.lua", "C:/X/In.lua",
                                     "\\X\\In.lua", ""})
        EXPECT_EQ(read(refused), std::nullopt) << refused;
    EXPECT_EQ(read("X/Absent.lua"), std::nullopt);
    // Of names differing only in case, the one spelled as the reference wins, else the one the
    // folder lists first (each file holds its own stem).
    scratch.write("AddOns/X/Both.lua", "Both");
    // Needs a file system that keeps names differing in case apart; otherwise this write would
    // replace Both.lua.
    scratch.write("AddOns/X/both.lua", "both");
    EXPECT_EQ(read("X/Both.lua"), "Both");
    EXPECT_EQ(read("X/both.lua"), "both");
    std::optional<std::string> first;
    // The order of a directory listing is unspecified, so the expected winner is looked up instead
    // of fixed. In.lua is skipped since it can't match BOTH.lua.
    for (const auto& entry : fs::directory_iterator(scratch.root() / "AddOns" / "X"))
        if (!first && entry.path().filename() != "In.lua") first = entry.path().stem().string();
    EXPECT_EQ(read("X/BOTH.lua"), first);
}

TEST(AddonLoad, SavedVariablesRunAccountThenCharacterAndBadFilesAreHeld) {
    LoadHost h;
    h.add("S/S.lua", "note('S.lua ' .. tostring(SV_ACCOUNT))");
    AddOnInfo saved = addon_row("S", {"S.lua"});
    saved.saved_variables = {"SV_ACCOUNT"};
    saved.saved_variables_per_character = {"SV_CHAR"};
    h.scratch.write("Account/S.lua", "\xEF\xBB\xBFSV_ACCOUNT = 'acc'; note('account ' .. SV_ACCOUNT)\n");
    const std::string binary("\x1bLuaQ\0\x01\x04\x08\x04\x08", 12);
    h.scratch.write("Character/S.lua", binary);
    h.register_rows({saved});

    EXPECT_EQ(h.load("S"), "1,nil");
    // Files first, then the saved variables, then ADDON_LOADED.
    EXPECT_EQ(h.order(), "S.lua nil | account acc | loaded S");
    const fs::path held = h.scratch.root() / "Character" / "S.lua";
    EXPECT_EQ(h.host.take_errors(),
              (std::vector<std::string>{"LoadAddOn: " + held.string() +
                                        ": syntax error: attempt to load a binary chunk (mode is 't')"}));
    // The file that did not compile is put on the held list, and its bytes on disk stay as they
    // were.
    EXPECT_EQ(h.host.model_mut()->held_saved_files, (std::vector<fs::path>{held}));
    EXPECT_EQ(h.scratch.read("Character/S.lua"), binary);

    // At world entry through the facade: held once only; an unknown name does nothing.
    h.host.load_addon_saved_variables("s");
    h.host.load_addon_saved_variables("Nobody");
    // The second run fails on the character file again and raises a new error, but the path isn't
    // listed twice. The account file runs again too, and no ADDON_LOADED fires on this path.
    EXPECT_EQ(h.host.model_mut()->held_saved_files.size(), 1u);
    EXPECT_EQ(h.host.take_errors().size(), 1u);
    EXPECT_EQ(h.order(), "S.lua nil | account acc | loaded S | account acc");
}

TEST(AddonLoad, OnlyTheScopesTheTocListsRunTheirSavedFiles) {
    // M moved its variable from the character list to the account list: the character file is never
    // written again, and running it after the account file would bring the old value back each load.
    // P lists no saved variables, so neither leftover file of it runs.
    LoadHost h;
    AddOnInfo moved = addon_row("M", {});
    moved.saved_variables = {"M_DB"};
    AddOnInfo plain = addon_row("P", {});
    h.scratch.write("Account/M.lua", "M_DB = 'fresh'; note('account M')\n");
    h.scratch.write("Character/M.lua", "M_DB = 'stale'; note('character M')\n");
    h.scratch.write("Account/P.lua", "note('account P')\n");
    h.scratch.write("Character/P.lua", "note('character P')\n");
    h.register_rows({moved, plain});
    EXPECT_EQ(h.load("M"), "1,nil");
    EXPECT_EQ(h.load("P"), "1,nil");
    // The notes show which files ran: M's account file alone, and none for P. Had the character
    // file run second, M_DB would read "stale".
    EXPECT_EQ(h.order(), "account M | loaded M | loaded P");
    EXPECT_EQ(h.eval("M_DB"), "fresh");

    // The world-entry path through the facade keeps the same rule.
    h.host.load_addon_saved_variables("M");
    h.host.load_addon_saved_variables("P");
    EXPECT_EQ(h.order(), "account M | loaded M | loaded P | account M");
    EXPECT_EQ(h.eval("M_DB"), "fresh");
    EXPECT_TRUE(h.host.take_errors().empty());
}

TEST(AddonLoad, MissingSavedVariablesAreNoError) {
    LoadHost h;
    AddOnInfo saved = addon_row("T", {});
    saved.saved_variables = {"X"};
    saved.saved_variables_per_character = {"Y"};
    h.register_rows({saved});
    // Neither the Account nor the Character folder exists here, as nothing was written below the
    // scratch root. A missing file gives no error and isn't held; holding is for files that are
    // there but fail.
    h.host.load_addon_saved_variables("T");
    EXPECT_TRUE(h.host.take_errors().empty());
    EXPECT_TRUE(h.host.model_mut()->held_saved_files.empty());
}

}  // namespace
}  // namespace quarnel_ui::script
