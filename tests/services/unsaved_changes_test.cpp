// The unsaved-changes question in front of every action that replaces the design.
#include "design_handling_fixture.h"

namespace
{
// Each test edits a design, scripts the answers, and then asks for an action that would replace
// it: a step, a switch of lists or a new design. With the editor open, the question comes first.
// Yes saves and then acts, No acts at once, and Cancel, a cancelled save dialog or a failed save
// keeps the edited design and drops the action. The checks cover both the working design and the
// files on disk.
class UnsavedChanges : public DesignHandlingTest
{
protected:
    void SetUp() override
    {
        DesignHandlingTest::SetUp();
        WriteDesign(User("a.tbx"), "Alpha");
        WriteDesign(User("b.tbx"), "Beta");
        WriteDesign(Factory("f.tbx"), "Fact");
    }

    // Loads a preset of the list and edits it.
    void EditPreset(PresetCollection collection, const std::string& name)
    {
        plug->presetCollection = collection;
        ScanPresetCollection(collection, FactoryFolder(), UserFolder(), plug->presetEntries);
        const int index = EntryNamed(name);
        ASSERT_GE(index, 0);
        plug->LoadPreset(collection, static_cast<std::size_t>(index));
        ASSERT_EQ(WorkingName(), name);
        Rename(name + " edited");
        ASSERT_TRUE(plug->dirty);
    }
};

TEST_F(UnsavedChanges, AnswersToTheQuestion)
{
    OpenEditorWindow();
    struct Case
    {
        const char* what;
        EMsgBoxResult answer;
        bool actionRuns;
        const char* alphaInFile;
    };
    const Case cases[] = {
        {"Yes saves to the preset's file, then acts", EMsgBoxResult::YES, true, "Alpha edited"},
        {"No acts and loses the changes", EMsgBoxResult::NO, true, "Alpha"},
        {"Cancel keeps everything", EMsgBoxResult::CANCEL, false, "Alpha"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The Yes case leaves "Alpha edited" in the file, so it's written again; otherwise the
        // next case wouldn't find "Alpha" in the list.
        WriteDesign(User("a.tbx"), "Alpha");
        EditPreset(PresetCollection::User, "Alpha");
        ScriptedDialogs answers;
        AnswerFrom(answers);
        answers.AnswerMessageBox(c.answer);
        plug->StepPreset(+1);
        ASSERT_EQ(answers.MessageBoxes().size(), 1u);
        EXPECT_EQ(answers.MessageBoxes()[0].text, "Save your changes before continuing?");
        EXPECT_EQ(answers.MessageBoxes()[0].caption, "Unsaved design");
        EXPECT_EQ(answers.MessageBoxes()[0].type, EMsgBoxType::YESNOCANCEL);
        // The preset already has a path, so Yes saves there without a file dialog.
        EXPECT_TRUE(answers.FileDialogs().empty());
        EXPECT_EQ(NameInFile(User("a.tbx")), c.alphaInFile);
        EXPECT_EQ(WorkingName(), c.actionRuns ? "Beta" : "Alpha edited");
        // Dirty ends up false when the action ran, as Beta was just loaded, and stays true after
        // Cancel.
        EXPECT_EQ(plug->dirty, !c.actionRuns);
        AnswerFrom(dialogs);
    }
}

TEST_F(UnsavedChanges, YesWithoutAPathGoesThroughTheSaveDialog)
{
    OpenEditorWindow();
    plug->NewDesign();
    Rename("Sketch");
    plug->lastFolder = (root / "elsewhere") + "/";
    // The User list is selected so that the request for Factory is a real switch; asking for the
    // list already selected does nothing.
    plug->presetCollection = PresetCollection::User;
    dialogs.AnswerMessageBox(EMsgBoxResult::YES);
    // The answer has no extension, and the file checked below is Sketch.tbx: the save dialog adds
    // it.
    dialogs.AnswerFileDialog(Elsewhere("Sketch"));
    plug->RequestPresetCollection(PresetCollection::Factory);
    ASSERT_EQ(dialogs.FileDialogs().size(), 1u);
    EXPECT_EQ(dialogs.FileDialogs()[0].folder, (root / "elsewhere") + "/");
    EXPECT_EQ(dialogs.FileDialogs()[0].fileName, "Sketch.tbx");
    EXPECT_EQ(NameInFile(Elsewhere("Sketch.tbx")), "Sketch");
    // Saved, then switched: the factory list's first entry is loaded.
    EXPECT_EQ(plug->presetCollection, PresetCollection::Factory);
    // "Fact" comes before the embedded "Tubrix default" because the list is ordered by design
    // name.
    EXPECT_EQ(WorkingName(), "Fact");
}

TEST_F(UnsavedChanges, CancelledSaveDialogCancelsTheAction)
{
    OpenEditorWindow();
    plug->NewDesign();
    Rename("Sketch");
    dialogs.AnswerMessageBox(EMsgBoxResult::YES);
    dialogs.CancelFileDialog();
    plug->presetCollection = PresetCollection::User;
    plug->StepPreset(+1);
    EXPECT_EQ(WorkingName(), "Sketch");
    EXPECT_TRUE(plug->dirty);
    // The path stays empty, so a later save would have to ask for a place again.
    EXPECT_EQ(plug->currentDesignPath, "");
    EXPECT_TRUE(dialogs.ScriptUsedUp());
}

TEST_F(UnsavedChanges, FactoryPresetIsSavedAsAUserPresetFirst)
{
    OpenEditorWindow();
    EditPreset(PresetCollection::Factory, "Fact");
    // The factory file's bytes are kept to show that the save goes to the user's file alone.
    const std::string factoryBefore = ReadWholeFile(Factory("f.tbx"));
    dialogs.AnswerMessageBox(EMsgBoxResult::YES);
    dialogs.AnswerFileDialog(User("Mine.tbx"));
    plug->RequestNewDesign();
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text, "Save your changes as a user preset before continuing?");
    ASSERT_EQ(dialogs.FileDialogs().size(), 1u);
    // For a factory preset the dialog proposes the User folder, so the copy lands among the user's
    // presets.
    EXPECT_EQ(dialogs.FileDialogs()[0].folder, UserFolder());
    EXPECT_EQ(NameInFile(User("Mine.tbx")), "Fact edited");
    EXPECT_EQ(ReadWholeFile(Factory("f.tbx")), factoryBefore);
    // Then the new design, in the User list.
    EXPECT_EQ(WorkingName(), "Untitled");
    EXPECT_EQ(plug->presetCollection, PresetCollection::User);
    EXPECT_EQ(plug->currentDesignPath, "");
}

TEST_F(UnsavedChanges, FailedSaveDropsTheAction)
{
    OpenEditorWindow();
    EditPreset(PresetCollection::User, "Alpha");
    {
        std::lock_guard<std::mutex> lock(plug->designMutex);
        // The value is written straight into the design to make the save fail after the answer
        // Yes.
        plug->pluginState.design.toneStackPosition = 9; // does not validate
    }
    plug->UpdateDirtyState();
    dialogs.AnswerMessageBox(EMsgBoxResult::YES);
    plug->StepPreset(+1);
    // The first box is the question, the second reports the failed save. Calling rfind with
    // position 0 tests just the start of the text, so the detail after it may vary.
    ASSERT_EQ(dialogs.MessageBoxes().size(), 2u);
    EXPECT_EQ(dialogs.MessageBoxes()[1].text.rfind("Could not save Tubrix design:\n", 0), 0u);
    EXPECT_EQ(WorkingName(), "Alpha edited");
    EXPECT_EQ(NameInFile(User("a.tbx")), "Alpha");
}

TEST_F(UnsavedChanges, YesWithARestoredForeignPathAsksWhereToSave)
{
    OpenEditorWindow();
    EditPreset(PresetCollection::User, "Alpha");
    // As a restored project from another machine leaves it.
    plug->currentDesignPath = "D:\\Presets\\Alpha.tbx";
    plug->activePresetPath.clear();
    plug->lastFolder = UserFolder() + "/";
    dialogs.AnswerMessageBox(EMsgBoxResult::YES);
    dialogs.CancelFileDialog();
    plug->RequestNewDesign();
    ASSERT_EQ(dialogs.FileDialogs().size(), 1u);
    EXPECT_EQ(dialogs.FileDialogs()[0].folder, UserFolder() + "/");
    EXPECT_EQ(WorkingName(), "Alpha edited");
}

TEST_F(UnsavedChanges, NothingToAskRunsTheActionAtOnce)
{
    struct Case
    {
        const char* what;
        bool editorOpen;
        bool edited;
    };
    // The question needs both an edited design and an open editor; each row takes away one of the
    // two.
    const Case cases[] = {
        {"clean design, editor open", true, false},
        {"edited design, no editor", false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.editorOpen && !plug->GetUI())
            OpenEditorWindow();
        if (!c.editorOpen && plug->GetUI())
            plug->CloseEditor();
        plug->presetCollection = PresetCollection::User;
        // Index 0 is Alpha, so a step of one that really ran ends on Beta.
        plug->LoadPreset(PresetCollection::User, 0);
        if (c.edited)
            Rename("changed");
        plug->StepPreset(+1);
        EXPECT_EQ(WorkingName(), "Beta");
        EXPECT_TRUE(dialogs.MessageBoxes().empty());
    }
}
} // namespace
