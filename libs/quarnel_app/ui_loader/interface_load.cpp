#include "quarnel_app/ui_loader/interface_load.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <span>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "quarnel_app/local_state.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/source.hpp"
#include "quarnel_ui/status.hpp"
#include "quarnel_ui/script/plain.hpp"

namespace quarnel_app::ui_loader {

namespace interface_load_detail {

namespace status = quarnel_ui::status;
using quarnel_ui::script::plain::PlainValue;

std::string with_slashes(std::string_view path) {
    std::string out(path);
    std::ranges::replace(out, '\\', '/');
    return out;
}

// The folder part of a path (up to, not including, its last separator), with forward slashes.
std::string folder_of(std::string_view path) {
    const std::string slashed = with_slashes(path);
    const auto at = slashed.rfind('/');
    return at == std::string::npos ? std::string() : slashed.substr(0, at);
}

bool is_identifier(std::string_view key) {
    if (key.empty() || (key.front() >= '0' && key.front() <= '9')) return false;
    static constexpr std::string_view kReserved[] = {"and", "break", "do", "else", "elseif", "end", "false", "for",
                                                     "function", "if", "in", "local", "nil", "not", "or", "repeat",
                                                     "return", "then", "true", "until", "while"};
    if (std::ranges::find(kReserved, key) != std::end(kReserved)) return false;
    return std::ranges::all_of(key, [](char c) {
        return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

bool is_integer_text(std::string_view key) {
    const std::string_view digits = key.starts_with('-') ? key.substr(1) : key;
    return !digits.empty() && digits.size() <= 15 && std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
}

std::string lua_quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\0': out += "\\0"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

// The value as Lua source; an error for what the plain form could not carry whole.
std::expected<std::string, std::string> lua_source_of(const PlainValue& value, std::string_view indent) {
    struct Writer {
        std::string_view indent;
        std::expected<std::string, std::string> operator()(const PlainValue::Null&) const { return "nil"; }
        std::expected<std::string, std::string> operator()(bool flag) const { return flag ? "true" : "false"; }
        std::expected<std::string, std::string> operator()(double number) const {
            if (!std::isfinite(number)) return std::unexpected(fmt::format("a number that is not finite ({})", number));
            return fmt::format("{}", number);
        }
        std::expected<std::string, std::string> operator()(const std::string& text) const {
            if (text == quarnel_ui::script::plain::kTruncated || text == quarnel_ui::script::plain::kDeepTable)
                return std::unexpected(fmt::format("a table too large or too deep to keep ({})", text));
            return lua_quoted(text);
        }
        std::expected<std::string, std::string> operator()(const PlainValue::List& list) const {
            const std::string inner = std::string(indent) + "    ";
            std::string out = "{\n";
            for (const PlainValue& item : list) {
                auto text = lua_source_of(item, inner);
                if (!text) return text;
                out += inner + *text + ",\n";
            }
            return out + std::string(indent) + "}";
        }
        std::expected<std::string, std::string> operator()(const PlainValue::Map& map) const {
            const std::string inner = std::string(indent) + "    ";
            std::string out = "{\n";
            for (const auto& [key, item] : map) {
                auto text = lua_source_of(item, inner);
                if (!text) return text;
                const std::string written = is_identifier(key) ? key
                                            : is_integer_text(key) ? "[" + key + "]"
                                                                   : "[" + lua_quoted(key) + "]";
                out += inner + written + " = " + *text + ",\n";
            }
            return out + std::string(indent) + "}";
        }
    };
    return std::visit(Writer{indent}, value.value);
}

}  // namespace interface_load_detail

std::optional<std::string> InterfaceSource::read(std::string_view path) const {
    std::string backslashed(path);
    std::ranges::replace(backslashed, '/', '\\');
    auto bytes = quarnel_assets::world_assets::read_chain_or_loose(chain.get(), addons_root, backslashed);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::expected<void, std::string> apply_load_log_writes(const std::filesystem::path& file,
                                                       const std::vector<quarnel_ui::script::diagnostics::LogWrite>& writes) {
    using quarnel_ui::script::diagnostics::LogWriteKind;
    if (writes.empty()) return {};
    std::string content;
    if (writes.front().kind == LogWriteKind::Append) {
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) {
            std::ifstream in(file, std::ios::binary);
            if (!in) return std::unexpected(fmt::format("reading {}", file.string()));
            content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    for (const auto& write : writes) {
        if (write.kind == LogWriteKind::Replace) content.clear();
        for (const auto& line : write.lines) content += line + "\n";
    }
    if (auto written = local_state::write_atomic(file, content); !written)
        return std::unexpected(fmt::format("writing {}: {}", file.string(), written.error().message()));
    return {};
}

std::string addon_toc(std::string_view name) { return fmt::format("Interface\\AddOns\\{0}\\{0}.toc", name); }

namespace interface_load_detail {

// One listed file: missing, run as Lua, or parsed and handed to the loader. Its load-log lines.
quarnel_ui::status::Status load_listed_file(quarnel_ui::script::UiScript& host, const InterfaceSource& source,
                                            const std::string& path, TocLoad& out) {
    const std::string shown = status::install_path(path);
    status::Status file_status;
    const auto bytes = source.read(path);
    if (!bytes) {
        file_status.report(status::file_failure_level, status::missing(shown, status::runs_as_lua(path)));
        out.missing.push_back(fmt::format("{}: not found", shown));
        return file_status;
    }
    if (status::runs_as_lua(path)) {
        const std::string_view code = quarnel_ui::source::chunk(*bytes);
        const auto ran =
            host.run_chunk_named(std::span(reinterpret_cast<const uint8_t*>(code.data()), code.size()), "@" + shown);
        if (!ran) out.errors.push_back(fmt::format("{}: {}", shown, ran.error().message));
        return file_status;
    }
    const std::string text = quarnel_ui::source::decode(std::string_view(*bytes));
    auto parsed = quarnel_ui::framexml::parse(text);
    if (!parsed) {
        file_status.report(status::file_failure_level, status::unparsed(shown));
        out.errors.push_back(fmt::format("{}: {}", shown, parsed.error().message()));
        return file_status;
    }
    auto report = quarnel_ui::loader::load_in(host, *parsed, path,
                                              [&source](std::string_view included) { return source.read(included); });
    std::ranges::move(report.warnings, std::back_inserter(out.warnings));
    std::ranges::move(report.errors, std::back_inserter(out.errors));
    std::ranges::move(report.missing, std::back_inserter(out.missing));
    out.frames_materialized += report.frames_materialized;
    file_status.merge(std::move(report.status));
    return file_status;
}

}  // namespace interface_load_detail

TocLoad load_toc(quarnel_ui::script::UiScript& host, const InterfaceSource& source, std::string_view toc_path,
                 std::optional<std::string_view> addon) {
    using namespace interface_load_detail;
    TocLoad out;
    const bool debug = host.framexml_debug();
    const std::string shown_toc = status::install_path(toc_path);
    status::Status toc_status;
    if (const auto toc_bytes = source.read(toc_path)) {
        out.toc = quarnel_ui::toc::Toc::parse(quarnel_ui::source::decode(std::string_view(*toc_bytes)));
        const std::string folder = folder_of(toc_path);
        for (const std::string& entry : out.toc->files()) {
            const std::string path = quarnel_ui::loader::join_ref(folder, entry);
            load_listed_file(host, source, path, out)
                .close_into(toc_status, debug, status::file_banner(status::install_path(path)));
        }
    } else {
        toc_status.report(status::file_failure_level, status::missing(shown_toc, false));
        out.missing.push_back(fmt::format("{}: not found", shown_toc));
    }
    status::Status unit;
    std::move(toc_status).close_into(unit, debug, status::toc_banner(shown_toc));
    if (addon) {
        status::Status addon_status;
        std::move(unit).close_into(addon_status, debug, status::addon_banner(*addon));
        unit = std::move(addon_status);
    }
    host.report_load_status(std::move(unit));
    return out;
}

std::expected<std::string, std::string> saved_variables_chunk(quarnel_ui::script::UiScript& host,
                                                              const std::vector<std::string>& names) {
    using namespace interface_load_detail;
    std::string out;
    for (const std::string& name : names) {
        if (!is_identifier(name)) return std::unexpected(fmt::format("{}: not a global's name", name));
        auto values = host.eval_plain(name);
        if (!values) return std::unexpected(fmt::format("{}: {}", name, values.error()));
        if (values->empty() || std::holds_alternative<PlainValue::Null>(values->front().value)) continue;
        auto text = lua_source_of(values->front(), "");
        if (!text) return std::unexpected(fmt::format("{}: {}", name, text.error()));
        out += name + " = " + *text + "\n";
    }
    return out;
}

}  // namespace quarnel_app::ui_loader
