#include "platform_services/windows/version_record.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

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

namespace {

// The window class takes icon 101 from the program; the manifest makes it per-monitor DPI aware.
TEST(ProgramResourcesTest, IconAndManifestAreThere) {
    HMODULE program =
        ::LoadLibraryExW(PICKORA_BUNDLE_DIR L"\\pickora.exe", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(program);
    EXPECT_TRUE(::FindResourceW(program, MAKEINTRESOURCEW(101), RT_GROUP_ICON));
    HRSRC manifest = ::FindResourceW(program, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_TRUE(manifest);
    const auto* text = static_cast<const char*>(::LockResource(::LoadResource(program, manifest)));
    const std::string content(text, ::SizeofResource(program, manifest));
    for (const char* part :
         {"<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
          "PerMonitorV2</dpiAwareness>",
          "level=\"asInvoker\" uiAccess=\"false\"", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
          "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
          "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"})
        EXPECT_NE(content.find(part), std::string::npos) << part;
    ::FreeLibrary(program);
}

} // namespace
