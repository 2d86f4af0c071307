// The survey of addons together: the whole corpus in one host, one session start, every error
// charged to the addon whose file raised it; three passes in fresh hosts, since the order of hooks
// and timers can make such failures come and go.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_app/tools/addon_harness/harness.hpp"

namespace quarnel_app::addon_harness::together {

inline constexpr size_t PASSES = 3;

struct TogetherRow {
    std::string name;
    Texts errors;               // of the first pass in which the addon had any
    size_t failed_passes = 0;   // passes with at least one error
    size_t passes = PASSES;
    bool operator==(const TogetherRow&) const = default;
};

// (addon name, its errors), one per corpus addon in corpus order.
using PassRows = std::vector<std::pair<std::string, Texts>>;

std::vector<TogetherRow> survey_together(const Path& folder);
PassRows survey_together_once(const Path& folder);
// The rows of the first pass, each counting the passes in which its addon had errors and holding
// the errors of the first such pass; names a later pass has without a row are dropped.
std::vector<TogetherRow> merge_passes(std::vector<PassRows> passes);

}  // namespace quarnel_app::addon_harness::together
