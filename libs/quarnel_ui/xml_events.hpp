// The XML reader's document events, for readers that build their own records straight from the
// parser instead of from the owned tree of `xml::parse`. The events come in document order under
// the same refusals as `parse` (a document type declaration, nesting past `max_depth`) and a
// failure is the same `ParseError`; a sink sees only the events before the fault.
#pragma once

#include <expected>
#include <span>
#include <string_view>

#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::xml {

// One attribute of a start tag, borrowed for the call.
struct AttributeView {
    std::string_view ns;     // namespace URI; empty for an attribute without a prefix
    std::string_view name;   // local name
    std::string_view value;  // as the parser normalised it
};

class EventSink {
public:
    virtual ~EventSink() = default;
    // An element opens (the root at depth 1).
    virtual void start_element(std::string_view ns, std::string_view name, std::span<const AttributeView> attributes) = 0;
    virtual void end_element() = 0;
    // A piece of character data of the innermost open element; adjacent pieces may come apart.
    virtual void character_data(std::string_view piece, bool in_cdata) = 0;
    // A CDATA section opens in the innermost open element.
    virtual void start_cdata() = 0;

    // During an event: where it starts in the text.
    [[nodiscard]] Position here() const;

private:
    friend struct EventSinkAccess;
    void* parser_ = nullptr;
};

// Reads the text, handing its events to the sink, or says why it is not a well-formed document.
[[nodiscard]] std::expected<void, ParseError> parse_events(std::string_view text, EventSink& sink);

}  // namespace quarnel_ui::xml
