// Values the script host hands to the program's text code with its requests.
#pragma once

#include <cstdint>

namespace quarnel_ui::script::types {

// A font's outline, one byte as the interface files and scripts give it.
enum class Outline : uint8_t { None = 0, Normal = 1, Thick = 2 };

}  // namespace quarnel_ui::script::types
