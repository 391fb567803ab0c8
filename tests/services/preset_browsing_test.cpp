// Stepping through and switching between the preset lists, and what the browser is told.
#include "design_handling_fixture.h"
#include "plugin/design_handling.h"
#include "plugin/instance_sync.h"

namespace
{
// Tests write preset files into the fixture's User and Factory folders, drive one plug-in object
// through stepping, list switching and menu choices, and compare the resulting name, paths, list
// and dirty flag. With the editor open, an edited design brings up a save question first, so a
// test queues the answer before the call that triggers it. Lists are ordered by design name. The
// plug-in's index counts from zero, while the browser view's selection counts from one and uses -1
// for none. The plain TEST groups at the end check free functions and need no plug-in.
class PresetBrowsing : public DesignHandlingTest
{
protected:
    // File name and design name are the same text, so one string in a table can be checked against
    // both the working name and the path.
    void WriteUserPresets(const std::vector<std::string>& names)
    {
        for (const auto& name : names)
            WriteDesign(User(name + ".tbx"), name);
    }
};

TEST_F(PresetBrowsing, StepsWrapAroundBothWays)
{
    WriteUserPresets({"a", "b", "c"});
    struct Case
    {
        const char* from;
        int direction;
        const char* to;
    };
    // With three entries, "c" is index 2 and one on is 3 modulo 3, which is "a"; "a" is index 0
    // and one back must land on 2, not on a negative index.
    const Case cases[] = {
        {"a", +1, "b"}, {"b", +1, "c"}, {"c", +1, "a"}, {"a", -1, "c"}, {"c", -1, "b"}, {"b", -1, "a"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.from) + (c.direction > 0 ? " >" : " <"));
        // Every case opens its own starting preset, so no case depends on where the previous step
        // ended.
        ASSERT_TRUE(plug->OpenDesign(User(std::string(c.from) + ".tbx"), false));
        plug->StepPreset(c.direction);
        EXPECT_EQ(WorkingName(), c.to);
        EXPECT_EQ(plug->activePresetPath, User(std::string(c.to) + ".tbx"));
        EXPECT_EQ(plug->currentDesignPath, User(std::string(c.to) + ".tbx"));
        EXPECT_EQ(plug->presetCollection, PresetCollection::User);
        EXPECT_FALSE(plug->dirty);
    }
}

TEST_F(PresetBrowsing, OneEntryReloadsItselfEitherWay)
{
    WriteUserPresets({"only"});
    ASSERT_TRUE(plug->OpenDesign(User("only.tbx"), false));
    // With one entry, index 0 plus or minus one wraps to 0 again. The rename makes the reload
    // visible: a step that did nothing would leave the name "edited".
    for (const int direction : {+1, -1})
    {
        Rename("edited");
        plug->StepPreset(direction); // no editor: nothing is asked
        EXPECT_EQ(WorkingName(), "only");
        EXPECT_FALSE(plug->dirty);
    }
}

TEST_F(PresetBrowsing, StepsFromTheRememberedIndexWhenTheActiveFileIsGone)
{
    WriteUserPresets({"a", "b", "c", "d"});
    ASSERT_TRUE(plug->OpenDesign(User("c.tbx"), false));
    ASSERT_EQ(plug->presetIndex, 2u);
    // The plug-in isn't told about the removal, so the step has to read the folder again and can't
    // find the active path in it.
    std::filesystem::remove(User("c.tbx"));
    // The list is now a, b, d; index 2 is d, one on is a (wrapped).
    plug->StepPreset(+1);
    EXPECT_EQ(WorkingName(), "a");

    ASSERT_TRUE(plug->OpenDesign(User("d.tbx"), false));
    // The index now belongs to the shortened list a, b, d. In the first list "d" was index 3.
    ASSERT_EQ(plug->presetIndex, 2u);
    std::filesystem::remove(User("d.tbx"));
    std::filesystem::remove(User("b.tbx"));
    // List a; index 2 modulo 1 is 0; back one wraps to a again.
    plug->StepPreset(-1);
    EXPECT_EQ(WorkingName(), "a");
}

