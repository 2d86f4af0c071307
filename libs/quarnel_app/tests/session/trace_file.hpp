// The diagnostic trace file as the tests read it back: switched on, in a file of its own, for the
// lifetime of the object (optionally narrowed to some tags), and read as (tag, text) pairs.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "quarnel_assets/trace.hpp"

namespace quarnel_app::testing {

class TraceFile {
public:
    struct Line {
        std::string tag, text;
        bool operator==(const Line&) const = default;
    };

    // Every tag when `tags` is empty. The environment holds nothing but the trace's variables.
    explicit TraceFile(std::string_view tags = {})
        : path_(std::filesystem::temp_directory_path() /
                fmt::format("quarnel-trace-{}-{}", ::getpid(), serial().fetch_add(1))),
          env_(variables(path_, tags)) {
        quarnel_assets::trace::reset_for_tests();
    }
    ~TraceFile() {
        quarnel_assets::trace::reset_for_tests();
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // The lines written so far (the header left out): each line's tag and its text, without the
    // time stamp and the tag's padding.
    [[nodiscard]] std::vector<Line> lines() const {
        std::ifstream f(path_);
        std::vector<Line> out;
        for (std::string l; std::getline(f, l);) {
            // "t=" + 9 wide seconds + " " + tag padded to 4 + " " + text
            constexpr size_t kTag = 12;
            if (l.starts_with('#') || l.size() < kTag) continue;
            const size_t end = l.find(' ', kTag);
            Line line{l.substr(kTag, end - kTag), {}};
            const size_t text = kTag + std::max<size_t>(line.tag.size(), 4) + 1;
            if (text <= l.size()) line.text = l.substr(text);
            out.push_back(std::move(line));
        }
        return out;
    }
    // How many lines carry the tag and a text holding `part`.
    [[nodiscard]] size_t count(std::string_view tag, std::string_view part = {}) const {
        size_t n = 0;
        for (const Line& l : lines()) n += l.tag == tag && l.text.find(part) != std::string::npos;
        return n;
    }
    // The whole file, for failure messages.
    [[nodiscard]] std::string text() const {
        std::ifstream f(path_);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

private:
    using Variables = std::vector<std::pair<std::string, std::string>>;
    static Variables variables(const std::filesystem::path& path, std::string_view tags) {
        Variables v{{"QUARNEL_MOVE_TRACE", path.string()}};
        if (!tags.empty()) v.emplace_back("QUARNEL_MOVE_TRACE_TAGS", std::string(tags));
        return v;
    }
    static std::atomic<unsigned>& serial() {
        static std::atomic<unsigned> n{0};
        return n;
    }
    std::filesystem::path path_;
    engine::env::ScopedEnv env_;
};

}  // namespace quarnel_app::testing
