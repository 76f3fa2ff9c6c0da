// Our profile reader against the platform's on the behaviour both must share.
#include "catalogue/profile_reader.h"
#include "catalogue_fixture.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

const DWORD kSize = ProfileReader::kBufferSize;

std::wstring PlatformString(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                            const std::wstring& def)
{
    std::wstring buffer(kSize, L'\0');
    DWORD length = GetPrivateProfileStringW(section.c_str(), key.c_str(), def.c_str(), &buffer[0], kSize, path.c_str());
    return buffer.substr(0, length);
}

std::wstring PlatformNames(const std::wstring& path, DWORD& length)
{
    std::wstring buffer(kSize, L'\0');
    length = GetPrivateProfileSectionNamesW(&buffer[0], kSize, path.c_str());
    return buffer.substr(0, length);
}

std::wstring JoinedNames(const ProfileReader& profile)
{
    std::wstring joined;
    for (const std::wstring& name : profile.SectionNames())
        joined += name + L'\0';
    return joined;
}

const wchar_t kSharedCases[] =
    L"; comment before any section\r\n"
    L"[System]\r\n"
    L"ModelID=Aero 5100, Aero 5200 ; models\r\n"
    L"  Spaced  =   value with  inner  blanks   \r\n"
    L"Tabbed\t=\tt\r\n"
    L"Quoted=\"  quoted  \"\r\n"
    L"Single='single'\r\n"
    L"Mismatched=\"mismatch'\r\n"
    L"Empty=\r\n"
    L"EmptyQuotes=\"\"\r\n"
    L"Dup=first\r\n"
    L"DUP=second\r\n"
    L";Hidden=comment\r\n"
    L"Caf\u00e9=accented key\r\n"
    L"[Item]\r\n"
    L"Title=Caf\u00e9 Player\r\n"
    L"[ITEM]\r\n"
    L"Title=second section\r\n"
    L"Extra=only in the second\r\n"
    L"[Long]\r\n";

std::wstring LongValues()
{
    return L"Exact=" + std::wstring(kSize - 1, L'e') + L"\r\nOver=" + std::wstring(kSize + 7, L'o') + L"\r\nFits=" +
           std::wstring(kSize - 2, L'f') + L"\r\n";
}

class ProfileDifferentialTest : public ::testing::TestWithParam<TextEncoding> {
protected:
    TempFolder folder;
};

} // namespace

TEST_P(ProfileDifferentialTest, SameValuesNamesAndSentinels)
{
    const std::wstring path = folder / L"SHARED.INI";
    ASSERT_TRUE(WriteFileBytes(path, EncodeText(kSharedCases + LongValues(), GetParam())));
    ProfileReader ours;
    ASSERT_TRUE(ours.Load(path));

    DWORD platformLength = 0;
    EXPECT_EQ(PlatformNames(path, platformLength), JoinedNames(ours));
    EXPECT_EQ(platformLength, ours.SectionNamesLength());

    // Case is folded beyond A to Z only by Windows (Wine compares those letters alone), so the
    // accented key is asked in its own case.
    const wchar_t* sections[] = {L"System", L"SYSTEM", L"item", L"Long", L"Missing"};
    const wchar_t* keys[] = {L"ModelID", L"spaced", L"Tabbed", L"Quoted", L"Single", L"Mismatched", L"Empty",
                             L"EmptyQuotes", L"dup", L"Hidden", L"Caf\u00e9", L"Title", L"Extra", L"Exact",
                             L"Over", L"Fits", L"Missing"};
    for (const wchar_t* section : sections) {
        for (const wchar_t* key : keys) {
            for (const wchar_t* def : {L"", L"default  "}) {
                std::wstring platform = PlatformString(path, section, key, def);
                std::wstring our = ours.GetString(section, key, def);
                EXPECT_EQ(platform.size(), our.size()) << section << "." << key;
                EXPECT_TRUE(platform == our) << section << "." << key << " platform \"" << platform.substr(0, 40)
                                             << "\" ours \"" << our.substr(0, 40) << "\"";
            }
        }
    }
}

TEST_P(ProfileDifferentialTest, SameCountForANameListTooLongForTheBuffer)
{
    for (size_t count : {300u, 327u, 400u}) {
        std::wstring text;
        for (size_t i = 0; i < count; ++i)
            text += L"[" + std::wstring(94, L'n') + std::to_wstring(10000 + i) + L"]\r\nk=v\r\n";
        const std::wstring path = folder / L"NAMES.INI";
        ASSERT_TRUE(WriteFileBytes(path, EncodeText(text, GetParam())));
        ProfileReader ours;
        ours.Load(path);
        DWORD platformLength = 0;
        PlatformNames(path, platformLength);
        EXPECT_EQ(platformLength, ours.SectionNamesLength()) << count << " sections";
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, ProfileDifferentialTest,
                         ::testing::Values(TextEncoding::Ansi, TextEncoding::Utf16LeBom),
                         [](const ::testing::TestParamInfo<TextEncoding>& info) {
                             return info.param == TextEncoding::Ansi ? "Ansi" : "Utf16LeWithMark";
                         });