TEST_F(PresetBrowsing, EmptyListOnlyRefreshes)
{
    plug->presetCollection = PresetCollection::User;
    plug->NewDesign();
    Rename("kept");
    // The editor is open and the design is edited, so a question would be possible here; its
    // absence comes from the empty list.
    OpenEditorWindow();
    plug->StepPreset(+1);
    EXPECT_EQ(WorkingName(), "kept");
    EXPECT_TRUE(plug->presetEntries.empty());
    EXPECT_TRUE(dialogs.MessageBoxes().empty());
}

TEST_F(PresetBrowsing, SwitchingLists)
{
    // The files are written in reverse of the expected list order, so the order can't come from
    // when they were created.
    WriteDesign(Factory("z.tbx"), "Zed");
    WriteDesign(Factory("crunch.tbx"), "Crunch");
    OpenEditorWindow();

    // Already selected: nothing, not even the question.
    plug->presetCollection = PresetCollection::Factory;
    // The edit would trigger the question if the request got that far, and a reload would replace
    // the name.
    Rename("edited");
    plug->RequestPresetCollection(PresetCollection::Factory);
    EXPECT_TRUE(dialogs.MessageBoxes().empty());
    EXPECT_EQ(WorkingName(), "edited");

    // The empty User list starts a new design there.
    dialogs.AnswerMessageBox(EMsgBoxResult::NO);
    plug->RequestPresetCollection(PresetCollection::User);
    EXPECT_EQ(plug->presetCollection, PresetCollection::User);
    EXPECT_EQ(WorkingName(), "Untitled");
    EXPECT_EQ(plug->currentDesignPath, "");

    // The Factory list loads its first entry: Crunch, the embedded "Tubrix default", Zed.
    plug->RequestPresetCollection(PresetCollection::Factory);
    EXPECT_EQ(plug->presetCollection, PresetCollection::Factory);
    EXPECT_EQ(WorkingName(), "Crunch");
    EXPECT_TRUE(plug->activePresetIsFactory);
    ASSERT_EQ(plug->presetEntries.size(), 3u);
    // The embedded design sits between the two files because the list is ordered by name, not with
    // files first.
    EXPECT_EQ(plug->presetEntries[1].path, "tubrix-resource://Default.tbx");
}

