/*
 * Puts the SDL clipboard behind HostClipboard, whose read and write both go through ensure, so
 * whichever comes first opens the backend. Failures end here as a log line, and a caller of read
 * gets the same nullopt for a failed read as for an empty clipboard.
 */
#include "quarnel_app/interface/textinput/clipboard.hpp"

#include <SDL.h>

#include "engine/core/log.hpp"

namespace quarnel_app::textinput::clipboard {

namespace {

class SdlPasteboard final : public Pasteboard {
public:
    std::expected<std::optional<std::string>, std::string> read_text() override {
        if (!SDL_HasClipboardText()) return std::optional<std::string>{};
        char* text = SDL_GetClipboardText();
        if (!text) return std::unexpected(std::string(SDL_GetError()));
        std::string out(text);
        // SDL hands over the buffer, so it is released with SDL_free once the string holds its own
        // copy.
        SDL_free(text);
        if (out.empty()) return std::optional<std::string>{};
        return std::optional<std::string>(std::move(out));
    }
    std::expected<void, std::string> write_text(std::string_view text) override {
        // A string_view need not end in a null byte, so SDL gets a terminated copy.
        if (SDL_SetClipboardText(std::string(text).c_str()) != 0) return std::unexpected(std::string(SDL_GetError()));
        return {};
    }
    std::string name() const override { return "SDL"; }
};

}  // namespace

std::unique_ptr<Pasteboard> system_pasteboard() { return std::make_unique<SdlPasteboard>(); }

void HostClipboard::ensure(const void*) {
    if (attempted) return;
    // Set before the opener runs: a backend that comes back null is not tried again, and later
    // reads and writes do nothing.
    attempted = true;
    handle.reset();
    handle = open ? open() : nullptr;
    if (handle) engine::log::info("clipboard: {}", handle->name());
}

std::optional<std::string> HostClipboard::read(const void* display) {
    ensure(display);
    if (!handle) return std::nullopt;
    auto r = handle->read_text();
    if (!r) {
        engine::log::warn("clipboard: read failed via {} \xE2\x80\x94 {}", handle->name(), r.error());
        return std::nullopt;
    }
    return *r;
}

void HostClipboard::write(std::string_view text, const void* display) {
    ensure(display);
    if (!handle) return;
    if (auto r = handle->write_text(text); !r)
        engine::log::warn("clipboard: write failed via {} \xE2\x80\x94 {}", handle->name(), r.error());
}

}  // namespace quarnel_app::textinput::clipboard
