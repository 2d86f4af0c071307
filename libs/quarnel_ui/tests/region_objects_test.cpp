// Region wrappers, handles, names and freeing, in a host with the object system installed.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/region.hpp"
#include "region_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

// The title region is handed out twice, by the call that creates it and by the getter. `again ==
// r` compares Lua table identity, and the note stored through the first result is read back
// through the second, so script fields on a wrapper last between lookups. The final value checks
// that slot 0 of a wrapper holds a userdata, the identity that region lookups need.
TEST(RegionObjects, WrapperIsCachedAndCarriesItsKindsMetatable) {
    RegionHost h;
    EXPECT_EQ(h.all("local f = CreateFrame('Frame', 'Owner'); "
                    "local t = f:CreateTexture('OwnerTex'); local s = f:CreateFontString('OwnerText'); "
                    "local r = f:CreateTitleRegion(); r.note = 'kept'; "
                    "local again = f:GetTitleRegion(); "
                    "return meta_of(t), meta_of(s), meta_of(r), again == r, again.note, type(t[0])"),
              "__quarnel_texture_meta,__quarnel_fontstring_meta,__quarnel_title_meta,true,kept,userdata");
}

// A missing method reads as nil, so the pcall around r:Show() catches Lua's own call error, whose
// text names the method. The equality checks compare function values: GetWidth is one function on
// a title region, a texture and a frame, and SetAlpha is one function on textures and font
// strings. Giving one kind its own copy of such a method would fail here.
TEST(RegionObjects, MethodTablesFollowTheKind) {
    RegionHost h;
    // A title region answers the shared names only; textures and font strings also the common ones.
    EXPECT_EQ(h.all("local f = CreateFrame('Frame', 'Kinds'); local r = f:CreateTitleRegion(); "
                    "local t = f:CreateTexture(); local s = f:CreateFontString(); "
                    "local ok, e = pcall(function() r:Show() end); "
                    "return r:GetObjectType(), t:GetObjectType(), s:GetObjectType(), r.Show == nil, "
                    "t.Show ~= nil and s.Hide ~= nil, r.GetWidth == t.GetWidth and t.GetWidth == f.GetWidth, "
                    "string.find(e, 'Show') ~= nil"),
              "Region,Texture,FontString,true,true,true,true");
    // Each kind has only its own list; a wrapper of a gone region reaches both.
    EXPECT_EQ(h.all("local f = Kinds; local t = f:CreateTexture(); local s = f:CreateFontString(); "
                    "return t.SetTexture ~= nil, s.SetTexture == nil, s.GetVertexColor == nil, "
                    "t.GetVertexColor ~= nil, t.SetAlpha == s.SetAlpha"),
              "true,true,true,true,true");
}

// GetWidth is shared with frames and so complains of a widget handle, while Show and GetTexture
// complain of a region handle. Freeing leaves the Lua globals alone: GoneTex and Gone still hold
// one wrapper table, and the calls fail because of the dead handle behind it.
TEST(RegionObjects, FreedWrapperFailsEveryMethod) {
    RegionHost h;
    ASSERT_EQ(h.first("Gone = CreateFrame('Frame'):CreateTexture('GoneTex'); return 1"), "1");
    const widget::RegionHandle gone = *h.region("Gone");  // resolved before the model is borrowed
    region::free_region(*h.model(), gone);
    EXPECT_EQ(h.all("local ok1, e1 = pcall(Gone.GetWidth, Gone); local ok2, e2 = pcall(Gone.Show, Gone); "
                    "local ok3, e3 = pcall(Gone.GetTexture, Gone); return e1, e2, e3, GoneTex == Gone"),
              "runtime error: stale or invalid widget handle,runtime error: stale or invalid region handle,"
              "runtime error: stale or invalid region handle,true");
}