TEST_F(PresetBrowsing, StepAfterAYesSaveLoadsTheEntryNextToTheEditedOne)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files; // path under the root, design name
        std::string edited;                                     // the preset edited, then stepped from
        std::string newName;                                    // its name after the edit
        std::string saveAs;                                     // the save dialog's answer; empty: no dialog
        std::string expected;
        PresetCollection expectedCollection;
    };
    // In the first case the save makes user/mine.tbx the saved file, which isn't in the Factory
    // list, yet the step must still go from F1 to F2. In the second, the list A, B, C becomes B,
    // C, Z after the save; taking the old index 0 plus one in that new list would give C instead
    // of B.
    const Case cases[] = {
        {"factory preset saved as a user design",
         {{"factory/f1.tbx", "F1"}, {"factory/f2.tbx", "F2"}, {"user/u1.tbx", "U1"}},
         "factory/f1.tbx", "F1 edited", "user/mine.tbx", "F2", PresetCollection::Factory},
        {"user preset renamed past the others",
         {{"user/a.tbx", "A"}, {"user/b.tbx", "B"}, {"user/c.tbx", "C"}},
         "user/a.tbx", "Z", "", "B", PresetCollection::User},
    };
    OpenEditorWindow();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share one root, so files left by the first, such as user/mine.tbx, would
        // otherwise show up in the second one's list.
        std::filesystem::remove_all(root / "factory");
        std::filesystem::remove_all(root / "user");
        std::filesystem::create_directories(root / "factory");
        std::filesystem::create_directories(root / "user");
        for (const auto& [leaf, name] : c.files)
            WriteDesign(root / leaf, name);
        // A fresh script per case lets ScriptUsedUp speak for this case alone: an answer left over
        // means that an expected dialog didn't appear.
        ScriptedDialogs script;
        AnswerFrom(script);
        ASSERT_TRUE(plug->OpenDesign(root / c.edited, false));
        ScanPresetCollection(plug->presetCollection, FactoryFolder(), UserFolder(), plug->presetEntries);
        Rename(c.newName);
        ASSERT_TRUE(plug->dirty);
        // Yes answers the question; the file dialog is scripted just for the factory preset, since
        // the user preset is saved to the path it already has.
        script.AnswerMessageBox(EMsgBoxResult::YES);
        if (!c.saveAs.empty())
            script.AnswerFileDialog(root / c.saveAs);

        plug->StepPreset(+1);

        EXPECT_EQ(WorkingName(), c.expected);
        EXPECT_EQ(plug->presetCollection, c.expectedCollection);
        EXPECT_FALSE(plug->dirty);
        // The edited design must be on disk under the new name: in mine.tbx for the factory case,
        // in a.tbx itself for the user case.
        EXPECT_EQ(NameInFile(root / (c.saveAs.empty() ? c.edited : c.saveAs)), c.newName);
        EXPECT_TRUE(script.ScriptUsedUp());
        // The script ends with this pass of the loop, so the fixture's own dialogs take over again
        // before that.
        AnswerFrom(dialogs);
    }
}

TEST_F(PresetBrowsing, EmbeddedDesignFromTheFactoryList)
{
    WriteDesign(Factory("crunch.tbx"), "Crunch");
    plug->presetCollection = PresetCollection::Factory;
    ScanPresetCollection(PresetCollection::Factory, FactoryFolder(), UserFolder(), plug->presetEntries);
    const int index = EntryNamed("Tubrix default");
    // LoadPreset takes a position in the scanned list, so this pins the position first: Crunch is
    // 0, the embedded design 1.
    ASSERT_EQ(index, 1);
    plug->LoadPreset(PresetCollection::Factory, 1);
    EXPECT_EQ(plug->presetCollection, PresetCollection::Factory);
    EXPECT_TRUE(plug->activePresetIsFactory);
    EXPECT_EQ(plug->activePresetPath, "tubrix-resource://Default.tbx");
    EXPECT_EQ(plug->currentDesignPath, "tubrix-resource://Default.tbx");
    EXPECT_EQ(plug->presetIndex, 1u);
    const PresetBrowserView view =
        MakePresetBrowserView(plug->presetEntries, plug->presetCollection, plug->activePresetIsFactory,
                              plug->activePresetPath, plug->dirty, true, plug->currentDesignPath);
    EXPECT_EQ(view.names, (std::vector<std::string>{"Crunch", "Tubrix default"}));
    EXPECT_TRUE(view.factoryCollection);
    EXPECT_TRUE(view.activePresetFactory);
    // The view counts from one, so plug-in index 1 is shown as 2 of 2.
    EXPECT_EQ(view.selected, 2);
    EXPECT_EQ(view.count, 2);
    // The shown name is the last part of the path, not the design name "Tubrix default". The
    // instance state carries the same short name.
    EXPECT_EQ(view.shownName, "Default.tbx");
    EXPECT_EQ(plug->pluginState.instance.activePresetFilename, "Default.tbx");
}

