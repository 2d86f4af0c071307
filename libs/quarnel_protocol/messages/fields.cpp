/*
 * Decodes blocks of sparse field updates from the wire into dense storage and folds later blocks
 * into what is already held. A block is a mask followed by one u32 per set bit, and `read` turns
 * it into mask words plus 32 value slots per word. `merge` and `merge_diff` then apply it to an
 * existing object: an incoming object with a nonzero `block_len` replaces everything, while any
 * other writes just the fields it carries, through `insert`. `values` stays exactly 32 times as
 * long as `mask`, so a set bit also proves that its value slot exists.
 */
#include "quarnel_protocol/messages/fields.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "quarnel_protocol/messages/body_reader.hpp"

namespace quarnel_protocol::messages::update_object::fields {

namespace {

// The bits of mask word `w` that name fields below `count`.
constexpr uint32_t layout_bits(size_t w, size_t count) {
    const size_t first = w * 32;
    if (first >= count) return 0;
    // The strict comparison keeps the shift below 32, where it would be undefined. With count
    // 1282, word 40 starts at field 1280 and gets (1u << 2) - 1 = 3: fields 1280 and 1281.
    if (first + 32 > count) return (1u << (count - first)) - 1;
    return ~0u;
}

}  // namespace

std::expected<ObjectFields, ParseError> ObjectFields::read(wire::ReadCursor& c) {
    BodyReader in(c);
    ObjectFields f;
    const uint8_t m = in.u8();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // The count byte can announce up to 1020 bytes of mask, so the length is checked before any
    // word is read.
    if (uint64_t(m) * 4 > in.remaining()) {
        in.fail();
        return std::unexpected(ParseError::eof());
    }
    std::array<uint32_t, 255> words{};
    size_t sent = 0;  // mask words up to the last one with a bit set
    for (size_t w = 0; w < m; ++w) {
        words[w] = in.u32();
        if (words[w] != 0) sent = w + 1;
    }
    // Bits past the largest layout are not kept: their values are read below but never stored.
    constexpr size_t kLayoutWords = (kMaxLayoutFields + 31) / 32;
    const size_t stored = std::min(sent, kLayoutWords);
    size_t used = 0;
    for (size_t w = 0; w < stored; ++w)
        if ((words[w] & layout_bits(w, kMaxLayoutFields)) != 0) used = w + 1;
    f.mask.resize(used);
    for (size_t w = 0; w < used; ++w) f.mask[w] = words[w] & layout_bits(w, kMaxLayoutFields);
    f.values.assign(used * 32, 0);
    uint32_t refused = 0;
    for (size_t w = 0; w < sent; ++w) {
        // Words at or past `used` have no entry in `f.mask`; whatever bits they set are refused.
        const uint32_t keep = w < used ? f.mask[w] : 0;
        for (uint32_t bits = keep; bits != 0; bits &= bits - 1) {
            // Values come in ascending field order: the refused ones of this word follow the kept.
            const int b = std::countr_zero(bits);
            f.values[w * 32 + size_t(b)] = in.u32();
        }
        for (uint32_t bits = words[w] & ~keep; bits != 0; bits &= bits - 1) {
            (void)in.u32();
            ++refused;
        }
        // Checked once per word, so truncated input costs at most 32 failed reads before the
        // error.
        if (!in.ok()) return std::unexpected(ParseError::eof());
    }
    f.refused = uint16_t(std::min<uint32_t>(refused, UINT16_MAX));
    return f;
}

uint16_t ObjectFields::drop_from(uint16_t count) {
    uint32_t dropped = 0;
    for (size_t w = 0; w < mask.size(); ++w) {
        const size_t first = w * 32;
        const uint32_t keep = layout_bits(w, count);
        for (uint32_t bits = mask[w] & ~keep; bits != 0; bits &= bits - 1) {
            // The word may stay in use for lower fields, so the slot must return to 0 along with
            // its bit.
            values[first + size_t(std::countr_zero(bits))] = 0;
            ++dropped;
        }
        mask[w] &= keep;
    }
    if (dropped == 0) return 0;
    size_t used = mask.size();
    while (used > 0 && mask[used - 1] == 0) --used;
    if (used < mask.size()) {
        mask.resize(used);
        values.resize(used * 32);
        mask.shrink_to_fit();
        values.shrink_to_fit();
    }
    refused = uint16_t(std::min<uint32_t>(refused + dropped, UINT16_MAX));
    return uint16_t(std::min<uint32_t>(dropped, UINT16_MAX));
}

ObjectFields ObjectFields::from_pairs(const std::vector<std::pair<uint16_t, uint32_t>>& pairs) {
    ObjectFields f;
    for (const auto& [i, v] : pairs) f.insert(i, v);
    return f;
}

void ObjectFields::insert(uint16_t index, uint32_t value) {
    const size_t w = index / 32;
    if (w >= mask.size()) {
        mask.resize(w + 1, 0);
        values.resize((w + 1) * 32, 0);
    }
    mask[w] |= 1u << (index % 32);
    values[index] = value;
}

void ObjectFields::merge(ObjectFields&& in) {
    if (in.block_len != 0) {
        *this = std::move(in);
        return;
    }
    // A partial update brings over fields alone: its `refused` count is not added here, and
    // `block_len` keeps its value.
    for (size_t w = 0; w < in.mask.size(); ++w)
        for (uint32_t bits = in.mask[w]; bits != 0; bits &= bits - 1) {
            const size_t i = w * 32 + size_t(std::countr_zero(bits));
            insert(uint16_t(i), in.values[i]);
        }
}

void ObjectFields::merge_diff(ObjectFields&& in, const std::function<void(uint16_t, uint32_t, uint32_t)>& changed) {
    if (in.block_len != 0) {
        const size_t words = std::max(mask.size(), in.mask.size());
        for (size_t w = 0; w < words; ++w) {
            const uint32_t mine = w < mask.size() ? mask[w] : 0;
            const uint32_t theirs = w < in.mask.size() ? in.mask[w] : 0;
            for (uint32_t bits = mine | theirs; bits != 0; bits &= bits - 1) {
                const size_t i = w * 32 + size_t(std::countr_zero(bits));
                const uint32_t before = raw(uint32_t(i));
                const uint32_t after = in.raw(uint32_t(i));
                // The callback runs before the replacement below, so this object still shows its
                // old fields. A field missing from the new block is reported as changing to 0.
                if (before != after) changed(uint16_t(i), before, after);
            }
        }
        *this = std::move(in);
        return;
    }
    for (size_t w = 0; w < in.mask.size(); ++w)
        for (uint32_t bits = in.mask[w]; bits != 0; bits &= bits - 1) {
            const size_t i = w * 32 + size_t(std::countr_zero(bits));
            const uint32_t before = raw(uint32_t(i));
            const uint32_t after = in.values[i];
            if (before != after) changed(uint16_t(i), before, after);
            insert(uint16_t(i), after);
        }
}

std::optional<uint32_t> ObjectFields::get_u32(uint16_t index) const {
    if (is_sent(index)) return values[index];
    if (index < block_len) return 0u;
    return std::nullopt;
}

std::optional<uint64_t> ObjectFields::get_guid(uint16_t index) const {
    if (!is_sent(index)) return std::nullopt;
    // The index is widened before adding 1, so 65535 gives 65536, which `raw` answers with 0,
    // instead of wrapping to field 0.
    return uint64_t(values[index]) | uint64_t(raw(uint32_t(index) + 1)) << 32;
}

bool ObjectFields::is_empty() const {
    for (uint32_t w : mask)
        if (w != 0) return false;
    return true;
}

uint8_t ObjectFields::created_as() const {
    return type_of_block_len(block_len);
}

}  // namespace quarnel_protocol::messages::update_object::fields
