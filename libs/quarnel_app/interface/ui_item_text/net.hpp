// The reader's server event: a page's text, kept in the page cache.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_item_text::net {

// PageText on_page_text.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_item_text::net
