// The reader a right click on a text object opens on the client.
// Least form: what the click writes; the panel that shows it is not built yet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel_app::ui_loot {

// The reader of a text object, a readable item's pages or a mail letter's text (its text id).
struct ItemTextReader {
    uint64_t source = 0;
    std::vector<std::string> pages;
    uint32_t letter_text = 0;
};
struct ItemTextOpen {
    std::optional<ItemTextReader> reader;
    bool closed = false;  // a close for the interface to hear

    void open_pages(uint64_t source) { reader = ItemTextReader{source, {}, 0}; }
    void open_letter(uint64_t item, uint32_t text_id) { reader = ItemTextReader{item, {}, text_id}; }
    // A second click on what the reader shows closes it: true when it showed `source`.
    bool toggle_closed(uint64_t source) {
        if (!reader || reader->source != source) return false;
        reader.reset();
        closed = true;
        return true;
    }
};

}  // namespace quarnel_app::ui_loot
