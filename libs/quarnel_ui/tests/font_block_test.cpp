// The shared font methods of text widgets, on font strings: own settings against font objects,
// the SetFont arguments, the getters' defaults and the change hook.
#include <gtest/gtest.h>

#include "font_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

// The name in angle brackets is the one given to install: the fixture passes "FontString", while
// the index test further down passes "Probe" and gets <Probe>. FontHost::result cuts the "runtime
// error: " prefix, so this text leaves it out.
constexpr const char* kUsage = "error: Usage: <FontString>:SetFont(\"font\", fontHeight [, flags])";

// Lua cuts every call but the last in a return list to one value, so SetFont adds one field in
// front and GetFont its three: file, height and flags. Empty flags leave a trailing comma, as in
// "1,a.ttf,12,", and a missing file reads nil.
TEST(FontBlock, MethodsOnAFontString) {
    // SetFont stores its parts separately. With '' as the file it answers nil and keeps a.ttf, yet
    // the height still becomes 14. Leaving out the flags keeps THICKOUTLINE, while flags without
    // an outline word, such as 'MONOCHROME', clear it. A height may be a string like '-1.5e1', but
    // blanks and hex are refused, though Lua's own conversion accepts them. In a colour the string
    // '0.5' counts as 0, as nil does, and a missing alpha becomes 1. Argument numbers count the
    // receiver as #1.
    const FontCase cases[] = {
        // Getters before any setter answer the defaults.
        {"return S:GetFont()", "nil,0,"},
        {"return S:GetTextColor()", "1,1,1,1"},
        {"return S:GetShadowColor()", "0,0,0,1"},
        {"return S:GetShadowOffset()", "0,0"},
        {"return S:GetFontObject()", "nil"},
        // SetFont and its arguments.
        {"return S:SetFont('Fonts\\\\A.ttf', 12), S:GetFont()", "1,Fonts\\A.ttf,12,"},
        {"S:SetFont('a.ttf', 12); return S:SetFont('', 14), S:GetFont()", "nil,a.ttf,14,"},
        {"S:SetFont('a.ttf', 12, 'OUTLINE, MONOCHROME'); return S:GetFont()", "a.ttf,12,OUTLINE"},
        {"S:SetFont('a.ttf', 12, 'thickoutline'); S:SetFont('a.ttf', 13); return S:GetFont()", "a.ttf,13,THICKOUTLINE"},
        {"S:SetFont('a.ttf', 12, 'OUTLINE'); S:SetFont('a.ttf', 12, 'MONOCHROME'); return S:GetFont()", "a.ttf,12,"},
        {"return S:SetFont('a.ttf', '12'), S:GetFont()", "1,a.ttf,12,"},
        {"return S:SetFont('a.ttf', '-1.5e1'), S:GetFont()", "1,a.ttf,-15,"},
        {"S:SetFont('a.ttf', 'INF'); local _, h = S:GetFont(); return h == 1/0", "true"},
        {"return S:SetFont(14, 10), S:GetFont()", "1,14,10,"},
        {"return S:SetFont(12.5, 10), S:GetFont()", "1,12.5,10,"},
        {"S:SetFont('a.ttf', ' 12')", kUsage},
        {"S:SetFont('a.ttf', '12 ')", kUsage},
        {"S:SetFont('a.ttf', '0x10')", kUsage},
        {"S:SetFont('a.ttf', 'nan(1)')", kUsage},
        {"S:SetFont('a.ttf', nil)", kUsage},
        {"S:SetFont(nil, 12)", kUsage},
        {"S:SetFont({}, 12)", kUsage},
        {"S:SetFont('a.ttf', 12, {})", "error: bad argument #4 (string expected, got table)"},
        {"S.SetFont(7, 'a.ttf', 12)", "error: bad argument #1 (table expected, got number)"},
        // Colours and shadow.
        {"S:SetTextColor(1, '0.5', nil); return S:GetTextColor()", "1,0,0,1"},
        {"S:SetTextColor(0, 0, 0, 0.5); S:SetTextColor(0.25, 0.5, 0.75); return S:GetTextColor()",
         "0.25,0.5,0.75,1"},
        {"S:SetShadowOffset(1, -1); return S:GetShadowColor()", "0,0,0,1"},
        {"S:SetShadowOffset(1, -1); S:SetShadowColor(1, 1, 1); return S:GetShadowOffset()", "1,-1"},
        {"S:SetShadowColor(1, 0, 0, 0.5); return S:GetShadowColor()", "1,0,0,0.5"},
        {"S:SetShadowOffset(1)", "error: bad argument #3 (number expected, got no value)"},
        // Font objects.
        {"local f = CreateFont('Body'); f:SetFont('b.ttf', 16, 'OUTLINE'); f:SetTextColor(1, 1, 1);"
         " S:SetTextColor(1, 0, 0); S:SetFontObject('Body'); local r, g, b = S:GetTextColor();"
         " return r, g, b, S:GetFont()",
         "1,0,0,b.ttf,16,OUTLINE"},
        {"CreateFont('Body'); S:SetFontObject('BODY'); return S:GetFontObject():GetName()", "BODY"},
        {"local f = CreateFont('Body'); S:SetFontObject(f); return S:GetFontObject() == f", "true"},
        {"local f = CreateFont('Body'); f:SetFont('b.ttf', 16); S:SetFontObject(f); S:SetFontObject(nil);"
         " return S:GetFontObject(), S:GetFont()",
         "nil,b.ttf,16,"},
        {"S:SetFontObject('Missing')", "error: SetFontObject: no font object named 'Missing' is registered"},
        {"S:SetFontObject(F)",
         "error: SetFontObject: the argument is a table but not a font object (a frame or region cannot be a font)"},
        {"S:SetFontObject(true)", "error: SetFontObject: expected a font object, a font name, or nil, got boolean"},
        {"S:SetFontObject(1.5)", "error: SetFontObject: expected a font object, a font name, or nil, got number"},
        // Setting the same font object again re-applies its current parts.
        {"local f = CreateFont('Body'); S:SetFontObject(f); S:SetFontObject(nil); f:SetFont('n.ttf', 11);"
         " S:SetFontObject(f); return S:GetFont()",
         "n.ttf,11,"},
        // A failed call changes nothing.
        {"S:SetFont('a.ttf', 12); pcall(S.SetFontObject, S, 'Missing'); return S:GetFont()", "a.ttf,12,"},
    };
    for (const FontCase& c : cases) {
        // A new host per row gives S its defaults again and lets a row create 'Body' without
        // meeting the one an earlier row made.
        FontHost h;
        EXPECT_EQ(h.result(c.code), c.expected) << c.code;
    }
}

