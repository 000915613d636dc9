// Turns the gemoji data set into the constant emoji table, so that the program never parses
// JSON at start-up. Usage: gen_emoji_table <emoji.json> <output.inc>
#include "codegen.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: gen_emoji_table <emoji.json> <output.inc>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "gen_emoji_table: cannot read " << argv[1] << "\n";
        return 1;
    }
    const auto rows = nlohmann::json::parse(in);

    // All aliases and tags live in one array; each entry points at its slices.
    std::string words, entries;
    size_t wordCount = 0;
    auto slice = [&](const nlohmann::json& list) {
        const size_t first = wordCount;
        for (const auto& w : list) {
            words += "    " + codegen::literal(w.get<std::string>()) + ",\n";
            ++wordCount;
        }
        return "{kWords + " + std::to_string(first) + ", " + std::to_string(list.size()) + "}";
    };
    for (const auto& row : rows) {
        const auto aliases = slice(row.at("aliases"));
        const auto tags = slice(row.at("tags"));
        entries += "    {" + aliases + ", " + codegen::literal(row.at("category").get<std::string>()) + ", " +
                   codegen::literal(row.at("description").get<std::string>()) + ", " +
                   codegen::literal(row.at("emoji").get<std::string>()) + ", " +
                   codegen::literal(row.at("ios_version").get<std::string>()) + ", std::nullopt, " +
                   (row.value("skin_tones", false) ? "true" : "false") + ", " + tags + ", " +
                   codegen::literal(row.at("unicode_version").get<std::string>()) + "},\n";
    }

    std::ofstream out(argv[2]);
    out << "// Generated from the gemoji data set by gen_emoji_table; do not edit.\n"
        << "constexpr std::u16string_view kWords[] = {\n"
        << words << "};\n"
        << "constexpr EmojiEntry kEmojiTable[] = {\n"
        << entries << "};\n";
    return out ? 0 : 1;
}
