// Where every save dialog starts: in a folder that exists, the user preset folder (made when missing)
// unless the last used folder is still there, so that what is saved is found again under USER.
#include <functional>

#include "design_handling_fixture.h"

namespace
{
// The user folder setting points two missing levels below a folder that SetUp removes, so a dialog
// can start there only if the plug-in first makes the whole chain. The helpers are public because
// each TEST_F body is a derived class, and taking &SaveDialogFolder::EditNewDesign there would not
// compile for a protected member.
class SaveDialogFolder : public DesignHandlingTest
{
protected:
    void SetUp() override
    {
        DesignHandlingTest::SetUp();
        WriteDesign(Factory("f.tbx"), "Fact");
        // A second factory preset gives StepPreset(+1) somewhere to land: from "Fact" it reaches
        // "Gact".
        WriteDesign(Factory("g.tbx"), "Gact");
        // A fresh system: no user preset folder, nor its parents.
        std::filesystem::remove_all(UserFolder());
        plug->userFolder = Nested();
    }

public:
    std::string Nested() const { return UserFolder() + "/Tubrix/Presets"; }

    void EditFactoryPreset()
    {
        plug->presetCollection = PresetCollection::Factory;
        // Fills the plug-in's own list, so the index found next is one LoadPreset can use.
        ScanPresetCollection(PresetCollection::Factory, FactoryFolder(), plug->userFolder, plug->presetEntries);
        const int index = EntryNamed("Fact");
        // Checked before the cast, since a negative index would become a huge std::size_t. A
        // failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_GE(index, 0);
        plug->LoadPreset(PresetCollection::Factory, static_cast<std::size_t>(index));
        Rename("Fact edited");
    }

