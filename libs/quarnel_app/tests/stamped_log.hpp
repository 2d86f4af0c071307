// The chat and combat log files as the scene tests read them back: each line without its stamp.
#pragma once

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "quarnel_app/tests/interface/ui_scene_support.hpp"

namespace quarnel_app::testing::stamped_log {

// The lines of a log file without their stamps; a line that does not start with a stamp of the
// shape "M/D HH:MM:SS.mmm" and two spaces is kept whole behind "(no stamp) ".
inline std::vector<std::string> logged_lines(const std::filesystem::path& file) {
    static const std::regex stamp(R"(^(1[0-2]|[1-9])/(3[01]|[12][0-9]|[1-9]) [0-2][0-9]:[0-5][0-9]:[0-5][0-9]\.[0-9]{3}  (.*)$)");
    std::vector<std::string> out;
    std::istringstream in(ui_scene::read_text(file));
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        out.push_back(std::regex_match(line, m, stamp) ? m[3].str() : "(no stamp) " + line);
    }
    return out;
}

}  // namespace quarnel_app::testing::stamped_log
