// The loader's readers of small layout elements: numbers in attributes, sizes (AbsDimension),
// single values (AbsValue), colours and texture coordinates, each with its defaults and absences.
#include "quarnel_ui/loader/values/number.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"

namespace {

namespace fx = quarnel_ui::framexml;
namespace ld = quarnel_ui::loader;

// The element of the one frame in "<Ui>" + xml + "</Ui>".
fx::Element element_of(std::string_view xml) {
    // The fragment is wrapped in a Ui root, so callers pass just a Frame with their test element
    // inside it.
    auto document = fx::parse("<Ui>" + std::string(xml) + "</Ui>");
    // ADD_FAILURE records the failure without leaving the function, which a function with a return
    // value needs, since the ASSERT macros return void. The caller then gets an empty element, and
    // its ASSERT on the child count ends the test.
    if (!document) {
        ADD_FAILURE() << document.error().message();
        return {};
    }
    // Items are variants of several kinds. get_if yields null for the other kinds, so the first
    // Frame wins and anything before it is skipped.
    for (auto& item : document->items) {
        if (auto* frame = std::get_if<fx::Frame>(&item)) return frame->element;
    }
    ADD_FAILURE() << "no frame in " << xml;
    return {};
}

// Comparing bit patterns is stricter than ==, which treats 0.0 and -0.0 as equal. It also demands
// the exact nearest float, with no tolerance.
uint32_t bits(float value) { return std::bit_cast<uint32_t>(value); }

// The number must fill the whole text once the surrounding whitespace is trimmed, so "1.5px",
// "1,5" and "1 2" give nothing instead of a leading 1.5 or 1. Being out of range is no failure: it
// ends in an infinity or a zero.
TEST(UiLoaderValues, ParsesNumbersAsDecimalFloats) {
    struct Case {
        std::string_view text;
        std::optional<float> want;
    };
    // 16777217 is 2^24 + 1, halfway between the floats 16777216 and 16777218, and the tie goes to
    // the even significand. 1e39 is above the largest float, about 3.4e38, and 1e-50 is below the
    // smallest subnormal, about 1.4e-45.
    const Case cases[] = {
        {"10", 10.0f},
        {"-0.5", -0.5f},
        {"+2", 2.0f},
        {".25", 0.25f},
        {"3.", 3.0f},
        {"1e3", 1000.0f},
        {"2.5E-1", 0.25f},
        {"  12  ", 12.0f},
        {"\t7\r\n", 7.0f},
        {"\xC2\xA0" "4" "\xE3\x80\x80", 4.0f},  // no-break and ideographic spaces
        {"0.1", 0.1f},                          // the float nearest to 0.1, not a rounded double
        {"16777217", 16777216.0f},              // ties to even
        {"1e39", INFINITY},
        {"-1e39", -INFINITY},
        {"1e-50", 0.0f},
        {"inf", INFINITY},
        {"-Infinity", -INFINITY},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"ten", std::nullopt},
        {"1,5", std::nullopt},
        {"1.5px", std::nullopt},
        {"0x10", std::nullopt},
        {"+-1", std::nullopt},
        {"++1", std::nullopt},
        {"1 2", std::nullopt},
        {"nan(1)", std::nullopt},
        {".", std::nullopt},
        {"e5", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = ld::parse_number(c.text);
        // This has to be an ASSERT: once both sides agree on having a value, checking c.want is
        // enough before *got is read.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << '"' << c.text << '"';
        if (c.want) {
            EXPECT_EQ(bits(*got), bits(*c.want)) << '"' << c.text << '"';
        }
    }
    // NaN stays out of the table because it has many bit patterns and equals nothing, itself
    // included, so isnan is the check that works.
    const auto nan = ld::parse_number(" NaN ");
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
    // A negative number that underflows keeps its sign. The bit comparison is what proves it, as
    // == would also accept +0.0.
    const auto negative_tiny = ld::parse_number("-1e-60");
    ASSERT_TRUE(negative_tiny.has_value());
    EXPECT_EQ(bits(*negative_tiny), bits(-0.0f));
}

// Each axis is read on its own: x="ten" leaves the first value empty while y=" 5 " still gives 5.
// Element and attribute names match in any case, and a RelDimension counts as no dimension at all.
TEST(UiLoaderValues, ReadsDimensionsFromTheElementOrItsAbsDimension) {
    using Dim = std::pair<std::optional<float>, std::optional<float>>;
    struct Case {
        std::string_view xml;
        Dim want;
    };
    const Case cases[] = {
        {R"(<Size x="10" y="20"/>)", {10.0f, 20.0f}},
        {R"(<Size><AbsDimension x="10" y="20"/></Size>)", {10.0f, 20.0f}},
        {R"(<Size><absdimension X="10"/></Size>)", {10.0f, std::nullopt}},
        {R"(<Size x="ten" y=" 5 "/>)", {std::nullopt, 5.0f}},
        // An AbsDimension child wins over the element's own attributes, even when it has none.
        {R"(<Size x="1" y="2"><AbsDimension/></Size>)", {std::nullopt, std::nullopt}},
        // Only the first AbsDimension is read.
        {R"(<Size><AbsDimension x="3"/><AbsDimension x="4" y="4"/></Size>)", {3.0f, std::nullopt}},
        {R"(<Size><RelDimension x="0.5" y="0.5"/></Size>)", {std::nullopt, std::nullopt}},
        {R"(<Offset x="1" X="2" y="-3"/>)", {1.0f, -3.0f}},  // the first of two equal names
    };
    for (const auto& c : cases) {
        // element_of returns the Frame, so the element under test is its single child at index 0.
        const fx::Element frame = element_of(std::string("<Frame>") + std::string(c.xml) + "</Frame>");
        // A failed parse gives an element without children, so this must stop the test before
        // children[0] is read.
        ASSERT_EQ(frame.children.size(), 1u) << c.xml;
        EXPECT_EQ(ld::abs_dim(frame.children[0]), c.want) << c.xml;
    }
}

TEST(UiLoaderValues, ReadsSingleValuesFromTheElementOrItsAbsValue) {
    struct Case {
        std::string_view xml;
        std::optional<float> want;
    };
    // The AbsValue child takes precedence just as AbsDimension does: val="12" beside an empty
    // AbsValue gives nothing, with no fall back to 12. Text that does not parse and a missing
    // attribute both give the same empty result.
    const Case cases[] = {
        {R"(<FontHeight val="12"/>)", 12.0f},
        {R"(<FontHeight><AbsValue val="14"/></FontHeight>)", 14.0f},
        {R"(<FontHeight VAL=" 9 "/>)", 9.0f},
        {R"(<FontHeight val="12"><AbsValue/></FontHeight>)", std::nullopt},
        {R"(<FontHeight val="big"/>)", std::nullopt},
        {R"(<FontHeight/>)", std::nullopt},
    };
    for (const auto& c : cases) {
        const fx::Element frame = element_of(std::string("<Frame>") + std::string(c.xml) + "</Frame>");
        ASSERT_EQ(frame.children.size(), 1u) << c.xml;
        EXPECT_EQ(ld::abs_value(frame.children[0]), c.want) << c.xml;
    }
}

TEST(UiLoaderValues, ReadsColoursWithTheirDefaults) {
    struct Case {
        std::string_view attrs;
        ld::Rgba want;
    };
    // A missing or unparsable channel falls back by itself, red, green and blue to 0 and alpha to
    // 1. So r="x" a="y" is opaque black, and a="0.5" alone is black at half opacity.
    const Case cases[] = {
        {R"(r="1")", {1, 0, 0, 1}},
        {R"(r="x" a="y")", {0, 0, 0, 1}},
        {R"(a="0.5")", {0, 0, 0, 0.5f}},
        {R"(r="0.25" g="0.5" b="0.75" a="0")", {0.25f, 0.5f, 0.75f, 0}},
        {R"(R=" 1 " G="1")", {1, 1, 0, 1}},
        // The first attribute of a name counts even when it does not parse.
        {R"(r="bad" R="1" a="no" A="0.5")", {0, 0, 0, 1}},
        {"", {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        const fx::Element frame = element_of("<Frame><Color " + std::string(c.attrs) + "/></Frame>");
        ASSERT_EQ(frame.children.size(), 1u) << c.attrs;
        // color_of takes the attribute list and not the element, so unlike the size and value
        // readers it cannot see child elements.
        EXPECT_EQ(ld::color_of(frame.children[0].attrs), c.want) << c.attrs;
    }
}

TEST(UiLoaderValues, ReadsTextureCoordinatesOnlyWhenAllFourParse) {
    struct Case {
        std::string_view children;
        std::optional<ld::TexRect> want;
    };
    // A rectangle is all or nothing: three good sides and bottom="one" give no value, never a
    // partly filled one. The sides are stored as left, right, top, bottom, which the 0.25, 0.75,
    // 0.1, 0.9 case shows because its four numbers differ.
    const Case cases[] = {
        {R"(<TexCoords left="0" right="1" top="0" bottom="1"/>)", ld::TexRect{0, 1, 0, 1}},
        {R"(<texcoords LEFT="0.25" right="0.75" top="0.1" bottom="0.9"/>)", ld::TexRect{0.25f, 0.75f, 0.1f, 0.9f}},
        {R"(<TexCoords left="0" right="1" top="0"/>)", std::nullopt},
        {R"(<TexCoords left="0" right="1" top="0" bottom="one"/>)", std::nullopt},
        // Only the first TexCoords is looked at, even when a later one is whole.
        {R"(<TexCoords left="0"/><TexCoords left="0" right="1" top="0" bottom="1"/>)", std::nullopt},
        {R"(<Size x="1"/><TexCoords left="0" right="0.5" top="0" bottom="0.5"/>)", ld::TexRect{0, 0.5f, 0, 0.5f}},
        {R"(<Size x="1"/>)", std::nullopt},
    };
    for (const auto& c : cases) {
        // The Frame stands in for the texture element here. tex_coords_of gets the whole child
        // list and has to pass over others, such as the Size placed before TexCoords. The number
        // of children varies by case, so it is not asserted.
        const fx::Element texture = element_of("<Frame>" + std::string(c.children) + "</Frame>");
        EXPECT_EQ(ld::tex_coords_of(texture.children), c.want) << c.children;
    }
}

}  // namespace
