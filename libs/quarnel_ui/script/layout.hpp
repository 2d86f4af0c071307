// The layout pass with its scope and input fingerprints, in one include.
#pragma once

#include "quarnel_ui/script/layout/fingerprint.hpp"
#include "quarnel_ui/script/layout/pass.hpp"
#include "quarnel_ui/script/layout_cache.hpp"
