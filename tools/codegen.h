#pragma once

// Helpers shared by the build's data generators.
#include <cstdio>
#include <string>

namespace codegen {

// Code points of a UTF-8 text (the generators read trusted, valid data sets).
inline std::u32string decodeUtf8(const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        int len;
        if (c < 0x80) cp = c, len = 1;
        else if ((c >> 5) == 6) cp = c & 0x1f, len = 2;
        else if ((c >> 4) == 14) cp = c & 0x0f, len = 3;
        else cp = c & 0x07, len = 4;
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8.at(i + k)) & 0x3f);
        i += size_t(len);
        out += cp;
    }
    return out;
}

// A u"" literal with every non-ASCII code point escaped, so generated files are plain ASCII and
// show exactly which code points a text holds.
inline std::string literal(const std::u32string& text) {
    std::string out = "u\"";
    for (char32_t cp : text) {
        char buf[16];
        if (cp == '"' || cp == '\\') std::snprintf(buf, sizeof buf, "\\%c", char(cp));
        else if (cp >= 0x20 && cp < 0x7f) std::snprintf(buf, sizeof buf, "%c", char(cp));
        else if (cp < 0x10000) std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(cp));
        else std::snprintf(buf, sizeof buf, "\\U%08X", unsigned(cp));
        out += buf;
    }
    return out + "\"";
}

inline std::string literal(const std::string& utf8) { return literal(decodeUtf8(utf8)); }

} // namespace codegen
