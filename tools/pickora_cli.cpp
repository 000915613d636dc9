// pickora-cli: the picker's search from the command line, for scripts and terminal users.
#include "cli_gif.h"
#include "core/local_names.h"
#include "core/ranking.h"
#include "core/similarity_score.h"
#include "core/skin_tone.h"
#include "core/twemoji_regex.h"
#include "printable.h"
#include "utf8.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

// main prints this to standard output with status 0 when help is asked for, while a usage error
// prints only its own line to standard error. The options named here have to match the Accepted
// value each command passes to parse, because parse rejects whatever that value leaves out.
constexpr const char* kUsage = R"(Usage: pickora-cli COMMAND [ARGUMENTS]

Commands:
  emoji [--json] [--skin-tone=TONE] [--lang=CODE] QUERY
                            The emoji ranked against QUERY, best first. One line per emoji:
                            score, emoji, description and first alias, separated by tabs
                            (the score is empty for the empty query, which lists the whole table).
                            With --json: one JSON array of objects with "emoji", "description",
                            "aliases", "tags", "category" and "ratio" (null for the empty query).
                            With --skin-tone (none, light, medium-light, medium, medium-dark or
                            dark), the emoji that take a skin tone are given in it.
                            With --lang, the emoji's names and keywords in that language are
                            searched too, and the description is the name in that language
                            (the English one where it has none); "name" joins the JSON.
  languages                 The search languages: code and name in the language itself,
                            separated by a tab, one a line.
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

Options may stand before or after the texts; "--" ends them, so that a text may start with a
dash (pickora-cli emoticon -- -_-). Arguments are UTF-8. Exit status: 0 on success, 1 when a GIF service failed, 2 on a usage
error or invalid UTF-8. The gif command reads PICKORA_TENOR_KEY, PICKORA_GIPHY_KEY,
PICKORA_TENOR_BASE_URL and PICKORA_GIPHY_BASE_URL as the program does; a service without a key
is not asked, and its line says so.
)";

// Thrown by parse, emoji and main for a mistake in the command line. main catches it, prints the
// message escaped and returns 2, so the throwing code needs no output or exit of its own.
struct UsageError {
    std::string message;
};

// Empty when the bytes are not valid UTF-8, which parse turns into a usage error. An empty string
// is a valid result and is not the same as no result.
std::optional<std::u16string> fromUtf8(std::string_view in) {
    return pickora::utf8::toUtf16(in);
}

std::string toUtf8(std::u16string_view in) {
    return pickora::utf8::fromUtf16(in);
}

// Builds a JSON array even for an empty list, so "aliases" and "tags" are [] rather than null.
nlohmann::ordered_json words(std::span<const std::u16string_view> list) {
    auto out = nlohmann::ordered_json::array();
    for (auto w : list)
        out.push_back(toUtf8(w));
    return out;
}

// The command's arguments after its name. Every command reads them the same way: options may
// stand anywhere before "--", after which everything is a text (so that a query may start with a
// dash); an option the command does not take is a usage error, never a query.
struct Arguments {
    bool json = false;
    // Unset means the option was not given. The view points into argv and is not checked for UTF-8
    // here; if the option is repeated, the last value wins.
    std::optional<std::string_view> skinTone;
    std::optional<std::string_view> lang;
    // Holds exactly as many texts as the command asked parse for, so commands may index it without
    // checking its size.
    std::vector<std::u16string> texts;
};

// Asked for with --help or -h, in any command.
struct HelpRequested {};

// The options a command takes. All default to false, so a command that passes {} refuses every
// option except --help, -h and "--".
struct Accepted {
    bool json = false;
    bool skinTone = false;
    bool lang = false;
};

