#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pickora {

// The skin tones an emoji that supports them can be shown and picked with.
enum class SkinTone { none, light, mediumLight, medium, mediumDark, dark };
inline constexpr int kSkinToneCount = 6;

// The names of the tones, as the settings store and the command line spell them: "none",
// "light", "medium-light", "medium", "medium-dark", "dark".
std::string_view skinToneName(SkinTone tone);
std::optional<SkinTone> skinToneFromName(std::string_view name);
// The modifier of a tone (U+1F3FB to U+1F3FF); 0 for none.
char32_t skinToneModifier(SkinTone tone);

// The emoji with a skin-tone modifier (U+1F3FB to U+1F3FF) in the place the picture set knows:
// after its first code point (where a U+FE0F there gives way to it), or, for the sequences of
// two people, after the first and the last. The emoji unchanged when `modifier` is 0 or no such
// sequence is known.
std::u16string applySkinTone(std::u16string_view emoji, char32_t modifier);
inline std::u16string applySkinTone(std::u16string_view emoji, SkinTone tone) {
    return applySkinTone(emoji, skinToneModifier(tone));
}

} // namespace pickora
