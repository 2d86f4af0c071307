// A vector's two log forms: the plain one writes each component as a message does, the debug one
// keeps the ".0" of whole components.
#include <gtest/gtest.h>

#include <string_view>

#include "quarnel_app/session/vec_text.hpp"

namespace session_vec_text_test_file {
namespace {

TEST(VecText, PlainAndDebugForms) {
    struct Case {
        glm::vec3 v;
        std::string_view plain, debug;
    } cases[] = {
        {{0, 1.5f, -3}, "[0, 1.5, -3]", "Vec3(0.0, 1.5, -3.0)"},
        {{-0.0f, 2, 0.25f}, "[-0, 2, 0.25]", "Vec3(-0.0, 2.0, 0.25)"},
        {{0.00001f, 100, 0.1f}, "[0.00001, 100, 0.1]", ""},  // the plain form has no exponent
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quarnel_app::vec_plain(c.v), c.plain);
        if (!c.debug.empty()) {
            EXPECT_EQ(quarnel_app::vec_debug(c.v), c.debug);
        }
    }
}

TEST(VecText, AListOfFloatsInItsDebugForm) {
    const float some[] = {1.0f, 0.5f, -0.0f};
    EXPECT_EQ(quarnel_app::floats_debug(some), "[1.0, 0.5, -0.0]");
    EXPECT_EQ(quarnel_app::floats_debug({}), "[]");
}

}  // namespace
}  // namespace session_vec_text_test_file
