#include "quarnel_dbc/record_set.hpp"

#include <cstring>

namespace quarnel_dbc {

namespace {

// Invalid sequences become U+FFFD, one for each maximal invalid subpart (the usual lossy rule).
std::string utf8_lossy(const uint8_t* b, size_t n) {
    std::string out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        const uint8_t c = b[i];
        if (c < 0x80) {
            out.push_back(char(c));
            ++i;
            continue;
        }
        size_t need = 0;
        uint8_t lo = 0x80, hi = 0xBF;  // the allowed range of the first continuation byte
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        }
        size_t k = 1;
        if (need != 0) {
            for (; k <= need && i + k < n; ++k) {
                const uint8_t d = b[i + k];
                if (d < (k == 1 ? lo : 0x80) || d > (k == 1 ? hi : 0xBF)) break;
            }
        }
        if (need != 0 && k > need) {
            out.append(reinterpret_cast<const char*>(b + i), need + 1);
            i += need + 1;
        } else {
            out += "\xEF\xBF\xBD";
            i += k;
        }
    }
    return out;
}

}  // namespace

RecordSet::RecordSet(std::vector<std::string> column_names, size_t rows, std::vector<Value> values,
                     std::vector<uint8_t> strings)
    : column_names_(std::move(column_names)), values_(std::move(values)), strings_(std::move(strings)), rows_(rows) {
    if (values_.size() != rows_ * column_names_.size()) rows_ = 0;
}

std::expected<std::string, Error> RecordSet::get_string(uint32_t offset) const {
    if (offset > strings_.size()) return std::unexpected(Error::string_ref_out_of_bounds(offset));
    const size_t left = strings_.size() - offset;
    if (left == 0) return std::string();
    const uint8_t* begin = strings_.data() + offset;
    const void* nul = std::memchr(begin, 0, left);
    const size_t len = nul ? size_t(static_cast<const uint8_t*>(nul) - begin) : left;
    return utf8_lossy(begin, len);
}

}  // namespace quarnel_dbc
