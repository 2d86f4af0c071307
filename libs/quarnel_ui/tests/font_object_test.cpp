// Font objects in Lua: CreateFont, the wrappers, the twenty methods, copies between font objects
// and the push of a font object's changes into the font strings attached to it.
#include <gtest/gtest.h>

#include "font_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

// CreateFont gives one wrapper table per spelling, while the font object behind it is found
// without regard to case: 'Big' and 'big' are different tables sharing one font. A second
// CreateFont of a known name resets nothing, and a global that is already taken, like the frame
// Taken, is kept. GetObjectType accepts a bare table, but GetName needs the name in T[0].
TEST(FontObjects, MethodsAnswerAsTheTableSays) {
    // SetTextColor without an alpha keeps the 0.5 from SetAlpha, but SetShadowColor without one
    // goes back to 1. A word of the other axis is ignored, so SetJustifyH('TOP') after 'LEFT'
    // leaves LEFT, where a font string would answer UNKNOWN. Copies are made once and keep no
    // link: copying an unset A wipes B's font, and after B:SetFontObject(A) a later colour of A
    // does not reach B. SetFontObject(nil) changes nothing here, while CopyFontObject(nil) raises.
    const FontCase cases[] = {
        // Wrappers: one per spelling, one font object per name.
        {"local a = CreateFont('Big'); return a == CreateFont('Big'), a == Big", "true,true"},
        {"local a = CreateFont('Big'); local b = CreateFont('big'); return a == b, a:GetName(), b:GetName()",
         "false,Big,big"},
        {"local a = CreateFont('Big'); CreateFont('big'):SetFont('x.ttf', 9); return a:GetFont()", "x.ttf,9,"},
        {"CreateFont('Big'):SetFont('a.ttf', 10, 'OUTLINE'); CreateFont('Big'); return Big:GetFont()",
         "a.ttf,10,OUTLINE"},
        {"CreateFont(12); return type(_G['12']), _G['12']:GetName()", "table,12"},
        {"CreateFrame('Frame', 'Taken'); local f = CreateFont('Taken'); return Taken:GetObjectType(), f:GetName()",
         "Frame,Taken"},
        {"CreateFont()", "error: CreateFont: a font name is required (it becomes a global)"},
        {"CreateFont(nil)", "error: CreateFont: a font name is required (it becomes a global)"},
        // Defaults of a new font object.
        {"local f = CreateFont('N'); return f:GetFont()", "nil,0,"},
        {"local f = CreateFont('N'); return f:GetTextColor()", "1,1,1,1"},
        {"local f = CreateFont('N'); return f:GetAlpha(), f:GetJustifyH(), f:GetJustifyV()", "1,CENTER,MIDDLE"},
        {"local f = CreateFont('N'); return f:GetShadowColor()", "0,0,0,1"},
        {"local f = CreateFont('N'); return f:GetShadowOffset()", "0,0"},
        {"local f = CreateFont('N'); return f:GetFontObject()", "nil"},
        // Identity.
        {"local f = CreateFont('N'); return f:GetObjectType(), f.GetObjectType({})", "Font,Font"},
        {"local f = CreateFont('N'); return f:IsObjectType('FONT'), f:IsObjectType('Frame')", "1,nil"},
        {"local f = CreateFont('N'); return f.GetObjectType(3)", "error: bad argument #1 (table expected, got number)"},
        {"local f = CreateFont('N'); return f.GetName({})", "error: not a font object (missing T[0] name identity)"},
        // SetFont.
        {"local f = CreateFont('N'); return f:SetFont('a.ttf', 12), f:GetFont()", "1,a.ttf,12,"},
        {"local f = CreateFont('N'); f:SetFont('a.ttf', 12, 'THICKOUTLINE'); return f:SetFont('', 14), f:GetFont()",
         "nil,a.ttf,14,THICKOUTLINE"},
        {"local f = CreateFont('N'); f:SetFont('a.ttf', 12, 'OUTLINE'); f:SetFont('b.ttf', 12, 'MONOCHROME');"
         " return f:GetFont()",
         "b.ttf,12,"},
        {"local f = CreateFont('N'); return f:SetFont('a.ttf', '13'), f:GetFont()", "1,a.ttf,13,"},
        {"local f = CreateFont('N'); f:SetFont(nil, 12)", "error: Usage: <Font>:SetFont(\"font\", fontHeight [, flags])"},
        {"local f = CreateFont('N'); f:SetFont('a.ttf', ' 12')",
         "error: Usage: <Font>:SetFont(\"font\", fontHeight [, flags])"},
        // Colours.
        {"local f = CreateFont('N'); f:SetAlpha(0.5); return f:GetTextColor()", "1,1,1,0.5"},
        {"local f = CreateFont('N'); f:SetAlpha(0.5); f:SetTextColor(1, 0, 0); return f:GetTextColor()", "1,0,0,0.5"},
        {"local f = CreateFont('N'); f:SetTextColor('1', nil, 0.5); return f:GetTextColor()", "0,0,0.5,1"},
        {"local f = CreateFont('N'); f:SetTextColor(1, 1, 1, 'x')",
         "error: bad argument #5 (number expected, got string)"},
        {"local f = CreateFont('N'); f:SetShadowColor(1, 1, 1, 0.5); f:SetShadowColor(0, 0, 0); "
         "return f:GetShadowColor()",
         "0,0,0,1"},
        {"local f = CreateFont('N'); f:SetShadowOffset(2, -2); return f:GetShadowColor()", "0,0,0,1"},
        {"local f = CreateFont('N'); f:SetShadowOffset(2, -2); f:SetShadowColor(1, 0, 0, 0.25);"
         " local r, g, b, a = f:GetShadowColor(); return r, a, f:GetShadowOffset()",
         "1,0.25,2,-2"},
        // Justification.
        {"local f = CreateFont('N'); f:SetJustifyH('right'); f:SetJustifyV('Bottom'); "
         "return f:GetJustifyH(), f:GetJustifyV()",
         "RIGHT,BOTTOM"},
        {"local f = CreateFont('N'); f:SetJustifyH('LEFT'); f:SetJustifyH('TOP'); f:SetJustifyV('RIGHT');"
         " return f:GetJustifyH(), f:GetJustifyV()",
         "LEFT,MIDDLE"},
        {"local f = CreateFont('N'); f:SetJustifyH('middle ')", "error: Usage: <Font>:SetJustifyH(\"justify\")"},
        {"local f = CreateFont('N'); f:SetJustifyV('up')", "error: Usage: <Font>:SetJustifyV(\"justify\")"},
        // Copies.
        {"local a = CreateFont('A'); local b = CreateFont('B'); a:SetFont('a.ttf', 10); b:SetFontObject(a);"
         " a:SetTextColor(1, 0, 0); return b:GetFont(), b:GetTextColor()",
         "a.ttf,1,1,1,1"},
        {"local a = CreateFont('A'); local b = CreateFont('B'); b:SetFont('b.ttf', 11); b:SetShadowOffset(1, 1);"
         " b:CopyFontObject('a'); return b:GetFont(), b:GetShadowOffset(), b:GetFontObject()",
         "nil,0,nil"},
        {"local b = CreateFont('B'); b:SetFont('b.ttf', 11); b:SetFontObject(nil); return b:GetFont()", "b.ttf,11,"},
        {"local b = CreateFont('B'); b:SetFontObject(F)",
         "error: SetFontObject: the argument is a table but not a font object (a frame or region cannot be a font)"},
        {"local b = CreateFont('B'); b:SetFontObject(true)",
         "error: SetFontObject: expected a font object, a font name, or nil, got boolean"},
        {"local b = CreateFont('B'); b:SetFontObject(2)",
         "error: SetFontObject: expected a font object, a font name, or nil, got integer"},
        {"local b = CreateFont('B'); b:CopyFontObject(nil)", "error: CopyFontObject: expected a font object or a font name, got nil"},
        {"local b = CreateFont('B'); b:CopyFontObject('Missing')",
         "error: CopyFontObject: no font object named 'Missing' is registered"},
        {"CreateFont('A'); local m = getmetatable(CreateFont('B')); m.__index.CopyFontObject({}, 'A')",
         "error: not a font object (missing T[0] name identity)"},
        // A hand-made wrapper makes its font object on the first change.
        {"local m = getmetatable(CreateFont('B')); local t = setmetatable({[0] = 'Hand'}, m); t:SetFont('h.ttf', 8);"
         " return CreateFont('HAND'):GetFont()",
         "h.ttf,8,"},
    };
    for (const FontCase& c : cases) {
        // Rows reuse the names 'N', 'A' and 'B', so on a shared host the settings of an earlier
        // row would spoil the checks of the defaults.
        FontHost h;
        EXPECT_EQ(h.result(c.code), c.expected) << c.code;
    }
}

