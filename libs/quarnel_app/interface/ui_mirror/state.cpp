/*
 * Answers questions about an edge or a timer kind without changing anything: two visitors read the
 * edge, one for its kind and one for its log text, and a switch maps kinds to interface names.
 */
#include "quarnel_app/interface/ui_mirror/state.hpp"

#include <fmt/format.h>

namespace quarnel_app::ui_mirror {

namespace {

// With no catch-all overload, an alternative added to the variant fails to compile until it is
// handled here.
struct EdgeKind {
    uint32_t operator()(const MirrorStart& e) const { return e.timer.kind; }
    uint32_t operator()(const MirrorPause& e) const { return e.kind; }
    uint32_t operator()(const MirrorStop& e) const { return e.kind; }
};

struct DescribeEdge {
    std::string operator()(const MirrorStart& e) const {
        const auto& t = e.timer;
        // Doubled braces print as single ones, so a stop of kind 1 reads "Stop { kind: 1 }".
        return fmt::format("Start {{ kind: {}, value: {}, maximum: {}, scale: {}, spell: {}, paused: {} }}", t.kind,
                           t.remaining_ms, t.duration_ms, t.scale, t.spell_id, t.paused);
    }
    std::string operator()(const MirrorPause& e) const {
        return fmt::format("Pause {{ kind: {}, paused: {} }}", e.kind, e.paused);
    }
    std::string operator()(const MirrorStop& e) const { return fmt::format("Stop {{ kind: {} }}", e.kind); }
};

}  // namespace

std::optional<std::string_view> timer_name(uint32_t kind) {
    switch (kind) {
        case kFatigue: return "EXHAUSTION";
        case kBreath: return "BREATH";
        case kFeignDeath: return "FEIGNDEATH";
        default: return std::nullopt;
    }
}

uint32_t kind_of(const MirrorTimerEdge& edge) { return std::visit(EdgeKind{}, edge); }

std::string describe(const MirrorTimerEdge& edge) { return std::visit(DescribeEdge{}, edge); }

}  // namespace quarnel_app::ui_mirror
