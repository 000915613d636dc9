#include "platform_services/windows/run_key_start_at_login.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

using pickora::win::RunKeyStartAtLogin;

constexpr wchar_t kName[] = L"pickora-test";

std::optional<std::wstring> runValue() {
    wchar_t value[512];
    DWORD size = sizeof(value);
    if (::RegGetValueW(HKEY_CURRENT_USER, RunKeyStartAtLogin::kRunKey, kName, RRF_RT_REG_SZ, nullptr, value,
                       &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

class StartAtLoginTest : public ::testing::Test {
  protected:
    void TearDown() override { ::RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKeyStartAtLogin::kRunKey, kName); }
    RunKeyStartAtLogin registration{kName, L"C:\\Program Files\\Pickora\\pickora.exe", {L"--headless"}};
};

TEST_F(StartAtLoginTest, TheValueIsTheQuotedPathAndTheArgument) {
    EXPECT_EQ(registration.command(), L"\"C:\\Program Files\\Pickora\\pickora.exe\" --headless");
    EXPECT_FALSE(registration.isEnabled());
    ASSERT_TRUE(registration.enable());
    EXPECT_EQ(runValue(), registration.command());
    EXPECT_TRUE(registration.isEnabled());
    ASSERT_TRUE(registration.enable()) << "enabling again replaces the value";
    EXPECT_EQ(runValue(), registration.command());
}

TEST_F(StartAtLoginTest, OnlyTheExactCommandCountsAsInForce) {
    const std::wstring others[] = {
        L"\"C:\\Program Files\\Pickora\\pickora.exe\"",
        L"\"C:\\Program Files\\Pickora\\pickora.exe\" --HEADLESS",
        L"\"C:\\Program Files\\Pickora\\pickora.exe\" --headless ",
        L"\"C:\\Other\\pickora.exe\" --headless",
    };
    for (const auto& other : others) {
        const auto size = static_cast<DWORD>((other.size() + 1) * sizeof(wchar_t));
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, RunKeyStartAtLogin::kRunKey, kName, REG_SZ,
                                    other.c_str(), size),
                  ERROR_SUCCESS);
        EXPECT_FALSE(registration.isEnabled());
    }
    // A value of another type under the name is not the registration either.
    const DWORD number = 1;
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, RunKeyStartAtLogin::kRunKey, kName, REG_DWORD, &number,
                                sizeof(number)),
              ERROR_SUCCESS);
    EXPECT_FALSE(registration.isEnabled());
}

TEST_F(StartAtLoginTest, DisableRemovesTheValueAndAMissingValueIsNoFailure) {
    ASSERT_TRUE(registration.enable());
    EXPECT_TRUE(registration.disable());
    EXPECT_EQ(runValue(), std::nullopt);
    EXPECT_FALSE(registration.isEnabled());
    EXPECT_TRUE(registration.disable());
}

TEST(QuoteArgumentTest, ArgumentsSurviveTheSystemsSplitting) {
    EXPECT_EQ(pickora::win::quoteArgument(L"--headless"), L"--headless");
    EXPECT_EQ(pickora::win::quoteArgument(L""), L"\"\"");
    EXPECT_EQ(pickora::win::quoteArgument(L"two words"), L"\"two words\"");
    EXPECT_EQ(pickora::win::quoteArgument(L"say \"hi\""), L"\"say \\\"hi\\\"\"");
    EXPECT_EQ(pickora::win::quoteArgument(L"C:\\dir with space\\"), L"\"C:\\dir with space\\\\\"");
}

} // namespace
