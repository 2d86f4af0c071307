// Wrappers, identity and the kind metatables, through snippets in a host with the object system.
#include <gtest/gtest.h>

#include "object_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

TEST(ObjectIdentity, OneWrapperPerFrameKeepsScriptFields) {
    ObjectHost h;
    EXPECT_EQ(h.all("local f = CreateFrame('Frame', 'Keeper'); f.note = 'kept'; "
                    "return Keeper == f, Keeper.note, type(f[0])"),
              "true,kept,userdata");
}

}  // namespace
}  // namespace quarnel_ui::script::testing
