// parse_m2 with the context the model readers put in front of its error ("parsing M2: ...").
#pragma once

#include "engine/core/error.hpp"
#include "quarnel_m2/model.hpp"

namespace quarnel_m2::models::anim {

inline engine::Result<M2Model> parse_model(Bytes b) {
    auto m = parse_m2(b);
    if (!m) return std::unexpected(engine::Error(m.error().to_string()).with_context("parsing M2"));
    return std::move(*m);
}

}  // namespace quarnel_m2::models::anim