// A part follows the font object until the font string sets that part itself: after
// S:SetTextColor(1, 0, 0) the green of f is held back, while its new file and height still arrive.
TEST(FontObjects, ChangesReachAttachedFontStringsExceptTheirOwnParts) {
    // Copying A into B repaints S, because S is attached to B, but the 'later.ttf' given to A
    // afterwards stops at A. Detaching before f has a font leaves S at "nil,0,", and T, which was
    // never attached, stays there too.
    const FontCase cases[] = {
        {"local f = CreateFont('Body'); S:SetFontObject('body'); f:SetFont('b.ttf', 15, 'OUTLINE');"
         " return S:GetFont()",
         "b.ttf,15,OUTLINE"},
        {"local f = CreateFont('Body'); S:SetFontObject(f); S:SetTextColor(1, 0, 0); f:SetTextColor(0, 1, 0);"
         " f:SetFont('b.ttf', 20); local r, g = S:GetTextColor(); return r, g, S:GetFont()",
         "1,0,b.ttf,20,"},
        {"local f = CreateFont('Body'); S:SetFontObject(f); S:SetFont('own.ttf', 9); f:SetFont('b.ttf', 20);"
         " return S:GetFont()",
         "own.ttf,9,"},
        {"local f = CreateFont('Body'); S:SetFontObject(f); f:SetShadowOffset(1, -1); return S:GetShadowOffset()",
         "1,-1"},
        // Copies reach the destination's font strings, not the source's later changes.
        {"local a = CreateFont('A'); local b = CreateFont('B'); S:SetFontObject(b); a:SetFont('a.ttf', 10);"
         " b:CopyFontObject(a); a:SetFont('later.ttf', 30); return S:GetFont()",
         "a.ttf,10,"},
        // Only the attached font strings follow.
        {"local t = F:CreateFontString('T'); local f = CreateFont('Body'); S:SetFontObject(f);"
         " f:SetFont('b.ttf', 20); return T:GetFont()",
         "nil,0,"},
        // Detached: later changes do not arrive.
        {"local f = CreateFont('Body'); S:SetFontObject(f); S:SetFontObject(nil); f:SetFont('b.ttf', 20);"
         " return S:GetFont()",
         "nil,0,"},
    };
    for (const FontCase& c : cases) {
        FontHost h;
        EXPECT_EQ(h.result(c.code), c.expected) << c.code;
    }
}

