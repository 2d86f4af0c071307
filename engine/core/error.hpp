// The engine's error value: a message with its chain of causes, outermost first, printed as
// "outer: cause: root cause". Fallible operations return engine::Result<T>.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/core.h>

namespace engine {

class Error {
public:
    Error() = default;
    explicit Error(std::string message) { chain_.push_back(std::move(message)); }

    template <class... A>
    static Error format(fmt::format_string<A...> f, A&&... args) {
        return Error(fmt::format(f, std::forward<A>(args)...));
    }

    // Wraps this error in an outer one: the given text becomes the message, the old chain its causes.
    Error& context(std::string outer) {
        chain_.insert(chain_.begin(), std::move(outer));
        return *this;
    }
    [[nodiscard]] Error with_context(std::string outer) && {
        context(std::move(outer));
        return std::move(*this);
    }

    // The outermost message ("" for a default-constructed error).
    [[nodiscard]] const std::string& message() const;
    // The innermost cause.
    [[nodiscard]] const std::string& root_cause() const;
    [[nodiscard]] const std::vector<std::string>& chain() const { return chain_; }
    // "outer: cause: root cause"
    [[nodiscard]] std::string to_string() const;

    bool operator==(const Error&) const = default;

private:
    std::vector<std::string> chain_;
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string message) { return std::unexpected(Error(std::move(message))); }

template <class... A>
std::unexpected<Error> failf(fmt::format_string<A...> f, A&&... args) {
    return std::unexpected(Error::format(f, std::forward<A>(args)...));
}

// Adds an outer message to the error of a failed result; a success passes through.
template <class T>
Result<T> with_context(Result<T>&& r, std::string outer) {
    if (!r) r.error().context(std::move(outer));
    return std::move(r);
}

}  // namespace engine

template <>
struct fmt::formatter<engine::Error> : fmt::formatter<std::string_view> {
    // Defined in error.cpp, so that this header needs only fmt/core.h.
    format_context::iterator format(const engine::Error& e, format_context& ctx) const;
};
