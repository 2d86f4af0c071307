// The application-exit message: any system may write one; the main loop ends after the frame in
// which one was written and returns its status (0 success, 1..255 an error).
#pragma once

#include <cstdint>

namespace engine {

struct AppExit {
    uint8_t code = 0;
    static AppExit success() { return {0}; }
    // 0 is not an error status: it becomes 1.
    static AppExit error(uint8_t code) { return {code == 0 ? uint8_t(1) : code}; }
    bool is_success() const { return code == 0; }
};

}  // namespace engine
