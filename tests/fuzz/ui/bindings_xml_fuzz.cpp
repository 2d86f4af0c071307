// Bindings.xml files as a damaged download or a hand edit leaves them: the XML tree reader, the
// repair of undeclared prefixes and the binding reader. Either the whole file is refused with the
// reader's description, or every binding kept has a name and a body, and there are never more of
// them than the text has bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quarnel_ui/bindings_xml.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = quarnel_ui::bindings_xml::parse(text);
    if (!parsed) {
        if (!parsed.error().message().starts_with("malformed Bindings.xml: ")) __builtin_trap();
        return 0;
    }
    if (parsed->size() > size) __builtin_trap();
    for (const auto& binding : *parsed) {
        if (binding.name.empty() || binding.body.empty()) __builtin_trap();
        if (binding.header && binding.header->empty()) __builtin_trap();
        if (binding.platform) {
            if (binding.platform->empty()) __builtin_trap();
            for (char c : *binding.platform)
                if (c >= 'A' && c <= 'Z') __builtin_trap();
        }
    }
    return 0;
}
