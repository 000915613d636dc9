#pragma once

// Strict UTF-8, shared by everything that takes text from outside (program arguments, data sets):
// overlong forms, surrogates, code points past U+10FFFF and cut sequences are errors, never
// guessed at. Header-only and free of Qt, so the runner, the tools and the app all use this one.
#include <optional>
#include <string>
#include <string_view>

namespace pickora::utf8 {

// The code point of the sequence `in` starts with and its length in bytes; nothing when `in` does
// not start with a valid sequence.
struct Sequence {
    char32_t codePoint;
    size_t length;
};

inline std::optional<Sequence> decodeFirst(std::string_view in) {
    if (in.empty()) return std::nullopt;
    const auto c = static_cast<unsigned char>(in[0]);
    size_t len;
    char32_t cp, min;
    if (c < 0x80)
        len = 1, cp = c, min = 0;
    else if ((c & 0xe0) == 0xc0)
        len = 2, cp = c & 0x1f, min = 0x80;
    else if ((c & 0xf0) == 0xe0)
        len = 3, cp = c & 0x0f, min = 0x800;
    else if ((c & 0xf8) == 0xf0)
        len = 4, cp = c & 0x07, min = 0x10000;
    else
        return std::nullopt;
    if (len > in.size()) return std::nullopt;
    for (size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(in[k]);
        if ((cc & 0xc0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (cc & 0x3f);
    }
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return std::nullopt;
    return Sequence{cp, len};
}

// The code points of `in`; nothing when it is not valid UTF-8.
inline std::optional<std::u32string> decode(std::string_view in) {
    std::u32string out;
    for (size_t i = 0; i < in.size();) {
        const auto sequence = decodeFirst(in.substr(i));
        if (!sequence) return std::nullopt;
        out += sequence->codePoint;
        i += sequence->length;
    }
    return out;
}

inline bool isValid(std::string_view in) {
    return decode(in).has_value();
}

// `in` as UTF-16; nothing when it is not valid UTF-8.
inline std::optional<std::u16string> toUtf16(std::string_view in) {
    const auto points = decode(in);
    if (!points) return std::nullopt;
    std::u16string out;
    out.reserve(points->size());
    for (const char32_t cp : *points) {
        if (cp >= 0x10000) {
            out += char16_t(0xd800 + ((cp - 0x10000) >> 10));
            out += char16_t(0xdc00 + ((cp - 0x10000) & 0x3ff));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

// UTF-16 as UTF-8; an unpaired surrogate is written as its own code point, as it came.
inline std::string fromUtf16(std::u16string_view in) {
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (cp >= 0xd800 && cp < 0xdc00 && i + 1 < in.size() && in[i + 1] >= 0xdc00 && in[i + 1] < 0xe000)
            cp = 0x10000 + ((cp - 0xd800) << 10) + (in[++i] - 0xdc00);
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xc0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3f));
        } else if (cp < 0x10000) {
            out += char(0xe0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3f));
            out += char(0x80 | (cp & 0x3f));
        } else {
            out += char(0xf0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3f));
            out += char(0x80 | ((cp >> 6) & 0x3f));
            out += char(0x80 | (cp & 0x3f));
        }
    }
    return out;
}

} // namespace pickora::utf8