// Calls repaint directly on region records, without Lua, so that values and marks can be set by
// hand. Three records are painted: one with its parts marked, one without marks, and one without
// marks from an empty font object.
TEST(FontObjects, RepaintSkipsEveryPartTheRegionSetItself) {
    font::FontObject object;
    object.font = "f.ttf";
    object.height = 18;
    object.outline = types::Outline::Thick;
    object.color = types::Color{0, 1, 0, 1};
    object.shadow = font::FontShadow{types::Color{1, 0, 0, 1}, 2, -2};
    object.justify_h = justify::Horizontal::Right;
    object.justify_v = justify::Vertical::Bottom;

    // The font, height, outline, colour and justification differ from the object's, so painting
    // over one of them would change the record.
    types::RegionData own;
    own.font = "own.ttf";
    own.font_height = 9;
    own.outline = types::Outline::Normal;
    own.text_color = types::Color{1, 0, 0, 1};
    own.justify = justify::Justify{justify::Horizontal::Left, justify::Vertical::Top};
    // A mark says that the region set the part itself; color_override plays that role for the
    // colour.
    own.font_mark = own.font_height_mark = own.outline_mark = own.color_override = true;
    own.shadow_mark = own.justify_h_mark = own.justify_v_mark = true;
    types::RegionData kept = own;
    font::repaint(kept, object);
    // Comparing whole records also catches a write to a mark or to a field that is no font part.
    EXPECT_EQ(kept, own);

    types::RegionData plain;
    font::repaint(plain, object);
    EXPECT_EQ(plain.font, "f.ttf");
    EXPECT_EQ(plain.font_height, 18.0f);
    EXPECT_EQ(plain.outline, types::Outline::Thick);
    EXPECT_EQ(plain.text_color, (types::Color{0, 1, 0, 1}));
    // The object's colour goes into two fields, the text colour and the vertex colour, and both
    // have to carry it.
    EXPECT_EQ(plain.vertex_color, (types::Color{0, 1, 0, 1}));
    EXPECT_TRUE(plain.has_shadow);
    EXPECT_EQ(plain.shadow, (types::Shadow{types::Color{1, 0, 0, 1}, 2, -2}));
    EXPECT_EQ(plain.justify, (justify::Justify{justify::Horizontal::Right, justify::Vertical::Bottom}));

    // Unset parts leave the region's own values; the outline is always taken.
    types::RegionData partly = own;
    // The values from own stay and just the marks go, so what survives the repaint below does so
    // because the object's part is unset, not because of a mark.
    partly.font_mark = partly.font_height_mark = partly.outline_mark = partly.color_override = false;
    partly.shadow_mark = partly.justify_h_mark = partly.justify_v_mark = false;
    const types::RegionData before = partly;
    font::repaint(partly, font::FontObject{});
    types::RegionData expected = before;
    // None in the empty object is taken as a value and replaces Normal, while own.ttf, the height
    // 9, the red colour and the justification stay.
    expected.outline = types::Outline::None;
    EXPECT_EQ(partly, expected);
}