// Sorts the arguments into options and texts in one pass, then checks the number of texts, then
// converts them. Because the count comes after the loop, --help works even when texts are missing,
// but an unknown option standing before it is reported first.
Arguments parse(const std::vector<std::string_view>& args, size_t count, Accepted accepted) {
    Arguments out;
    std::vector<std::string_view> texts;
    bool optionsEnd = false;
    for (size_t i = 0; i < args.size(); ++i) {
        // The length test also lets an empty argument through as a text, which is how an empty
        // query is given. After "--" even --json or --help lands here.
        const std::string_view arg = args[i];
        // A lone "-" is a text, as it is to most programs.
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            texts.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "--help" || arg == "-h") {
            throw HelpRequested{};
        } else if (accepted.json && arg == "--json") {
            out.json = true;
        } else if (accepted.skinTone && (arg == "--skin-tone" || arg.starts_with("--skin-tone="))) {
            if (arg == "--skin-tone") {
                if (i + 1 == args.size()) throw UsageError{"--skin-tone needs a tone"};
                // The next argument is taken whatever it looks like, and the increment keeps the
                // loop from reading it again as a text or an option.
                out.skinTone = args[++i];
            } else {
                out.skinTone = arg.substr(std::strlen("--skin-tone="));
            }
        } else if (accepted.lang && (arg == "--lang" || arg.starts_with("--lang="))) {
            if (arg == "--lang") {
                if (i + 1 == args.size()) throw UsageError{"--lang needs a language code"};
                out.lang = args[++i];
            } else {
                out.lang = arg.substr(std::strlen("--lang="));
            }
        } else {
            // Only the part before "=" is quoted: --colour=red is reported as '--colour'. An
            // argument without "=" is quoted whole, since find then gives npos.
            const std::string name(arg.substr(0, arg.find('=')));
            throw UsageError{"unknown option '" + name +
                             "' (see --help; put -- before a text that starts with -)"};
        }
    }
    if (texts.size() < count) throw UsageError{"missing argument"};
    if (texts.size() > count) throw UsageError{"too many arguments"};
    for (const std::string_view arg : texts) {
        auto text = fromUtf8(arg);
        // Texts are refused here rather than repaired, so no command searches for something other
        // than what was typed.
        if (!text) throw UsageError{"argument is not valid UTF-8"};
        out.texts.push_back(std::move(*text));
    }
    return out;
}

// The folder of the search languages' tables: in the build's bundle beside this program, or, once
// installed, where the bundle was installed.
QString languagesDirectory() {
    // The link gives the real path of the running program, so the tables are found whatever the
    // working directory is. If it cannot be read, the working directory stands in.
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto here = error ? std::filesystem::current_path() : self.parent_path();
    // The build's bundle is tried first. If the installed path is absolute, the / operator drops
    // the program's folder and uses that path alone.
    for (const auto& relative : {std::filesystem::path("data/pickora_assets/assets/cldr"),
                                 std::filesystem::path(PICKORA_CLI_INSTALLED_CLDR)}) {
        const auto candidate = here / relative;
        // languages.txt marks a usable folder: gen_cldr_names writes it after the tables. The
        // error_code overload makes an unreadable path count as absent instead of throwing.
        if (std::filesystem::exists(candidate / "languages.txt", error))
            return QString::fromStdString(candidate.lexically_normal().string());
    }
    // Neither folder was found; callers get an empty path, not an exception.
    return {};
}

int languages(const Arguments&) {
    for (const QString& code : pickora::searchLanguages(languagesDirectory()))
        std::cout << code.toStdString() << '\t' << pickora::searchLanguageName(code).toStdString() << '\n';
    return 0;
}

