// A full script host (UiScript::create) and its expressions' results as one text, for the tables of
// cases of the interface functions' tests.
#pragma once

#include <string>
#include <utility>

#include "quarnel_ui/script.hpp"

namespace quarnel_ui::script::testing {

// All results of the expression joined by ",", or "error: " and the error's text.
inline std::string eval_joined(UiScript& host, const std::string& source) {
    auto out = host.eval(source);
    if (!out) return "error: " + out.error().message;
    std::string joined;
    for (size_t i = 0; i < out->size(); ++i) joined += (i ? "," : "") + (*out)[i];
    return joined;
}

// One row of a table of cases: an expression and the joined results it wants.
struct AnswerCase {
    const char* call;
    const char* want;
};

struct EvalHost {
    UiScript host{std::move(*UiScript::create())};
    std::string eval(const std::string& source) { return eval_joined(host, source); }
    // The same with the values after the source's last "return " shown through tostring, so that
    // nil results show as "nil".
    std::string shown(const std::string& source) {
        const size_t at = source.rfind("return ");
        if (at == std::string::npos) return eval(source);
        return eval(source.substr(0, at) +
                    "return (function(...) local t = {} for i = 1, arg.n do t[i] = tostring(arg[i]) end "
                    "return table.concat(t, ',') end)(" +
                    source.substr(at + 7) + ")");
    }
};

}  // namespace quarnel_ui::script::testing
