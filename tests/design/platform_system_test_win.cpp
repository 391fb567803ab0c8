// The Windows services under wine, in the scratch prefix of the test run: the shell's documents folder,
// the module's own file and resources (also from a DLL in a bundle whose path has spaces and non-ASCII
// characters), the replace-by-rename save and non-ASCII file names through the design files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <windows.h>
#include <shlobj.h>

#include "design/design_file.h"
#include "design/preset_collection.h"
#include "design/preset_folders.h"
#include "design_samples.h"
#include "platform/system/embedded_resources.h"
#include "platform/system/file_replace.h"
#include "platform/system/module_path.h"
#include "platform/system/user_folders.h"
#include "platform/system/utf8_path.h"
#include "platform/system/windows_text.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// "é", "€" and "ü" in UTF-8: one two-byte, one three-byte character and a German umlaut.
const std::string kNonAscii = "Pr\xC3\xA9sets \xE2\x82\xAC \xC3\xBC";

// Binary mode keeps line ends as they are, so the result can be compared byte for byte. A file
// that cannot be opened gives an empty string. Taking a path rather than a narrow string lets
// non-ASCII names reach Windows in wide form.
std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The length test must come first: with a text shorter than the ending, the unsigned subtraction
// would wrap around and compare would throw.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(WindowsFolders, DocumentsFolderIsTheShellsPersonalFolder)
{
    const std::string documents = UserDocumentsDirectory();
    ASSERT_FALSE(documents.empty());
    EXPECT_TRUE(EndsWith(documents, "\\Documents")) << documents;
    EXPECT_TRUE(fs::is_directory(PathFromUtf8(documents))) << documents;
    EXPECT_EQ(UserPresetDirectory(), documents + "\\Tubrix\\Presets");
}

TEST(WindowsFolders, OverrideReplacesTheShellFolder)
{
    SetUserDocumentsDirectoryOverride(std::string("C:\\elsewhere"));
    EXPECT_EQ(UserPresetDirectory(), "C:\\elsewhere\\Tubrix\\Presets");
    // An empty string is not the same as nullopt. It stands for having no documents folder, so the
    // preset folder is empty too and not a path from the drive's root. Only nullopt brings the
    // shell's folder back, which later tests rely on.
    SetUserDocumentsDirectoryOverride(std::string());
    EXPECT_EQ(UserPresetDirectory(), "");
    SetUserDocumentsDirectoryOverride(std::nullopt);
    EXPECT_FALSE(UserDocumentsDirectory().empty());
}