// A frame wrapper has an identity in slot 0, but it leads to no region, so it gives the same
// message as a freed region. A plain table fails sooner, for lack of the identity. HolderTex is
// resolved once while live, which shows that its later error comes from the freeing.
TEST(RegionObjects, HandleOfRefusesFramesPlainTablesAndFreedRegions) {
    RegionHost h;
    ASSERT_EQ(h.all("local f = CreateFrame('Frame', 'Holder'); Plain = {}; "
                    "HolderTex = f:CreateTexture(); return 1"),
              "1");
    EXPECT_EQ(h.region_error("Holder"), "stale or invalid region handle");
    EXPECT_EQ(h.region_error("Plain"), "not a quarnel frame/region object (missing T[0] identity)");
    const auto tex = h.region("HolderTex");
    ASSERT_TRUE(tex);
    EXPECT_EQ(h.region_error("HolderTex"), "");
    region::free_region(*h.model(), *tex);
    EXPECT_EQ(h.region_error("HolderTex"), "stale or invalid region handle");
}

TEST(RegionObjects, FreeingEndsTheRegionForGood) {
    RegionHost h;
    ASSERT_EQ(h.first("local f = CreateFrame('Frame', 'Host'); f:CreateTexture('HostTitleTex'); "
                      "f:CreateTitleRegion(); HostTitle = f:GetTitleRegion(); return 1"),
              "1");
    const auto title = h.region("HostTitle");
    const auto tex = h.region("HostTitleTex");
    ASSERT_TRUE(title && tex);
    ids::ScriptId freed_id = 0;
    uint64_t epoch = 0;
    {
        // The borrowed model lives in this block so that it is given back before the Lua code
        // further down runs.
        auto model = h.model();
        // The id has to be read while the region is live, because freeing removes it from the id
        // lookup.
        freed_id = *model->region_id_of(*tex);
        // Engaged with an empty set so that the later check means something: free_region must
        // reset the optional itself, not just leave it as it found it.
        model->touched_ids.emplace();
        // Kept for comparison after the free. The check asks for a larger epoch, not for a step of
        // exactly one.
        epoch = model->layout_epoch;
        // The record and the rect are filled in by hand, since the checks that they are gone would
        // pass trivially if they had never existed.
        model->region_data[*tex].texture = "Interface\\Icons\\Spell";
        model->region_rects[*tex] = layout::Rect{0, 0, 10, 10};
        region::free_region(*model, *tex);
        EXPECT_FALSE(model->arena.is_live(*tex));
        EXPECT_FALSE(model->region_data.contains(*tex));
        EXPECT_FALSE(model->region_rects.contains(*tex));
        EXPECT_FALSE(model->region_names.contains("HostTitleTex"));
        EXPECT_FALSE(model->regions_by_id.get(freed_id));
        EXPECT_FALSE(model->touched_ids.has_value());
        EXPECT_GT(model->layout_epoch, epoch);
        // The title region goes from its frame's record when it is freed.
        region::free_region(*model, *title);
        // The frame can still be looked up by name after both of its regions are freed, so freeing
        // a region does not touch the life of its owner.
        const auto frame = model->arena.lookup("Host");
        ASSERT_TRUE(frame);
        EXPECT_FALSE(model->arena.frame(*frame)->title_region.has_value());
    }
    // The global still holds the old wrapper, which keeps its metatable; the id is never reused.
    EXPECT_EQ(h.all("local f = Host; local r = f:GetTitleRegion(); local t = f:CreateTexture(); "
                    "return meta_of(HostTitleTex), r"),
              "__quarnel_texture_meta,nil");
    auto model = h.model();
    // The Lua code above created another texture after the free. If ids were recycled, that
    // texture could carry freed_id, and the old wrapper would then reach a region it was never
    // made for.
    for (const auto& [handle, id] : model->region_ids) EXPECT_NE(id, freed_id);
}