TEST_F(PresetBrowsing, ChoosingFromTheMenu)
{
    WriteUserPresets({"a", "b"});
    ASSERT_TRUE(plug->OpenDesign(User("a.tbx"), false));
    // Menu indexes count from zero, so 1 is the second entry, and 2 is already out of range for
    // this list of two.
    plug->RequestPresetByIndex(1);
    EXPECT_EQ(WorkingName(), "b");
    // A stale menu: out of range does nothing.
    plug->RequestPresetByIndex(2);
    plug->RequestPresetByIndex(-1);
    EXPECT_EQ(WorkingName(), "b");

    // The chosen file disappears while the question is open: nothing is loaded.
    OpenEditorWindow();
    Rename("b edited");
    ScriptedDialogs deleting;
    AnswerFrom(deleting);
    // No lets the request go on past the question, so it's the missing file that stops the load,
    // and the edited design must survive that.
    deleting.AnswerMessageBox(EMsgBoxResult::NO);
    std::filesystem::remove(User("a.tbx")); // the list the menu showed still holds it
    plug->RequestPresetByIndex(0);
    EXPECT_EQ(WorkingName(), "b edited");
    // The single box is the question itself; the missing file brings up no second message.
    EXPECT_EQ(deleting.MessageBoxes().size(), 1u);
    AnswerFrom(dialogs);
}

TEST_F(PresetBrowsing, NewFromTheFactoryListLandsInTheUserList)
{
    WriteDesign(Factory("crunch.tbx"), "Crunch");
    WriteUserPresets({"a"});
    ASSERT_TRUE(plug->OpenDesign(Factory("crunch.tbx"), false));
    // The opened design is unedited, so no answer has to be scripted for this request.
    plug->RequestNewDesign();
    EXPECT_EQ(plug->presetCollection, PresetCollection::User);
    // The list holds just "a": a new design has no file and so isn't an entry, which is also why
    // nothing is selected below.
    EXPECT_EQ(plug->presetEntries.size(), 1u);
    EXPECT_EQ(plug->currentDesignPath, "");
    const PresetBrowserView view =
        MakePresetBrowserView(plug->presetEntries, plug->presetCollection, plug->activePresetIsFactory,
                              plug->activePresetPath, plug->dirty, true, plug->currentDesignPath);
    EXPECT_FALSE(view.factoryCollection);
    EXPECT_EQ(view.selected, -1);
    EXPECT_EQ(view.shownName, "");
    EXPECT_FALSE(plug->pluginState.instance.factoryCollection);
}

TEST_F(PresetBrowsing, DirtyFollowsTheContent)
{
    WriteUserPresets({"a"});
    ASSERT_TRUE(plug->OpenDesign(User("a.tbx"), false));
    struct Edit
    {
        const char* what;
        std::function<void(Design&)> change;
        bool dirty;
    };
    // The edits build on one another in the same design, so the order of the rows matters. Each
    // "back" or "cleared" row undoes the row before it and must bring the flag down again, which
    // shows that the content is compared with the baseline rather than a change being remembered.
    // For example, knob 3 goes to 51.0 and back to 50.0, the value it was opened with.
    const Edit edits[] = {
        {"rename", [](Design& d) { d.name = "renamed"; }, true},
        {"rename back by hand", [](Design& d) { d.name = "a"; }, false},
        {"description", [](Design& d) { d.description = "new words"; }, true},
        {"description cleared again", [](Design& d) { d.description.clear(); }, false},
        {"one DNA byte", [](Design& d) { d.dna[40] = static_cast<std::uint8_t>(d.dna[40] + 1); }, true},
        {"DNA byte back", [](Design& d) { d.dna[40] = static_cast<std::uint8_t>(d.dna[40] - 1); }, false},
        {"knob", [](Design& d) { d.knobs[3] = 51.0; }, true},
        {"knob back", [](Design& d) { d.knobs[3] = 50.0; }, false},
        {"script", [](Design& d) { d.script = "slider: \"X\""; }, true},
    };
    for (const auto& e : edits)
    {
        SCOPED_TRACE(e.what);
        {
            // The inner block releases designMutex before UpdateDirtyState is called. A std::mutex
            // can't be locked twice by one thread, so the call is left free to take it.
            std::lock_guard<std::mutex> lock(plug->designMutex);
            e.change(plug->pluginState.design);
        }
        plug->UpdateDirtyState();
        EXPECT_EQ(plug->dirty, e.dirty);
        // The instance state has its own copy of the flag, which must change together with the
        // plug-in's.
        EXPECT_EQ(plug->pluginState.instance.presetModified, e.dirty);
    }
}

