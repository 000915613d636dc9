#pragma once

// Helpers shared by the build's data generators.
#include "utf8.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace codegen {

// Code points of a UTF-8 text; a data set that is not valid UTF-8 stops the build.
inline std::u32string decodeUtf8(const std::string& utf8) {
    auto points = pickora::utf8::decode(utf8);
    if (!points) throw std::runtime_error("the data set is not valid UTF-8");
    return *std::move(points);
}

// A u"" literal with every non-ASCII code point escaped, so generated files are plain ASCII and
// show exactly which code points a text holds.
inline std::string literal(const std::u32string& text) {
    std::string out = "u\"";
    for (char32_t cp : text) {
        char buf[16];
        if (cp == '"' || cp == '\\')
            std::snprintf(buf, sizeof buf, "\\%c", char(cp));
        else if (cp >= 0x20 && cp < 0x7f)
            std::snprintf(buf, sizeof buf, "%c", char(cp));
        else if (cp < 0x10000)
            std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(cp));
        else
            std::snprintf(buf, sizeof buf, "\\U%08X", unsigned(cp));
        out += buf;
    }
    return out + "\"";
}

inline std::string literal(const std::string& utf8) {
    return literal(decodeUtf8(utf8));
}

} // namespace codegen
