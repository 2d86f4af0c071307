// CreateTexture, CreateFontString, CreateTitleRegion and GetTitleRegion through snippets.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/region.hpp"
#include "region_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

// A layer name is matched without regard to case or surrounding blanks, so ' overlay\t' means
// overlay. A missing layer, an unknown name such as 'BORDERS', a number or a table falls back to
// artwork without an error.
TEST(RegionCreated, LayerNameAndAnchorsOfANewRegion) {
    const struct {
        const char* args;
        uint8_t layer;
    } cases[] = {
        {"", widget::draw_layer::artwork},
        {"nil, ' overlay\\t'", widget::draw_layer::overlay},
        {"nil, 'Background'", widget::draw_layer::background},
        {"nil, 'BORDERS'", widget::draw_layer::artwork},
        {"nil, 4", widget::draw_layer::artwork},
        {"nil, {}", widget::draw_layer::artwork},
    };
    for (const auto& c : cases) {
        // A fresh host for each case keeps the check below that no region name was recorded from
        // depending on earlier cases.
        RegionHost h;
        ASSERT_EQ(h.first(std::string("New = CreateFrame('Frame'):CreateTexture(") + c.args + "); return 1"), "1")
            << c.args;
        const auto tex = h.region("New");
        ASSERT_TRUE(tex);
        auto model = h.model();
        EXPECT_EQ(model->arena.region(*tex)->layer, c.layer) << c.args;
        EXPECT_EQ(model->arena.region(*tex)->kind, region::kind::texture);
        // A new region starts with an entry in region_data but no anchors. Being unnamed, it adds
        // nothing to region_names; the script global New is a plain assignment.
        EXPECT_TRUE(model->region_data.at(*tex).anchors.empty());
        EXPECT_TRUE(model->region_names.empty());
    }
}

// The parent token counts only at the start of a name and in any case. It takes the nearest named
// ancestor, so the unnamed inner frame yields Panel, and a frame with no named ancestor yields
// Top. A number is accepted as a name and becomes the text 7.
TEST(RegionCreated, ParentTokenInNames) {
    RegionHost h;
    ASSERT_EQ(h.first("local top = CreateFrame('Frame', 'Panel'); "
                      "local inner = CreateFrame('Frame', nil, top); "
                      "inner:CreateTexture('$parentIcon'); inner:CreateFontString('$PARENTLabel'); "
                      "inner:CreateTexture('Keep$parent'); CreateFrame('Frame'):CreateTexture('$parentLone'); "
                      "inner:CreateTexture(7); return 1"),
              "1");
    for (const char* global : {"PanelIcon", "PanelLabel", "Keep$parent", "TopLone", "7"}) {
        EXPECT_TRUE(h.region(global)) << global;
    }
    auto model = h.model();
    // A name must be registered in both places: the script global checked above and the model's
    // own name table.
    for (const char* name : {"PanelIcon", "PanelLabel", "Keep$parent", "TopLone", "7"}) {
        EXPECT_TRUE(model->region_names.contains(name)) << name;
    }
}

TEST(RegionCreated, SecondRegionOfANameIsMadeButTheFirstKeepsIt) {
    RegionHost h;
    EXPECT_EQ(h.all("local f = CreateFrame('Frame'); local a = f:CreateTexture('Twin'); "
                    "local b = f:CreateTexture('Twin'); return Twin == a, b ~= a, meta_of(b)"),
              "true,true,__quarnel_texture_meta");
    const auto first = h.region("Twin");
    auto model = h.model();
    // The name table holds region ids, so the handle found through the global is converted before
    // the two are compared.
    EXPECT_EQ(model->region_names.at("Twin"), *model->region_id_of(*first));
    // Both regions have their own data, so the second one exists in full and merely lacks the
    // name.
    EXPECT_EQ(model->region_data.size(), 2u);
}

// A SetFontObject stand-in on font strings: it knows the fonts whose names begin with "GameFont",
// records the one applied, and fails for any other name.
int region_test_set_font_object(lua_State* L) {
    // Argument 1 is the font string and argument 2 the font. lua_tostring gives null for a value
    // that is neither a string nor a number, which the next line turns into an empty name.
    const char* name = lua_tostring(L, 2);
    if (!std::string_view(name ? name : "").starts_with("GameFont")) object::raise(L, "no such font");
    lua_pushvalue(L, 2);
    lua_setfield(L, LUA_GLOBALSINDEX, "AppliedFont");
    return 0;
}

