// SAVE meets a design the user has write-protected: it says so and leaves the file as it was.
#include <sys/stat.h>

#include "design_handling_fixture.h"

namespace
{
// A design file is made read-only, opened and edited, and the save must then fail with one message
// while file, mode, dirty flag and baseline stay as they were.
class ProtectedDesignSave : public DesignHandlingTest
{
};

TEST_F(ProtectedDesignSave, SaveOfAReadOnlyDesignSaysSoAndKeepsIt)
{
    OpenEditorWindow();
    WriteDesign(User("a.tbx"), "Alpha");
    // On POSIX systems, renaming over a file needs write permission on the folder, not the file,
    // so the mode alone wouldn't stop a replacing save.
    ASSERT_EQ(::chmod(User("a.tbx").c_str(), 0444), 0);
    ASSERT_TRUE(plug->OpenDesign(User("a.tbx"), false));
    const std::string before = ReadWholeFile(User("a.tbx"));
    Rename("Alpha edited");
    ASSERT_TRUE(plug->dirty);

    plug->SaveCurrentDesign();

    EXPECT_EQ(ReadWholeFile(User("a.tbx")), before);
    struct stat info{};
    ASSERT_EQ(::stat(User("a.tbx").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_TRUE(plug->dirty);
    EXPECT_EQ(BaselineName(), "Alpha");
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text, "Could not save Tubrix design:\nCould not create design file");
    // One entry means that no temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(UserFolder()), {}), 1);
}
} // namespace
