/*
 * Fits a skin-tone modifier into an emoji by trial. The UTF-16 text is split into code points, the
 * modifier is put in, and the rebuilt text is kept only when lastEmojiMatch recognises it whole;
 * otherwise the emoji comes back as it was. The conversions between tones, names and modifiers all
 * rest on the numeric order of SkinTone.
 */
#include "core/skin_tone.h"

#include "core/twemoji_regex.h"

#include <array>
#include <vector>

namespace pickora {

namespace {

// Indexed by the value of SkinTone in both directions, so the order must follow the enumerators.
constexpr std::array<std::string_view, 6> kToneNames{"none",   "light",       "medium-light",
                                                     "medium", "medium-dark", "dark"};

std::vector<char32_t> codePoints(std::u16string_view text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A lone surrogate goes to the else branch as its own value, and text() writes it back
        // unchanged.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // D83D DC4D gives 0x10000 + (0x3D << 10) + 0x4D = 0x1F44D.
            out.push_back(0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::u16string text(const std::vector<char32_t>& points) {
    std::u16string out;
    for (const char32_t p : points) {
        if (p >= 0x10000) {
            out.push_back(char16_t(0xD800 + ((p - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((p - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(p));
        }
    }
    return out;
}

// The code points with the modifier after the one at `at` (replacing a U+FE0F that follows it).
void insertAfter(std::vector<char32_t>& points, size_t at, char32_t modifier) {
    if (at + 1 < points.size() && points[at + 1] == 0xFE0F)
        points[at + 1] = modifier;
    else
        points.insert(points.begin() + std::ptrdiff_t(at) + 1, modifier);
}

// The match is a piece of the candidate, so equal lengths mean it covers the whole.
bool known(const std::u16string& candidate) {
    return lastEmojiMatch(candidate).size() == candidate.size();
}

} // namespace

std::string_view skinToneName(SkinTone tone) {
    return kToneNames[size_t(tone)];
}

std::optional<SkinTone> skinToneFromName(std::string_view name) {
    for (size_t i = 0; i < kToneNames.size(); ++i)
        if (name == kToneNames[i]) return SkinTone(i);
    return std::nullopt;
}

char32_t skinToneModifier(SkinTone tone) {
    return tone == SkinTone::none ? 0 : char32_t(0x1F3FB + int(tone) - 1);
}

std::u16string applySkinTone(std::u16string_view emoji, char32_t modifier) {
    if (modifier < 0x1F3FB || modifier > 0x1F3FF || emoji.empty()) return std::u16string(emoji);
    const std::vector<char32_t> points = codePoints(emoji);
    std::vector<char32_t> once = points;
    insertAfter(once, 0, modifier);
    // One modifier is tried first, so an emoji known in both forms gets the single one.
    if (const std::u16string candidate = text(once); known(candidate)) return candidate;
    if (points.size() > 2) {
        std::vector<char32_t> twice = once;
        size_t last = twice.size() - 1;
        // Stepping back from a closing U+FE0F lets insertAfter replace it instead of adding after
        // it.
        if (twice[last] == 0xFE0F && last > 0) --last;
        insertAfter(twice, last, modifier);
        if (const std::u16string candidate = text(twice); known(candidate)) return candidate;
    }
    return std::u16string(emoji);
}

} // namespace pickora
