/*
 * Turns client data into common files: tables into CSV and BLP images into PNG. A table's file
 * name selects its schema from a fixed list, and the bytes are parsed completely before the output
 * is opened. Images are decoded, checked against their stated size and encoded in memory by
 * libpng. Both ways end in the same buffered file writer, which must be finished explicitly for
 * late write errors to be reported.
 */
#include "quarnel_formats/exports.hpp"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "quarnel_blp/decode.hpp"
#include "quarnel_dbc/csv.hpp"
#include "quarnel_formats/characters/geosets.hpp"
#include "quarnel_formats/characters/sections.hpp"
#include "quarnel_formats/creatures.hpp"
#include "quarnel_formats/item_random_properties.hpp"
#include "quarnel_formats/item_visuals.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_formats/world_tables.hpp"

namespace quarnel_formats::exports {

namespace {

using FT = dbc::FieldType;

// Takes the schema by value so the builders below can move theirs in; each of them must have added
// a field called ID.
dbc::Schema with_id_key(dbc::Schema s) {
    s.set_key_field("ID");
    return s;
}

// A field with a count stands for that many columns, so this layout has 16: five leading values,
// one name, seven other names and three numbers.
dbc::Schema taxi_nodes() {
    dbc::Schema s("TaxiNodes");
    s.add_field("ID", FT::U32).add_field("MapID", FT::U32);
    s.add_field("X", FT::F32).add_field("Y", FT::F32).add_field("Z", FT::F32);
    s.add_field("Name", FT::String).add_field("NameOtherLocales", FT::String, 7);
    s.add_field("NameFlags", FT::U32).add_field("MountIdHorde", FT::U32).add_field("MountIdAlliance", FT::U32);
    return with_id_key(std::move(s));
}

// Comes to 25 columns: 11 numbers, 8 names, 2 numbers and an array of 4. The total has to agree
// with the table, or dbc_to_csv fails when it applies the schema.
dbc::Schema area_table() {
    dbc::Schema s("AreaTable");
    for (const char* n : {"ID", "ContinentID", "ParentAreaID", "AreaBit", "Flags", "SoundProviderPref",
                          "SoundProviderPrefUnderwater", "AmbienceID", "ZoneMusic", "IntroSound", "ExplorationLevel"}) {
        s.add_field(n, FT::U32);
    }
    s.add_field("AreaName", FT::String).add_field("AreaNameOtherLocales", FT::String, 7);
    s.add_field("AreaNameFlags", FT::U32).add_field("FactionGroupMask", FT::U32).add_field("LiquidTypeID", FT::U32, 4);
    return with_id_key(std::move(s));
}

dbc::Schema game_object_display_info() {
    dbc::Schema s("GameObjectDisplayInfo");
    s.add_field("ID", FT::U32).add_field("ModelName", FT::String);
    for (int i = 0; i < 10; ++i) s.add_field(fmt::format("Sound{}", i), FT::U32);
    return with_id_key(std::move(s));
}

dbc::Schema taxi_path() {
    dbc::Schema s("TaxiPath");
    for (const char* n : {"ID", "FromTaxiNode", "ToTaxiNode", "Cost"}) s.add_field(n, FT::U32);
    return with_id_key(std::move(s));
}

dbc::Schema taxi_path_node() {
    dbc::Schema s("TaxiPathNode");
    for (const char* n : {"ID", "PathID", "NodeIndex", "MapID"}) s.add_field(n, FT::U32);
    s.add_field("LocX", FT::F32).add_field("LocY", FT::F32).add_field("LocZ", FT::F32);
    s.add_field("Flags", FT::U32).add_field("Delay", FT::U32);
    return with_id_key(std::move(s));
}

// The same seven columns, in the same order, that the elevator loader reads.
dbc::Schema transport_animation() {
    dbc::Schema s("TransportAnimation");
    for (const char* n : {"ID", "TransportID", "TimeIndex"}) s.add_field(n, FT::U32);
    s.add_field("PosX", FT::F32).add_field("PosY", FT::F32).add_field("PosZ", FT::F32);
    s.add_field("SequenceID", FT::U32);
    return with_id_key(std::move(s));
}

// A name's position is its case number in schema_at, so the two must change together. Names are
// stored without a directory, as schema_for compares them.
constexpr std::array<std::string_view, 19> kTables = {
    "TaxiNodes.dbc",          "AreaTable.dbc",         "GameObjectDisplayInfo.dbc",
    "TaxiPath.dbc",           "TaxiPathNode.dbc",      "TransportAnimation.dbc",
    "CreatureDisplayInfo.dbc", "CreatureDisplayInfoExtra.dbc", "CreatureModelData.dbc",
    "CharHairGeosets.dbc",    "CharacterFacialHairStyles.dbc", "HelmetGeosetVisData.dbc",
    "CharSections.dbc",       "ItemDisplayInfo.dbc",   "ItemVisuals.dbc",
    "ItemVisualEffects.dbc",  "SpellItemEnchantment.dbc", "ItemRandomProperties.dbc",
    "AreaTrigger.dbc",
};

dbc::Schema schema_at(size_t index) {
    switch (index) {
        case 0: return taxi_nodes();
        case 1: return area_table();
        case 2: return game_object_display_info();
        case 3: return taxi_path();
        case 4: return taxi_path_node();
        case 5: return transport_animation();
        case 6: return creatures::creature_display_info_schema();
        case 7: return creatures::creature_display_info_extra_schema();
        case 8: return creatures::creature_model_data_schema();
        case 9: return characters::geosets::char_hair_geosets_schema();
        case 10: return characters::geosets::char_facial_hair_schema();
        case 11: return characters::geosets::helmet_vis_schema();
        case 12: return characters::sections::char_sections_schema();
        case 13: return items::item_display_info_schema();
        case 14: return item_visuals::item_visuals_schema();
        case 15: return item_visuals::item_visual_effects_schema();
        case 16: return item_visuals::spell_item_enchantment_schema();
        case 17: return item_random_properties::item_random_properties_schema();
        // Index 18, AreaTrigger.dbc, lands here. A name appended to kTables without its own case
        // would get this schema too.
        default: return area_trigger::area_trigger_schema();
    }
}

// Folds A to Z only, independent of the locale; other bytes must match exactly.
bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// Accepts both separators, since archive paths use backslashes: "DBFilesClient\AreaTable.dbc"
// gives "AreaTable.dbc". The result is a view into the argument and must not outlive it.
std::string_view base_name(std::string_view name) {
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

engine::Error io_error(const std::error_code& ec, std::string context) {
    return engine::Error(ec.message()).with_context(std::move(context));
}

// The output path itself, created (or truncated) and written through an 8192-byte buffer: what
// was written before a failure stays in the file, and nothing is written anywhere else.
class OutputFile {
public:
    static std::expected<OutputFile, std::error_code> create(const std::filesystem::path& path) {
        // O_TRUNC empties an existing file at once, so callers do everything that can fail without
        // the file first.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return std::unexpected(last_error());
        return OutputFile(fd);
    }
    // The source is left with -1, which its destructor takes as nothing to close; otherwise two
    // objects would close one descriptor.
    OutputFile(OutputFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), buffer_(std::move(other.buffer_)) {}
    OutputFile& operator=(OutputFile&&) = delete;
    // A file not finished (after a failed write) still gets the lines buffered before it.
    ~OutputFile() {
        // True after finish or after being moved from.
        if (fd_ < 0) return;
        (void)flush();
        ::close(fd_);
    }

    // Copies text into the buffer in pieces and flushes whenever it is full, so after success
    // fewer than 8192 bytes are waiting. Writing 10000 bytes to an empty buffer sends 8192 and
    // keeps 1808. Success therefore does not mean that the text has reached the file.
    std::expected<void, std::error_code> write(std::string_view text) {
        while (!text.empty()) {
            const size_t take = std::min(text.size(), kBufferSize - buffer_.size());
            buffer_.append(text.substr(0, take));
            text.remove_prefix(take);
            if (buffer_.size() == kBufferSize) {
                if (auto f = flush(); !f) return f;
            }
        }
        return {};
    }
    // Flushes the buffer and closes the file; either failing is a failed write.
    std::expected<void, std::error_code> finish() {
        auto flushed = flush();
        // Closes even when the flush failed, and gives up the descriptor so that the destructor
        // does not close it again. No write may follow. If both steps fail, the flush error is the
        // one reported.
        const bool closed = ::close(std::exchange(fd_, -1)) == 0;
        if (!flushed) return flushed;
        if (!closed) return std::unexpected(last_error());
        return {};
    }

private:
    static constexpr size_t kBufferSize = 8192;
    static std::error_code last_error() { return {errno, std::generic_category()}; }
    explicit OutputFile(int fd) : fd_(fd) { buffer_.reserve(kBufferSize); }

    // One write call may take fewer bytes than asked, so the loop goes on from the count done so
    // far.
    std::expected<void, std::error_code> flush() {
        size_t done = 0;
        while (done < buffer_.size()) {
            const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (n < 0) {
                // A signal interrupted the call before it wrote anything, so the same bytes are
                // tried again.
                if (errno == EINTR) continue;
                // Drops what did reach the file, so that the destructor's last flush continues
                // from there instead of writing those bytes twice.
                buffer_.erase(0, done);
                return std::unexpected(last_error());
            }
            done += static_cast<size_t>(n);
        }
        buffer_.clear();
        return {};
    }

    int fd_ = -1;
    std::string buffer_;
};

// Lets the CSV exporter write into an OutputFile and hands write errors back unchanged. It holds a
// reference, so the file must outlive it, and finishing the file stays with the caller.
class FileSink : public quarnel_dbc::CsvSink {
public:
    explicit FileSink(OutputFile& file) : file_(file) {}
    std::expected<void, std::error_code> write(std::string_view text) override { return file_.write(text); }

private:
    OutputFile& file_;
};

// Looks at the last extension in either case: "a.PNG" passes and "a.png.bak" does not. A file
// named just ".png" has no extension to the standard library and is refused.
bool has_png_extension(const std::filesystem::path& p) { return ascii_iequal(p.extension().string(), ".png"); }

engine::Result<void> write_png(const std::filesystem::path& path, std::span<const uint8_t> rgba, uint32_t width,
                               uint32_t height) {
    const std::string context = fmt::format("writing PNG {}", path.string());
    // The extension check and the encoding come before the file is created, so a failure in either
    // leaves an existing file at that path untouched.
    if (!has_png_extension(path)) {
        return std::unexpected(engine::Error(fmt::format("no image format for the extension '{}'",
                                                         path.extension().string()))
                                   .with_context(context));
    }
    auto png = encode_png(rgba, width, height);
    if (!png) return std::unexpected(std::move(png.error()).with_context(context));
    auto file = OutputFile::create(path);
    if (!file) return std::unexpected(io_error(file.error(), context));
    const std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
    if (auto w = file->write(bytes); !w) return std::unexpected(io_error(w.error(), context));
    // The tail of the image may still be in the buffer, so success is known only after this.
    if (auto f = file->finish(); !f) return std::unexpected(io_error(f.error(), context));
    return {};
}

}  // namespace

// The names live in static storage, so the span stays valid for the whole run.
std::span<const std::string_view> known_tables() { return kTables; }

// Expects a bare file name, in any ASCII case; a name with a directory finds nothing, which is why
// dbc_to_csv strips it first.
std::optional<dbc::Schema> schema_for(std::string_view file_name) {
    for (size_t i = 0; i < kTables.size(); ++i) {
        if (ascii_iequal(kTables[i], file_name)) return schema_at(i);
    }
    return std::nullopt;
}

// Returns the record count and the field count, in that order. Parsing, schema and records are all
// dealt with before the output is created, so a bad table does not truncate an earlier export.
engine::Result<std::pair<uint32_t, uint32_t>> dbc_to_csv(std::span<const uint8_t> table, std::string_view table_name,
                                                         const std::filesystem::path& output) {
    using quarnel_dbc::DbcParser;
    auto header = DbcParser::parse(table);
    if (!header) return engine::failf("parsing DBC header: {}", header.error().message());
    const std::string_view base = base_name(table_name);
    auto schema = schema_for(base);
    if (!schema) {
        std::string known;
        for (size_t i = 0; i < kTables.size(); ++i) {
            if (i) known += ", ";
            known += kTables[i];
        }
        return engine::failf("no schema defined for '{}' ({} fields); known: {}", base, header->field_count(), known);
    }
    // Taken now because the next step moves the header away.
    const auto counts = std::pair{header->record_count(), header->field_count()};
    auto schemed = DbcParser::with_schema(std::move(*header), std::move(*schema));
    if (!schemed) return engine::failf("applying schema (field count mismatch?): {}", schemed.error().message());
    auto records = DbcParser::parse_records(*schemed);
    if (!records) return engine::failf("parsing DBC records: {}", records.error().message());

    auto file = OutputFile::create(output);
    if (!file) return std::unexpected(io_error(file.error(), fmt::format("creating {}", output.string())));
    FileSink sink(*file);
    const std::string writing = fmt::format("writing CSV {}", output.string());
    // Rows written before a failure remain in the output file, so an error does not mean that the
    // file is absent.
    if (auto w = quarnel_dbc::export_to_csv(*records, sink); !w) return std::unexpected(io_error(w.error(), writing));
    // The last buffered lines reach the file only here: a failure now is a failed export.
    if (auto f = file->finish(); !f) return std::unexpected(io_error(f.error(), writing));
    return counts;
}

namespace {

// 8-bit pixels of `channels` bytes each (3: RGB, 4: RGBA), rows top first.
engine::Result<std::vector<uint8_t>> encode_png_pixels(std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                                                       uint32_t channels) {
    // PNG stores dimensions in 31 bits. The limit also keeps the product below within 64 bits: at
    // most (2^31 - 1)^2 × 4, just under 2^64.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
        return engine::failf("cannot encode a {}x{} image", width, height);
    }
    // A longer buffer is accepted and its extra bytes are ignored. A 2x2 image needs 12 bytes as
    // RGB and 16 as RGBA.
    if (uint64_t{width} * height * channels > pixels.size()) return engine::fail("pixel buffer shorter than the image");
    // With no handlers given, libpng uses its own error handling, which jumps to the setjmp point
    // below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return engine::fail("libpng: cannot create a writer");
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        // The write struct already exists at this point and libpng does not free it by itself.
        png_destroy_write_struct(&png, nullptr);
        return engine::fail("libpng: cannot create a writer");
    }
    std::vector<uint8_t> out;
    std::vector<png_const_bytep> rows(height);
    // Rows are packed without padding: at width 3 with 4 channels, row 2 starts at byte 24. The
    // pointers refer to the caller's pixels, which are not copied.
    for (uint32_t y = 0; y < height; ++y) rows[y] = pixels.data() + size_t{y} * width * channels;
    // libpng reports errors by longjmp; nothing with a destructor is created between here and the
    // end of the writing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return engine::fail("libpng failed to encode the image");
    }
    // Sends the encoded bytes to the vector instead of a stdio file; libpng passes the pointer to
    // out back through png_get_io_ptr.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t len) {
            auto* buf = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            buf->insert(buf->end(), data, data + len);
        },
        nullptr);
    // The header must be set before png_write_info. The 8 is the number of bits per channel, which
    // fits the one byte per channel assumed in the row offsets.
    png_set_IHDR(png, info, width, height, 8, channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The cast is there for the signature, which takes non-const rows.
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    // Writes the closing chunk, without which the PNG is incomplete. The null info means no
    // further metadata follows the pixels.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

// Expects four bytes per pixel, rows from the top; a buffer that is too short is an error and is
// not read.
engine::Result<std::vector<uint8_t>> encode_png(std::span<const uint8_t> rgba, uint32_t width, uint32_t height) {
    return encode_png_pixels(rgba, width, height, 4);
}

// For images without alpha: three bytes per pixel, and the PNG is marked RGB.
engine::Result<std::vector<uint8_t>> encode_png_rgb(std::span<const uint8_t> rgb, uint32_t width, uint32_t height) {
    return encode_png_pixels(rgb, width, height, 3);
}

// Writes a single image and returns its width and height. Errors from decoding come before the
// output is touched.
engine::Result<std::pair<uint32_t, uint32_t>> blp_to_png(std::span<const uint8_t> blp,
                                                         const std::filesystem::path& output) {
    auto image = blp_to_rgba(blp);
    if (!image) return std::unexpected(std::move(image.error()));
    // Widening the first factor makes the product 64-bit: 65536 x 65536 x 4 is 2^34, where 32-bit
    // arithmetic would give 0.
    const uint64_t need = uint64_t{image->width} * image->height * 4;
    if (need > image->pixels.size()) return engine::fail("BLP RGBA buffer size mismatch");
    if (auto w = write_png(output, image->pixels, image->width, image->height); !w) {
        return std::unexpected(std::move(w.error()));
    }
    return std::pair{image->width, image->height};
}

// Writes one PNG per mip level, the first to the output path and the others next to it. Files from
// earlier levels stay in place if a later one fails.
engine::Result<std::vector<BlpMipStats>> blp_mips_to_png(std::span<const uint8_t> blp,
                                                         const std::filesystem::path& output) {
    auto decoded = quarnel_blp::decode(blp);
    if (!decoded) return engine::failf("decoding BLP: {}", decoded.error().message());
    std::filesystem::path stem = output;
    // Removes only the extension and keeps the directory, so "out/a.png" leads to "out/a.mip1.png"
    // for level 1.
    stem.replace_extension();
    for (size_t i = 0; i < decoded->levels.size(); ++i) {
        const auto& level = decoded->levels[i];
        // Level 0 keeps the caller's extension, so one that write_png refuses stops the export
        // before any file is written.
        const std::filesystem::path path = i == 0 ? output : std::filesystem::path(fmt::format("{}.mip{}.png", stem.string(), i));
        // Checked per level, as every level has its own size and pixel buffer.
        if (uint64_t{level.width} * level.height * 4 > level.pixels.size()) {
            return engine::failf("BLP RGBA buffer size mismatch at level {}", i);
        }
        if (auto w = write_png(path, level.pixels, level.width, level.height); !w) {
            return std::unexpected(std::move(w.error()));
        }
    }
    // The statistics are taken from the BLP bytes, not from the levels decoded above, and only
    // once all the images are written.
    return blp_mip_stats(blp);
}

}  // namespace quarnel_formats::exports
