#include "platform_services/windows/version_record.h"

#include <gtest/gtest.h>

namespace {

using namespace pickora::win;

// The record the program carries is where the app takes its name and version from.
TEST(VersionRecordTest, TheProgramsRecordNamesTheProductAndItsVersion) {
    const auto record = readVersionRecord(PICKORA_BUNDLE_DIR L"\\pickora.exe");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->productName, L"pickora");
    EXPECT_EQ(record->productVersion, L"0.2.0+3");
    const ProductVersion version = splitProductVersion(record->productVersion);
    EXPECT_EQ(version.version, L"0.2.0");
    EXPECT_EQ(version.buildNumber, L"3");
}

TEST(VersionRecordTest, AFileWithoutARecordHasNone) {
    EXPECT_EQ(readVersionRecord(executablePath()), std::nullopt);
    EXPECT_EQ(readVersionRecord(L"C:\\does\\not\\exist.exe"), std::nullopt);
}

TEST(VersionRecordTest, ProductVersionsSplitAtTheFirstPlus) {
    EXPECT_EQ(splitProductVersion(L"1.2.3").version, L"1.2.3");
    EXPECT_EQ(splitProductVersion(L"1.2.3").buildNumber, L"");
    EXPECT_EQ(splitProductVersion(L"1.2.3+4+5").buildNumber, L"4+5");
}

TEST(VersionRecordTest, ExecutablePathIsTheRunningProgram) {
    const std::wstring path = executablePath();
    EXPECT_EQ(path.substr(path.size() - 22), L"windows_unit_tests.exe");
}

} // namespace
