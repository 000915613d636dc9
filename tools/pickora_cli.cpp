// pickora-cli: the picker's search from the command line, for scripts and terminal users.
#include "cli_gif.h"
#include "collections/twemoji_regex.h"
#include "search/ranking.h"
#include "search/similarity_score.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = R"(Usage: pickora-cli COMMAND [ARGUMENTS]

Commands:
  emoji [--json] QUERY      The emoji ranked against QUERY, best first. One line per emoji:
                            score, emoji, description and first alias, separated by tabs
                            (the score is empty for the empty query, which lists the whole table).
                            With --json: one JSON array of objects with "emoji", "description",
                            "aliases", "tags", "category" and "ratio" (null for the empty query).
  emoticon [--json] QUERY   The emoticons ranked against QUERY. One line per emoticon: the
                            emoticon and its description, separated by a tab. With --json: an
                            array of objects with "emoticon" and "description".
  score TEXT QUERY          The similarity score (0 to 100) of TEXT and QUERY, as given:
                            no case folding.
  twemoji-key TEXT          The picture key of the last emoji in TEXT (an empty line if none).
  gif [--json] QUERY        The GIFs the GIF tab would show for QUERY: the first page of Tenor
                            (its tinygif address), then of Giphy (its fixed_width address); the
                            featured and trending GIFs when QUERY is empty. One address a line;
                            with --json an array of objects with "service", "id", "url" and
                            "description". A failed service's line goes to standard error and
                            the exit status is 1; the other service's GIFs are still printed.
  --help                    This text.

Arguments are UTF-8. Exit status: 0 on success, 1 when a GIF service failed, 2 on a usage
error or invalid UTF-8. The gif command reads PICKORA_TENOR_KEY, PICKORA_GIPHY_KEY,
PICKORA_TENOR_BASE_URL and PICKORA_GIPHY_BASE_URL as the program does.
)";

struct UsageError {
    std::string message;
};

// Strict UTF-8 to UTF-16: overlong forms, surrogates and code points past U+10FFFF are errors.
std::optional<std::u16string> fromUtf8(std::string_view in) {
    std::u16string out;
    for (size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        int len;
        char32_t cp, min;
        if (c < 0x80) len = 1, cp = c, min = 0;
        else if ((c & 0xe0) == 0xc0) len = 2, cp = c & 0x1f, min = 0x80;
        else if ((c & 0xf0) == 0xe0) len = 3, cp = c & 0x0f, min = 0x800;
        else if ((c & 0xf8) == 0xf0) len = 4, cp = c & 0x07, min = 0x10000;
        else return std::nullopt;
        if (i + size_t(len) > in.size()) return std::nullopt;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(in[i + size_t(k)]);
            if ((cc & 0xc0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (cc & 0x3f);
        }
        if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return std::nullopt;
        if (cp >= 0x10000) {
            out += char16_t(0xd800 + ((cp - 0x10000) >> 10));
            out += char16_t(0xdc00 + ((cp - 0x10000) & 0x3ff));
        } else {
            out += char16_t(cp);
        }
        i += size_t(len);
    }
    return out;
}

std::string toUtf8(std::u16string_view in) {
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

nlohmann::ordered_json words(std::span<const std::u16string_view> list) {
    auto out = nlohmann::ordered_json::array();
    for (auto w : list) out.push_back(toUtf8(w));
    return out;
}

// The command's arguments after its name: an optional --json flag, then exactly `count` texts.
struct Arguments {
    bool json = false;
    std::vector<std::u16string> texts;
};

Arguments parse(const std::vector<std::string_view>& args, size_t count, bool allowJson) {
    Arguments out;
    size_t i = 0;
    if (allowJson && i < args.size() && args[i] == "--json") out.json = true, ++i;
    if (args.size() - i < count) throw UsageError{"missing argument"};
    if (args.size() - i > count) throw UsageError{"too many arguments"};
    for (; i < args.size(); ++i) {
        auto text = fromUtf8(args[i]);
        if (!text) throw UsageError{"argument is not valid UTF-8"};
        out.texts.push_back(std::move(*text));
    }
    return out;
}

int emoji(const Arguments& a) {
    const auto results = pickora::rankEmojis(a.texts[0]);
    if (a.json) {
        auto out = nlohmann::ordered_json::array();
        for (const auto& e : results) {
            out.push_back({{"emoji", toUtf8(e.emoji)},
                           {"description", toUtf8(e.description)},
                           {"aliases", words(e.aliases)},
                           {"tags", words(e.tags)},
                           {"category", toUtf8(e.category)},
                           {"ratio", e.ratio ? nlohmann::ordered_json(*e.ratio) : nlohmann::ordered_json(nullptr)}});
        }
        std::cout << out.dump() << '\n';
        return 0;
    }
    for (const auto& e : results) {
        std::cout << (e.ratio ? std::to_string(*e.ratio) : "") << '\t' << toUtf8(e.emoji) << '\t'
                  << toUtf8(e.description) << '\t' << toUtf8(e.aliases.front()) << '\n';
    }
    return 0;
}

int emoticon(const Arguments& a) {
    const auto results = pickora::rankEmoticons(a.texts[0]);
    if (a.json) {
        auto out = nlohmann::ordered_json::array();
        for (const auto& e : results)
            out.push_back({{"emoticon", toUtf8(e.emoticon)}, {"description", toUtf8(e.description)}});
        std::cout << out.dump() << '\n';
        return 0;
    }
    for (const auto& e : results) std::cout << toUtf8(e.emoticon) << '\t' << toUtf8(e.description) << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    try {
        if (args.empty()) throw UsageError{"missing command (see --help)"};
        const std::string_view command = args[0];
        const std::vector<std::string_view> rest(args.begin() + 1, args.end());
        if (command == "emoji") return emoji(parse(rest, 1, true));
        if (command == "emoticon") return emoticon(parse(rest, 1, true));
        if (command == "gif") {
            const auto a = parse(rest, 1, true);
            return gifCommand(a.json, a.texts[0]);
        }
        if (command == "score") {
            const auto a = parse(rest, 2, false);
            std::cout << pickora::similarityScore(a.texts[0], a.texts[1]) << '\n';
            return 0;
        }
        if (command == "twemoji-key") {
            std::cout << pickora::twemojiKey(parse(rest, 1, false).texts[0]) << '\n';
            return 0;
        }
        throw UsageError{"unknown command '" + std::string(command) + "' (see --help)"};
    } catch (const UsageError& e) {
        std::cerr << "pickora-cli: " << e.message << '\n';
        return 2;
    }
}