// Takes the raw arguments, unlike the other commands, and parses them itself. Language and tone
// are both checked before anything is printed, so a usage error leaves standard output empty.
int emoji(const std::vector<std::string_view>& args) {
    const Arguments a = parse(args, 1, {.json = true, .skinTone = true, .lang = true});
    // Stays null without --lang; the ranking is then given a null pointer and localName returns an
    // empty name.
    std::shared_ptr<const pickora::LocalNames> local;
    if (a.lang) {
        // parse converts only the texts, so the code is checked here. QString::fromUtf8 would not
        // fail on bad bytes but put replacement characters in their place.
        if (!pickora::utf8::isValid(*a.lang))
            throw UsageError{"the language code '" + std::string(*a.lang) + "' is not valid UTF-8"};
        local = pickora::loadLocalNames(languagesDirectory(),
                                        QString::fromUtf8(a.lang->data(), qsizetype(a.lang->size())));
        if (!local)
            throw UsageError{"unknown language '" + std::string(*a.lang) +
                             "' (pickora-cli languages lists the codes)"};
    }
    pickora::SkinTone tone = pickora::SkinTone::none;
    if (a.skinTone) {
        const auto named = pickora::skinToneFromName(*a.skinTone);
        if (!named)
            throw UsageError{"unknown skin tone (none, light, medium-light, medium, medium-dark, dark)"};
        tone = *named;
    }
    // An emoji that takes no skin tone is printed unchanged, whatever tone was asked for.
    const auto shown = [tone](const pickora::EmojiEntry& e) {
        return toUtf8(e.skinTones ? pickora::applySkinTone(e.emoji, tone) : std::u16string(e.emoji));
    };
    const auto results = pickora::rankEmojis(a.texts[0], local.get());
    const auto table = pickora::emojiTable();
    // The entry's name in the chosen language, or empty.
    const auto localName = [&](const pickora::EmojiEntry& e) -> std::u16string_view {
        if (!local) return {};
        // Local names are stored by table row, while a ranked result does not carry its row
        // number, so the row is found again by comparing the emoji. The rows of the language
        // tables must therefore keep the order of emojiTable.
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i].emoji == e.emoji) return local->name(i);
        return {};
    };
    const auto described = [&](const pickora::EmojiEntry& e) {
        const auto name = localName(e);
        return toUtf8(name.empty() ? e.description : name);
    };
    if (a.json) {
        auto out = nlohmann::ordered_json::array();
        for (const auto& e : results) {
            // A braced list of key and value pairs becomes a JSON object, and ordered_json keeps
            // the keys in the order written here. Both branches of "ratio" are wrapped so that the
            // conditional has a single type.
            out.push_back(
                {{"emoji", shown(e)},
                 {"description", toUtf8(e.description)},
                 {"aliases", words(e.aliases)},
                 {"tags", words(e.tags)},
                 {"category", toUtf8(e.category)},
                 {"ratio", e.ratio ? nlohmann::ordered_json(*e.ratio) : nlohmann::ordered_json(nullptr)}});
            // "description" stays English in the JSON even with --lang; the local name is added
            // beside it, as an empty string where the language has none. The plain lines below put
            // the local name in place of the description instead.
            if (local) out.back()["name"] = toUtf8(localName(e));
        }
        std::cout << out.dump() << '\n';
        return 0;
    }
    for (const auto& e : results) {
        // Without a ratio the line starts with a tab, so it still has four fields for scripts to
        // split. front() relies on every entry having at least one alias.
        std::cout << (e.ratio ? std::to_string(*e.ratio) : "") << '\t' << shown(e) << '\t' << described(e)
                  << '\t' << toUtf8(e.aliases.front()) << '\n';
    }
    return 0;
}

// The query may be the empty string, but it must be present: parse has already ensured one text.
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
    // Help without a command is handled here; after a command, parse throws HelpRequested and the
    // handler below prints the same text.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    try {
        if (args.empty()) throw UsageError{"missing command (see --help)"};
        const std::string_view command = args[0];
        const std::vector<std::string_view> rest(args.begin() + 1, args.end());
        if (command == "emoji") return emoji(rest);
        if (command == "languages") return languages(parse(rest, 0, {}));
        if (command == "emoticon") return emoticon(parse(rest, 1, {.json = true}));
        if (command == "gif") {
            const auto a = parse(rest, 1, {.json = true});
            // The result of gifCommand becomes the exit status, which is how a failed service
            // reaches the caller as 1.
            return gifCommand(a.json, a.texts[0]);
        }
        if (command == "score") {
            // The order matters for the reader of the command line: the first text is TEXT and the
            // second is QUERY, and both reach the score unchanged in case.
            const auto a = parse(rest, 2, {});
            std::cout << pickora::similarityScore(a.texts[0], a.texts[1]) << '\n';
            return 0;
        }
        if (command == "twemoji-key") {
            std::cout << pickora::twemojiKey(parse(rest, 1, {}).texts[0]) << '\n';
            return 0;
        }
        // parse is called only for what it throws. With nothing accepted, "--json" gives the
        // unknown option error and "-" counts as one text too many; a lone "--" returns normally
        // and is reported below as an unknown command.
        if (command.starts_with("-")) parse({command}, 0, {}); // an unknown option: its usage error
        if (!pickora::utf8::isValid(command))
            throw UsageError{"the command '" + std::string(command) + "' is not valid UTF-8 (see --help)"};
        throw UsageError{"unknown command '" + std::string(command) + "' (see --help)"};
    } catch (const HelpRequested&) {
        std::cout << kUsage;
        return 0;
    } catch (const UsageError& e) {
        // A message may quote what was typed or pasted: its control characters are escaped here.
        std::cerr << "pickora-cli: " << pickora::printable(e.message) << '\n';
        return 2;
    }
}