TEST(FontBlock, FontProbeDecidesWhetherTheFileIsTaken) {
    FontHost h;
    h.host.set_font_probe([](std::string_view path) { return path == "known.ttf"; });
    EXPECT_EQ(h.result("return S:SetFont('known.ttf', 10), S:GetFont()"), "1,known.ttf,10,");
    // This runs on the same host as the call before: the refused file gives nil and known.ttf
    // stays, but the height 12 still replaces 10.
    EXPECT_EQ(h.result("return S:SetFont('other.ttf', 12), S:GetFont()"), "nil,known.ttf,12,");
}

TEST(FontBlock, ChangeHookRunsOnlyWhenTheFontChanged) {
    struct HookCase {
        const char* code;
        int runs;
    };
    // The hook follows a change of value, not each call. 0/0 is NaN, which never equals itself, so
    // setting it twice counts twice. 'A' and 'a' name the same font object, so the second attach
    // is no change, but with a detach in between the same object counts again.
    const HookCase cases[] = {
        {"S:SetFont('a.ttf', 12)", 1},
        {"S:SetFont('a.ttf', 12); S:SetFont('a.ttf', 12)", 1},
        {"S:SetFont('a.ttf', 12); S:SetFont('a.ttf', 13)", 2},
        {"S:SetFont('a.ttf', 12); S:SetFont('a.ttf', 12, 'OUTLINE')", 2},
        {"S:SetFont('a.ttf', 0/0); S:SetFont('a.ttf', 0/0)", 2},
        {"S:SetFont('', 12)", 0},
        {"S:SetTextColor(1, 0, 0); S:SetShadowOffset(1, 1)", 0},
        {"CreateFont('A'); S:SetFontObject('A'); S:SetFontObject('a')", 1},
        {"CreateFont('A'); CreateFont('B'); S:SetFontObject('A'); S:SetFontObject('B')", 2},
        {"CreateFont('A'); S:SetFontObject('A'); S:SetFontObject(nil); S:SetFontObject('A')", 2},
    };
    for (const HookCase& c : cases) {
        // The constructor sets the shared counter to zero, so without a new host for each row the
        // counts would add up.
        FontHost h(true);
        EXPECT_EQ(h.result(c.code), "") << c.code;
        EXPECT_EQ(font_test_hook_runs, c.runs) << c.code;
    }
}

