/*
 * Finds the addons on disk and in the archives and turns them into the records that the panel and
 * the script host use. Sub-folder names are collected and put in directory order, and then each
 * folder's table of contents is read and parsed; folders without one drop out. The archive addons
 * come from a fixed list of names and are kept only when marked load on demand. discover_in joins
 * both lists, with an archive addon hiding a folder addon of the same name. The panel rows come
 * from the folder addons alone and are sorted again by title.
 */
#include "quarnel_app/interface/ui_script/addons/discovery.hpp"

#include <algorithm>
#include <numeric>
#include <system_error>
#include <tuple>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "engine/core/utf8.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_assets/world_assets/any_case.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_formats/data_names.hpp"
#include "quarnel_ui/script/addon/list.hpp"
#include "quarnel_ui/source.hpp"

namespace quarnel_app::ui_script::addons {

namespace discovery_detail {

namespace fs = std::filesystem;

quarnel_ui::toc::Toc parse_toc_bytes(const std::vector<uint8_t>& bytes) {
    return quarnel_ui::toc::Toc::parse(
        quarnel_ui::source::decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

// Appends one code point as one or two UTF-16 units. U+1F600 becomes 0xF600 after the subtraction;
// its top bits 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00.
void append_utf16(std::u16string& out, UChar32 c) {
    if (c < 0x10000) {
        out.push_back(char16_t(c));
    } else {
        c -= 0x10000;
        out.push_back(char16_t(0xD800 + (c >> 10)));
        out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    }
}

// The character's upper case when that is one character; a character whose upper case expands
// (ß to SS) stays as it is.
UChar32 upcase_unit(UChar32 c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    // Two units hold any single code point, since one above U+FFFF takes a surrogate pair.
    UChar in[2];
    int32_t in_length = 0;
    U16_APPEND_UNSAFE(in, in_length, c);
    UChar out[8];
    UErrorCode status = U_ZERO_ERROR;
    // The empty locale name selects ICU's root locale, so the order of folders does not change
    // with the user's language settings.
    const int32_t length = u_strToUpper(out, 8, in, in_length, "", &status);
    if (U_FAILURE(status) || length <= 0 || length > 2) return c;
    UChar32 upper = 0;
    int32_t at = 0;
    U16_NEXT_UNSAFE(out, at, upper);
    // One character must use up the whole result. For ß the result "SS" has length 2 but the first
    // character ends at 1, so ß is returned; a surrogate pair ends at 2 and is accepted.
    return at == length ? upper : c;
}

// The defaulted comparison goes through the members in declaration order, so moving a member
// changes the sort. `place` is both the last tie-break and the index back to the name in the list
// being sorted.
struct DirectoryKey {
    std::u16string upper, exact;
    size_t place = 0;
    auto operator<=>(const DirectoryKey&) const = default;
};

// Builds both spellings in one pass over the code points. Comparing upper case puts "Ab" before
// "A_", because "B" (0x42) is below "_" (0x5F) while "b" (0x62) is above it.
DirectoryKey directory_key(std::string_view name, size_t place) {
    DirectoryKey key{{}, {}, place};
    for (size_t at = 0; at < name.size();) {
        const engine::utf8::Next next = engine::utf8::next(name, at);
        append_utf16(key.upper, upcase_unit(UChar32(next.value)));
        append_utf16(key.exact, UChar32(next.value));
        at += next.length;
    }
    return key;
}

// The folder's table of contents: the first entry the folder lists that is "<name>.toc" in any ASCII
// letter case.
std::optional<std::vector<uint8_t>> folder_toc(const fs::path& folder, std::string_view name) {
    const auto found = quarnel_assets::world_assets::first_listed_ignoring_case(folder, std::string(name) + ".toc");
    if (!found) return std::nullopt;
    // A table of contents that is listed but cannot be read counts as none, so discover_folder_in
    // leaves the folder out.
    auto bytes = local_state::read(*found);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

// Copies the value into a string of its own, so that a row can outlive the table of contents it
// was read from.
std::optional<std::string> directive_text(const quarnel_ui::toc::Toc& toc, std::string_view key) {
    if (const auto value = toc.directive(key)) return std::string(*value);
    return std::nullopt;
}

// Lower-cases ASCII letters only, unlike the directory order, which upper-cases: here "_" sorts
// before the letters. A title that is present but empty is used as it is, without going back to
// the name.
std::string row_sort_key(const InstalledAddOn& row) {
    return quarnel_bytes::ascii_lower(row.title ? *row.title : row.name);
}

}  // namespace discovery_detail

std::vector<std::string> chain_addon_names() {
    std::vector<std::string> names;
    names.reserve(kChainAddonSuffixes.size());
    for (const std::string_view suffix : kChainAddonSuffixes)
        names.push_back(quarnel_formats::data_names::stock_addon(suffix));
    return names;
}

std::optional<std::filesystem::path> root() {
    auto home = local_state::home();
    if (!home) return std::nullopt;
    return *home / "AddOns";
}

std::vector<Addon> discover_folder() {
    const auto folder = root();
    if (!folder) return {};
    return discover_folder_in(*folder);
}

std::vector<Addon> discover_folder_in(const std::filesystem::path& addons_folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    // A missing folder sets `ec` at once and gives an empty list. An error part way through ends
    // the listing but keeps the names already found.
    for (fs::directory_iterator it(addons_folder, ec), end; !ec && it != end; it.increment(ec)) {
        // The separate error code keeps one entry whose kind cannot be read from ending the whole
        // loop; that entry is just skipped.
        std::error_code kind_ec;
        if (!it->is_directory(kind_ec)) continue;  // follows links
        std::string name = it->path().filename().string();
        if (!engine::utf8::valid(name)) continue;
        names.push_back(std::move(name));
    }
    // std::filesystem leaves the order of a directory listing unspecified, so the names are sorted
    // here to give the same load order each time.
    sort_by_directory_order(names);
    std::vector<Addon> out;
    for (std::string& name : names) {
        const auto bytes = discovery_detail::folder_toc(addons_folder / name, name);
        if (!bytes) continue;
        // The name is moved out only after folder_toc has used it for both the folder path and the
        // file name.
        out.push_back(
            Addon{std::move(name), discovery_detail::parse_toc_bytes(*bytes), Source::in_folder(addons_folder)});
    }
    return out;
}

std::vector<Addon> chain_addons(const std::vector<std::string>& names) { return chain_addons(names, archive_reader()); }

std::vector<Addon> chain_addons(const std::vector<std::string>& names, const ArchiveReader& archives) {
    std::vector<Addon> out;
    if (!archives) return out;
    for (const std::string& name : names) {
        // For "RaidUI"-style addons the folder and the file share one name, so name "X" is looked
        // up as "Interface/AddOns/X/X.toc".
        const auto bytes = archives("Interface/AddOns/" + name + "/" + name + ".toc");
        if (!bytes) continue;
        quarnel_ui::toc::Toc toc = discovery_detail::parse_toc_bytes(*bytes);
        if (!toc.load_on_demand()) continue;
        out.push_back(Addon{name, std::move(toc), Source::chain()});
    }
    return out;
}

std::vector<Addon> discover() { return discover_in(root(), archive_reader()); }

std::vector<Addon> discover_in(const std::optional<std::filesystem::path>& addons_folder,
                               const ArchiveReader& archives) {
    std::vector<Addon> out = chain_addons(chain_addon_names(), archives);
    if (!addons_folder) return out;
    // Marks the end of the archive addons. Folder addons are compared with those only and not with
    // each other, so on a case-sensitive disk both "Foo" and "foo" can stay in the list.
    const size_t kept = out.size();
    for (Addon& folder_addon : discover_folder_in(*addons_folder)) {
        // The range is taken from out.begin() anew on each pass because push_back below may move
        // the vector's storage.
        const auto shadowed = std::ranges::any_of(out.begin(), out.begin() + std::ptrdiff_t(kept), [&](const Addon& a) {
            return quarnel_bytes::ascii_iequals(a.name, folder_addon.name);
        });
        if (!shadowed) out.push_back(std::move(folder_addon));
    }
    return out;
}

void sort_by_directory_order(std::vector<std::string>& names) {
    if (names.size() < 2) return;
    std::vector<discovery_detail::DirectoryKey> keys;
    keys.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) keys.push_back(discovery_detail::directory_key(names[i], i));
    // No stable sort is needed, since no two keys share a `place` and so none compare equal.
    std::ranges::sort(keys);
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    // Each place occurs in exactly one key, so each name is moved out once.
    for (const auto& key : keys) sorted.push_back(std::move(names[key.place]));
    names = std::move(sorted);
}

InstalledAddOn installed_row(const Addon& addon) {
    using discovery_detail::directive_text;
    InstalledAddOn row;
    row.name = addon.name;
    row.dependencies = addon.toc.dependencies();
    row.title = directive_text(addon.toc, "Title");
    row.notes = directive_text(addon.toc, "Notes");
    row.url = directive_text(addon.toc, "URL");
    row.interface_version = addon.toc.interface_version();
    row.load_on_demand = addon.toc.load_on_demand();
    row.default_enabled = addon.toc.default_state();
    return row;
}

std::vector<InstalledAddOn> installed_rows() {
    const auto folder = root();
    if (!folder) return {};
    return installed_rows_in(*folder);
}

std::vector<InstalledAddOn> installed_rows_in(const std::filesystem::path& addons_folder) {
    std::vector<InstalledAddOn> rows;
    // The rows copy what they need, as the discovered addons are gone once this loop ends.
    for (const Addon& addon : discover_folder_in(addons_folder)) rows.push_back(installed_row(addon));
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    // Keys are built once up front instead of in each comparison, and they stay index for index
    // with `rows`.
    for (const InstalledAddOn& row : rows) keys.push_back(discovery_detail::row_sort_key(row));
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Sorts indices, so that `rows` and `keys` stay aligned while comparing. The stable sort
    // leaves rows with equal keys in directory order.
    std::ranges::stable_sort(order, [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<InstalledAddOn> sorted;
    sorted.reserve(rows.size());
    for (const size_t i : order) sorted.push_back(std::move(rows[i]));
    return sorted;
}

quarnel_ui::script::addon::AddOnInfo info_from_toc(std::string_view name, const quarnel_ui::toc::Toc& toc) {
    using discovery_detail::directive_text;
    quarnel_ui::script::addon::AddOnInfo info;
    info.name = std::string(name);
    info.title = directive_text(toc, "Title");
    info.notes = directive_text(toc, "Notes");
    info.url = directive_text(toc, "URL");
    const auto secure = toc.directive("Secure");
    // Only the value "1", once trimmed, marks the addon secure; a missing directive or other text
    // leaves it unmarked.
    info.secure = secure && quarnel_ui::toc::trim(*secure) == "1";
    info.load_on_demand = toc.load_on_demand();
    info.dependencies = toc.dependencies();
    for (const auto& d : toc.directives()) info.directives.emplace_back(d.key, d.value);
    info.files = toc.files();
    info.saved_variables = toc.list("SavedVariables");
    info.saved_variables_per_character = toc.list("SavedVariablesPerCharacter");
    info.interface_version = toc.interface_version();
    // The record starts enabled whatever the table of contents gives as its default state, which
    // installed_row carries separately as default_enabled.
    info.enabled = true;
    return info;
}

quarnel_ui::script::addon::AddOnInfo info_for(const Addon& addon) {
    quarnel_ui::script::addon::AddOnInfo info = info_from_toc(addon.name, addon.toc);
    // Set here because info_from_toc sees only a name and a table of contents, not the source.
    // Layer and folder addons both give false.
    info.from_archive = addon.source.kind == Source::Kind::Chain;
    return info;
}

}  // namespace quarnel_app::ui_script::addons
