/*
 * Turns a macro name into its index by walking the account list and then the character list, with
 * 0 left to mean no match.
 */
#include "quarnel_ui/script/macros/state.hpp"

#include <algorithm>
#include <cstddef>

#include "quarnel_bytes/ascii_case.hpp"

namespace quarnel_ui::script::macros {

uint32_t MacroState::index_by_name(std::string_view name) const {
    auto search = [name](const std::vector<MacroView>& list, uint32_t first) -> uint32_t {
        // Without the cap a 19th account macro would answer 19, the index of the character list's
        // first.
        const size_t count = std::min<size_t>(list.size(), kPerList);
        for (size_t i = 0; i < count; ++i)
            if (quarnel_bytes::ascii_iequals(list[i].name, name)) return first + uint32_t(i);
        return 0;
    };
    if (const uint32_t found = search(account, 1)) return found;
    return search(character, kPerList + 1);
}

}  // namespace quarnel_ui::script::macros
