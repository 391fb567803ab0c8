// Opening, saving and creating designs: paths, preset selection, baseline and error boxes.
#include <cmath>

#include "design_handling_fixture.h"
#include "design/design_json.h"
#include "platform/system/file_replace.h"
#include "plugin/design_handling.h"

namespace
{
// Drives the plug-in's open, save and new-design methods against real files in temporary folders.
// Each test writes the designs it needs into the user, factory or loose-file folder, queues dialog
// answers where one is expected, makes the call and then compares the working design, the
// baseline, the stored paths and the dialog log. The state these calls share is the plug-in's own:
// current path, active preset, list, last folder and dirty flag. The class adds nothing to its
// base and only gives the tests a suite name of their own.
class DesignOpenSave : public DesignHandlingTest
{
};

// The cases run one after another on the same instance, so each open starts from the state the
// case before it left behind.
TEST_F(DesignOpenSave, OpenSelectsTheListOfTheFilesFolder)
{
    WriteDesign(User("a.tbx"), "Alpha");
    WriteDesign(User("b.tbx"), "Beta");
    WriteDesign(Factory("f.tbx"), "Fact");
    WriteDesign(Elsewhere("loose.tbx"), "Loose");
    // This needs a file system that tells letter case apart. On one that does not, USER and user
    // are the same folder and the write below would replace Beta.
    std::filesystem::create_directories(root / "USER");
    WriteDesign(root / "USER/b.tbx", "Other case");

    // currentPath takes the preset entry's spelling when one matches, while lastFolder keeps the
    // spelling that was opened, up to and including its last separator. For example, user//b.tbx
    // gives the path user/b.tbx but the folder user//.
    struct Case
    {
        const char* what;
        std::string path;
        std::string name;
        PresetCollection collection;
        std::string activePath; // expected activePresetPath, also currentDesignPath when not empty
        bool activeFactory;
        std::string currentPath;
        std::string lastFolder;
    };
    const Case cases[] = {
        {"user preset", User("b.tbx"), "Beta", PresetCollection::User, User("b.tbx"), false, User("b.tbx"),
         UserFolder() + "/"},
        {"factory preset", Factory("f.tbx"), "Fact", PresetCollection::Factory, Factory("f.tbx"), true,
         Factory("f.tbx"), FactoryFolder() + "/"},
        {"loose file", Elsewhere("loose.tbx"), "Loose", PresetCollection::User, "", false, Elsewhere("loose.tbx"),
         (root / "elsewhere") + "/"},
        // Another spelling of the same path finds the entry and takes the entry's spelling.
        {"doubled separators", root / "user//b.tbx", "Beta", PresetCollection::User, User("b.tbx"), false,
         User("b.tbx"), UserFolder() + "//"},
        {"dot elements", root / "elsewhere/../user/./b.tbx", "Beta", PresetCollection::User, User("b.tbx"), false,
         User("b.tbx"), (root / "elsewhere/../user/.") + "/"},
        {"folder in other letter case", root / "USER/b.tbx", "Other case", PresetCollection::User, "", false,
         root / "USER/b.tbx", (root / "USER") + "/"},
        {"embedded design", "tubrix-resource://Default.tbx", "Tubrix default", PresetCollection::User, "", false,
         "tubrix-resource://Default.tbx", "(unchanged)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The embedded design has no folder on disk, so its case expects this marker to survive.
        // In the other cases the open has to overwrite it.
        plug->lastFolder = "(unchanged)";
        // Any value but 0 works here: a design without an active preset must end with index 0, and
        // that has to come from the open.
        plug->presetIndex = 7;
        // No case expects this name, so a matching working name proves that the file's content
        // replaced the edit.
        Rename("edited before the open");
        ASSERT_TRUE(plug->OpenDesign(c.path, true));
        EXPECT_EQ(WorkingName(), c.name);
        EXPECT_EQ(BaselineName(), c.name);
        EXPECT_TRUE(plug->hasBaseline);
        EXPECT_FALSE(plug->dirty);
        EXPECT_EQ(plug->presetCollection, c.collection);
        EXPECT_EQ(plug->activePresetPath, c.activePath);
        EXPECT_EQ(plug->activePresetIsFactory, c.activeFactory);
        EXPECT_EQ(plug->currentDesignPath, c.currentPath);
        EXPECT_EQ(plug->lastFolder, c.lastFolder);
        if (c.activePath.empty())
        {
            EXPECT_EQ(plug->presetIndex, 0u);
        }
        else
        {
            ASSERT_LT(plug->presetIndex, plug->presetEntries.size());
            EXPECT_EQ(plug->presetEntries[plug->presetIndex].path, c.activePath);
        }
        // The instance state follows for the host.
        const InstanceState& s = plug->pluginState.instance;
        EXPECT_EQ(s.factoryCollection, c.collection == PresetCollection::Factory);
        EXPECT_EQ(s.activePresetFactory, c.activeFactory);
        // The instance state keeps only the file name of a preset, such as b.tbx, next to the list
        // flag, but the full text of the current path.
        EXPECT_EQ(s.activePresetFilename, c.activePath.empty() ? "" : std::filesystem::path(c.activePath).filename().string());
        EXPECT_EQ(s.currentDesignPath, c.currentPath);
        EXPECT_FALSE(s.presetModified);
        EXPECT_TRUE(s.hasPresetBaseline);
        EXPECT_EQ(s.presetBaseline.name, c.name);
    }
    EXPECT_TRUE(dialogs.MessageBoxes().empty());
}

// Stored player values are matched to the controls by position: missing ones get defaults, surplus
// ones are cut off, and the rest are brought into the control's range.
TEST_F(DesignOpenSave, OpenFitsOrDropsThePlayerValues)
{
    // Three controls in order: a slider, a switch with four positions and a slider. Their defaults
    // are 50, 0 and 50; a slider value runs from 0 to 100 and the switch from 0 to 3.
    const std::string script = "slider: \"Gain\"\ngain = x\n"
                               "switch,4: \"Mode\", \"A\", \"B\", \"C\", \"D\"\npreamp3 = 1, 1, 0, 0\n"
                               "slider: \"Volume\"\nmaster = x";
    struct Case
    {
        const char* what;
        std::string script;
        std::vector<double> stored;
        std::vector<double> fitted;
    };
    // In the clamped case 130 becomes 100, 2.5 rounds to switch position 3 and -4 becomes 0. A
    // switch value of 7 stops at 3, the last position. A script that does not compile has no
    // controls to fit to, so its values are dropped.
    const Case cases[] = {
        {"none stored", script, {}, {50.0, 0.0, 50.0}},
        {"one stored", script, {20.0}, {20.0, 0.0, 50.0}},
        {"clamped and rounded", script, {130.0, 2.5, -4.0}, {100.0, 3.0, 0.0}},
        {"switch above its positions", script, {10.0, 7.0, 90.0}, {10.0, 3.0, 90.0}},
        {"more values than controls", script, {10.0, 1.0, 90.0, 5.0}, {10.0, 1.0, 90.0}},
        {"script with an error", "slider \"Gain\"\ngain = x", {10.0, 20.0}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteDesign(Elsewhere("values.tbx"), NamedDesign("Values", c.script, c.stored));
        ASSERT_TRUE(plug->OpenDesign(Elsewhere("values.tbx"), true));
        // The fitted values must reach the instance state, the working design and the baseline
        // alike. Otherwise the dirty check below could take the fitting itself for a user's edit.
        EXPECT_EQ(plug->pluginState.instance.playerControlValues, c.fitted);
        EXPECT_EQ(plug->pluginState.design.playerControlValues, c.fitted);
        EXPECT_EQ(plug->baselineDesign.playerControlValues, c.fitted);
        plug->UpdateDirtyState();
        EXPECT_FALSE(plug->dirty);
    }
}

TEST_F(DesignOpenSave, OpenSetsTheTrimsAndClearsTheControllerFlags)
{
    Design d = NamedDesign("Trims");
    // Trims are stored in decibels and applied as factors of 10^(dB/20), so 20 dB becomes 10 and
    // -40 dB becomes 0.01.
    d.inputGainDb = 20.0;
    d.outputGainDb = -40.0;
    WriteDesign(Elsewhere("trims.tbx"), d);
    plug->midiCC.SetReceived(7);
    // Remembered so that the check after the open can show that the gain in use has not moved yet.
    const double playingIn = plug->inputTrimGain.load();
    ASSERT_TRUE(plug->OpenDesign(Elsewhere("trims.tbx"), false));
    // The trims travel with the design's snapshot: the old design keeps playing at its own trims until
    // the audio thread takes the new one, muted.
    ASSERT_NE(plug->pendingSnapshot.load(), nullptr);
    EXPECT_NEAR(plug->pendingSnapshot.load()->inputTrimGain, 10.0, 1e-12);
    EXPECT_NEAR(plug->pendingSnapshot.load()->outputTrimGain, 0.01, 1e-15);
    EXPECT_TRUE(plug->pendingSnapshot.load()->structuralChange);
    EXPECT_EQ(plug->inputTrimGain.load(), playingIn);
    EXPECT_FALSE(plug->midiCC.Received(7));
    std::vector<double> in(64, 0.0), outL(64), outR(64);
    double* ins[] = {in.data()};
    double* outs[] = {outL.data(), outR.data()};
    plug->SetChannelConnections(1, 2);
    // Processing a block plays the audio thread's part: it takes the pending snapshot, and only
    // then do the new trims become the current gains.
    plug->ProcessBlock(ins, outs, 64);
    EXPECT_NEAR(plug->inputTrimGain.load(), 10.0, 1e-12);
    EXPECT_NEAR(plug->outputTrimGain.load(), 0.01, 1e-15);

    // A failed open clears them too, and changes nothing else.
    plug->midiCC.SetReceived(9);
    EXPECT_FALSE(plug->OpenDesign(Elsewhere("missing.tbx"), false));
    EXPECT_FALSE(plug->midiCC.Received(9));
    // The block above consumed the earlier snapshot, so a null pointer here means the failed open
    // published none of its own.
    EXPECT_EQ(plug->pendingSnapshot.load(), nullptr);
    EXPECT_NEAR(plug->inputTrimGain.load(), 10.0, 1e-12);
}

TEST_F(DesignOpenSave, FailedOpenChangesNothingAndShowsTheReasonOnlyWhenAsked)
{
    WriteDesign(User("a.tbx"), "Alpha");
    // Well-formed JSON that is still not a loadable design, so the failure comes after the file
    // has been found and read.
    WriteWholeFile(Elsewhere("bad.tbx"), "{\"format\": 1}");
    ASSERT_TRUE(plug->OpenDesign(User("a.tbx"), false));
    // Makes the working name differ from the baseline, so the checks can tell whether a failed
    // open touched either of them.
    Rename("Alpha edited");
    ASSERT_TRUE(plug->dirty);

    struct Case
    {
        const char* what;
        bool editorOpen;
        bool showError;
        std::size_t boxes;
    };
    // The order matters: the editor opened for the second case stays open for the rest, so the
    // case without an editor has to come first. A box needs both an open editor and the request to
    // show the error.
    const Case cases[] = {
        {"no editor", false, true, 0},
        {"editor, preset load", true, false, 0},
        {"editor, open dialog", true, true, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.editorOpen && !plug->GetUI())
            OpenEditorWindow();
        // The box log grows across the cases, so only the difference belongs to this one.
        const std::size_t before = dialogs.MessageBoxes().size();
        EXPECT_FALSE(plug->OpenDesign(Elsewhere("bad.tbx"), c.showError));
        EXPECT_EQ(dialogs.MessageBoxes().size() - before, c.boxes);
        EXPECT_EQ(WorkingName(), "Alpha edited");
        EXPECT_EQ(BaselineName(), "Alpha");
        EXPECT_TRUE(plug->dirty);
        EXPECT_EQ(plug->currentDesignPath, User("a.tbx"));
        EXPECT_EQ(plug->activePresetPath, User("a.tbx"));
        EXPECT_EQ(plug->lastFolder, UserFolder() + "/");
    }
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    const auto& box = dialogs.MessageBoxes()[0];
    Design unused;
    std::string reason;
    // Loading the same file directly yields the loader's own reason, so the expected box text
    // follows its wording.
    ASSERT_FALSE(LoadDesignFile(Elsewhere("bad.tbx"), unused, reason));
    EXPECT_EQ(box.text, "Could not open Tubrix design:\n" + reason);
    EXPECT_EQ(box.caption, "Tubrix");
    EXPECT_EQ(box.type, EMsgBoxType::OK);
}

// The folder is remembered from the dialog, not from a successful open. A direct open that fails
// leaves lastFolder alone, whereas a failed open through the dialog still moves it.
TEST_F(DesignOpenSave, OpenDialogStartsInTheLastFolderAndKeepsTheDialogsFolder)
{
    OpenEditorWindow();
    WriteDesign(Elsewhere("loose.tbx"), "Loose");
    WriteWholeFile(Elsewhere("bad.tbx"), "not json");
    plug->lastFolder = UserFolder() + "/";

    // Answers are queued before the request, because the dialog is already over when the call
    // returns.
    dialogs.AnswerFileDialog(Elsewhere("bad.tbx"));
    plug->RequestOpenDesign();
    ASSERT_EQ(dialogs.FileDialogs().size(), 1u);
    EXPECT_EQ(dialogs.FileDialogs()[0].folder, UserFolder() + "/");
    EXPECT_EQ(dialogs.FileDialogs()[0].fileName, "");
    EXPECT_EQ(dialogs.FileDialogs()[0].action, EFileAction::Open);
    EXPECT_EQ(dialogs.FileDialogs()[0].extension, "tbx");
    // The open failed, yet the folder the dialog reported is remembered.
    EXPECT_EQ(plug->lastFolder, (root / "elsewhere") + "/");
    EXPECT_EQ(dialogs.MessageBoxes().size(), 1u);

    dialogs.CancelFileDialog();
    // A folder that no dialog here reports, so it can only remain if cancelling leaves the field
    // alone.
    plug->lastFolder = "/kept/";
    plug->RequestOpenDesign();
    EXPECT_EQ(plug->lastFolder, "/kept/");

    dialogs.AnswerFileDialog(Elsewhere("loose.tbx"));
    plug->RequestOpenDesign();
    EXPECT_EQ(WorkingName(), "Loose");
    EXPECT_EQ(dialogs.Unanswered(), 0);
}

// No editor window is opened in this test, so there is nothing to show a dialog on and both
// requests must return without reaching the script.
TEST_F(DesignOpenSave, OpenWithoutEditorShowsNoDialog)
{
    plug->RequestOpenDesign();
    plug->SaveDesignAs();
    EXPECT_TRUE(dialogs.FileDialogs().empty());
    EXPECT_TRUE(dialogs.MessageBoxes().empty());
}

TEST_F(DesignOpenSave, SaveWithoutPathAsksInTheUserFolder)
{
    OpenEditorWindow();
    WriteDesign(User("a.tbx"), "Alpha");
    // A new design has no path, which is what turns the plain save below into a request for a file
    // name.
    plug->NewDesign();
    Rename("Fresh");
    dialogs.AnswerFileDialog(User("Fresh")); // typed without the extension
    plug->SaveCurrentDesign();
    ASSERT_EQ(dialogs.FileDialogs().size(), 1u);
    // The proposed file name is the design's name plus the extension.
    EXPECT_EQ(dialogs.FileDialogs()[0].fileName, "Fresh.tbx");
    EXPECT_EQ(dialogs.FileDialogs()[0].folder, UserFolder());
    EXPECT_EQ(dialogs.FileDialogs()[0].action, EFileAction::Save);
    EXPECT_EQ(NameInFile(User("Fresh.tbx")), "Fresh");
    EXPECT_EQ(plug->currentDesignPath, User("Fresh.tbx"));
    EXPECT_EQ(plug->activePresetPath, User("Fresh.tbx"));
    EXPECT_FALSE(plug->activePresetIsFactory);
    EXPECT_EQ(plug->presetCollection, PresetCollection::User);
    // EntryNamed gives -1 for a name that is not in the list, so this also fails when the saved
    // file has not been added to the entries.
    EXPECT_EQ(static_cast<int>(plug->presetIndex), EntryNamed("Fresh"));
    EXPECT_FALSE(plug->dirty);
    EXPECT_EQ(BaselineName(), "Fresh");

    // An empty name proposes ".tbx".
    plug->NewDesign();
    Rename("");
    dialogs.CancelFileDialog();
    plug->SaveCurrentDesign();
    EXPECT_EQ(dialogs.FileDialogs().back().fileName, ".tbx");
}

// Saving over an opened factory preset does nothing at all: no write, no dialog in its place, and
// the edit stays marked as unsaved.
TEST_F(DesignOpenSave, FactoryPresetsAreNeverWrittenOver)
{
    OpenEditorWindow();
    WriteDesign(Factory("f.tbx"), "Fact");
    const std::string before = ReadWholeFile(Factory("f.tbx"));
    ASSERT_TRUE(plug->OpenDesign(Factory("f.tbx"), true));
    Rename("Fact edited");
    plug->SaveCurrentDesign();
    EXPECT_EQ(ReadWholeFile(Factory("f.tbx")), before);
    EXPECT_TRUE(dialogs.FileDialogs().empty());
    EXPECT_TRUE(plug->dirty);
}

TEST_F(DesignOpenSave, SaveAsIntoTheFactoryFolderMakesAFactoryPreset)
{
    OpenEditorWindow();
    // The Factory list is chosen on purpose, to show that it does not move the dialog's starting
    // folder.
    plug->presetCollection = PresetCollection::Factory;
    Rename("Shipped");
    dialogs.AnswerFileDialog(Factory("Shipped.tbx"));
    plug->SaveDesignAs();
    ASSERT_EQ(dialogs.FileDialogs().size(), 1u);
    // The dialog starts in the user's folder; a file put into the factory folder by hand still counts.
    EXPECT_EQ(dialogs.FileDialogs()[0].folder, UserFolder());
    EXPECT_TRUE(plug->activePresetIsFactory);
    EXPECT_EQ(plug->presetCollection, PresetCollection::Factory);
    EXPECT_EQ(plug->activePresetPath, Factory("Shipped.tbx"));
    EXPECT_EQ(static_cast<int>(plug->presetIndex), EntryNamed("Shipped"));

    // From now on SAVE leaves it alone.
    Rename("Shipped again");
    const std::string before = ReadWholeFile(Factory("Shipped.tbx"));
    plug->SaveCurrentDesign();
    EXPECT_EQ(ReadWholeFile(Factory("Shipped.tbx")), before);
    // The count is still the one from SAVE AS, so the second save neither wrote the file nor asked
    // for another place.
    EXPECT_EQ(dialogs.FileDialogs().size(), 1u);

    // SAVE AS in the User list starts in the user folder.
    plug->presetCollection = PresetCollection::User;
    dialogs.CancelFileDialog();
    plug->SaveDesignAs();
    EXPECT_EQ(dialogs.FileDialogs().back().folder, UserFolder());
}

TEST_F(DesignOpenSave, SaveToItsOwnPathKeepsLooseFilesLooseAndPresetsActive)
{
    WriteDesign(User("a.tbx"), "Alpha");
    WriteDesign(User("b.tbx"), "Beta");
    WriteDesign(Elsewhere("loose.tbx"), "Loose");

    // A loose file is saved back to its own path without becoming a preset, so the active preset
    // path stays empty.
    ASSERT_TRUE(plug->OpenDesign(Elsewhere("loose.tbx"), false));
    Rename("Loose 2");
    plug->SaveCurrentDesign();
    EXPECT_EQ(NameInFile(Elsewhere("loose.tbx")), "Loose 2");
    EXPECT_EQ(plug->activePresetPath, "");
    EXPECT_FALSE(plug->dirty);

    ASSERT_TRUE(plug->OpenDesign(User("b.tbx"), false));
    // The list is ordered by design name, not by file name. With Alpha and Beta, b.tbx is at index
    // 1; renamed to Aardvark it moves to 0, and presetIndex has to follow the file there.
    Rename("Aardvark"); // sorts first once saved
    plug->SaveCurrentDesign();
    EXPECT_EQ(NameInFile(User("b.tbx")), "Aardvark");
    EXPECT_EQ(plug->activePresetPath, User("b.tbx"));
    EXPECT_EQ(plug->presetIndex, 0u);
    EXPECT_EQ(plug->presetEntries[0].path, User("b.tbx"));
    EXPECT_FALSE(plug->dirty);
}

// Saving a preset outside the preset folders ends its link to the list: the copy becomes the
// current file and no preset is active.
TEST_F(DesignOpenSave, SaveElsewhereLeavesThePreset)
{
    OpenEditorWindow();
    WriteDesign(User("a.tbx"), "Alpha");
    ASSERT_TRUE(plug->OpenDesign(User("a.tbx"), false));
    dialogs.AnswerFileDialog(Elsewhere("copy.tbx"));
    plug->SaveDesignAs();
    EXPECT_EQ(plug->currentDesignPath, Elsewhere("copy.tbx"));
    EXPECT_EQ(plug->activePresetPath, "");
    EXPECT_FALSE(plug->activePresetIsFactory);
    EXPECT_EQ(plug->lastFolder, (root / "elsewhere") + "/");
}

// A current path that is not an absolute file path is never written to directly; saving asks for a
// place instead. The Windows path belongs here because it has no leading slash, so a POSIX system
// would read it as a file name relative to the current folder.
TEST_F(DesignOpenSave, SaveNeverWritesBlindlyToAPathFromElsewhere)
{
    OpenEditorWindow();
    struct Case
    {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"relative path", "Presets/a.tbx"},
        {"resource address", "tubrix-resource://Default.tbx"},
        {"Windows path", "C:\\Users\\u\\Documents\\Tubrix\\Presets\\a.tbx"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        plug->currentDesignPath = c.path;
        // Cleared so that the rule for factory presets, which ends a save without any dialog, does
        // not decide the outcome.
        plug->activePresetIsFactory = false;
        dialogs.CancelFileDialog();
        const std::size_t before = dialogs.FileDialogs().size();
        plug->SaveCurrentDesign();
        ASSERT_EQ(dialogs.FileDialogs().size(), before + 1);
        EXPECT_EQ(dialogs.FileDialogs().back().folder, UserFolder());
        // The dialog was cancelled, so the unusable path stays as it was and is not blanked.
        EXPECT_EQ(plug->currentDesignPath, c.path);
    }
    // A relative path would resolve against the process's working directory, so that is where a
    // stray file would turn up.
    EXPECT_FALSE(std::filesystem::exists("Presets/a.tbx"));
}

TEST_F(DesignOpenSave, FailedSaveKeepsTheFileAndEverything)
{
    OpenEditorWindow();
    WriteDesign(User("a.tbx"), "Alpha");
    ASSERT_TRUE(plug->OpenDesign(User("a.tbx"), false));
    const std::string before = ReadWholeFile(User("a.tbx"));
    {
        std::lock_guard<std::mutex> lock(plug->designMutex);
        // Set directly in the working design under its mutex. The value reaches validation only
        // when the design is saved.
        plug->pluginState.design.knobs[0] = 120.0; // out of range: the design does not validate
    }
    plug->UpdateDirtyState();
    ASSERT_TRUE(plug->dirty);
    plug->SaveCurrentDesign();
    EXPECT_EQ(ReadWholeFile(User("a.tbx")), before);
    EXPECT_TRUE(plug->dirty);
    // The baseline keeps the knob's default of 50 because it moves only when a save succeeds.
    EXPECT_EQ(plug->baselineDesign.knobs[0], 50.0);
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    std::string reason;
    Design invalid = plug->pluginState.design;
    // The validator supplies the expected reason, so the box is checked against the same text the
    // user would get.
    ASSERT_FALSE(ValidateDesign(invalid, reason));
    EXPECT_EQ(dialogs.MessageBoxes()[0].text, "Could not save Tubrix design:\n" + reason);
    EXPECT_EQ(dialogs.MessageBoxes()[0].caption, "Tubrix");
    // A default-constructed directory iterator marks the end, so the distance is the number of
    // entries. One entry means that only a.tbx is there and no partly written file was left beside
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(UserFolder()), {}), 1);
}

TEST_F(DesignOpenSave, SaveThatFailsWhileWritingNeverDestroysTheOldFile)
{
    OpenEditorWindow();
    WriteDesign(User("a.tbx"), "Alpha");
    ASSERT_TRUE(plug->OpenDesign(User("a.tbx"), false));
    const std::string before = ReadWholeFile(User("a.tbx"));
    Rename("Alpha edited");
    // Each round switches on a single fault, so every one of these failures is met on its own.
    for (const FileReplaceFaults faults : {FileReplaceFaults{false, true, false, false},
                                           FileReplaceFaults{false, false, true, false},
                                           FileReplaceFaults{false, false, false, true}})
    {
        SetFileReplaceFaultsForTesting(&faults);
        plug->SaveCurrentDesign();
        // The hook holds a pointer to the loop variable, so it must be cleared before the round
        // ends and the variable goes away.
        SetFileReplaceFaultsForTesting(nullptr);
        EXPECT_EQ(ReadWholeFile(User("a.tbx")), before);
        EXPECT_TRUE(plug->dirty);
        EXPECT_EQ(BaselineName(), "Alpha");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(UserFolder()), {}), 1);
    }
    // One box for each of the three faults: a failed save is reported every time, even when the
    // same edit is tried again.
    ASSERT_EQ(dialogs.MessageBoxes().size(), 3u);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // and leaves the reason after it open.
    for (const auto& box : dialogs.MessageBoxes())
        EXPECT_EQ(box.text.rfind("Could not save Tubrix design:\n", 0), 0u) << box.text;
}

