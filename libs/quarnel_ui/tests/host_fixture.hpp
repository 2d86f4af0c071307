// A host built from an empty install table: the Lua state with its libraries and model, none of the
// interface's own globals. The host tests that exercise the host's machinery alone start from it.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "quarnel_ui/script.hpp"

namespace quarnel_ui::script::testing {

inline UiScript bare_host() {
    auto host = UiScript::create_with_steps({});
    EXPECT_TRUE(host.has_value());
    return std::move(*host);
}

}  // namespace quarnel_ui::script::testing