TEST(WindowsFolders, FactoryFolderOfThePlugInAndTheProgram)
{
    struct Case
    {
        const char* moduleFile;
        bool plugin;
        const char* folder;
    };
    // A plug-in lies two levels down, so Contents\x86_64-win\Tubrix.vst3 leads up to Contents and
    // from there to Resources\Presets. A program uses the folder beside it, but one that already
    // sits in Resources does not get a second Resources. A bare file name has no folder to start
    // from and gives an empty result.
    const Case cases[] = {
        {"C:\\X\\Tubrix.vst3\\Contents\\x86_64-win\\Tubrix.vst3", true, "C:\\X\\Tubrix.vst3\\Contents\\Resources\\Presets"},
        {"C:\\Program Files\\Tubrix\\Tubrix-app.exe", false, "C:\\Program Files\\Tubrix\\Resources\\Presets"},
        {"C:\\Tubrix\\Resources\\Tubrix-app.exe", false, "C:\\Tubrix\\Resources\\Presets"},
        {"Tubrix.vst3", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FactoryPresetDirectoryFor(c.moduleFile, c.plugin), c.folder) << c.moduleFile;
}

TEST(WindowsModule, ParentFolderTakesEitherSeparator)
{
    EXPECT_EQ(ParentFolder("C:\\a\\b\\c.dll"), "C:\\a\\b");
    EXPECT_EQ(ParentFolder("C:\\a\\b\\"), "C:\\a");
    // The root keeps its backslash, because C: alone would mean the current folder on that drive.
    EXPECT_EQ(ParentFolder("C:\\c.dll"), "C:\\");
    // Forward slashes are accepted and come back unchanged.
    EXPECT_EQ(ParentFolder("Z:/work/c.dll"), "Z:/work");
    EXPECT_EQ(ParentFolder("c.dll"), "");
}

TEST(WindowsModule, TestProgramIsTheMainProgram)
{
    const ModuleLocation location = ThisModuleLocation();
    EXPECT_TRUE(location.isMainProgram);
    EXPECT_TRUE(EndsWith(location.file, "\\tubrix_design_tests.exe")) << location.file;
    // Called with null, GetModuleHandleW gives the handle of the program that started the process.
    EXPECT_EQ(ThisModuleHandle(), static_cast<const void*>(GetModuleHandleW(nullptr)));
}

// The probe DLL copied into a bundle-shaped folder whose names have spaces and non-ASCII characters.
class ProbeInBundle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each part with non-ASCII characters is converted from UTF-8 explicitly, since a path
        // built from a narrow string would be read in the ANSI code page. Plain ASCII parts can be
        // appended as they are.
        contents = PathFromUtf8(tmp.path()) / PathFromUtf8("My " + kNonAscii + ".vst3") / "Contents";
        fs::create_directories(contents / "x86_64-win");
        library = contents / "x86_64-win" / PathFromUtf8("Probe " + kNonAscii + ".vst3");
        // Loading a copy gives the module a path with the difficult names in it, which the probe
        // then has to report.
        fs::copy_file(PathFromUtf8(TUBRIX_MODULE_PROBE), library);
        module = LoadLibraryW(library.wstring().c_str());
        // A fatal failure here skips the test body but not TearDown, which therefore has to cope
        // with a null module.
        ASSERT_NE(module, nullptr) << "LoadLibraryW failed: " << GetLastError();
    }
    void TearDown() override
    {
        // Windows does not delete the file of a loaded DLL, so the library is released here,
        // before the temporary folder is destroyed with the fixture.
        if (module)
            FreeLibrary(module);
    }
    template <class F>
    F Export(const char* name)
    {
        // F must be the exact pointer type of the exported function, since nothing checks it. A
        // missing export stays null through the casts, so callers test the result before they call
        // it.
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }

    TempFolder tmp;
    fs::path contents;
    fs::path library;
    HMODULE module = nullptr;
};

TEST_F(ProbeInBundle, FindsItsOwnFileAndFactoryFolder)
{
    const auto probe = Export<const char* (*)(int*)>("TubrixProbeModuleFile");
    ASSERT_NE(probe, nullptr);
    int isMainProgram = 1;
    const std::string file = probe(&isMainProgram);
    EXPECT_EQ(isMainProgram, 0);
    // Comparing paths rather than strings makes the kind of separator irrelevant.
    EXPECT_EQ(PathFromUtf8(file), library) << file;
    // SetUp creates no Resources folder, so the result is worked out from the module's path alone.
    EXPECT_EQ(PathFromUtf8(FactoryPresetDirectoryFor(file, true)), contents / "Resources" / "Presets");
}

TEST_F(ProbeInBundle, ReadsTheFactoryDesignFromItsOwnResources)
{
    const auto probe = Export<const unsigned char* (*)(std::size_t*)>("TubrixProbeDefaultPreset");
    ASSERT_NE(probe, nullptr);
    std::size_t size = 0;
    const unsigned char* data = probe(&size);
    ASSERT_NE(data, nullptr);
    const std::string expected = FileBytes(PathFromUtf8(TUBRIX_SOURCE_DIR "/resources/presets/Default.tbx"));
    // This has to be fatal, because memcmp below reads size bytes from both buffers.
    ASSERT_EQ(size, expected.size());
    EXPECT_EQ(std::memcmp(data, expected.data(), size), 0);

    // The bytes lie inside the DLL's image, not the program's, which holds the same resource.
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    // A module handle from LoadLibraryW is the address at which the image is mapped. The DOS
    // header there gives the offset of the NT headers, whose SizeOfImage is the length of the
    // mapping.
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    EXPECT_GE(data, base);
    EXPECT_LT(data + size, base + nt->OptionalHeader.SizeOfImage);
}

