/*
 * Runs a table of login strings through smoke_spec and compares the account, password and
 * character it returns with the expected ones.
 */
#include "quarnel_app/screens/login/smoke.hpp"

#include <gtest/gtest.h>

namespace quarnel_app::login::smoke {
namespace {

TEST(LoginSmokeSpec, SplitsAccountPasswordAndCharacter) {
    struct Case {
        const char* value;
        SmokeSpec spec;
    };
    // A missing password comes back as an empty string, a missing or blank character as nullopt. A
    // password cannot hold a colon: "anna:se:cret" yields password "se".
    const Case cases[] = {
        {"anna:secret", {"anna", "secret", std::nullopt}},
        {"anna", {"anna", "", std::nullopt}},
        {"", {"", "", std::nullopt}},
        {"anna:secret:Bo", {"anna", "secret", "Bo"}},
        // Account and password stay as written; only the character is trimmed.
        {" anna : secret : Bo \t", {" anna ", " secret ", "Bo"}},
        // The third piece keeps any further ":".
        {"anna:se:cret", {"anna", "se", "cret"}},
        {"anna:secret:Bo:x", {"anna", "secret", "Bo:x"}},
        {"anna:secret:   ", {"anna", "secret", std::nullopt}},
        {"anna::Bo", {"anna", "", "Bo"}},
        {":", {"", "", std::nullopt}},
    };
    for (const Case& c : cases) {
        const SmokeSpec got = smoke_spec(c.value);
        // EXPECT lets the remaining fields and rows run after a mismatch; the streamed value tells
        // which row failed.
        EXPECT_EQ(got.account, c.spec.account) << c.value;
        EXPECT_EQ(got.password, c.spec.password) << c.value;
        EXPECT_EQ(got.character, c.spec.character) << c.value;
    }
}

}  // namespace
}  // namespace quarnel_app::login::smoke
