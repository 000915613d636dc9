#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// status is -1 when the pipes cannot be made or the program does not exit normally, and 127 when
// it cannot be started.
struct Run {
    int status;
    std::string out, err;
};

// Runs pickora-cli with exactly these arguments (no shell in between), and these variables set in
// its environment.
Run cli(std::vector<std::string> args, std::vector<std::pair<std::string, std::string>> environment = {}) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {-1, "", "pipe failed"};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1), dup2(errPipe[1], 2);
        close(outPipe[0]), close(errPipe[0]);
        // Set in the child only, on top of the environment inherited from the test process; a
        // variable that already exists is replaced.
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        // execv wants the program's name first, non-const pointers and a null at the end. args is
        // this function's own copy, so its strings can be handed over directly.
        std::vector<char*> argv{const_cast<char*>(PICKORA_CLI)};
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(PICKORA_CLI, argv.data());
        // _exit skips the exit handlers and unflushed output copied from the test process, which
        // would otherwise run or be printed twice.
        _exit(127);
    }
    // While the parent itself holds a write end, read() never reports the end of the output and
    // drain would wait forever.
    close(outPipe[1]), close(errPipe[1]);
    Run run{};
    auto drain = [](int fd, std::string& into) {
        char buf[4096];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
            into.append(buf, size_t(n));
        close(fd);
    };
    drain(outPipe[0], run.out);
    drain(errPipe[0], run.err);
    int status = 0;
    // Waiting comes after reading, since a child blocked on a full pipe would not exit.
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(Cli, EmojiPlainLines) {
    const auto run = cli({"emoji", "pizza"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The columns are score, emoji, description and first alias, separated by tabs.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "90\t\xF0\x9F\x8D\x95\tpizza\tpizza");
    const auto all = cli({"emoji", ""});
    // An empty query lists the whole table, and with nothing to score the first column is blank.
    EXPECT_EQ(all.out.substr(0, all.out.find('\n')), "\t\xF0\x9F\x98\x80\tgrinning face\tgrinning");
    EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 1849);
}