TEST(RegionCreated, InheritsAppliesAFontObjectOrWarnsOfATemplateOrFails) {
    RegionHost h;
    lua_State* L = h.L();
    h.add_template("PanelTemplate");
    lua_getfield(L, LUA_REGISTRYINDEX, region::kFontStringMethods);
    lua_pushcfunction(L, &region_test_set_font_object);
    lua_setfield(L, -2, "SetFontObject");
    lua_pop(L, 1);

    EXPECT_EQ(h.all("local f = CreateFrame('Frame', 'Inh'); f:CreateFontString('InhA', nil, 'GameFontNormal'); "
                    "return AppliedFont, meta_of(InhA)"),
              "GameFontNormal,__quarnel_fontstring_meta");
    // The template was added as PanelTemplate, so the lookup ignores case, while the warning
    // repeats the name as the caller wrote it.
    EXPECT_EQ(h.all("Inh:CreateFontString('InhB', nil, 'paneltemplate'); return meta_of(InhB)"),
              "__quarnel_fontstring_meta");
    {
        // The model is held in a block of its own so that it goes out of scope before the next
        // snippet runs.
        auto model = h.model();
        ASSERT_FALSE(model->warnings.empty());
        EXPECT_EQ(model->warnings.back(),
                  "CreateTexture/CreateFontString: 'paneltemplate' is a registered TEMPLATE, not a font object; the "
                  "region is created but the template's content is not applied (no corpus caller does this)");
    }
    // A failing SetFontObject, and a texture without one, fall through to the error; the region stays.
    EXPECT_EQ(h.all("local ok, e = pcall(Inh.CreateFontString, Inh, 'InhC', 'OVERLAY', 'Broken'); "
                    "return ok, e, meta_of(InhC)"),
              "false,runtime error: Couldn't find inherited node \"Broken\",__quarnel_fontstring_meta");
    EXPECT_EQ(h.all("local ok, e = pcall(Inh.CreateTexture, Inh, 'InhD', nil, 'Nowhere'); return ok, e, meta_of(InhD)"),
              "false,runtime error: Couldn't find inherited node \"Nowhere\",__quarnel_texture_meta");
    // Inherits that is not a string, or is empty, applies nothing.
    const size_t warnings = h.model()->warnings.size();
    // AppliedFont is cleared first, as it still holds GameFontNormal from the earlier call and
    // would hide whether a font was applied. The number 5 is not turned into a name here, unlike a
    // number given as the region's own name.
    EXPECT_EQ(h.all("AppliedFont = nil; Inh:CreateFontString('InhE', nil, 5); Inh:CreateTexture('InhF', nil, ''); "
                    "return AppliedFont, meta_of(InhE), meta_of(InhF)"),
              "nil,__quarnel_fontstring_meta,__quarnel_texture_meta");
    EXPECT_EQ(h.model()->warnings.size(), warnings);
}

TEST(RegionCreated, TitleRegionIsMadeOnceAndLosesItsAnchors) {
    RegionHost h;
    EXPECT_EQ(h.all("Titled = CreateFrame('Frame', 'Titled'); return Titled:GetTitleRegion()"), "nil");
    ASSERT_EQ(h.all("First = Titled:CreateTitleRegion(); return meta_of(First), Titled:GetTitleRegion() == First"),
              "__quarnel_title_meta,true");
    const auto title = h.region("First");
    {
        auto model = h.model();
        EXPECT_EQ(model->arena.region(*title)->kind, region::kind::title);
        EXPECT_EQ(model->arena.region(*title)->layer, widget::draw_layer::artwork);
        // An anchor is planted directly and touched_ids is given a value, so that the next
        // CreateTitleRegion has something to drop and its effect on both can be seen.
        model->region_data[*title].anchors.push_back(layout::Anchor{0, 1, 2, 0, 0});
        model->touched_ids.emplace();
    }
    EXPECT_EQ(h.all("return Titled:CreateTitleRegion() == First"), "true");
    {
        auto model = h.model();
        EXPECT_TRUE(model->region_data.at(*title).anchors.empty());
        // Dropping anchors also clears touched_ids as a whole, rather than adding the region to
        // it.
        EXPECT_FALSE(model->touched_ids.has_value());
        // The frame still lists one region, so the repeated call reused the title region and did
        // not attach a second.
        EXPECT_EQ(model->arena.frame(*model->arena.lookup("Titled"))->regions.size(), 1u);
        model->touched_ids.emplace();
    }
    // Without anchors to drop, the ledger is left alone.
    EXPECT_EQ(h.all("return Titled:CreateTitleRegion() == First"), "true");
    EXPECT_TRUE(h.model()->touched_ids.has_value());
}

// The functions are called with a dot so that the receiver can be chosen freely. A non-table, a
// table without an identity and a region in place of a frame fail in three distinct ways; the
// region has an identity, but not one that names a frame.
TEST(RegionCreated, ReceiverErrors) {
    RegionHost h;
    ASSERT_EQ(h.first("Owner = CreateFrame('Frame', 'Owner'); Tex = Owner:CreateTexture(); return 1"), "1");
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"Owner.CreateTexture(5)", "bad argument #1 (table expected, got number)"},
        {"Owner.CreateFontString({})", "not a quarnel frame/region object (missing T[0] identity)"},
        {"Owner.CreateTexture(Tex)", "stale or invalid frame handle"},
        {"Owner.CreateTitleRegion(Tex)", "stale or invalid frame handle"},
        {"Owner.GetTitleRegion(Tex)", "stale or invalid frame handle"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(h.first(std::string("local ok, e = pcall(function() return ") + c.code + " end); return e"),
                  std::string("runtime error: ") + c.error)
            << c.code;
    }
}

}  // namespace
}  // namespace quarnel_ui::script::testing
