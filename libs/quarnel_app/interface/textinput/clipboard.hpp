// The system clipboard as text fields use it: a backend behind the Pasteboard operations, opened on
// first use and kept for the run; failures are logged and otherwise ignored.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quarnel_app::textinput::clipboard {

class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    // None for no text or an empty text; the backend's error text on failure.
    virtual std::expected<std::optional<std::string>, std::string> read_text() = 0;
    virtual std::expected<void, std::string> write_text(std::string_view text) = 0;
    [[nodiscard]] virtual std::string name() const = 0;
};

// The windowing layer's clipboard (SDL).
std::unique_ptr<Pasteboard> system_pasteboard();

// Main-thread resource. `open` makes the backend (the system one unless a test replaces it).
struct HostClipboard {
    std::unique_ptr<Pasteboard> handle;
    bool attempted = false;
    std::function<std::unique_ptr<Pasteboard>()> open = system_pasteboard;

    // The display connection is for platforms that need one; here it is always none.
    void ensure(const void* display = nullptr);
    std::optional<std::string> read(const void* display = nullptr);
    void write(std::string_view text, const void* display = nullptr);
};

}  // namespace quarnel_app::textinput::clipboard
