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
std::string versionText(const std::wstring& name) {
    const std::wstring path = programPath(VORLIND_EXE);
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
    EXPECT_EQ(versionText(L"FileDescription"), "Vorlind - CAS fejléc javító");
    EXPECT_EQ(versionText(L"ProductName"), "Vorlind");
    EXPECT_EQ(versionText(L"FileVersion"), "1.0");
}

}  // namespace
}  // namespace vorlind
