// Stand-in until the module is written.
#include "quarnel_app/webbridge/sink.hpp"

namespace quarnel_app::webbridge::sink {

std::string debug_form(const PlainValue&) { return {}; }

namespace imp {
void emit_event(std::string_view, const PlainValue&) {}
void emit_frame(const PlainValue&) {}
}  // namespace imp

}  // namespace quarnel_app::webbridge::sink
