// pickora-cli: the picker's search from the command line, for scripts and terminal users.
#include "cli_gif.h"
#include "core/ranking.h"
#include "core/similarity_score.h"
#include "core/skin_tone.h"
#include "core/twemoji_regex.h"
#include "utf8.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = R"(Usage: pickora-cli COMMAND [ARGUMENTS]

Commands:
  emoji [--json] [--skin-tone TONE] QUERY
                            The emoji ranked against QUERY, best first. One line per emoji:
                            score, emoji, description and first alias, separated by tabs
                            (the score is empty for the empty query, which lists the whole table).
                            With --json: one JSON array of objects with "emoji", "description",
                            "aliases", "tags", "category" and "ratio" (null for the empty query).
                            With --skin-tone (none, light, medium-light, medium, medium-dark or
                            dark), the emoji that take a skin tone are given in it.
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

std::optional<std::u16string> fromUtf8(std::string_view in) {
    return pickora::utf8::toUtf16(in);
}

std::string toUtf8(std::u16string_view in) {
    return pickora::utf8::fromUtf16(in);
}

nlohmann::ordered_json words(std::span<const std::u16string_view> list) {
    auto out = nlohmann::ordered_json::array();
    for (auto w : list)
        out.push_back(toUtf8(w));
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

int emoji(std::vector<std::string_view> args) {
    pickora::SkinTone tone = pickora::SkinTone::none;
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (*it != "--skin-tone") continue;
        if (it + 1 == args.end()) throw UsageError{"--skin-tone needs a tone"};
        const auto named = pickora::skinToneFromName(*(it + 1));
        if (!named)
            throw UsageError{"unknown skin tone (none, light, medium-light, medium, medium-dark, dark)"};
        tone = *named;
        args.erase(it, it + 2);
        break;
    }
    const Arguments a = parse(args, 1, true);
    const auto shown = [tone](const pickora::EmojiEntry& e) {
        return toUtf8(e.skinTones ? pickora::applySkinTone(e.emoji, tone) : std::u16string(e.emoji));
    };
    const auto results = pickora::rankEmojis(a.texts[0]);
    if (a.json) {
        auto out = nlohmann::ordered_json::array();
        for (const auto& e : results) {
            out.push_back(
                {{"emoji", shown(e)},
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
        std::cout << (e.ratio ? std::to_string(*e.ratio) : "") << '\t' << shown(e) << '\t'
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
    for (const auto& e : results)
        std::cout << toUtf8(e.emoticon) << '\t' << toUtf8(e.description) << '\n';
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
        if (command == "emoji") return emoji(rest);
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
