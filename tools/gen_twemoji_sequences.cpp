// Lists the emoji sequences that the Twemoji picture set draws (each picture's code points, as the
// emoji data set that ships the pictures records them), for the emoji matcher.
// Usage: gen_twemoji_sequences <emoji.json> <output.inc>
#include "codegen.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

namespace {

std::u32string fromHex(const std::string& unified) {
    std::u32string out;
    std::istringstream parts(unified);
    for (std::string part; std::getline(parts, part, '-');)
        out += char32_t(std::stoul(part, nullptr, 16));
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: gen_twemoji_sequences <emoji.json> <output.inc>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "gen_twemoji_sequences: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::set<std::u32string> sequences;
    auto take = [&](const nlohmann::json& e) {
        if (e.value("has_img_twitter", false)) sequences.insert(fromHex(e.at("unified").get<std::string>()));
    };
    for (const auto& e : nlohmann::json::parse(in)) {
        take(e);
        if (e.contains("skin_variations"))
            for (const auto& [tone, variation] : e.at("skin_variations").items())
                take(variation);
    }
    std::ofstream out(argv[2]);
    out << "// Generated from the Twemoji picture set's emoji data by gen_twemoji_sequences; do not edit.\n"
        << "constexpr std::u16string_view kSequences[] = {\n";
    for (const auto& s : sequences)
        out << "    " << codegen::literal(s) << ",\n";
    out << "};\n";
    return out ? 0 : 1;
}
