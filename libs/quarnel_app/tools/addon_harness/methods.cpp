// The widget method probe: creates one widget of every kind the live interface can make (and a
// texture and a font string under the first) and asks each for a function under every name.
#include "quarnel_app/tools/addon_harness/methods.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "quarnel_app/interface/ui_chat/parse.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::addon_harness {

namespace method_probe {

template <class Range>
std::string quoted_list(const Range& names) {
    std::string out;
    for (const auto& name : names) {
        if (!out.empty()) out += ',';
        // Names come from the scan (identifier characters only); the literal is safe for any text.
        out += ui_chat::input::parse::lua_literal(name);
    }
    return out;
}

// A kind that cannot be created is left out, so a stale kind list narrows the probe instead of
// answering wrongly; the roster line comes first so its length never depends on the names asked.
std::string chunk(const Texts& names) {
    return fmt::format(
        "local kinds, probes = {{}}, {{}}\n"
        "for _, kind in ipairs({{{}}}) do\n"
        "  local ok, probe = pcall(CreateFrame, kind)\n"
        "  if ok and type(probe) == \"table\" then\n"
        "    table.insert(kinds, kind)\n"
        "    table.insert(probes, probe)\n"
        "  end\n"
        "end\n"
        "local first = probes[1]\n"
        "if first then\n"
        "  local ok, texture = pcall(first.CreateTexture, first)\n"
        "  if ok and type(texture) == \"table\" then\n"
        "    table.insert(kinds, \"Texture\")\n"
        "    table.insert(probes, texture)\n"
        "  end\n"
        "  local ok2, text = pcall(first.CreateFontString, first)\n"
        "  if ok2 and type(text) == \"table\" then\n"
        "    table.insert(kinds, \"FontString\")\n"
        "    table.insert(probes, text)\n"
        "  end\n"
        "end\n"
        "if not first then error(\"no widget probes could be created\") end\n"
        "local out = {{\"*=\" .. table.concat(kinds, \",\")}}\n"
        "for _, name in ipairs({{{}}}) do\n"
        "  local have = {{}}\n"
        "  for i, probe in ipairs(probes) do\n"
        "    if type(probe[name]) == \"function\" then table.insert(have, kinds[i]) end\n"
        "  end\n"
        "  table.insert(out, name .. \"=\" .. table.concat(have, \",\"))\n"
        "end\n"
        "return table.concat(out, \"\\n\")\n",
        quoted_list(WIDGET_KINDS), quoted_list(names));
}

MethodOracle read_answer(const Texts& lines) {
    MethodOracle oracle;
    for (const std::string& line : lines) {
        const size_t sign = line.find('=');
        if (sign == std::string::npos) continue;
        Texts kinds;
        size_t start = sign + 1;
        while (start <= line.size()) {
            const size_t comma = std::min(line.find(',', start), line.size());
            if (comma > start) kinds.push_back(line.substr(start, comma - start));
            start = comma + 1;
        }
        const std::string name = line.substr(0, sign);
        if (name == "*")
            oracle.roster = std::move(kinds);
        else
            oracle.rows[name] = std::move(kinds);
    }
    return oracle;
}

}  // namespace method_probe

std::optional<MethodOracle> widget_method_kinds(UiScript& host, const Texts& names) {
    const auto answer = host.eval_string(method_probe::chunk(names));
    if (!answer) return std::nullopt;
    Texts lines;
    size_t start = 0;
    while (start <= answer->size()) {
        const size_t line_feed = std::min(answer->find('\n', start), answer->size());
        lines.push_back(answer->substr(start, line_feed - start));
        start = line_feed + 1;
    }
    return method_probe::read_answer(lines);
}

Texts only_on(const Texts& kinds, const Texts& others) {
    Texts out;
    for (const std::string& kind : kinds)
        if (std::find(others.begin(), others.end(), kind) == others.end()) out.push_back(kind);
    return out;
}

}  // namespace quarnel_app::addon_harness
