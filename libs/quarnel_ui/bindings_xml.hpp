// Reading a Bindings.xml file (the stock interface's or an add-on's) into its named key-binding
// actions, in document order. Nothing is registered here: the caller hands the list to the binding
// registry.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::bindings_xml {

// One <Binding> element.
struct Binding {
    std::string name;  // never empty
    std::string body;  // the Lua text run for the bound key, as written; never empty
    std::optional<std::string> header;
    bool run_on_up = false;
    bool hidden = false;
    std::optional<std::string> platform;  // lower case
    bool operator==(const Binding&) const = default;
};

// The text is not well-formed XML (after the undeclared-prefix repair).
struct Error {
    std::string description;  // the XML reader's own description, with the position
    // "malformed Bindings.xml: " and the description.
    [[nodiscard]] std::string message() const;
    bool operator==(const Error&) const = default;
};

// The bindings of a decoded Bindings.xml text: every child of the root element named Binding with a
// name and a non-empty direct text that is not a debug binding.
std::expected<std::vector<Binding>, Error> parse(std::string_view text);

// Whether the element's first attribute (without a namespace) named `name` ignoring ASCII letter
// case exists and is "true" in any letter case ("1" and "yes" are false).
bool attr_bool(const xml::Node& element, std::string_view name);

}  // namespace quarnel_ui::bindings_xml
