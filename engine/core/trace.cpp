/*
 * Applies a channel's test to its variable and caches the answer together with the environment
 * generation that on() compares.
 */
#include "engine/core/trace.hpp"

#include "engine/core/utf8.hpp"

namespace engine {

bool TraceChannel::passes(Test test, const std::optional<std::string>& raw_value) {
    if (!raw_value) return false;
    switch (test) {
        case Test::Present: return true;
        case Test::Set: return utf8::valid(*raw_value);
        case Test::NotZero: return *raw_value != "0";
        case Test::One: return *raw_value == "1";
    }
    return false;
}

bool TraceChannel::read() const noexcept {
    // Taken before the variable is read: if the environment changes in between, the stored
    // generation is already old and the next on() reads again.
    const auto gen = env::generation();
    bool on = false;
    try {
        on = passes(test_, variable_->raw());
    } catch (...) {
        on = false;  // an allocation failure while reading leaves the trace off
    }
    cached_.store((gen << 1) | (on ? 1u : 0u), std::memory_order_release);
    return on;
}

}  // namespace engine
