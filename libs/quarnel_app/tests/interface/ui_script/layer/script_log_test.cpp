// The layer's script error log over the fixture core: repeats folded into one numbered row, the cap
// of kept messages, numbering across a clear, the row text cut on a character boundary, the slash
// commands, the error-handler chain and the window's rows, selection and read-only detail.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/tests/interface/ui_script/layer/kit_layer_host.hpp"

namespace quarnel_app::ui_script::kit_test {
namespace {

using quarnel_ui::script::UiScript;

// Hands a message to the error handler the layer installed, as a failing script would.
void raise_into_log(UiScript& host, std::string_view lua_message_expression, int times = 1) {
    // The expression is pasted into Lua source inside the loop, so it may use the loop variable i
    // to vary the message, and literal text must bring its own Lua quotes. The handler is looked
    // up afresh on each pass, so the call goes to whichever one is installed at that moment.
    kit_run(host, "for i = 1, " + std::to_string(times) + " do geterrorhandler()(" +
                      std::string(lua_message_expression) + ") end");
}

// The default chat frame replaced by a recorder of its last message.
constexpr std::string_view kChatRecorder = R"lua(
KitChat = {};
DEFAULT_CHAT_FRAME = { AddMessage = function(self, text, r, g, b) KitChat = { text, r, g, b }; end };
)lua";

TEST(ScriptLog, ARepeatedErrorIsOneRowWithItsCount) {
    auto host = kit_layer_host();
    raise_into_log(host, "'distinct ' .. i", 11);
    // These 1113 calls carry one text and so add one row to the eleven distinct ones. The summary
    // below counts rows rather than calls: 12, not 1124.
    raise_into_log(host, "'the same failure'", 1113);
    EXPECT_EQ(kit_eval1(host, "table.getn(QuarnelScriptLog.rows)"), "12");
    EXPECT_EQ(kit_eval1(host, "QuarnelScriptLog_Summary()"), "12 problems");

    // Opened, the eleven rows show the first eleven; one wheel notch down brings the twelfth in.
    ASSERT_TRUE(host.run_slash_command("errors", ""));
    kit_frame(host);
    EXPECT_EQ(kit_eval1(host, "QuarnelScriptLogFrameRow11Text:GetText()"), "#11 distinct 11");
    // The wheel script reads its frame and direction from the globals this and arg1, so both are
    // set before it is called by hand; -1 is one notch down.
    kit_run(host, "this = QuarnelScriptLogFrame; arg1 = -1; QuarnelScriptLogFrame:GetScript('OnMouseWheel')()");
    EXPECT_EQ(kit_eval1(host, "QuarnelScriptLogFrameRow11Text:GetText()"), "#12 x1113 the same failure");
    // The window of eleven rows moved by one entry, from 1-11 to 2-12, so the first row now shows
    // the second message.
    EXPECT_EQ(kit_eval1(host, "QuarnelScriptLogFrameRow1Text:GetText()"), "#2 distinct 2");
}

TEST(ScriptLog, TheCapEvictsTheOldestAndNumbersSurviveAClear) {
    auto host = kit_layer_host();
    kit_run(host, kChatRecorder);
    // One distinct message more than the 256 that are kept: message 1 drops out, and the oldest
    // row left still carries its own number, 2.
    raise_into_log(host, "'message ' .. i", 257);
    EXPECT_EQ(kit_eval(host, "table.getn(QuarnelScriptLog.rows), QuarnelScriptLog.rows[1].seq, QuarnelScriptLog.rows[1].message"),
              (std::vector<std::string>{"256", "2", "message 2"}));
    // The total is everything seen, 257; the bracketed figure is that total less the 256 rows
    // still held.
    EXPECT_EQ(kit_eval1(host, "QuarnelScriptLog_Summary()"), "257 problems (1 older not kept)");

    // The argument is trimmed and lower-cased.
    ASSERT_TRUE(host.run_slash_command("errors", "  Clear "));
    EXPECT_EQ(kit_eval1(host, "table.getn(QuarnelScriptLog.rows)"), "0");
    // IsShown answers 1 or nil here, not a boolean, which is why hidden is compared with the text
    // "nil" throughout.
    EXPECT_EQ(kit_eval1(host, "tostring(QuarnelScriptLogFrame:IsShown())"), "nil") << "clearing does not open the window";
    EXPECT_EQ(kit_eval(host, "KitChat[1], KitChat[2], KitChat[3], KitChat[4]"),
              (std::vector<std::string>{"Script log cleared.", "1", "1", "0"}));

    // Numbering goes on from the 257 seen before the clear, although the new row sits at index 1
    // of an emptied list. Code that looks up rows must not take seq for an index.
    raise_into_log(host, "'after the clear'");
    EXPECT_EQ(kit_eval1(host, "QuarnelScriptLog.rows[1].seq"), "258") << "a number never names two failures";
}

TEST(ScriptLog, SummaryReadsTheCountsKeptAndSeen) {
    auto host = kit_layer_host();
    kit_run(host, kChatRecorder);
    struct Case {
        std::string_view step;
        std::string_view summary;
    };
    const std::vector<Case> cases = {
        {"", "No problems this session."},
        {"geterrorhandler()('one')", "1 problem"},
        {"geterrorhandler()('one'); geterrorhandler()('two'); geterrorhandler()('three')", "3 problems"},
        {"QuarnelScriptLog_Clear()", "3 problems (3 older not kept)"},
    };
    // The cases share one host and build on each other, so their order matters. 'one' is raised in
    // two steps yet counts once, giving 3; the clear then leaves no rows but keeps the total, so
    // all 3 are reported as not kept.
    for (const Case& c : cases) {
        if (!c.step.empty()) kit_run(host, c.step);
        EXPECT_EQ(kit_eval1(host, "QuarnelScriptLog_Summary()"), c.summary) << "after: " << c.step;
    }
}

TEST(ScriptLog, RowTextKeepsTheFirstLineAndNeverSplitsACharacter) {
    auto host = kit_layer_host();
    struct Case {
        std::string message;
        std::string row;
    };
    // Thirty two-byte characters, 60 bytes. A cut at 49 bytes would split the 25th character, so
    // it falls back to 48, which is 24 whole ones.
    std::string e_acute_60;
    for (int i = 0; i < 30; ++i) e_acute_60 += "\xC3\xA9";
    const std::string ascii_52(52, 'a');
    // This and the string before it straddle the limit: 52 bytes pass whole, while 53 become 49
    // plus the three dots, 52 again.
    const std::string ascii_53(53, 'b');
    std::string euro_18;  // three bytes each: 54 bytes
    for (int i = 0; i < 18; ++i) euro_18 += "\xE2\x82\xAC";
    // The first line is taken before the length is judged. A short first line therefore gets no
    // dots even though a traceback was dropped, and a long one is still shortened. For the euro
    // signs byte 49 opens the 17th character, so 16 remain.
    const std::vector<Case> cases = {
        {e_acute_60, e_acute_60.substr(0, 48) + "..."},
        {ascii_52, ascii_52},
        {ascii_53, ascii_53.substr(0, 49) + "..."},
        {euro_18, euro_18.substr(0, 48) + "..."},
        {"first line\nstack traceback:\n  here", "first line"},
        {ascii_53 + "\nsecond", ascii_53.substr(0, 49) + "..."},
    };
    for (const Case& c : cases) {
        // The long bracket lets newlines and quotes through unescaped; a message must not contain
        // its closing sequence.
        kit_run(host, "KitMessage = [==[" + c.message + "]==]");
        EXPECT_EQ(kit_eval1(host, "QuarnelScriptLog_RowText(KitMessage)"), c.row) << c.message;
    }
}

TEST(ScriptLog, TheHandlerRecordsThenHandsOnAndAFaultyLogNeverStopsTheChain) {
    // The script passed in installs a recorder as the earlier handler, which the layer's own
    // handler has to keep calling.
    auto host = kit_layer_host("KitPrevious = {}; seterrorhandler(function(m) tinsert(KitPrevious, m) end)");
    // A failing event handler reaches the log through the host's error dispatch.
    kit_run(host, R"lua(
        local f = CreateFrame("Frame", "KitFailing", UIParent);
        f:RegisterEvent("KIT_FAIL");
        f:SetScript("OnEvent", function() error("kit handler failed") end);
    )lua");
    host.fire_event("KIT_FAIL", {});
    host.dispatch_script_errors_to_handler();
    EXPECT_EQ(kit_eval1(host, "table.getn(QuarnelScriptLog.rows)"), "1");
    // Lua's error puts the source position in front of a string message, so the text is searched
    // for rather than compared whole.
    EXPECT_NE(kit_eval1(host, "QuarnelScriptLog.rows[1].message").find("kit handler failed"), std::string::npos);
    EXPECT_EQ(kit_eval1(host, "table.getn(KitPrevious)"), "1") << "the previous handler still gets the message";

    // A handler can be given a value that is not a string; the log stores it as text, so row code
    // can rely on strings. This call is also the second entry in KitPrevious, which makes the next
    // one the third.
    raise_into_log(host, "42");
    EXPECT_EQ(kit_eval1(host, "type(QuarnelScriptLog.rows[2].message)"), "string");

    // Comes last because recording on this host fails from here on. It exercises the failure only
    // while the handler finds this function by its global name at call time.
    kit_run(host, "QuarnelScriptLog_Record = function() error('log broke') end");
    raise_into_log(host, "'still handed on'");
    EXPECT_EQ(kit_eval1(host, "KitPrevious[3]"), "still handed on");
}

TEST(ScriptLog, SlashCommandsAndTheWindowsSelectionAndReadOnlyDetail) {
    auto host = kit_layer_host();
    EXPECT_EQ(kit_eval(host, "SLASH_QUARNEL_RELOAD1, SLASH_QUARNEL_ERRORS1, SLASH_QUARNEL_ERRORS2"),
              (std::vector<std::string>{"/reload", "/errors", "/err"}));
    EXPECT_EQ(kit_eval1(host, "UIPanelWindows.QuarnelScriptLogFrame.area"), "left");
    raise_into_log(host, "'first\\nwith its traceback'");
    raise_into_log(host, "'second'");

    // An argument the command does not know opens the window just as an empty one does.
    ASSERT_TRUE(host.run_slash_command("err", "anything"));
    kit_frame(host);
    EXPECT_EQ(kit_eval(host, "QuarnelScriptLogFrame:IsShown(), QuarnelScriptLogFrameSummary:GetText()"),
              (std::vector<std::string>{"1", "2 problems"}));
    EXPECT_EQ(kit_eval(host, "QuarnelScriptLogFrameRow1Text:GetText(), tostring(QuarnelScriptLogFrameRow3:IsShown())"),
              (std::vector<std::string>{"#1 first", "nil"}));
    EXPECT_EQ(kit_eval1(host, "QuarnelScriptLogFrameDetailChildText:GetText()"), "Select a row above to read it in full.");

    kit_run(host, "QuarnelScriptLogFrameRow1:Click()");
    EXPECT_EQ(kit_eval(host, "QuarnelScriptLogSelected, QuarnelScriptLogFrameHighlight:IsShown()"),
              (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(kit_eval1(host, "QuarnelScriptLogFrameDetailChildText:GetText()"), "first\nwith its traceback");

    // An edit by the player is put back at once; a new error leaves the shown text as it is.
    kit_run(host, "QuarnelScriptLogFrameDetailChildText:SetText('typed over')");
    kit_frame(host);
    EXPECT_EQ(kit_eval1(host, "QuarnelScriptLogFrameDetailChildText:GetText()"), "first\nwith its traceback");
    // No frame is run before the next check, so the open window's summary has to be refreshed
    // while the error is being handled.
    raise_into_log(host, "'third'");
    EXPECT_EQ(kit_eval(host, "QuarnelScriptLogFrameSummary:GetText(), QuarnelScriptLogFrameDetailChildText:GetText()"),
              (std::vector<std::string>{"3 problems", "first\nwith its traceback"}));

    // A second click on the selected row clears the selection.
    kit_run(host, "QuarnelScriptLogFrameRow1:Click()");
    EXPECT_EQ(kit_eval(host, "tostring(QuarnelScriptLogSelected), tostring(QuarnelScriptLogFrameHighlight:IsShown())"),
              (std::vector<std::string>{"nil", "nil"}));

    // With the window already open, the same command closes it.
    ASSERT_TRUE(host.run_slash_command("errors", ""));
    EXPECT_EQ(kit_eval1(host, "tostring(QuarnelScriptLogFrame:IsShown())"), "nil");
}

// The log is a developer's window: opening and closing it, by the slash command or its buttons,
// makes no sound.
TEST(ScriptLog, OpeningAndClosingTheLogQueuesNoSound) {
    auto host = kit_layer_host();
    raise_into_log(host, "'a failure'");
    // Empties the queue, so that sounds from before the first opening are not counted against it.
    host.take_sounds();
    struct Case {
        const char* open;
        const char* close;
    };
    // Each pair starts and ends with the window closed, so the cases can share one host.
    const Case cases[] = {
        {"SlashCmdList.QUARNEL_ERRORS('')", "SlashCmdList.QUARNEL_ERRORS('')"},
        {"QuarnelScriptLog_Toggle()", "QuarnelScriptLogFrameCloseButton:Click()"},
        {"QuarnelScriptLog_Toggle()", "QuarnelScriptLogFrameCloseBottomButton:Click()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.close);
        kit_run(host, c.open);
        kit_frame(host);
        // Without the checks on visibility, a command or button that did nothing would pass as
        // silent.
        ASSERT_EQ(kit_eval1(host, "tostring(QuarnelScriptLogFrame:IsShown())"), "1");
        EXPECT_TRUE(host.take_sounds().empty()) << "opened";
        kit_run(host, c.close);
        kit_frame(host);
        ASSERT_EQ(kit_eval1(host, "tostring(QuarnelScriptLogFrame:IsShown())"), "nil");
        EXPECT_TRUE(host.take_sounds().empty()) << "closed";
    }
}

TEST(ScriptLog, ALongMessageGrowsTheDetailPaneWhichScrollsWithItsOwnBar) {
    auto host = kit_layer_host();
    kit_run(host, "local t = {}; for i = 1, 40 do t[i] = 'traceback line ' .. i end; "
                  "geterrorhandler()('long\\n' .. table.concat(t, '\\n'))");
    ASSERT_TRUE(host.run_slash_command("errors", ""));
    kit_run(host, "QuarnelScriptLogFrameRow1:Click()");
    for (int frame = 0; frame < 3; ++frame) kit_frame(host, 0.1f);
    // Compared inside Lua as a lower bound, so the test does not depend on the exact height of the
    // text.
    EXPECT_EQ(kit_eval1(host, "tostring(QuarnelScriptLogFrameDetailChild:GetHeight() > 119)"), "true");
    EXPECT_EQ(kit_eval1(host, "tostring(QuarnelScriptLogFrameDetailBar:IsShown())"), "1");
    kit_run(host, "this = QuarnelScriptLogFrameDetail; arg1 = -1; QuarnelScriptLogFrameDetail:GetScript('OnMouseWheel')()");
    // One notch scrolls by 20, and the pane and its bar must agree on the position.
    EXPECT_EQ(kit_eval(host, "QuarnelScriptLogFrameDetail:GetVerticalScroll(), QuarnelScriptLogFrameDetailBar:GetValue()"),
              (std::vector<std::string>{"20", "20"}));

    // Unselected, the short hint needs no scrolling.
    kit_run(host, "QuarnelScriptLogFrameRow1:Click()");
    for (int frame = 0; frame < 3; ++frame) kit_frame(host, 0.1f);
    EXPECT_EQ(kit_eval1(host, "tostring(QuarnelScriptLogFrameDetailBar:IsShown())"), "nil");
    // The offset was 20 before the row was unselected; it has to return to 0, or the short hint
    // would be shown shifted with no bar to bring it back.
    EXPECT_EQ(kit_eval1(host, "QuarnelScriptLogFrameDetail:GetVerticalScroll()"), "0");
}

}  // namespace
}  // namespace quarnel_app::ui_script::kit_test
