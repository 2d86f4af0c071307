// Tests that need the static-geometry pass end here when QUARNEL_STATIC_GX switches it off: a skip on a
// developer's machine, a failure under CI, which must cover everything and may not pass silently.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "quarnel_world/static_gx/store.hpp"

#define QUARNEL_NEEDS_STATIC_GX()                                                                         \
    do {                                                                                                  \
        if (::quarnel_world::static_gx::enabled()) break;                                                 \
        if (::engine::env::flag("CI")) GTEST_FAIL() << "QUARNEL_STATIC_GX switches the pass off under CI";    \
        GTEST_SKIP() << "pass switched off in this environment";                                          \
    } while (false)
