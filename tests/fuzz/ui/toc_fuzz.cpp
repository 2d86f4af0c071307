// Tables of contents as a damaged download or a hand edit leaves them, raw bytes that need not be
// UTF-8. Every question must answer, and what the reader keeps must read back the same when it is
// written out again as directive lines and file entries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quarnel_ui/toc.hpp"

namespace {

using quarnel_ui::toc::Toc;

void ask_everything(const Toc& toc) {
    for (const auto& d : toc.directives()) {
        if (d.key.empty() || d.key.find(':') != std::string::npos) __builtin_trap();
        if (quarnel_ui::toc::trim(d.key) != d.key || quarnel_ui::toc::trim(d.value) != d.value) __builtin_trap();
        (void)toc.directive(d.key);
    }
    for (const auto& f : toc.files())
        if (f.empty() || f.front() == '#' || f.find('\n') != std::string::npos) __builtin_trap();
    for (const auto& piece : toc.list("SavedVariables"))
        if (piece.empty() || piece.find_first_of(", ") != std::string::npos) __builtin_trap();
    (void)toc.dependencies();
    (void)toc.optional_dependencies();
    (void)toc.load_on_demand();
    const std::uint32_t version = toc.interface_version();
    const auto versions = toc.interface_versions();
    (void)version;
    (void)versions;
    (void)toc.default_state();
}

std::string written_out(const Toc& toc) {
    // The leading line feed keeps a file entry that begins with a byte-order mark from losing it.
    std::string out = "\n";
    for (const auto& d : toc.directives()) out += "##" + d.key + ":" + d.value + "\n";
    for (const auto& f : toc.files()) out += f + "\n";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Toc toc = Toc::parse(text);
    ask_everything(toc);
    const Toc again = Toc::parse(written_out(toc));
    if (again.directives() != toc.directives() || again.files() != toc.files()) __builtin_trap();
    return 0;
}
