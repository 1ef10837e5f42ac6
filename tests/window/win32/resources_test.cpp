// What the built programs tell Windows about themselves, read back from the files: the manifest
// that Windows reads before the program starts, and the version text that Explorer shows.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "win32_names.h"

namespace vorlind {
namespace {

// A path from the build, which under Wine is a Linux one: Wine keeps the Linux root as Z:.
std::wstring programPath(const char* built) {
    std::wstring path = widen(built);
    if (!path.empty() && path.front() == L'/') path = L"Z:" + path;
    for (auto& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

std::string manifestOf(const char* built) {
    HMODULE module = ::LoadLibraryExW(programPath(built).c_str(), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return "";
    std::string text;
    if (HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(module, found)));
        text.assign(bytes, ::SizeofResource(module, found));
    }
    ::FreeLibrary(module);
    return text;
}

struct Setting {
    const char* program;
    const char* built;
    std::string element;  // as it stands in the manifest, with its value
};

class Manifest : public testing::TestWithParam<Setting> {};

TEST_P(Manifest, SaysIt) {
    const Setting& s = GetParam();
    EXPECT_NE(manifestOf(s.built).find(s.element), std::string::npos)
        << s.program << " lacks " << s.element;
}

constexpr char kWindows10[] = "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>";
constexpr char kWindows7[] = "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>";

INSTANTIATE_TEST_SUITE_P(
    Programs, Manifest,
    testing::Values(
        Setting{"vorlind", VORLIND_EXE,
                "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                "system</dpiAwareness>"},
        Setting{"vorlind", VORLIND_EXE,
                "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">"
                "true</dpiAware>"},
        Setting{"vorlind", VORLIND_EXE,
                "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                "true</longPathAware>"},
        Setting{"vorlind", VORLIND_EXE, kWindows10}, Setting{"vorlind", VORLIND_EXE, kWindows7},
        Setting{"vorlind-check", VORLIND_CHECK_EXE,
                "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                "true</longPathAware>"},
        Setting{"vorlind-check", VORLIND_CHECK_EXE, kWindows10}),
    [](const testing::TestParamInfo<Setting>& p) {
        return std::string(p.param.program == std::string("vorlind") ? "window" : "checker") +
               std::to_string(p.index);
    });

// The version text in the language and code page the resource names for it.
std::string versionText(const char* built, const std::wstring& name) {
    const std::wstring path = programPath(built);
    DWORD ignored = 0;
    std::vector<char> block(::GetFileVersionInfoSizeW(path.c_str(), &ignored));
    if (block.empty() ||
        !::GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()))
        return "";
    struct Translation {
        WORD language, codePage;
    }* translation = nullptr;
    UINT size = 0;
    if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                          reinterpret_cast<void**>(&translation), &size) ||
        size < sizeof *translation)
        return "";
    wchar_t key[64];
    std::swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language,
                  translation->codePage, name.c_str());
    wchar_t* value = nullptr;
    if (!::VerQueryValueW(block.data(), key, reinterpret_cast<void**>(&value), &size)) return "";
    return narrow(value);
}

TEST(VersionResource, TextsReadAsWritten) {
    EXPECT_EQ(versionText(VORLIND_EXE, L"FileDescription"), "Vorlind - CAS fejléc javító");
    EXPECT_EQ(versionText(VORLIND_EXE, L"ProductName"), "Vorlind");
    EXPECT_EQ(versionText(VORLIND_EXE, L"FileVersion"), "1.0");
    EXPECT_EQ(versionText(VORLIND_EXE, L"OriginalFilename"), "vorlind.exe");
    EXPECT_EQ(versionText(VORLIND_CHECK_EXE, L"FileDescription"),
              "Vorlind - TVC tape file checker");
    EXPECT_EQ(versionText(VORLIND_CHECK_EXE, L"FileVersion"), "1.0");
    EXPECT_EQ(versionText(VORLIND_CHECK_EXE, L"OriginalFilename"), "vorlind-check.exe");
}

// The sizes of the icon's images, as the program's icon group lists them (0 stands for 256).
std::vector<int> iconSizes(const char* built) {
    HMODULE module = ::LoadLibraryExW(programPath(built).c_str(), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return {};
    std::vector<int> sizes;
    if (HRSRC found = ::FindResourceW(module, L"VORLIND", MAKEINTRESOURCEW(14))) {
        const auto* group = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
        const int count = group[4] | group[5] << 8;
        for (int i = 0; i < count; ++i) {
            const int width = group[6 + 14 * i];
            sizes.push_back(width == 0 ? 256 : width);
        }
    }
    ::FreeLibrary(module);
    return sizes;
}

// Explorer's views and the taskbar take the image of their size: 16 to 48 px, and 256 for the
// large views.
TEST(IconResource, HasEverySizeExplorerShows) {
    for (const char* built : {VORLIND_EXE, VORLIND_CHECK_EXE})
        EXPECT_EQ(iconSizes(built), (std::vector<int>{16, 24, 32, 48, 256})) << built;
}

}  // namespace
}  // namespace vorlind