    void EditNewDesign()
    {
        // NewDesign replaces the working design without the question RequestNewDesign asks, so a
        // loop may call this again while the last row's "Sketch" is still unsaved.
        plug->NewDesign();
        Rename("Sketch");
    }
};

TEST_F(SaveDialogFolder, EveryYesStartsInTheUserFolderMadeWhenMissing)
{
    OpenEditorWindow();
    struct Case
    {
        const char* what;
        void (SaveDialogFolder::*edit)();
        std::function<void(Tubrix&)> action;
        const char* savedAs;
        const char* workingAfter;
    };
    // Declared ahead of the table because the closing row's lambdas hold a reference to it.
    int closes = 0;
    const Case cases[] = {
        {"step from a factory preset", &SaveDialogFolder::EditFactoryPreset, [](Tubrix& p) { p.StepPreset(+1); },
         "Fact edited.tbx", "Gact"},
        {"NEW on a factory preset", &SaveDialogFolder::EditFactoryPreset, [](Tubrix& p) { p.RequestNewDesign(); },
         "Fact edited.tbx", "Untitled"},
        {"closing a NEW design", &SaveDialogFolder::EditNewDesign,
         [&closes](Tubrix& p) { p.OnCloseRequest([&closes] { ++closes; }); }, "Sketch.tbx", "Sketch"},
        {"replacing a NEW design", &SaveDialogFolder::EditNewDesign, [](Tubrix& p) { p.RequestNewDesign(); },
         "Sketch.tbx", "Untitled"},
        {"stepping from a NEW design", &SaveDialogFolder::EditNewDesign,
         [](Tubrix& p) {
             // Set directly, so that the request for the Factory list is a real change of list. It
             // then loads the first factory preset, hence "Fact".
             p.presetCollection = PresetCollection::User;
             p.RequestPresetCollection(PresetCollection::Factory);
         },
         "Sketch.tbx", "Fact"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(UserFolder());
        // A last folder that still exists would win over the user folder, so each row starts
        // without one.
        plug->lastFolder.clear();
        (this->*c.edit)();
        ASSERT_TRUE(plug->dirty);
        // A fresh script for each row makes the count of exactly one file dialog hold for that row
        // alone.
        ScriptedDialogs answers;
        AnswerFrom(answers);
        answers.AnswerMessageBox(EMsgBoxResult::YES);
        answers.AnswerFileDialog(Nested() + "/" + c.savedAs);
        c.action(*plug);

        ASSERT_EQ(answers.FileDialogs().size(), 1u);
        EXPECT_EQ(answers.FileDialogs()[0].folder, Nested());
        EXPECT_TRUE(std::filesystem::is_directory(Nested()));
        EXPECT_TRUE(std::filesystem::is_regular_file(Nested() + "/" + c.savedAs));
        EXPECT_EQ(WorkingName(), c.workingAfter);
        // What was saved is a user preset, listed under USER.
        std::vector<PresetEntry> user;
        ASSERT_TRUE(ScanPresetCollection(PresetCollection::User, FactoryFolder(), Nested(), user));
        // One entry, because the folder was removed at the start of the row and only this row's
        // save has written to it.
        ASSERT_EQ(user.size(), 1u);
        EXPECT_EQ(std::filesystem::path(user[0].path).filename().string(), c.savedAs);
        // Must come before answers is destroyed at the end of the loop body, so that the next
        // dialog is not asked of a dead object.
        AnswerFrom(dialogs);
    }
    // Only the closing row counts here: its callback ran once, after the save.
    EXPECT_EQ(closes, 1);
}

TEST_F(SaveDialogFolder, TheLastFolderWhenItIsStillThere)
{
    OpenEditorWindow();
    struct Case
    {
        const char* what;
        std::string lastFolder;
        std::string expected;
    };
    const Case cases[] = {
        {"last folder there", (root / "elsewhere") + "/", (root / "elsewhere") + "/"},
        {"last folder gone", (root / "gone") + "/", Nested()},
        {"no last folder", "", Nested()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(UserFolder());
        EditNewDesign();
        plug->lastFolder = c.lastFolder;
        dialogs.AnswerMessageBox(EMsgBoxResult::YES);
        dialogs.CancelFileDialog();
        plug->RequestNewDesign();
        ASSERT_FALSE(dialogs.FileDialogs().empty());
        // This script is shared by all rows and keeps earlier dialogs, so the newest one is the
        // row's own.
        EXPECT_EQ(dialogs.FileDialogs().back().folder, c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(dialogs.FileDialogs().back().folder));
        // Cancelled: nothing happened.
        EXPECT_EQ(WorkingName(), "Sketch");
    }
}

// No message box answer is queued: both commands go straight to the file dialog. A NEW design has
// no file yet, so SAVE has to ask for a name as well.
TEST_F(SaveDialogFolder, SaveAndSaveAsStartInTheUserFolderMadeWhenMissing)
{
    OpenEditorWindow();
    struct Case
    {
        const char* what;
        PresetCollection list;
        void (Tubrix::*save)();
    };
    const Case cases[] = {
        {"SAVE of a NEW design", PresetCollection::User, &Tubrix::SaveCurrentDesign},
        {"SAVE AS from the User list", PresetCollection::User, &Tubrix::SaveDesignAs},
        {"SAVE AS from the Factory list", PresetCollection::Factory, &Tubrix::SaveDesignAs},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(UserFolder());
        EditNewDesign();
        plug->presetCollection = c.list;
        dialogs.CancelFileDialog();
        ((*plug).*c.save)();
        ASSERT_FALSE(dialogs.FileDialogs().empty());
        EXPECT_EQ(dialogs.FileDialogs().back().folder, Nested());
        EXPECT_TRUE(std::filesystem::is_directory(Nested()));
    }
}

TEST_F(SaveDialogFolder, AUserFolderThatCannotBeMadeGivesTheNearestFolderThere)
{
    OpenEditorWindow();
    std::filesystem::create_directories(UserFolder());
    // A plain file named "Tubrix" blocks the path: neither it nor "Presets" below it can become a
    // folder, so the nearest existing folder going up is UserFolder().
    WriteWholeFile(UserFolder() + "/Tubrix", "a file where the folder would go");
    EditNewDesign();
    dialogs.CancelFileDialog();
    plug->SaveCurrentDesign();
    ASSERT_EQ(dialogs.FileDialogs().size(), 1u);
    EXPECT_EQ(dialogs.FileDialogs()[0].folder, UserFolder());
}
} // namespace