TEST(Cli, EmojiInASkinTone) {
    const auto run = cli({"emoji", "--skin-tone", "medium", "thumbs up"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "90\t\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\tthumbs up\t+1");
    // An emoji that takes no tone is given as it is.
    const auto plain = cli({"emoji", "pizza", "--skin-tone", "dark"});
    EXPECT_EQ(plain.out.substr(0, plain.out.find('\n')), "90\t\xF0\x9F\x8D\x95\tpizza\tpizza");
}

TEST(Cli, EmojiJson) {
    const auto run = cli({"emoji", "--json", "thumbs up"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto results = nlohmann::json::parse(run.out);
    ASSERT_EQ(results.size(), 13u);
    // The whole object is compared, so an added or lost field fails too. The parser turns the
    // escaped surrogate pair into UTF-8, so it does not matter whether the program prints the
    // emoji escaped.
    EXPECT_EQ(results[0], nlohmann::json::parse(R"({"emoji":"\ud83d\udc4d","description":"thumbs up",
        "aliases":["+1","thumbsup"],"tags":["approve","ok"],"category":"People & Body","ratio":90})"));
    const auto empty = nlohmann::json::parse(cli({"emoji", "--json", ""}).out);
    ASSERT_EQ(empty.size(), 1849u);
    EXPECT_TRUE(empty[0]["ratio"].is_null());
}

TEST(Cli, Emoticons) {
    const auto run = cli({"emoticon", "--json", "table flip"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto results = nlohmann::json::parse(run.out);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["description"], "Table flip");
    // Emoticon lines have no score column; the emoticon itself comes first.
    EXPECT_EQ(cli({"emoticon", "happy"}).out.substr(0, 18), ":-))\tVery happy or");
}

TEST(Cli, ScoreAndPictureKey) {
    // By the rules of reference::weightedRatio, "abc" and "abd" give 4 / 6, so 67; "ABC" and "abc"
    // have no unit in common, so 0; the long text is 34 / 4 = 8.5 times the short one, so its
    // partial 100 is scaled to 60. Picture keys leave out U+FE0F and the letters around the emoji,
    // and a lone digit gives a blank line, not an error. The literal is split before "b", which
    // would otherwise be read as part of the \x80 escape.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"score", "abc", "abd"}, "67\n"},
        {{"score", "ABC", "abc"}, "0\n"},
        {{"score", "grinning face grinning smile happy", "grin"}, "60\n"},
        {{"twemoji-key", "\xE2\x9D\xA4\xEF\xB8\x8F"}, "2764\n"},
        {{"twemoji-key", "a\xF0\x9F\x98\x80"
                         "b"},
         "1f600\n"},
        {{"twemoji-key", "1"}, "\n"},
    };
    for (const auto& c : cases) {
        const auto run = cli(c.args);
        EXPECT_EQ(run.status, 0) << c.args[0];
        EXPECT_EQ(run.out, c.out) << c.args[0] << " " << c.args[1];
    }
}

TEST(Cli, EmojiInALanguage) {
    const auto run = cli({"emoji", "--lang", "de", "Herz"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The score, the emoji, its German name, its first alias.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "100\t\u2764\uFE0F\trotes Herz\theart");
    const auto json = nlohmann::json::parse(cli({"emoji", "--json", "--lang=fr", "chat"}).out);
    ASSERT_FALSE(json.empty());
    // name follows the chosen language, while description stays English.
    EXPECT_EQ(json[0]["name"], "chat");
    EXPECT_EQ(json[0]["description"], "cat");
}

TEST(Cli, UnknownLanguageIsAUsageErrorThatSaysWhereTheCodesAre) {
    for (const std::string code : {"xx", "../de", ""}) {
        // With "=" even the empty code arrives as a value; --lang with nothing after it is tried
        // below.
        const auto run = cli({"emoji", "--lang=" + code, "Herz"});
        EXPECT_EQ(run.status, 2) << code;
        EXPECT_TRUE(run.out.empty()) << code;
        EXPECT_NE(run.err.find("pickora-cli languages"), std::string::npos) << run.err;
    }
    EXPECT_EQ(cli({"emoji", "Herz", "--lang"}).status, 2);
}

// What a usage error quotes of the arguments was perhaps pasted: it reaches the terminal with the
// characters that would command it, break the line or turn the text around written as escapes,
// and bytes that are not UTF-8 said to be so.
TEST(Cli, UsageErrorsEscapeWhatTheyQuote) {
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        // C0 (a terminal's title set by OSC ... BEL; a line break), DEL and C1 (CSI, NEL).
        {{"\x1b]2;X\x07"}, "unknown command '\\x1b]2;X\\x07' (see --help)"},
        {{"a\nb\r\t"}, "unknown command 'a\\x0ab\\x0d\\x09' (see --help)"},
        {{"\x7f\xc2\x80\xc2\x9b\xc2\x9f"}, "unknown command '\\x7f\\x80\\x9b\\x9f' (see --help)"},
        {{"emoji", "--\x1b[31m", "x"},
         "unknown option '--\\x1b[31m' (see --help; put -- before a text that starts with -)"},
        {{"emoji", "--lang=\x1b]2;X\x07", "smile"},
         "unknown language '\\x1b]2;X\\x07' (pickora-cli languages lists the codes)"},
        // The bidi controls and the line and paragraph separators.
        {{"\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f"}, "unknown command '\\u{061c}\\u{200e}\\u{200f}' (see --help)"},
        {{"\xe2\x80\xaa\xe2\x80\xae"
          "txt"},
         "unknown command '\\u{202a}\\u{202e}txt' (see --help)"},
        {{"\xe2\x81\xa6\xe2\x81\xa9"}, "unknown command '\\u{2066}\\u{2069}' (see --help)"},
        {{"\xe2\x80\xa8\xe2\x80\xa9"}, "unknown command '\\u{2028}\\u{2029}' (see --help)"},
        // Their neighbours and other text are left as they are.
        {{"\xc2\xa0\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xaa\xc3\xa9\xf0\x9f\x8d\x95~"},
         "unknown command '\xc2\xa0\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xaa\xc3\xa9\xf0\x9f\x8d\x95~' (see "
         "--help)"},
        // Not UTF-8: said so, with the bytes that are not part of a character escaped.
        {{"emoji", "--lang=d\xff\x1b", "smile"}, "the language code 'd\\xff\\x1b' is not valid UTF-8"},
        {{"emoji", "--lang", "\xc3", "smile"}, "the language code '\\xc3' is not valid UTF-8"},
        {{"x\xe2\x80\xc3\xa9"}, "the command 'x\\xe2\\x80\xc3\xa9' is not valid UTF-8 (see --help)"},
        {{"\xed\xa0\x80"}, "the command '\\xed\\xa0\\x80' is not valid UTF-8 (see --help)"},
    };
    for (const auto& c : cases) {
        const auto run = cli(c.args);
        EXPECT_EQ(run.status, 2) << c.err;
        EXPECT_TRUE(run.out.empty()) << c.err;
        EXPECT_EQ(run.err, "pickora-cli: " + c.err + "\n");
    }
}

TEST(Cli, LanguagesListsCodesAndOwnNames) {
    const auto run = cli({"languages"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("de\tDeutsch\n"), std::string::npos);
    EXPECT_NE(run.out.find("ja\t\u65E5\u672C\u8A9E\n"), std::string::npos);
    // The names the settings page shows: Qt's locale data lacks some, and names Kazakh in
    // Arabic script as Kazakh in Cyrillic.
    EXPECT_NE(run.out.find("\nba\t\u0431\u0430\u0448\u04A1\u043E\u0440\u0442 \u0442\u0435\u043B\u0435\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("\nkk-Arab\t\u0642\u0627\u0632\u0627\u0642 \u0621\u062A\u0649\u0644\u0649\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("\nes\tespa\u00F1ol\n"), std::string::npos);
    // One language a line, code and name, no name a bare code.
    std::istringstream lines(run.out);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        EXPECT_EQ(line.find('\t', tab + 1), std::string::npos) << line;
        EXPECT_NE(line.substr(0, tab), line.substr(tab + 1)) << line;
    }
    EXPECT_GT(count, 100);
    EXPECT_EQ(cli({"languages", "extra"}).status, 2);
}

TEST(Cli, UsageErrorsExitWithTwoAndOneLine) {
    // A missing query is an error, although the empty query "" is accepted, as EmojiPlainLines
    // shows. Malformed UTF-8 is refused as well, not repaired.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"emoji"},
        {"emoji", "--json"},
        {"emoji", "--skin-tone", "purple", "x"},
        {"emoji", "x", "--skin-tone"},
        {"score", "abc"},
        {"twemoji-key", "a", "b"},
        {"frobnicate", "x"},
        {"emoji", "\xff"},
        {"emoji", "\xC0\xAF"},          // overlong "/"
        {"score", "\xED\xA0\x80", "a"}, // an encoded surrogate
    };
    for (const auto& args : cases) {
        const auto run = cli(args);
        // args can be empty here, so args[0] cannot serve as a label.
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.empty());
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    const auto help = cli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("twemoji-key"), std::string::npos);
}

TEST(Cli, EveryCommandReadsOptionsTheSameWay) {
    // Each pair gives the same output: an option's place, its "=" form, and "--" before a text
    // that starts with a dash.
    struct Case {
        std::vector<std::string> args, same;
    };
    const std::vector<Case> cases = {
        {{"emoji", "--skin-tone=dark", "thumbs up"}, {"emoji", "--skin-tone", "dark", "thumbs up"}},
        {{"emoji", "thumbs up", "--skin-tone=dark", "--json"},
         {"emoji", "--json", "--skin-tone", "dark", "thumbs up"}},
        {{"emoticon", "shrug", "--json"}, {"emoticon", "--json", "shrug"}},
        {{"emoticon", "--", "-_-"}, {"emoticon", "--", "-_-"}},
        {{"score", "--", "-abc", "-abd"}, {"score", "--", "-abc", "-abd"}},
        {{"twemoji-key", "--", "-\xF0\x9F\x8D\x95"}, {"twemoji-key", "\xF0\x9F\x8D\x95"}},
    };
    for (const auto& c : cases) {
        const auto run = cli(c.args), same = cli(c.same);
        // Two runs that failed alike would also give equal output, hence the checks on status and
        // on output that is not empty.
        EXPECT_EQ(run.status, 0) << c.args[1] << run.err;
        EXPECT_FALSE(run.out.empty()) << c.args[1];
        EXPECT_EQ(run.out, same.out) << c.args[1];
    }
    // The pairs above would still agree if both forms of the option were ignored; this shows that
    // the tone takes effect.
    EXPECT_NE(cli({"emoji", "--skin-tone=dark", "thumbs up"}).out, cli({"emoji", "thumbs up"}).out);

    // An option a command does not take is a usage error in every command, never a query; the gif
    // command asks no service for it.
    const std::vector<std::vector<std::string>> refused = {
        {"emoticon", "-_-"},
        {"emoji", "--jsn", "x"},
        {"score", "--json", "a", "b"},
        {"twemoji-key", "-x", "a"},
        {"emoticon", "--skin-tone=dark", "x"},
        {"gif", "--frobnicate", "cat"},
        {"--bogus"},
        {"emoji", "--json=yes", "x"},
    };
    for (const auto& args : refused) {
        // The keys are set so that a missing key cannot be the reason for the failure. Status 2
        // and "unknown option" tell the refusal from a failed connection.
        const auto run = cli(args, {{"PICKORA_TENOR_BASE_URL", "http://127.0.0.1:1/v2"},
                                    {"PICKORA_GIPHY_BASE_URL", "http://127.0.0.1:1"},
                                    {"PICKORA_TENOR_KEY", "k"},
                                    {"PICKORA_GIPHY_KEY", "k"}});
        EXPECT_EQ(run.status, 2) << args[0] << " " << args.back();
        EXPECT_TRUE(run.out.empty()) << args[0];
        EXPECT_NE(run.err.find("unknown option"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }

    // --help in any command is the usage.
    for (const char* command : {"emoji", "emoticon", "score", "twemoji-key", "gif"}) {
        // --help wins even after another argument, and for score even though one text is missing.
        const auto run = cli({command, "x", "--help"});
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_NE(run.out.find("Usage: pickora-cli"), std::string::npos) << command;
    }
}

TEST(Cli, GifWithoutKeysSaysNoKeyIsSet) {
    // The addresses point at a closed port, so that asking anyway could only fail differently.
    const std::vector<std::pair<std::string, std::string>> unkeyed = {
        {"PICKORA_TENOR_KEY", ""},
        {"PICKORA_GIPHY_KEY", ""},
        {"PICKORA_TENOR_BASE_URL", "http://127.0.0.1:1/v2"},
        {"PICKORA_GIPHY_BASE_URL", "http://127.0.0.1:1"},
    };
    // The empty values replace any keys in the developer's own environment and count as not set.
    const auto run = cli({"gif", "cat"}, unkeyed);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.empty());
    // All of stderr is compared: one line for each service, in this order, and no connection
    // error.
    EXPECT_EQ(run.err, "pickora-cli: tenor: no key is set (PICKORA_TENOR_KEY)\n"
                       "pickora-cli: giphy: no key is set (PICKORA_GIPHY_KEY)\n");
}

} // namespace
