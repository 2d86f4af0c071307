// Replicated fields as the entity display reads them, without a world around them: a creation
// block and a value update read by the protocol's field reader, the update merged into the store as
// the object handlers merge it (every change reported once, in ascending field order, with the old
// and new values the stores held), and the store read after each step.
// Input: a kind byte, the creation block's length (u16 little-endian), then the two field blocks.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "quarnel_protocol/wire.hpp"
#include "tests/fuzz/app/display_reads.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarnel_app;
    if (size < 3) return 0;
    net::NetEntity body;
    body.kind = net::EntityKind(data[0] % 6);
    if (data[0] & 0x80) body.display = data[0];
    quarnel_protocol::wire::ReadCursor c(std::span(data + 3, size - 3));
    auto created = net::ObjectFields::read(c);
    if (!created) return 0;
    net::ObjectStore store{std::move(*created)};
    store.fields.block_len = uint16_t(data[1] | data[2] << 8);
    quarnel_fuzz::read_like_the_display(body, store);

    auto update = net::ObjectFields::read(c);
    if (!update) return 0;
    const net::ObjectFields before = store.fields;
    const net::ObjectFields incoming = *update;
    std::optional<uint16_t> last;
    net::merge_store_fields(store.fields, std::move(*update), engine::Entity{}, 1, [&](const net::FieldChanged& change) {
        if (last && change.field <= *last) __builtin_trap();
        last = change.field;
        if (change.old_value == change.new_value) __builtin_trap();
        if (change.old_value != before.raw(change.field)) __builtin_trap();
        if (change.new_value != incoming.raw(change.field)) __builtin_trap();
    });
    quarnel_fuzz::read_like_the_display(body, store);
    return 0;
}
