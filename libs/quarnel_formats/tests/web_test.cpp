/*
 * Pins percent-encoding byte by byte: a two-byte UTF-8 letter becomes two escapes, and a space
 * becomes %20, not a plus sign.
 */
#include <gtest/gtest.h>

#include "quarnel_formats/web.hpp"

TEST(WebEncodeName, KeepsTheUnreservedSetAndEncodesEveryOtherByte) {
    EXPECT_EQ(quarnel_formats::web::encode_name("\xC3\x98rn \xC3\x85l"), "%C3%98rn%20%C3%85l");
    EXPECT_EQ(quarnel_formats::web::encode_name("a(b)"), "a(b)");
    EXPECT_EQ(quarnel_formats::web::encode_name("AZaz09-_.!~*'()"), "AZaz09-_.!~*'()");
    EXPECT_EQ(quarnel_formats::web::encode_name("a/b?c=d&e%"), "a%2Fb%3Fc%3Dd%26e%25");
}
