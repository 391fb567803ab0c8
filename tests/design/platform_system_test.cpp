/*
 * Checks the Linux side of the platform layer: where the user's documents and presets live, which
 * file the running code came from, and how embedded resources are found by name. The folder tests
 * start with the parser on plain text and then go through the environment and real files to the
 * preset folder, which is the documents folder plus Tubrix/Presets. The module tests compare the
 * test program with a probe library loaded at run time. Environment, folder override and resource
 * registry belong to the whole process, so the tests undo what they change.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <optional>
#include <string>

#include "design/preset_folders.h"
#include "platform/system/embedded_resources.h"
#include "platform/system/module_path.h"
#include "platform/system/user_folders.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct XdgCase
{
    const char* what;
    const char* text;
    const char* home;
    // Empty when the text holds no usable entry.
    const char* expected;
};

TEST(XdgUserDirs, ParsesTheDocumentsEntry)
{
    // The result loses a trailing slash and the backslashes of escaped quotes. A value counts only
    // if it is quoted and either absolute or starts with $HOME as a whole word. Without a home
    // folder, a $HOME value gives nothing rather than a path from the root.
    const XdgCase cases[] = {
        {"home relative", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "/home/u", "/home/u/Documents"},
        {"absolute", "XDG_DOCUMENTS_DIR=\"/data/docs/\"\n", "/home/u", "/data/docs"},
        {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/u", "/home/u"},
        {"among others",
         "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_MUSIC_DIR=\"$HOME/M\"\n",
         "/home/u", "/home/u/Dokumente"},
        {"escaped quote", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", "/home/u", "/home/u/My \"Docs\""},
        {"last one wins", "XDG_DOCUMENTS_DIR=\"/a\"\nXDG_DOCUMENTS_DIR=\"/b\"\n", "/home/u", "/b"},
        {"commented out", "#XDG_DOCUMENTS_DIR=\"/a\"\n", "/home/u", ""},
        {"relative value ignored", "XDG_DOCUMENTS_DIR=\"Documents\"\n", "/home/u", ""},
        {"$HOMEX is not $HOME", "XDG_DOCUMENTS_DIR=\"$HOMEX/d\"\n", "/home/u", ""},
        {"unquoted ignored", "XDG_DOCUMENTS_DIR=$HOME/Documents\n", "/home/u", ""},
        {"unterminated ignored", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\n", "/home/u", ""},
        {"longer key", "XDG_DOCUMENTS_DIR_OLD=\"/old\"\n", "/home/u", ""},
        {"no home", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "", ""},
        {"empty file", "", "/home/u", ""},
    };
    for (const XdgCase& c : cases)
        EXPECT_EQ(ParseXdgUserDir(c.text, "XDG_DOCUMENTS_DIR", c.home), c.expected) << c.what;
}

// Points HOME and XDG_CONFIG_HOME at a temporary folder for one test, so the real home is never read.
class FakeHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both values are saved before either is changed. Removing XDG_CONFIG_HOME makes the
        // lookup use .config in the fake home.
        savedHome_ = Get("HOME");
        savedConfig_ = Get("XDG_CONFIG_HOME");
        ::setenv("HOME", home_.path().c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override
    {
        Restore("HOME", savedHome_);
        Restore("XDG_CONFIG_HOME", savedConfig_);
    }
    static std::optional<std::string> Get(const char* name)
    {
        // The value is copied because a later setenv may invalidate the pointer from getenv.
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
    // No value means that the variable was not set, so it is removed. Setting it to an empty
    // string would not be the same.
    static void Restore(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    TempFolder home_;
    std::optional<std::string> savedHome_;
    std::optional<std::string> savedConfig_;
};

TEST_F(FakeHome, DocumentsFallBackToHomeDocuments)
{
    // The fake home has no user-dirs.dirs yet, so this is the fallback.
    EXPECT_EQ(UserDocumentsDirectory(), home_ / "Documents");
    EXPECT_EQ(UserPresetDirectory(), home_ / "Documents/Tubrix/Presets");
    EXPECT_FALSE(fs::exists(home_ / "Documents")) << "the lookup must create nothing";
}

TEST_F(FakeHome, DocumentsComeFromTheUserDirsFile)
{
    fs::create_directories(home_ / ".config");
    WriteBytes(home_ / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(UserPresetDirectory(), home_ / "Dokumente/Tubrix/Presets");

    fs::create_directories(home_ / "cfg");
    // The file in .config stays in place with another value, so the result tells which of the two
    // was read.
    WriteBytes(home_ / "cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
    ::setenv("XDG_CONFIG_HOME", (home_ / "cfg").c_str(), 1);
    EXPECT_EQ(UserDocumentsDirectory(), "/srv/docs");

    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1); // not absolute: the default folder counts
    EXPECT_EQ(UserDocumentsDirectory(), home_ / "Dokumente");
}

TEST_F(FakeHome, OverrideReplacesTheLookup)
{
    // The override has three states: a path replaces the lookup, an empty string means that there
    // is no documents folder and so no preset folder, and nullopt returns to the lookup. The last
    // call is needed because the override would otherwise reach later tests.
    SetUserDocumentsDirectoryOverride(std::string("/elsewhere/docs"));
    EXPECT_EQ(UserPresetDirectory(), "/elsewhere/docs/Tubrix/Presets");
    SetUserDocumentsDirectoryOverride(std::string());
    EXPECT_EQ(UserPresetDirectory(), "");
    SetUserDocumentsDirectoryOverride(std::nullopt);
    EXPECT_EQ(UserPresetDirectory(), home_ / "Documents/Tubrix/Presets");
}

TEST(ModulePath, TestProgramIsTheMainProgram)
{
    const ModuleLocation location = ThisModuleLocation();
    EXPECT_TRUE(location.isMainProgram);
    EXPECT_EQ(location.file, fs::read_symlink("/proc/self/exe").string());
    EXPECT_NE(ThisModuleHandle(), nullptr);
}

TEST(ModulePath, SharedLibraryFindsItsOwnFile)
{
    void* library = ::dlopen(TUBRIX_MODULE_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    using Probe = const char* (*)(int*);
    const auto probe = reinterpret_cast<Probe>(::dlsym(library, "TubrixProbeModuleFile"));
    ASSERT_NE(probe, nullptr);
    // Starting at 1 proves that the probe itself wrote the 0.
    int isMainProgram = 1;
    // The probe returns a pointer into a string owned by the library, so the text is copied before
    // dlclose.
    const std::string file = probe(&isMainProgram);
    EXPECT_EQ(isMainProgram, 0);
    // The build's path may be relative or hold links, so it is resolved before it is compared.
    EXPECT_EQ(file, fs::canonical(TUBRIX_MODULE_PROBE).string());
    ::dlclose(library);
}

TEST(ModulePath, ParentFolder)
{
    EXPECT_EQ(ParentFolder("/a/b/c.so"), "/a/b");
    // A trailing slash does not count as an empty last part: b is dropped as well. A file in the
    // root keeps the slash, and a bare name has no folder.
    EXPECT_EQ(ParentFolder("/a/b/"), "/a");
    EXPECT_EQ(ParentFolder("/c.so"), "/");
    EXPECT_EQ(ParentFolder("c.so"), "");
}

TEST(EmbeddedResources, RegisteredResourcesAreFoundByName)
{
    // The registry hands back this very address, not a copy, so the arrays are static.
    static const unsigned char first[] = {1, 2, 3};
    static const unsigned char second[] = {4, 5};
    EXPECT_FALSE(FindEmbeddedResource("test.font"));
    RegisterEmbeddedResource("test.font", first, sizeof first);
    EmbeddedResource found = FindEmbeddedResource("test.font");
    EXPECT_EQ(found.data, first);
    EXPECT_EQ(found.size, 3u);
    // Registering a name again replaces its earlier entry.
    RegisterEmbeddedResource("test.font", second, sizeof second);
    found = FindEmbeddedResource("test.font");
    EXPECT_EQ(found.data, second);
    EXPECT_EQ(found.size, 2u);
    // Names must match in full; a prefix finds nothing.
    EXPECT_FALSE(FindEmbeddedResource("test.fon"));
    UnregisterEmbeddedResource("test.font");
    EXPECT_FALSE(FindEmbeddedResource("test.font"));
    EXPECT_TRUE(FindEmbeddedResource("TUBRIX_DEFAULT_PRESET"));
}

} // namespace
