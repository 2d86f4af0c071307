#include "engine/app/error_handler.hpp"

#include "engine/core/log.hpp"

namespace engine {

namespace {
std::string line(const std::string& error, const std::string& context) {
    return context.empty() ? error : context + ": " + error;
}
}  // namespace

ErrorHandler fatal_handler() {
    return [](const std::string& error, const std::string& context) {
        auto text = line(error, context);
        log::write(log::Level::Error, "engine::app", text);
        throw FatalError(text);
    };
}

ErrorHandler warn_handler() {
    return [](const std::string& error, const std::string& context) {
        log::write(log::Level::Warn, "engine::app", line(error, context));
    };
}

}  // namespace engine
