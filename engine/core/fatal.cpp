/*
 * Holds one process-wide hook in an atomic, so it can be swapped while another thread is failing.
 */
#include "engine/core/fatal.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {
std::atomic<FatalHook> g_hook{nullptr};
}

FatalHook set_fatal_hook(FatalHook hook) noexcept { return g_hook.exchange(hook); }

void fatal(std::string_view message, const std::source_location& where) {
    if (FatalHook hook = g_hook.load()) {
        hook(message, where);
    } else {
        // The precision bounds the read, since a string_view need not end in a null.
        std::fprintf(stderr, "fatal error at %s:%u:%u: %.*s\n", where.file_name(), unsigned(where.line()),
                     unsigned(where.column()), int(message.size()), message.data());
        std::fflush(stderr);
    }
    std::abort();
}

}  // namespace engine
