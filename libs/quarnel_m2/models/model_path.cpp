#include "quarnel_m2/models/model_path.hpp"

namespace quarnel_m2::models {

std::string model_path(std::string_view path) {
    std::string out(path);
    // ASCII only: bytes of multi-byte UTF-8 letters keep their case.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (out.size() >= 4 && (out.ends_with(".mdx") || out.ends_with(".mdl"))) out.replace(out.size() - 4, 4, ".m2");
    return out;
}

}  // namespace quarnel_m2::models