// The kind's metatable is chosen when a wrapper is first made. A region already freed by then has
// no kind left to read, so its wrapper falls back to the plain region metatable instead of
// failing.
TEST(RegionObjects, WrapperMadeAfterFreeingGetsThePlainRegionMetatable) {
    RegionHost h;
    lua_State* L = h.L();
    widget::RegionHandle handle;
    ids::ScriptId id = 0;
    {
        auto model = h.model();
        // Frame and region are made directly in the arena, not through CreateFrame and
        // CreateTexture, so that no Lua wrapper exists before the free.
        const auto frame = model->arena.create(widget::FrameKind::Frame, std::nullopt, std::nullopt);
        handle = *model->arena.create_region(frame, region::kind::texture, widget::draw_layer::artwork, 0);
        id = model->region_id(handle);
        // Freed before anything asked for its wrapper.
        region::free_region(*model, handle);
    }
    // region_wrapper leaves the wrapper on top of the stack, and the lua_setfield after it pops it
    // into a global. The second call must give the same table, so caching by id holds for a freed
    // region too.
    ASSERT_TRUE(region::region_wrapper(L, id));
    lua_setfield(L, LUA_GLOBALSINDEX, "Late");
    ASSERT_TRUE(region::region_wrapper(L, id));
    lua_setfield(L, LUA_GLOBALSINDEX, "LateAgain");
    EXPECT_EQ(h.all("return meta_of(Late), Late == LateAgain"), "__quarnel_region_meta,true");
}

// Both textures ask for "Shared" in turn. A gets it, and B's later claim neither takes the name
// over nor leaves a name on B, which is why B can still be published as "OnlyB" and report that
// name.
TEST(RegionObjects, NamesFirstComeFirstKept) {
    RegionHost h;
    ASSERT_EQ(h.first("local f = CreateFrame('Frame'); A = f:CreateTexture(); B = f:CreateTexture(); return 1"), "1");
    lua_State* L = h.L();
    for (const char* global : {"A", "B"}) {
        lua_getfield(L, LUA_GLOBALSINDEX, global);
        // The wrapper is named by stack index and stays on the stack, so the caller pops it.
        region::publish_region_name(L, "Shared", -1);
        lua_pop(L, 1);
    }
    lua_getfield(L, LUA_GLOBALSINDEX, "B");
    region::publish_region_name(L, "OnlyB", -1);
    lua_pop(L, 1);
    lua_newtable(L);
    region::publish_region_name(L, "NoIdentity", -1);  // passed over
    lua_pop(L, 1);

    const auto a = h.region("A");
    const auto b = h.region("B");
    auto model = h.model();
    // The maps are keyed by script id in both directions: region_names leads from name to id, and
    // region_name_of from id back to name.
    const auto a_id = *model->region_id_of(*a);
    const auto b_id = *model->region_id_of(*b);
    EXPECT_EQ(model->region_names.at("Shared"), a_id);
    EXPECT_EQ(region::region_name_of(*model, a_id), "Shared");
    EXPECT_EQ(region::region_name_of(*model, b_id), "OnlyB");
    EXPECT_FALSE(model->region_names.contains("NoIdentity"));
    // An id that belongs to no region gives an empty optional, not an empty name.
    EXPECT_EQ(region::region_name_of(*model, 999), std::nullopt);
}

// A live title region and a freed texture both answer "Region", so that name alone does not tell
// whether a handle is live. The owner id does change: it equals the frame's id while the texture
// lives and becomes 0 once it is freed.
TEST(RegionObjects, TypeNameAndOwner) {
    RegionHost h;
    ASSERT_EQ(h.first("local f = CreateFrame('Frame', 'Typed'); T = f:CreateTexture(); "
                      "S = f:CreateFontString(); R = f:CreateTitleRegion(); return 1"),
              "1");
    const auto t = h.region("T");
    const auto s = h.region("S");
    const auto r = h.region("R");
    auto model = h.model();
    EXPECT_EQ(region::region_type_name(*model, *t), "Texture");
    EXPECT_EQ(region::region_type_name(*model, *s), "FontString");
    EXPECT_EQ(region::region_type_name(*model, *r), "Region");
    const auto frame = *model->arena.lookup("Typed");
    EXPECT_EQ(region::region_owner_id(*model, *t), *model->frame_id_of(frame));
    region::free_region(*model, *t);
    EXPECT_EQ(region::region_type_name(*model, *t), "Region");
    EXPECT_EQ(region::region_owner_id(*model, *t), 0u);
}