TEST(FontObjects, AChangeLetsEveryFontStringBeMeasuredAgain) {
    FontHost h;
    // Body is created before the list is emptied, so the effect checked at the end comes from
    // SetFont and not from making the font.
    ASSERT_EQ(h.result("CreateFont('Body')"), "");
    h.model()->stale_measures.emplace();
    ASSERT_EQ(h.result("Body:SetFont('b.ttf', 12)"), "");
    // A change to a font object drops the whole list, which makes every text region count as
    // stale, whereas SetFont on a font string adds just that string to the list. S is not attached
    // to Body here, so the drop does not depend on an attachment.
    EXPECT_FALSE(h.model()->stale_measures.has_value());
}

TEST(FontObjects, InstallingAgainStartsAFreshWrapperCache) {
    FontHost h;
    ASSERT_EQ(h.result("keep = CreateFont('Body')"), "");
    // The fixture has already run install once; this is a second run on the same Lua state.
    ASSERT_TRUE(font::install(h.L()));
    // The global keep still holds the old wrapper table, so it no longer equals the one CreateFont
    // now returns, though the new one answers the same name.
    EXPECT_EQ(h.result("return keep == CreateFont('Body'), CreateFont('Body'):GetName()"), "false,Body");
}

}  // namespace
}  // namespace quarnel_ui::script::testing
