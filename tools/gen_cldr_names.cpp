// Turns the CLDR emoji annotations into one compact table per language for the emoji table's rows:
// line i holds row i's name ("tts") and then its keywords ("default"), separated by tabs, or
// nothing when the language names no such emoji. Each table is compressed (qCompress), since the
// bundle carries well over a hundred of them; `languages.txt` lists the codes, one a line.
// Usage: gen_cldr_names <emoji.json> <annotations-dir> <derived-dir> <out-dir>
#include <QByteArray>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A language must name at least this share of the table to be offered: some folders hold only a
// handful of names, which would search like English with extra noise.
constexpr double kMinimumShare = 2.0 / 3.0;

struct Annotation {
    std::string name;
    std::vector<std::string> keywords;
    bool hasName = false, hasKeywords = false;
};
using Annotations = std::map<std::string, Annotation>;

// Emoji are matched by their code points without U+FE0F (EF B8 8F in UTF-8): the data sets
// disagree on where the variation selector is written.
std::string normalized(std::string text) {
    for (size_t at; (at = text.find("\xEF\xB8\x8F")) != std::string::npos;)
        text.erase(at, 3);
    return text;
}

// Tabs and line breaks separate the fields; a text never holds one.
std::string clean(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

void merge(Annotations& into, const fs::path& file, const char* rootKey) {
    if (!fs::exists(file)) return;
    std::ifstream in(file);
    const auto json = nlohmann::json::parse(in);
    const auto& root = json.at(rootKey);
    if (!root.contains("annotations")) return;
    for (const auto& [key, value] : root.at("annotations").items()) {
        Annotation& a = into[normalized(key)];
        if (value.contains("tts") && !value.at("tts").empty()) {
            a.name = clean(value.at("tts").at(0).get<std::string>());
            a.hasName = true;
        }
        if (value.contains("default")) {
            a.keywords.clear();
            for (const auto& k : value.at("default"))
                a.keywords.push_back(clean(k.get<std::string>()));
            a.hasKeywords = true;
        }
    }
}

// The locales a code inherits from, itself last: its truncations (de-CH, then de), stopping where a
// script subtag would be dropped (sr-Latn does not inherit the Cyrillic sr).
std::vector<std::string> chain(const std::string& code) {
    std::vector<std::string> out{code};
    std::string c = code;
    for (size_t dash; (dash = c.rfind('-')) != std::string::npos;) {
        const std::string last = c.substr(dash + 1);
        const bool script = last.size() == 4 && std::all_of(last.begin(), last.end(), ::isalpha);
        if (script) break;
        c = c.substr(0, dash);
        out.push_back(c);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: gen_cldr_names <emoji.json> <annotations-dir> <derived-dir> <out-dir>\n";
        return 2;
    }
    try {
        std::ifstream tableIn(argv[1]);
        if (!tableIn) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        std::vector<std::string> rows;
        for (const auto& row : nlohmann::json::parse(tableIn))
            rows.push_back(normalized(row.at("emoji").get<std::string>()));

        const fs::path annotations(argv[2]), derived(argv[3]), out(argv[4]);
        std::vector<std::string> codes;
        for (const auto& entry : fs::directory_iterator(annotations)) {
            const std::string code = entry.path().filename().string();
            // English is searched through the table's own texts; "und" is the root, with no names.
            if (code == "und" || code == "en" || code.starts_with("en-")) continue;
            codes.push_back(code);
        }
        std::sort(codes.begin(), codes.end());

        fs::remove_all(out);
        fs::create_directories(out);
        std::string list;
        size_t total = 0, kept = 0;
        for (const std::string& code : codes) {
            Annotations names;
            for (const std::string& c : chain(code)) {
                merge(names, derived / c / "annotations.json", "annotationsDerived");
                merge(names, annotations / c / "annotations.json", "annotations");
            }
            std::string lines;
            size_t named = 0;
            for (const std::string& emoji : rows) {
                const auto found = names.find(emoji);
                if (found != names.end() && found->second.hasName) {
                    const Annotation& a = found->second;
                    ++named;
                    lines += a.name;
                    for (const std::string& k : a.keywords)
                        if (k != a.name) lines += '\t' + k;
                }
                lines += '\n';
            }
            if (double(named) < kMinimumShare * double(rows.size())) {
                std::cout << "gen_cldr_names: leaving out " << code << " (" << named << " of " << rows.size()
                          << " emoji named)\n";
                continue;
            }
            const QByteArray packed = qCompress(QByteArray(lines.data(), qsizetype(lines.size())), 9);
            std::ofstream file(out / (code + ".qz"), std::ios::binary);
            file.write(packed.constData(), packed.size());
            if (!file) throw std::runtime_error("cannot write the table of " + code);
            list += code + '\n';
            total += size_t(packed.size());
            ++kept;
        }
        std::ofstream(out / "languages.txt") << list;
        fs::copy_file(annotations.parent_path() / "LICENSE", out / "LICENSE-cldr",
                      fs::copy_options::overwrite_existing);
        std::ofstream(out / "NOTICE")
            << "Emoji names and keywords: Unicode CLDR annotations (cldr-annotations-full and\n"
               "cldr-annotations-derived-full 48.2.0), Copyright (c) Unicode, Inc., Unicode-3.0 licence.\n";
        std::cout << "gen_cldr_names: " << kept << " languages, " << total << " bytes\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "gen_cldr_names: " << e.what() << '\n';
        return 1;
    }
}
