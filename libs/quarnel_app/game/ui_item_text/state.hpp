// The text reader's state: what it shows (a book's pages read so far, or a mail letter's text), the
// object or item being read, what the present interpreter has been told, and a close a second click
// asked for. The item use and the right-click on a text object open and toggle it; the feed and the
// drain of this module turn it into the interface's reader.
#pragma once

#include <cstdint>
#include <vector>

#include "quarnel_app/game/ui_script/vm_memo.hpp"

namespace quarnel_app::ui_item_text {

enum class ReaderMode : uint8_t { Closed, Pages, Letter };

// What one interpreter was told of the open reader.
struct ItemTextTold {
    bool begun = false;  // "ITEM_TEXT_BEGIN" fired
    bool ready = false;  // "ITEM_TEXT_READY" fired for the current content
};

struct ItemTextOpen {
    ReaderMode mode = ReaderMode::Closed;
    std::vector<uint32_t> page_chain;  // Pages: the pages read so far, the last shown; empty until the first is known
    uint32_t text_id = 0;              // Letter: the letter's item-text id
    ui_script::VmMemo<ItemTextTold> told;
    uint64_t source = 0;          // the item or world object being read
    bool close_pending = false;   // a second click closed the reader; the feed reports it

    [[nodiscard]] bool is_open() const { return mode != ReaderMode::Closed; }

    void open_pages(uint64_t from) {
        mode = ReaderMode::Pages;
        page_chain.clear();
        text_id = 0;
        told.clear();
        source = from;
    }
    void open_letter(uint64_t from, uint32_t letter_text) {
        mode = ReaderMode::Letter;
        page_chain.clear();
        text_id = letter_text;
        told.clear();
        source = from;
    }
    // A second click on what the reader shows closes it (true); a click on anything else changes
    // nothing here (false), and the caller opens that instead.
    bool toggle_closed(uint64_t from) {
        if (!is_open() || source != from) return false;
        close();
        close_pending = true;
        return true;
    }
    void close() {
        mode = ReaderMode::Closed;
        page_chain.clear();
        text_id = 0;
    }
};

}  // namespace quarnel_app::ui_item_text