TEST(WindowsResources, EmbeddedDesignIsTheFactoryFile)
{
    const EmbeddedResource resource = FindEmbeddedResource("TUBRIX_DEFAULT_PRESET");
    ASSERT_TRUE(resource);
    const std::string expected = FileBytes(PathFromUtf8(TUBRIX_SOURCE_DIR "/resources/presets/Default.tbx"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(resource.data), resource.size), expected);
    EXPECT_FALSE(FindEmbeddedResource("TUBRIX_NO_SUCH_RESOURCE"));
    Design design;
    std::string error;
    EXPECT_TRUE(LoadFactoryDefaultDesign(design, error)) << error;
}

TEST(WindowsFiles, NonAsciiDesignFileSavesLoadsAndIsListed)
{
    TempFolder tmp;
    const std::string folder = tmp.path() + "\\" + kNonAscii;
    ASSERT_TRUE(fs::create_directory(PathFromUtf8(folder)));
    const std::string path = folder + "\\Cr\xC3\xA8me \xE2\x82\xAC.tbx";
    const Design design = SampleDesign();
    std::string error;
    ASSERT_TRUE(SaveDesignFile(path, design, error)) << error;

    // The name on disk is the UTF-16 form of the UTF-8 text, not its bytes read in the ANSI code page.
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(WideFromUtf8(folder + "\\*.tbx").c_str(), &found);
    // Only a valid search handle may be read from or closed, so the test stops here without one.
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::wstring(found.cFileName), L"Cr\u00E8me \u20AC.tbx");
    FindClose(search);

    Design loaded;
    ASSERT_TRUE(LoadDesignFile(path, loaded, error)) << error;
    EXPECT_EQ(loaded, design);

    std::vector<PresetEntry> entries;
    ASSERT_TRUE(ScanPresetCollection(PresetCollection::User, "", folder, entries));
    ASSERT_EQ(entries.size(), 1u);
    // The name has gone from UTF-8 to the disk and back through the folder scan, and must still
    // equal the text used for saving.
    EXPECT_EQ(entries[0].path, path);
}

TEST(WindowsFiles, ReplaceByRenameKeepsTheOldFileOnFailure)
{
    TempFolder tmp;
    const std::string path = tmp.path() + "\\" + kNonAscii + ".json";
    // The target does not exist yet, so Replaced is also the result when the file is newly
    // created.
    EXPECT_EQ(AtomicReplaceFile(path, "first"), FileReplaceResult::Replaced);
    EXPECT_EQ(AtomicReplaceFile(path, "second"), FileReplaceResult::Replaced);
    EXPECT_EQ(FileBytes(PathFromUtf8(path)), "second");

    struct Case
    {
        FileReplaceFaults faults;
        FileReplaceResult result;
    };
    // Each case raises a single fault: the first ends in CreateFailed, the other three in
    // WriteFailed.
    const Case cases[] = {
        {{true, false, false, false}, FileReplaceResult::CreateFailed},
        {{false, true, false, false}, FileReplaceResult::WriteFailed},
        {{false, false, true, false}, FileReplaceResult::WriteFailed},
        {{false, false, false, true}, FileReplaceResult::WriteFailed},
    };
    for (const Case& c : cases)
    {
        // The faults stay in force until they are cleared with null, so they are reset right after
        // the one call they are meant for.
        SetFileReplaceFaultsForTesting(&c.faults);
        EXPECT_EQ(AtomicReplaceFile(path, "third"), c.result);
        SetFileReplaceFaultsForTesting(nullptr);
        // Still the earlier text: a failed save must not have touched the target, whichever step
        // failed.
        EXPECT_EQ(FileBytes(PathFromUtf8(path)), "second");
    }
    // Nothing but the target is left in the folder.
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(PathFromUtf8(tmp.path())))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);

    EXPECT_EQ(AtomicReplaceFile(tmp.path(), "x"), FileReplaceResult::CreateFailed); // a folder is refused
    // A missing parent folder is reported as a failure and not created.
    EXPECT_EQ(AtomicReplaceFile(tmp.path() + "\\missing\\f.json", "x"), FileReplaceResult::CreateFailed);
}

} // namespace
