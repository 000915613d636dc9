#include "utils.h"

#include <gtest/gtest.h>

namespace {

struct ArgumentCase {
    const wchar_t* commandLine;
    std::vector<std::string> expected;
};

// The system's splitting rules, then UTF-16 to UTF-8; an invalid argument keeps its place empty.
TEST(CommandLineArgumentsTest, SplitsSkipsTheProgramAndConvertsEachToUtf8) {
    const ArgumentCase cases[] = {
        {L"pickora.exe", {}},
        {L"pickora.exe --headless", {"--headless"}},
        {L"\"C:\\Program Files\\Pickora\\pickora.exe\" --headless", {"--headless"}},
        {L"pickora.exe \"two words\" \"a \\\"quote\\\"\"", {"two words", "a \"quote\""}},
        {L"pickora.exe caf\u00e9 \u65e5\u672c", {"caf\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac"}},
        // U+1F600 as a surrogate pair arrives as one four-byte sequence.
        {L"pickora.exe \xd83d\xde00", {"\xf0\x9f\x98\x80"}},
        // A lone high and a lone low surrogate.
        {L"pickora.exe first \xd83d last", {"first", "", "last"}},
        {L"pickora.exe \xde00x second", {"", "second"}},
        {L"pickora.exe \"\" after-empty", {"", "after-empty"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(argumentsFromCommandLine(c.commandLine), c.expected) << c.commandLine;
}

TEST(CommandLineArgumentsTest, Utf8FromUtf16HandlesEmptyAndNull) {
    EXPECT_EQ(utf8FromUtf16(nullptr), "");
    EXPECT_EQ(utf8FromUtf16(L""), "");
    EXPECT_EQ(utf8FromUtf16(L"--headless"), "--headless");
}

} // namespace