// Each row fails one step later than the one before: a number is not a table, a plain table has no
// identity, and a frame or a font string has an identity of the wrong kind. Reordering the checks
// in this_texture would change which message a script sees.
TEST(RegionObjects, ThisTextureChecksInOrder) {
    RegionHost h;
    ASSERT_EQ(h.first("local f = CreateFrame('Frame', 'Icons'); Tex = f:CreateTexture(); "
                      "Text = f:CreateFontString(); Plain = {}; Num = 3; return 1"),
              "1");
    const struct {
        const char* global;
        const char* error;
    } cases[] = {
        {"Num", "Attempt to find 'this' in non-table object (used '.' instead of ':' ?)"},
        {"Plain", "Attempt to find 'this' in non-framescript object"},
        {"Icons", "Wrong object type for member function"},
        {"Text", "Wrong object type for member function"},
        {"Tex", ""},
    };
    lua_State* L = h.L();
    for (const auto& c : cases) {
        lua_getfield(L, LUA_GLOBALSINDEX, c.global);
        const auto handle = region::this_texture(L, -1);
        // The wrapper is popped before the result is examined, so the stack is level again on each
        // pass whether the lookup succeeded or not.
        lua_pop(L, 1);
        EXPECT_EQ(handle ? std::string() : handle.error().message, c.error) << c.global;
    }
}

TEST(RegionObjects, ClearTextureAndFontParts) {
    RegionHost h;
    ASSERT_EQ(h.first("local f = CreateFrame('Frame'); Tex = f:CreateTexture(); Text = f:CreateFontString(); "
                      "return 1"),
              "1");
    const auto tex = h.region("Tex");
    const auto text = h.region("Text");
    {
        auto model = h.model();
        // This reference is read again after clear_texture, so the test relies on the record being
        // emptied in place and not erased from the map.
        auto& data = model->region_data[*tex];
        data.texture = "path";
        data.solid_color = types::Color{1, 0, 0, 1};
        data.portrait_unit = "player";
        data.circular = true;
        data.desaturated = true;
        region::clear_texture(*model, *tex);
        // The three sources of a fill go together, while the circular and desaturated flags
        // describe how a fill is shown and survive.
        EXPECT_FALSE(data.texture || data.solid_color || data.portrait_unit);
        EXPECT_TRUE(data.circular && data.desaturated);
        // Both lists are engaged and empty before the font calls, so that what those calls add or
        // leave alone can be seen at the end.
        model->stale_measures.emplace();
        model->touched_ids.emplace();
    }
    lua_State* L = h.L();
    lua_getfield(L, LUA_GLOBALSINDEX, "Text");
    ASSERT_TRUE(region::apply_font_parts(L, -1, "", 12.0f, "THICKOUTLINE"));
    // An absent part leaves the stored one as it was: this call replaces the font, while the
    // height of 12 and the thick outline from the call before remain.
    ASSERT_TRUE(region::apply_font_parts(L, -1, "Fonts\\FRIZQT__.TTF", std::nullopt, std::nullopt));
    lua_pop(L, 1);
    lua_newtable(L);
    EXPECT_EQ(region::apply_font_parts(L, -1, "x", 1.0f, std::nullopt).error().message,
              "not a quarnel frame/region object (missing T[0] identity)");
    lua_pop(L, 1);
    auto model = h.model();
    const auto& data = model->region_data.at(*text);
    EXPECT_EQ(data.font, "Fonts\\FRIZQT__.TTF");
    EXPECT_EQ(data.font_height, 12.0f);
    EXPECT_EQ(data.outline, types::Outline::Thick);
    EXPECT_TRUE(data.font_mark && data.font_height_mark && data.outline_mark);
    // Two successful calls give two entries for the same region, so the list is not freed of
    // duplicates. The failed call on the plain table adds none.
    EXPECT_EQ(*model->stale_measures, (std::vector<widget::RegionHandle>{*text, *text}));
    EXPECT_TRUE(model->touched_ids.has_value() && model->touched_ids->empty());
}

