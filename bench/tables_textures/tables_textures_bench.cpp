// Start-up and streaming costs of the table and texture readers: a spell-sized table parsed
// against its schema, and DXT and palettised textures decoded to RGBA8.
#include <benchmark/benchmark.h>

#include "quarnel_blp/decode.hpp"
#include "quarnel_dbc/parser.hpp"
#include "quarnel_formats/tga.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/tga_writer.hpp"

namespace {

// 22,000 records of 173 fields, about the size of the largest table of the game.
void BM_DbcParseSpellSizedTable(benchmark::State& state) {
    constexpr uint32_t kFields = 173, kRows = 22000;
    quarnel_fixtures::DbcWriter w(kFields);
    for (uint32_t r = 0; r < kRows; ++r) w.row({r, 1.5f, -3, "Name of a spell", "Description"});
    const auto bytes = w.bytes();
    quarnel_dbc::Schema schema("Spell");
    schema.add_field("ID", quarnel_dbc::FieldType::U32).add_field("Speed", quarnel_dbc::FieldType::F32);
    schema.add_field("Delta", quarnel_dbc::FieldType::I32).add_field("Name", quarnel_dbc::FieldType::String);
    // Rest takes the remaining 168 columns, so the schema adds up to the 173 fields the writer was
    // built with; a new named column must raise the 5 as well.
    schema.add_field("Text", quarnel_dbc::FieldType::String).add_field("Rest", quarnel_dbc::FieldType::U32, kFields - 5);
    for (auto _ : state) {
        auto p = quarnel_dbc::DbcParser::parse(bytes);
        // The parser is moved from here, so each iteration has to parse the bytes again and the
        // time covers all three stages.
        auto s = quarnel_dbc::DbcParser::with_schema(std::move(*p), schema);
        auto set = quarnel_dbc::DbcParser::parse_records(*s);
        benchmark::DoNotOptimize(set->size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_DbcParseSpellSizedTable)->Unit(benchmark::kMillisecond);

// A 1024 × 1024 texture with its mip chain.
void BM_BlpDecode(benchmark::State& state) {
    const int kind = int(state.range(0));
    quarnel_fixtures::BlpWriter w;
    if (kind == 0) {
        w = quarnel_fixtures::BlpWriter::palettised(1024, 1024, 8, true);
    } else {
        // Kinds 1, 3 and 5 become alpha types 0, 1 and 7, for DXT1, DXT3 and DXT5.
        const uint8_t alpha_type = kind == 1 ? 0 : kind == 3 ? 1 : 7;
        const auto b = quarnel_fixtures::dxt5_block(200, 10, 0x123456789ABCull, 0xF800, 0x07E0, 0xE4E4E4E4);
        std::vector<uint8_t> block(b.begin(), b.end());
        // A DXT1 block is only the 8 colour bytes, so the leading 8 alpha bytes are dropped; DXT3
        // keeps all 16 and reads the first half as explicit 4-bit alpha.
        if (alpha_type == 0) block.assign(b.begin() + 8, b.end());
        w = quarnel_fixtures::BlpWriter::dxt(alpha_type, 1024, 1024, true, block);
    }
    const auto bytes = w.bytes();
    int64_t pixels = 0;
    for (auto _ : state) {
        auto d = quarnel_blp::decode(bytes);
        // Sums every decoded level over all iterations, so the total is reported below without
        // multiplying by the iteration count. A full chain from 1024 to 1 adds 1,398,101 pixels
        // per decode.
        for (const auto& l : d->levels) pixels += int64_t(l.width) * l.height;
        benchmark::DoNotOptimize(d->levels.data());
    }
    state.SetItemsProcessed(pixels);
    state.SetLabel(kind == 0 ? "palettised" : kind == 1 ? "dxt1" : kind == 3 ? "dxt3" : "dxt5");
}
BENCHMARK(BM_BlpDecode)->Arg(0)->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_TgaRle32(benchmark::State& state) {
    quarnel_fixtures::TgaWriter t;
    t.image_type = 10;
    t.bits_per_pixel = 32;
    t.width = 512;
    t.height = 512;
    std::vector<uint8_t> values;
    values.reserve(512 * 512 * 4);
    // Red changes every 7 pixels and wraps after 1,792, which gives the encoder short runs. As 512
    // is not a multiple of 7, runs of equal pixels cross row ends.
    for (uint32_t i = 0; i < 512u * 512u; ++i) values.insert(values.end(), {uint8_t(i / 7), 2, 3, 255});
    t.pixels = quarnel_fixtures::tga_rle(values, 4);
    const auto bytes = t.bytes();
    // The decoded image is a temporary that lives until the end of this statement, so the pointer
    // is valid while it is used.
    for (auto _ : state) benchmark::DoNotOptimize(quarnel_formats::tga::tga_to_rgba(bytes)->pixels.data());
    state.SetItemsProcessed(int64_t(state.iterations()) * 512 * 512);
}
BENCHMARK(BM_TgaRle32)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
