// The innkeeper's functions over a real host: the stored bind offer read as a Lua boolean, and the
// confirmations counted for the game side whether or not an offer waits.
#include <gtest/gtest.h>

#include "quarnel_ui/script.hpp"

#include "../eval_host_fixture.hpp"

namespace {

using BinderHost = quarnel_ui::script::testing::EvalHost;

TEST(BinderApi, OfferIsABooleanAndConfirmationsAlwaysCount) {
    BinderHost h;
    EXPECT_EQ(h.shown("return type(CheckBinderDist()), CheckBinderDist()"), "boolean,false");
    // No offer waits: the confirmation still counts, and extra arguments are ignored.
    ASSERT_TRUE(h.host.run("ConfirmBinder() ConfirmBinder('ignored', {})"));
    EXPECT_EQ(h.host.take_binder_confirms(), 2u);
    EXPECT_EQ(h.host.take_binder_confirms(), 0u);
    h.host.set_binder_pending(true);
    EXPECT_EQ(h.shown("return CheckBinderDist()"), "true");
    ASSERT_TRUE(h.host.run("ConfirmBinder()"));
    EXPECT_EQ(h.host.take_binder_confirms(), 1u);
    h.host.set_binder_pending(false);
    EXPECT_EQ(h.shown("return CheckBinderDist()"), "false");
}

}  // namespace
