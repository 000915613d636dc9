#pragma once

// Text from outside (arguments, web answers) made fit for a terminal, for every message the
// programs write: pasted or served text must not send the terminal commands (ESC, BEL), forge
// lines, or turn what follows it around. Header-only and free of Qt, like utf8.h, so that the
// runner on every system and pickora-cli share it.
#include "utf8.h"

#include <string>
#include <string_view>

namespace pickora {

// The invisible characters that reorder what follows them (the bidi marks, embeddings, overrides
// and isolates) or start a new line without a line break.
inline bool isBidiControlOrSeparator(char32_t cp) {
    return cp == 0x061c || cp == 0x200e || cp == 0x200f || (cp >= 0x2028 && cp <= 0x202e) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

// UTF-8 `in` with every control character (C0, DEL, C1) and every byte that is not part of valid
// UTF-8 written as \xHH, and every bidi control and U+2028/U+2029 as \u{HHHH} (lower-case hex);
// everything else as it is.
inline std::string printable(std::string_view in) {
    static constexpr char kHex[] = "0123456789abcdef";
    const auto hex = [](std::string& out, char32_t value, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            out += kHex[(value >> shift) & 0xf];
    };
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        const auto sequence = utf8::decodeFirst(in.substr(i));
        if (!sequence) {
            out += "\\x";
            hex(out, static_cast<unsigned char>(in[i]), 2);
            ++i;
            continue;
        }
        const char32_t cp = sequence->codePoint;
        if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) {
            out += "\\x";
            hex(out, cp, 2);
        } else if (isBidiControlOrSeparator(cp)) {
            out += "\\u{";
            hex(out, cp, 4);
            out += '}';
        } else {
            out += in.substr(i, sequence->length);
        }
        i += sequence->length;
    }
    return out;
}

} // namespace pickora
