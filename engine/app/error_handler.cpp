/*
 * Supplies two stateless handlers that turn an error and its context into one log line; the fatal
 * one then throws the same text, after logging it, so the record exists whoever catches the
 * exception.
 */
#include "engine/app/error_handler.hpp"

#include "engine/core/log.hpp"

namespace engine {

ErrorHandler fatal_handler() {
    return [](const Error& error, const ErrorContext& context) {
        auto text = context.describe(error);
        log::write(log::Level::Error, "engine::app", text);
        throw FatalError(text);
    };
}

ErrorHandler warn_handler() {
    return [](const Error& error, const ErrorContext& context) {
        log::write(log::Level::Warn, "engine::app", context.describe(error));
    };
}

}  // namespace engine
