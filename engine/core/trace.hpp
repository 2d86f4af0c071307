// Trace channels: fine-grained diagnostics that stay silent unless their QUARNEL_*_TRACE variable
// switches them on. A channel reads its variable once, on first use, and again only after the
// environment seam changed (env::override_source, env::reset_cached), so tests can flip it.
//
//   inline constexpr engine::TraceChannel CAST_TRACE{quarnel_app::switches::cast_trace, engine::TraceChannel::Test::Set};
//   if (CAST_TRACE.on()) engine::log::info("cast-trace: SEND move {}", kind);
//
// Callers build trace lines only when on() is true, so an idle channel costs two atomic loads, in line.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/env.hpp"

namespace engine {

class TraceChannel {
public:
    enum class Test {
        Present,  // exists with any value ("0" and the empty value included)
        Set,      // present and valid UTF-8 text (the empty value included)
        NotZero,  // present and not exactly "0"
        One,      // set to exactly "1"
    };

    // Keeps the switch's address, not its text: the switches are defined in another file, and their
    // address is what a constant initialiser here may take. A switch outlives every channel.
    constexpr TraceChannel(const env::Switch& variable, Test test = Test::Present) noexcept
        : variable_(&variable), test_(test) {}

    [[nodiscard]] bool on() const noexcept {
        const auto cached = cached_.load(std::memory_order_acquire);
        if ((cached >> 1) == env::generation()) return (cached & 1) != 0;
        return read();
    }
    [[nodiscard]] std::string_view variable() const noexcept { return variable_->name(); }
    [[nodiscard]] Test test() const noexcept { return test_; }

    // Whether a variable value (empty: absent) passes a test; the channel's read uses this.
    [[nodiscard]] static bool passes(Test test, const std::optional<std::string>& raw_value);

private:
    bool read() const noexcept;

    const env::Switch* variable_;
    Test test_;
    // generation << 1 | on; generation 0 never occurs, so a fresh channel always reads.
    mutable std::atomic<std::uint64_t> cached_{0};
};

}  // namespace engine
