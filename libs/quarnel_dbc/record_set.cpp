#include "quarnel_dbc/record_set.hpp"

#include <cstring>

#include "quarnel_bytes/utf8_lossy.hpp"

namespace quarnel_dbc {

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
    return quarnel_bytes::utf8_lossy({begin, len});
}

}  // namespace quarnel_dbc
