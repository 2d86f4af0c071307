// The script value types: outline and blend names, gradient midpoints, corner texture coordinates,
// the text-measure key (its hash pinned against an independent SipHash-1-3 of the same bytes) and
// game-side values pushed into Lua.
#include "quarnel_ui/script/types.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <lua.hpp>

namespace {

using quarnel_ui::script::types::BlendMode;
using quarnel_ui::script::types::Color;
using quarnel_ui::script::types::Gradient;
using quarnel_ui::script::types::Outline;
using quarnel_ui::script::types::RegionData;
using quarnel_ui::script::types::ScriptValue;
using quarnel_ui::script::types::SipHasher;
using quarnel_ui::script::types::TexCoords;

TEST(ScriptTypesOutline, AttributeAndFlagsReadTheirWords) {
    struct Case {
        const char* text;
        Outline attribute;
        Outline flags;
    };
    const std::vector<Case> cases = {
        {"", Outline::None, Outline::None},
        {"normal", Outline::Normal, Outline::None},
        {"THICK", Outline::Thick, Outline::Thick},
        {"OUTLINE", Outline::None, Outline::Normal},
        {"THICKOUTLINE", Outline::None, Outline::Thick},
        {"outline, thick", Outline::None, Outline::Thick},
        {"MONOCHROME", Outline::None, Outline::None},
        {"MONOCHROME,OUTLINE", Outline::None, Outline::Normal},
        {" NORMAL", Outline::None, Outline::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Outline::parse(c.text), c.attribute) << c.text;
        EXPECT_EQ(Outline::flags(c.text), c.flags) << c.text;
    }
    // The byte the text code keys its glyph cells by.
    EXPECT_EQ(uint8_t(Outline(Outline::Thick)), 2);
    EXPECT_EQ(int(Outline()), 0);
}

TEST(ScriptTypesBlendMode, ParsesOnlyTheFiveNamesInAnyCase) {
    struct Case {
        const char* text;
        std::optional<BlendMode> want;
    };
    const std::vector<Case> cases = {
        {"blend", BlendMode::Blend}, {"DISABLE", BlendMode::Disable}, {"AlphaKey", BlendMode::AlphaKey},
        {"add", BlendMode::Add},     {"Mod", BlendMode::Mod},         {"ALPHA", std::nullopt},
        {"", std::nullopt},          {"BLEND ", std::nullopt},        {"MODULATE", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(BlendMode::parse(c.text), c.want) << c.text;
    for (int v = 0; v < 5; ++v) {
        const BlendMode mode{BlendMode::Value(v)};
        EXPECT_EQ(int(mode), v);
        EXPECT_EQ(BlendMode::parse(mode.name()), mode);
    }
}

TEST(ScriptTypesGradient, MidpointHalvesEachChannel) {
    const Gradient g{Color{0, 1, 0.25f, 1}, Color{1, 0, 0.75f, 0.5f}};
    EXPECT_EQ(g.midpoint(), (Color{0.5f, 0.5f, 0.5f, 0.75f}));
}

TEST(ScriptTypesTexCoords, CornersGiveTheirBoundsAndRectsThemselves) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const TexCoords rect{TexCoords::Rect{0.1f, 0.9f, 0.2f, 0.8f}};
    EXPECT_EQ(rect.edges(), (TexCoords::Rect{0.1f, 0.9f, 0.2f, 0.8f}));
    // A flipped rectangle stays flipped: only corners are bounded.
    const TexCoords flipped{TexCoords::Rect{1, 0, 1, 0}};
    EXPECT_EQ(flipped.edges(), (TexCoords::Rect{1, 0, 1, 0}));

    const TexCoords corners{TexCoords::Corners{{{{0, 1}, {0, 0}, {1, 1}, {1, 0}}}}};
    EXPECT_EQ(corners.edges(), (TexCoords::Rect{0, 1, 0, 1}));
    const TexCoords rotated{TexCoords::Corners{{{{0.5f, 0}, {0, 0.5f}, {1, 0.5f}, {0.5f, 1}}}}};
    EXPECT_EQ(rotated.edges(), (TexCoords::Rect{0, 1, 0, 1}));
    const TexCoords with_nan{TexCoords::Corners{{{{nan, 0.25f}, {0.5f, nan}, {0.75f, 0.5f}, {0.25f, 0.75f}}}}};
    EXPECT_EQ(with_nan.edges(), (TexCoords::Rect{0.25f, 0.75f, 0.25f, 0.75f}));
}

TEST(ScriptTypesSipHash, MatchesReferenceOutputs) {
    // SipHash-2-4 with the key 00..0f over the messages 00, 01, .. of the reference vectors.
    const auto reference = [](size_t length) {
        SipHasher h(0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL, 2, 4);
        for (size_t i = 0; i < length; ++i) h.write_u8(uint8_t(i));
        return h.finish();
    };
    EXPECT_EQ(reference(0), 0x726fdb47dd0e0e31ULL);
    EXPECT_EQ(reference(1), 0x74f839c593dc67fdULL);
    EXPECT_EQ(reference(8), 0x93f5f5799a932462ULL);
    EXPECT_EQ(reference(15), 0xa129ca6149be45e5ULL);

    // SipHash-1-3 with both keys 0, as a hash-seeded runtime with a zero seed computes it.
    struct Case {
        std::string bytes;
        uint64_t want;
    };
    const std::vector<Case> cases = {
        {"a", 0x407448d2b89b1813ULL},
        {"abcdefgh", 0x3f7b849c0b8e35eaULL},
        {"hello world, fifteen+", 0xcc8e2d796706494dULL},
        {std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e", 15), 0xf30eb725bb91c9eaULL},
    };
    for (const Case& c : cases) {
        SipHasher whole;
        whole.write(c.bytes);
        EXPECT_EQ(whole.finish(), c.want) << c.bytes;
        // Fed in uneven pieces, the stream hashes the same.
        SipHasher pieces;
        for (size_t at = 0; at < c.bytes.size(); at += 3) pieces.write(std::string_view(c.bytes).substr(at, 3));
        EXPECT_EQ(pieces.finish(), c.want) << c.bytes;
    }
}

RegionData sample_font_string() {
    RegionData r;
    r.text = "Hello";
    r.font = "Fonts\\Plain.ttf";
    r.font_height = 12.0f;
    r.wrap_width = 200.0f;
    r.outline = Outline::Thick;
    return r;
}

TEST(ScriptTypesMeasureKey, HashesTheMeasuredFieldsInOrder) {
    // The same bytes hashed independently: text, 0xFF, font (present), 0xFF, font height (present),
    // text height (absent), wrap width (present), the outline byte, the width's bits.
    EXPECT_EQ(sample_font_string().measure_key(1.5f), 0xd504b4909bdcd07cULL);
    // A region with nothing set: the empty text, every option absent.
    EXPECT_EQ(RegionData{}.measure_key(0.0f), 0x0398c28d46bcc3cfULL);
}

TEST(ScriptTypesMeasureKey, ChangesWithEverythingThatSizesTheText) {
    const RegionData base = sample_font_string();
    const uint64_t key = base.measure_key(1);
    EXPECT_EQ(base.measure_key(1), key);
    EXPECT_EQ(base.measure_key_of("Hello", 1), key);
    EXPECT_NE(base.measure_key(2), key);
    EXPECT_NE(base.measure_key(-0.0f), base.measure_key(0.0f));

    struct Change {
        const char* what;
        void (*apply)(RegionData&);
    };
    const std::vector<Change> changes = {
        {"text", [](RegionData& r) { r.text = "Hello!"; }},
        {"no text", [](RegionData& r) { r.text.reset(); }},
        {"font", [](RegionData& r) { r.font = "Fonts\\Other.ttf"; }},
        {"no font", [](RegionData& r) { r.font.reset(); }},
        {"font height", [](RegionData& r) { r.font_height = 13.0f; }},
        {"text height", [](RegionData& r) { r.text_height = 12.0f; }},
        {"wrap width", [](RegionData& r) { r.wrap_width = 100.0f; }},
        {"outline", [](RegionData& r) { r.outline = Outline::Normal; }},
    };
    for (const Change& c : changes) {
        RegionData changed = base;
        c.apply(changed);
        EXPECT_NE(changed.measure_key(1), key) << c.what;
    }

    // What does not size the text leaves the key alone; a wrap width of 0 or below is no wrap.
    RegionData same = base;
    same.text_color = Color{1, 0, 0, 1};
    same.texture = "Interface\\Buttons\\Glow";
    same.measured = {{key, 10, 12, 10}};
    EXPECT_EQ(same.measure_key(1), key);
    RegionData unwrapped = base;
    unwrapped.wrap_width.reset();
    for (float w : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        RegionData zero = base;
        zero.wrap_width = w;
        EXPECT_EQ(zero.measure_key(1), unwrapped.measure_key(1)) << w;
    }
    // A text without a region text is measured as given; the empty text is the region's default.
    RegionData empty = base;
    empty.text.reset();
    EXPECT_EQ(empty.measure_key(1), base.measure_key_of("", 1));
}

struct TypesLuaState {
    lua_State* L = luaL_newstate();
    ~TypesLuaState() { lua_close(L); }
};

TEST(ScriptTypesScriptValue, PushesEachKindAsItsLuaValue) {
    TypesLuaState lua;
    lua_State* L = lua.L;
    const std::vector<ScriptValue> values = {ScriptValue(),          ScriptValue(true), ScriptValue(false),
                                             ScriptValue(-7),        ScriptValue(int64_t(1) << 53),
                                             ScriptValue(2.5),       ScriptValue("text"),
                                             ScriptValue(std::string("a\0b", 3))};
    for (const ScriptValue& v : values) v.into_lua(L);
    ASSERT_EQ(lua_gettop(L), int(values.size()));
    EXPECT_TRUE(lua_isnil(L, 1));
    EXPECT_EQ(lua_type(L, 2), LUA_TBOOLEAN);
    EXPECT_TRUE(lua_toboolean(L, 2));
    EXPECT_FALSE(lua_toboolean(L, 3));
    EXPECT_EQ(lua_tonumber(L, 4), -7.0);
    EXPECT_EQ(lua_tonumber(L, 5), 9007199254740992.0);
    EXPECT_EQ(lua_tonumber(L, 6), 2.5);
    EXPECT_EQ(lua_type(L, 7), LUA_TSTRING);
    EXPECT_STREQ(lua_tostring(L, 7), "text");
    size_t length = 0;
    const char* bytes = lua_tolstring(L, 8, &length);
    EXPECT_EQ(std::string(bytes, length), std::string("a\0b", 3));

    // Literals keep their kind: a C string is text, not a flag; small integers are integers.
    EXPECT_TRUE(std::holds_alternative<std::string>(ScriptValue("x").value));
    EXPECT_TRUE(std::holds_alternative<int64_t>(ScriptValue(uint32_t(5)).value));
    EXPECT_TRUE(std::holds_alternative<double>(ScriptValue(1.5f).value));
    EXPECT_TRUE(ScriptValue().is_nil());
}

}  // namespace
