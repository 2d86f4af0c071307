// The error of every server-message reader: a kind and a text. A body that ends early gives the
// unexpected-end kind with the read error's text; structural faults give the invalid-data kind with a
// text of their own.
#pragma once

#include <string>

#include "quarnel_protocol/io_error.hpp"

namespace quarnel_protocol::messages {

struct ParseError {
    enum class Kind { UnexpectedEof, InvalidData };
    Kind kind = Kind::UnexpectedEof;
    std::string text = "failed to fill whole buffer";

    static ParseError eof() { return {}; }
    static ParseError invalid(std::string text) { return {Kind::InvalidData, std::move(text)}; }
    static ParseError from(const IoError& e) {
        return {e.kind == IoError::Kind::UnexpectedEof ? Kind::UnexpectedEof : Kind::InvalidData, e.text()};
    }
    bool operator==(const ParseError&) const = default;
};

}  // namespace quarnel_protocol::messages