TEST_F(PresetBrowsing, NoBaselineKeepsTheFlag)
{
    // Without a baseline there's nothing to compare the content with, so the flag stays at the
    // value set here even though the name changes.
    plug->hasBaseline = false;
    plug->dirty = false;
    Rename("anything");
    EXPECT_FALSE(plug->dirty);
}

TEST(PresetBrowserView, SelectionCountAndShownName)
{
    // Two entries share a path on purpose: the selection must settle on the first, while count and
    // names keep both.
    const std::vector<PresetEntry> entries = {{"/u/a.tbx", "A"}, {"/u/b.tbx", "B"}, {"/u/b.tbx", "B again"}};
    struct Case
    {
        const char* what;
        std::string active;
        std::string current;
        int selected;
        std::string shown;
    };
    // The expected selection is the entry's index plus one: /u/b.tbx is found at index 1, giving
    // 2, and the later duplicate at index 2 is not reached. The spelling /u//a.tbx means the same
    // file to the system but doesn't match, because the texts are compared as they stand. The
    // shown name comes from the current path, so a loose file has a name without being selected.
    const Case cases[] = {
        {"first of equal paths", "/u/b.tbx", "/u/b.tbx", 2, "b.tbx"},
        {"no active preset", "", "/x/loose.tbx", -1, "loose.tbx"},
        {"not in the list", "/u/gone.tbx", "/u/gone.tbx", -1, "gone.tbx"},
        {"byte for byte only", "/u//a.tbx", "/u//a.tbx", -1, "a.tbx"},
        {"new design", "", "", -1, ""},
        {"embedded design", "", "tubrix-resource://Default.tbx", -1, "Default.tbx"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const PresetBrowserView view =
            MakePresetBrowserView(entries, PresetCollection::User, false, c.active, true, false, c.current);
        EXPECT_EQ(view.selected, c.selected);
        EXPECT_EQ(view.count, 3);
        EXPECT_EQ(view.shownName, c.shown);
        EXPECT_EQ(view.names, (std::vector<std::string>{"A", "B", "B again"}));
        EXPECT_TRUE(view.modified);
        EXPECT_FALSE(view.folderExists);
        EXPECT_FALSE(view.factoryCollection);
    }
}

TEST(PresetFolders, IsInFolderComparesNormalisedPaths)
{
    struct Case
    {
        const char* path;
        const char* folder;
        bool inside;
    };
    // A file counts as inside when the folder is its direct parent after both paths are
    // normalised: /p/x/../u/a.tbx becomes /p/u/a.tbx and matches, while /p/u/sub/a.tbx is one
    // level too deep. An empty path or folder matches nothing.
    const Case cases[] = {
        {"/p/u/a.tbx", "/p/u", true},
        {"/p/u/a.tbx", "/p/u/", true},
        {"/p//u///a.tbx", "/p/u", true},
        {"/p/u/./a.tbx", "/p/u", true},
        {"/p/x/../u/a.tbx", "/p/u", true},
        {"/p/u/a.tbx", "/p/./x/../u//", true},
        {"/p/u/sub/a.tbx", "/p/u", false},
        {"/p/a.tbx", "/p/u", false},
        {"/p/U/a.tbx", "/p/u", false}, // case-sensitive
        {"/p/u/a.tbx", "", false},
        {"", "/p/u", false},
        {"a.tbx", "/p/u", false},
        {"/p/u\\a.tbx", "/p/u", false}, // a backslash is part of a Linux file name
        {"tubrix-resource://Default.tbx", "/p/u", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " in " + c.folder);
        EXPECT_EQ(IsInFolder(c.path, c.folder), c.inside);
    }
}
} // namespace
