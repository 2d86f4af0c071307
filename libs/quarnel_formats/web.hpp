// Percent-encoding of a name for a web address.
#pragma once

#include <string>
#include <string_view>

namespace quarnel_formats::web {

// Each byte of the UTF-8 text outside A-Z a-z 0-9 - _ . ! ~ * ' ( ) becomes "%" and two upper-case
// hexadecimal digits.
std::string encode_name(std::string_view text);

}  // namespace quarnel_formats::web