TEST(FontBlock, SetFontAndSetFontObjectMarkTheRegionForMeasuring) {
    FontHost h;
    for (const char* code : {"S:SetFont('a.ttf', 12)", "S:SetFont('', 12)", "CreateFont('A'); S:SetFontObject('A')"}) {
        // An empty list replaces the marks of the previous snippet. An absent list would mean that
        // every text region is to be measured, and a single mark could not be seen.
        h.model()->stale_measures.emplace();
        ASSERT_EQ(h.result(code), "") << code;
        const auto& stale = h.model()->stale_measures;
        ASSERT_TRUE(stale.has_value()) << code;
        EXPECT_EQ(stale->size(), 1u) << code;
    }
}

// The block installs straight onto a table at any stack index, with other values around it: the
// methods land on that table, the stack is left as it was, and each works on the receiver.
TEST(FontBlock, InstallsOntoATableAtAnyStackIndex) {
    struct IndexCase {
        const char* name;
        int below;  // values under the table
        int above;  // values over it
        bool relative;
    };
    for (const IndexCase c : {IndexCase{"top, relative", 0, 0, true}, IndexCase{"under two, relative", 3, 2, true},
                              IndexCase{"under two, absolute", 3, 2, false}}) {
        FontHost h;
        lua_State* L = h.L();
        const int base = lua_gettop(L);
        for (int i = 0; i < c.below; ++i) lua_pushinteger(L, i);
        lua_newtable(L);
        const int absolute = lua_gettop(L);
        for (int i = 0; i < c.above; ++i) lua_pushinteger(L, i);
        // With two values above the table the relative index is -(2 + 1) = -3; with none it is -1.
        const int index = c.relative ? -(c.above + 1) : absolute;
        const Step installed = font_block::install(L, index, &font_test_own_region, "Probe");
        ASSERT_TRUE(installed) << c.name << ": " << installed.error().message;
        EXPECT_EQ(lua_gettop(L), absolute + c.above) << c.name;
        // The global keeps the table alive once settop has dropped the stack slots, and lets the
        // snippet reach it by name.
        lua_pushvalue(L, absolute);
        lua_setglobal(L, "Block");
        lua_settop(L, base);
        // Block is not S's own method table, so S is passed by hand, and the colour set through
        // Block is read back with S's getter. The count of functions is ten. The message from
        // pcall sits inside the text, where result does not strip its "runtime error: " prefix.
        EXPECT_EQ(h.result("local n = 0; for _, f in pairs(Block) do n = n + (type(f) == 'function' and 1 or 0) end;"
                           " Block.SetTextColor(S, 0.25, 0.5, 0.75); local r, g, b = S:GetTextColor();"
                           " return n, r, g, b, pcall(Block.SetFont, S, nil, 12)"),
                  "10,0.25,0.5,0.75,false,runtime error: Usage: <Probe>:SetFont(\"font\", fontHeight [, flags])")
            << c.name;
    }
}

// Anything but a table is refused as an error, not stored into blindly.
TEST(FontBlock, InstallOntoANonTableIsAnError) {
    FontHost h;
    lua_State* L = h.L();
    const int base = lua_gettop(L);
    lua_pushinteger(L, 7);
    const Step installed = font_block::install(L, -1, &font_test_own_region, "Probe");
    EXPECT_FALSE(installed);
    // The refused value is still there and nothing was pushed beside it; the error travels in the
    // returned Step.
    EXPECT_EQ(lua_gettop(L), base + 1);
    lua_settop(L, base);
}

}  // namespace
}  // namespace quarnel_ui::script::testing