TEST_F(DesignOpenSave, CancelledOrDeclinedSaveDialogChangesNothing)
{
    OpenEditorWindow();
    WriteDesign(User("a.tbx"), "Alpha");
    plug->NewDesign();
    // Differs from the new design's own name, Untitled, so the design is dirty and must still be
    // so after both dialogs.
    Rename("Alpha");
    // Neither a cancelled dialog nor a declined replacement may store its folder, so this marker
    // has to survive both.
    plug->lastFolder = "/kept/";
    dialogs.CancelFileDialog();
    plug->SaveDesignAs();
    dialogs.AnswerFileDialog(User("a.tbx"), false); // exists; the user declines to replace it
    plug->SaveDesignAs();
    EXPECT_TRUE(dialogs.FileDialogs().back().askedToReplace);
    EXPECT_EQ(plug->lastFolder, "/kept/");
    EXPECT_EQ(plug->currentDesignPath, "");
    EXPECT_TRUE(plug->dirty);
}

// A new design replaces what belongs to the design, such as name, script, player values and paths,
// but leaves what belongs to the instance, such as oversampling and the amplifier switch.
TEST_F(DesignOpenSave, NewDesignKeepsInstanceSettingsAndDropsPaths)
{
    // Has a script and a player value, so the checks for both being empty afterwards have
    // something to clear.
    WriteDesign(Factory("f.tbx"), NamedDesign("Fact", "slider: \"Gain\"\ngain = x", {30.0}));
    ASSERT_TRUE(plug->OpenDesign(Factory("f.tbx"), false));
    {
        std::lock_guard<std::mutex> lock(plug->designMutex);
        plug->pluginState.instance.oversampling = 4;
        plug->pluginState.instance.amplifierEnabled = false;
    }
    // The amplifier switch exists twice, in the instance state and as an atomic of the plug-in.
    // Both are turned off so that a reset of either one would show.
    plug->amplifierEnabled.store(false);
    plug->midiCC.SetReceived(3);
    plug->NewDesign();
    EXPECT_EQ(WorkingName(), "Untitled");
    EXPECT_TRUE(plug->pluginState.design.script.empty());
    EXPECT_TRUE(plug->pluginState.instance.playerControlValues.empty());
    EXPECT_EQ(plug->pluginState.instance.oversampling, 4);
    EXPECT_FALSE(plug->pluginState.instance.amplifierEnabled);
    EXPECT_FALSE(plug->amplifierEnabled.load());
    EXPECT_EQ(plug->presetCollection, PresetCollection::Factory); // the caller decides the list
    EXPECT_EQ(plug->currentDesignPath, "");
    EXPECT_EQ(plug->activePresetPath, "");
    EXPECT_FALSE(plug->activePresetIsFactory);
    EXPECT_FALSE(plug->midiCC.Received(3));
    EXPECT_TRUE(plug->hasBaseline);
    EXPECT_FALSE(plug->dirty);
    // Comparing the JSON text covers every field that is written to a file in one step, without
    // listing them here.
    EXPECT_EQ(DesignToJson(plug->baselineDesign), DesignToJson(plug->pluginState.design));
    ASSERT_NE(plug->pendingSnapshot.load(), nullptr);
    EXPECT_EQ(plug->pendingSnapshot.load()->inputTrimGain, 1.0);
    // A new design starts at an input trim of 0 dB, a factor of exactly 1, and an output trim of
    // -60 dB: 10^(-60/20) is 0.001. That power may be off in the last digits, hence the comparison
    // with a small tolerance.
    EXPECT_DOUBLE_EQ(plug->pendingSnapshot.load()->outputTrimGain, 1e-3);
}
} // namespace