// Destroying the frame is not the same as freeing the region: the wrapper's writers still report
// success here, yet must store nothing.
TEST(RegionObjects, WritersPassOverARegionWhoseFrameWasDestroyed) {
    RegionHost h;
    ASSERT_EQ(h.first("local f = CreateFrame('Frame', 'Doomed'); Orphan = f:CreateFontString(); return 1"), "1");
    const auto orphan = h.region("Orphan");
    {
        auto model = h.model();
        // Erased first, so that a record found at the end could only come from one of the writers
        // below. Indexing the map with [] in a writer would create one.
        model->region_data.erase(*orphan);
        model->arena.destroy(*model->arena.lookup("Doomed"));
        region::clear_texture(*model, *orphan);
    }
    lua_State* L = h.L();
    lua_getfield(L, LUA_GLOBALSINDEX, "Orphan");
    EXPECT_TRUE(region::apply_font_parts(L, -1, "Fonts\\A.ttf", 10.0f, std::nullopt));
    lua_pop(L, 1);
    EXPECT_EQ(h.first("SetPortraitTexture(Orphan, 'player'); return 1"), "1");
    EXPECT_FALSE(h.model()->region_data.contains(*orphan));
}

// SetPortraitTexture takes a wrapper and a unit, SetPortraitToTexture a region's global name and a
// file. The first lower-cases the unit ('PARTY1' becomes "party1") and drops both file and solid
// colour. The second drops the unit but keeps the solid colour. Both set the circular flag, and an
// unknown name is passed over without an error.
TEST(RegionObjects, PortraitGlobals) {
    RegionHost h;
    ASSERT_EQ(h.first("local f = CreateFrame('Frame', 'Portrait'); "
                      "f:CreateTexture('PortraitIcon'); f:CreateTexture('PortraitRing'); return 1"),
              "1");
    const auto icon = h.region("PortraitIcon");
    const auto ring = h.region("PortraitRing");
    {
        auto model = h.model();
        model->region_data[*icon].texture = "old";
        model->region_data[*icon].solid_color = types::Color{};
        model->region_data[*ring].solid_color = types::Color{};
        model->region_data[*ring].portrait_unit = "target";
    }
    // The path is escaped twice: four backslashes in C++ are two in the Lua source and one in the
    // Lua string, which matches the single backslash in "Ring\\A" below.
    EXPECT_EQ(h.all("SetPortraitTexture(PortraitIcon, 'PARTY1'); SetPortraitToTexture('PortraitRing', 'Ring\\\\A'); "
                    "SetPortraitToTexture('Nobody', 'x'); return PortraitIcon:GetTexture()"),
              "nil");
    {
        auto model = h.model();
        const auto& a = model->region_data.at(*icon);
        EXPECT_EQ(a.portrait_unit, "party1");
        EXPECT_FALSE(a.texture || a.solid_color);
        EXPECT_TRUE(a.circular);
        const auto& b = model->region_data.at(*ring);
        EXPECT_EQ(b.texture, "Ring\\A");
        EXPECT_TRUE(b.solid_color.has_value());
        EXPECT_FALSE(b.portrait_unit);
        EXPECT_TRUE(b.circular);
    }
    const struct {
        const char* code;
        const char* error;
    } errors[] = {
        {"SetPortraitTexture(PortraitIcon, {})", "Usage: SetPortraitTexture(texture, \"unit\")"},
        {"SetPortraitTexture(3, 'player')", "bad argument #1 (table expected, got number)"},
        {"SetPortraitTexture({}, 'player')", "not a quarnel frame/region object (missing T[0] identity)"},
        {"SetPortraitTexture(Portrait, 'player')", "stale or invalid region handle"},
        {"SetPortraitToTexture('PortraitRing')", "bad argument #2 (string expected, got no value)"},
    };
    // pcall hands the message back as a value, so each failing call can be compared as text and
    // the host goes on to the next row.
    for (const auto& e : errors) {
        EXPECT_EQ(h.first(std::string("local ok, e = pcall(function() ") + e.code + " end); return e"),
                  std::string("runtime error: ") + e.error)
            << e.code;
    }
}

}  // namespace
}  // namespace quarnel_ui::script::testing
