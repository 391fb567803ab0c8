// The six menus through the scripted menu responder: what each holds and what each choice calls.

#include <string>
#include <vector>

#include "editor/dna_presets.h"
#include "editor_fixture.h"

namespace
{
using Items = std::vector<std::string>;

class EditorMenus : public EditorFixture
{
protected:
    // Gives the newest menu as it was when shown, before the choice took effect. A menu must have
    // been shown already, since back() needs an entry.
    const ScriptedMenuResponder::ShownMenu& LastShown()
    {
        EXPECT_FALSE(menus.Shown().empty());
        return menus.Shown().back();
    }
};

// Joins count bytes from first on with commas, the same form as BytesText, so stored bytes can be
// compared with the text in a log line. Bytes(dna, 22, 11) covers bytes 22 to 32.
std::string Bytes(const DnaBytes& dna, int first, int count)
{
    std::string s;
    for (int i = first; i < first + count; ++i)
    {
        if (i > first)
            s += ',';
        s += std::to_string(dna[static_cast<std::size_t>(i)]);
    }
    return s;
}
} // namespace

TEST_F(EditorMenus, PresetsMenuListsTheBrowserAndRequestsByZeroBasedIndex)
{
    TubrixGUIControl& e = Make();
    e.ShowPresetsMenu(10, 10);
    // Before any browser state is set the menu has its header alone, and that header is disabled.
    EXPECT_EQ(LastShown().items, (Items{"FACTORY PRESETS"}));
    EXPECT_EQ(LastShown().enabled, (std::vector<bool>{false}));
    EXPECT_TRUE(TakeLog().empty());

    e.SetPresetBrowserState({"Alpha", "Beta", "Gamma"}, false, false, false, true, 1, 3, "Alpha");
    // The choice is scripted before the menu is opened, because the menu is answered inside the
    // Show call.
    menus.Pick("Gamma");
    e.ShowPresetsMenu(10, 10);
    EXPECT_EQ(LastShown().items, (Items{"USER PRESETS", "Alpha", "Beta", "Gamma"}));
    // The header takes row 0, so Gamma is row 3 of the menu but preset 2 in the callback.
    EXPECT_EQ(TakeLog(), (Items{"requestPresetByIndex 2"}));
    EXPECT_FALSE(e.presetsMenuOpen);

    // Dismissed: nothing called, the flag stays.
    menus.Dismiss();
    e.ShowPresetsMenu(10, 10);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_TRUE(e.presetsMenuOpen);
    // The disabled header cannot be chosen.
    menus.Pick("USER PRESETS");
    e.ShowPresetsMenu(10, 10);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(EditorMenus, PreampDnaMenuHoldsItsItemsForTheSelectedStage)
{
    TubrixGUIControl& e = Make();
    // Stages count from 0 in the code and from 1 in the menu texts, so this one appears as "PREAMP
    // STAGE 2".
    e.selectedStage = 1;
    menus.Dismiss();
    e.ShowPreampDnaMenu(5, 5);
    EXPECT_EQ(LastShown().items, (Items{"PREAMP STAGE 2", "-", "Clone from Stage 1", "Clone from Stage 2",
                                        "Clone from Stage 3", "Clone from Stage 4", "-", "Set preamp stage to", "-",
                                        "Copy DNA", "Paste DNA"}));
    EXPECT_FALSE(LastShown().enabled[0]);
    // The stage is noted when the menu opens, and the menu's actions work on that one.
    EXPECT_EQ(e.dnaMenuStage, 1);
    ASSERT_NE(e.preampPresetMenu, nullptr);
    // Item 7, counting separators too: the header is 0, the first separator 1, the four clone
    // items 2 to 5 and the second separator 6.
    EXPECT_EQ(e.preampDnaMenu.GetItem(7)->GetSubmenu(), e.preampPresetMenu);
    EXPECT_STREQ(e.preampPresetMenu->GetRootTitle(), "Set preamp stage to");
    ASSERT_EQ(e.preampPresetMenu->NItems(), 2);
    EXPECT_STREQ(e.preampPresetMenu->GetItemText(0), "Standard amplifier");
    EXPECT_STREQ(e.preampPresetMenu->GetItemText(1), "Cold Cathode");

    menus.Dismiss();
    e.ShowToneStackDnaMenu(5, 5);
    EXPECT_EQ(LastShown().items, (Items{"Set Tone Stack to", "-", "Copy DNA", "Paste DNA"}));
    ASSERT_NE(e.toneStackPresetMenu, nullptr);
    EXPECT_STREQ(e.toneStackPresetMenu->GetItemText(0), "Default");
    menus.Dismiss();
    e.ShowPowerAmpDnaMenu(5, 5);
    EXPECT_EQ(LastShown().items, (Items{"Set Power Amp to", "-", "Copy DNA", "Paste DNA"}));
    ASSERT_NE(e.powerAmpPresetMenu, nullptr);
    ASSERT_EQ(e.powerAmpPresetMenu->NItems(), 2);
    EXPECT_STREQ(e.powerAmpPresetMenu->GetItemText(1), "Transparent without gain");
    // The three menus were only opened and dismissed, so no callback may have run.
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(EditorMenus, BlockPresetsWriteTheirBytesAndCallTheBlockCallbackOnce)
{
    TubrixGUIControl& e = Make();
    e.selectedStage = 2;
    // Two names form a path: the first opens the submenu and the second picks the item in it.
    menus.Pick(Items{"Set preamp stage to", "Standard amplifier"});
    e.ShowPreampDnaMenu(5, 5);
    // A stage has 11 bytes, so stage 2 starts at byte 22. No script is set, so the effective bytes
    // must follow the design bytes exactly.
    EXPECT_EQ(Bytes(e.designDna, 22, 11), "51,128,153,148,176,38,140,0,140,209,0");
    EXPECT_EQ(Bytes(e.effectiveDna, 22, 11), "51,128,153,148,176,38,140,0,140,209,0");
    EXPECT_EQ(TakeLog(), (Items{"setPreampStageDna 2 51,128,153,148,176,38,140,0,140,209,0"}));
    EXPECT_FALSE(e.preampDnaMenuOpen);
    // The same preset again changes nothing and calls nothing.
    menus.Pick(Items{"Set preamp stage to", "Standard amplifier"});
    e.ShowPreampDnaMenu(5, 5);
    EXPECT_TRUE(TakeLog().empty());

    menus.Pick(Items{"Set Tone Stack to", "Default"});
    e.ShowToneStackDnaMenu(5, 5);
    EXPECT_EQ(TakeLog(), (Items{"setToneStackDna 97,64,97,122,143,143,79,112,84,64,112,97,97,125,97,135"}));
    // The other preset is applied before "Default", so both picks change bytes and both must call
    // back. A pick that changes nothing is silent, as shown for the preamp stage above.
    menus.Pick(Items{"Set Power Amp to", "Transparent without gain"});
    e.ShowPowerAmpDnaMenu(5, 5);
    EXPECT_EQ(TakeLog(), (Items{"setPowerAmpDna 0,255,255,255,255,0,0,102,255,135,153,153,153"}));
    menus.Pick(Items{"Set Power Amp to", "Default"});
    e.ShowPowerAmpDnaMenu(5, 5);
    EXPECT_EQ(TakeLog(), (Items{"setPowerAmpDna 122,230,222,204,179,0,0,54,217,135,107,153,107"}));
    // The power amp block comes last: four stages of 11 bytes fill 0 to 43, the tone stack has 44
    // to 59 and these 13 bytes are 60 to 72.
    EXPECT_EQ(Bytes(e.designDna, 60, 13), "122,230,222,204,179,0,0,54,217,135,107,153,107");
    // Stage 1 bytes untouched by the stage-3 preset.
    EXPECT_EQ(Bytes(e.designDna, 0, 22), Bytes(DnaBytes{}, 0, 22));
}

TEST_F(EditorMenus, CloneCopiesAnotherStageAndNotItsOwn)
{
    EditorStartValues v;
    // Each byte holds its own index, so a copied value tells where it came from.
    for (std::size_t i = 0; i < 73; ++i)
        v.dna[i] = static_cast<std::uint8_t>(i);
    TubrixGUIControl& e = Make(v);
    e.selectedStage = 1;
    menus.Pick("Clone from Stage 2"); // item 3: the stage's own
    e.ShowPreampDnaMenu(5, 5);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(Bytes(e.designDna, 11, 11), "11,12,13,14,15,16,17,18,19,20,21");

    menus.Pick("Clone from Stage 4");
    e.ShowPreampDnaMenu(5, 5);
    // The target stage comes first and the source second, both counted from 0. Stage 3 starts at
    // byte 33, so bytes 11 to 21 now hold 33 to 43.
    EXPECT_EQ(TakeLog(), (Items{"copyPreampStage 1 3"}));
    EXPECT_EQ(Bytes(e.designDna, 11, 11), "33,34,35,36,37,38,39,40,41,42,43");
    EXPECT_EQ(Bytes(e.effectiveDna, 11, 11), "33,34,35,36,37,38,39,40,41,42,43");
    // Cloning equal bytes again calls nothing.
    menus.Pick("Clone from Stage 4");
    e.ShowPreampDnaMenu(5, 5);
    EXPECT_TRUE(TakeLog().empty());
    // The menu acts on the stage it was opened for.
    e.ClonePreampStage(4, 0);
    e.ClonePreampStage(-1, 0);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(EditorMenus, CopyTakesTheEffectiveBytesAndPasteWritesTheDesign)
{
    EditorStartValues v;
    for (std::size_t i = 0; i < 73; ++i)
        v.dna[i] = 10;
    // The script sets byte 44, the first of the tone stack, to 40 percent. That changes only the
    // effective value, 40 * 255 / 100 = 102, while the design byte stays 10. The difference shows
    // which of the two arrays copy and paste use.
    v.script = "slider: \"Tone\"\ndna44 = 40\n";
    v.playerControlValues = {50.0};
    TubrixGUIControl& e = Make(v);
    // The rest of the test needs a script that works, so it stops here with the script's own
    // message if there is an error.
    ASSERT_TRUE(e.userControlScript.error.empty()) << e.userControlScript.error;
    ASSERT_EQ(e.effectiveDna[44], 102); // 40 percent
    menus.Pick("Copy DNA");
    e.ShowToneStackDnaMenu(5, 5);
    // 102 and not 10 in first place: the copy is taken from the effective bytes.
    EXPECT_EQ(host.clipboard, "102 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10");
    EXPECT_TRUE(TakeLog().empty());

    // Pasting it back writes the effective value into the design although the display does not change.
    menus.Pick("Paste DNA");
    e.ShowToneStackDnaMenu(5, 5);
    // Whether a paste changes something is judged by the design bytes. A comparison with the
    // effective bytes would find them equal and drop the paste.
    EXPECT_EQ(e.designDna[44], 102);
    EXPECT_EQ(TakeLog(), (Items{"setToneStackDna 102,10,10,10,10,10,10,10,10,10,10,10,10,10,10,10"}));
    // The same bytes again: nothing.
    menus.Pick("Paste DNA");
    e.ShowToneStackDnaMenu(5, 5);
    EXPECT_TRUE(TakeLog().empty());

    // Pastes that must abort leave everything as it was.
    const std::string sixteen = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16";
    // In order: too few numbers, one too many, a value above 255, a negative value and no number
    // at all.
    const char* bad[] = {"1 2 3", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17", "256 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16",
                         "-1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", "hello"};
    for (const char* text : bad)
    {
        SCOPED_TRACE(text);
        host.PutText(text);
        menus.Pick("Paste DNA");
        e.ShowToneStackDnaMenu(5, 5);
        EXPECT_TRUE(TakeLog().empty());
        // The number texts all have 2 in second place, so a partial write would turn byte 45 from
        // 10 into 2.
        EXPECT_EQ(e.designDna[45], 10);
    }
    // A plus sign, a tab and a closing line break are accepted, so text that has passed through
    // another program can still be pasted.
    host.PutText("+1\t2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\r\n");
    menus.Pick("Paste DNA");
    e.ShowToneStackDnaMenu(5, 5);
    EXPECT_EQ(TakeLog(), (Items{"setToneStackDna 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"}));
    EXPECT_EQ(Bytes(e.designDna, 44, 16), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16");

    // An empty clipboard does nothing.
    host.hasClipboard = false;
    menus.Pick("Paste DNA");
    e.ShowPowerAmpDnaMenu(5, 5);
    EXPECT_TRUE(TakeLog().empty());

    // A preamp paste goes to the stage the menu was opened for.
    e.selectedStage = 3;
    host.PutText("1 1 1 1 1 1 1 1 1 1 1");
    menus.Pick("Paste DNA");
    e.ShowPreampDnaMenu(5, 5);
    EXPECT_EQ(TakeLog(), (Items{"setPreampStageDna 3 1,1,1,1,1,1,1,1,1,1,1"}));
    // Stage 3 covers bytes 33 to 43. Byte 32, the last one of the stage before it, is checked next
    // to catch a write that starts too early.
    EXPECT_EQ(Bytes(e.designDna, 33, 11), "1,1,1,1,1,1,1,1,1,1,1");
    EXPECT_EQ(e.designDna[32], 10);
}

TEST_F(EditorMenus, ScriptMenuActions)
{
    EditorStartValues v;
    v.script = "slider: \"A\"\ngain = x\n";
    TubrixGUIControl& e = Make(v);
    menus.Dismiss();
    e.ShowScriptMenu(1, 1);
    EXPECT_EQ(LastShown().items, (Items{"New blank script", "Copy all", "Paste"}));

    menus.Pick("Copy all");
    e.ShowScriptMenu(1, 1);
    // Make() takes its own copy of the start values, so v.script is still the original text to
    // compare with, line breaks included.
    EXPECT_EQ(host.clipboard, v.script);
    EXPECT_TRUE(TakeLog().empty());

    // Both fields are moved away from the values expected after the reset, so the checks below
    // cannot pass by chance.
    e.scriptEditor.focused = false;
    e.scriptEditor.firstLine = 3;
    menus.Pick("New blank script");
    e.ShowScriptMenu(1, 1);
    // The space at the end belongs to the expected line: LogLine writes it before the empty script
    // text.
    EXPECT_EQ(TakeLog(), (Items{"setUserControlsScript "}));
    EXPECT_EQ(e.scriptEditor.text, "");
    EXPECT_EQ(e.scriptEditor.caret, 0u);
    EXPECT_TRUE(e.scriptEditor.focused);
    EXPECT_EQ(e.scriptEditor.firstLine, 0);

    // The script is empty at this point, so inserting at the caret and replacing the text give the
    // same result here.
    host.PutText("master = x");
    menus.Pick("Paste");
    e.ShowScriptMenu(1, 1);
    EXPECT_EQ(e.scriptEditor.text, "master = x");
    EXPECT_EQ(TakeLog(), (Items{"setUserControlsScript master = x"}));
}

TEST_F(EditorMenus, PlotMenuLoadsShowsHidesAndRemovesAReference)
{
    TubrixGUIControl& e = Make();
    menus.Dismiss();
    e.ShowPlotMenu(PlotId::ToneStack, 3, 3);
    EXPECT_EQ(LastShown().items, (Items{"Copy dataset to clipboard", "Load reference dataset"}));
    // The tone stack is plot 2, the index its reference data and shown flag also use below.
    EXPECT_EQ(e.plotMenuPlot, 2);

    const std::string path = ::testing::TempDir() + "menu_reference.csv";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The file has a heading row and descending x values. The heading must be skipped and the
        // points sorted by x with each y kept beside its x: (20,1), (10,2) become x 10, 20 and y
        // 2, 1.
        std::fputs("x,y\n20,1\n10,2\n", f);
        // Closed before the menu runs, so the buffered text is on disk when the editor reads the
        // file.
        std::fclose(f);
    }
    dialogs.AnswerFileDialog(path);
    menus.Pick("Load reference dataset");
    e.ShowPlotMenu(PlotId::ToneStack, 3, 3);
    ASSERT_EQ(dialogs.FileDialogs().size(), 1u);
    EXPECT_EQ(dialogs.FileDialogs()[0].extension, "csv txt tsv");
    EXPECT_EQ(dialogs.FileDialogs()[0].action, EFileAction::Open);
    EXPECT_EQ(e.referenceDatasets[2].x, (std::vector<double>{10, 20}));
    EXPECT_EQ(e.referenceDatasets[2].y, (std::vector<double>{2, 1}));
    EXPECT_TRUE(e.referenceShown[2]);

    menus.Pick("Hide reference dataset");
    e.ShowPlotMenu(PlotId::ToneStack, 3, 3);
    // The hide and remove items exist only once a reference is loaded. The list still says "Hide"
    // because it is the menu as it was when the choice was made.
    EXPECT_EQ(LastShown().items, (Items{"Copy dataset to clipboard", "Load reference dataset",
                                        "Hide reference dataset", "Remove reference dataset"}));
    EXPECT_FALSE(e.referenceShown[2]);
    menus.Dismiss();
    e.ShowPlotMenu(PlotId::ToneStack, 3, 3);
    EXPECT_EQ(LastShown().items[2], "Show reference dataset");

    // Copy: the reference is hidden, so the export has the four tone curves only.
    menus.Pick("Copy dataset to clipboard");
    e.ShowPlotMenu(PlotId::ToneStack, 3, 3);
    // The curves have no points here, so each one leaves just its heading and an empty line.
    EXPECT_EQ(host.clipboard, "# TONE_0\n\n# TONE_100\n\n# TONE_50\n\n# TONE_CURRENT\n\n");

    menus.Pick("Remove reference dataset");
    e.ShowPlotMenu(PlotId::ToneStack, 3, 3);
    EXPECT_TRUE(e.referenceDatasets[2].x.empty());
    EXPECT_TRUE(e.referenceDatasets[2].y.empty());
    // Removing sets the flag back to true although the reference had been hidden.
    EXPECT_TRUE(e.referenceShown[2]);
    menus.Dismiss();
    e.ShowPlotMenu(PlotId::ToneStack, 3, 3);
    EXPECT_EQ(LastShown().items.size(), 2u);
    // Reference data stays inside the editor; none of these steps reaches a callback.
    EXPECT_TRUE(TakeLog().empty());
    std::remove(path.c_str());
}

TEST_F(EditorMenus, ABadReferenceFileShowsItsMessageAndKeepsTheOldDataset)
{
    TubrixGUIControl& e = Make();
    // A small dataset that is hidden, so the checks can show that a failed load changes neither
    // the points nor the flag.
    e.referenceDatasets[0].x = {1, 2};
    e.referenceDatasets[0].y = {3, 4};
    e.referenceShown[0] = false;
    const std::string path = ::testing::TempDir() + "menu_bad_reference.csv";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // One point is below the minimum of two, so the load is refused although the line itself
        // can be read.
        std::fputs("1,2\n", f);
        std::fclose(f);
    }
    dialogs.AnswerFileDialog(path);
    menus.Pick("Load reference dataset");
    e.ShowPlotMenu(PlotId::PreampLinear, 3, 3);
    // The count is asserted because the next lines index the list.
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text, "A reference dataset must contain at least two numeric x,y points.");
    EXPECT_EQ(dialogs.MessageBoxes()[0].caption, "Tubrix plot reference");
    EXPECT_EQ(e.referenceDatasets[0].x, (std::vector<double>{1, 2}));
    EXPECT_FALSE(e.referenceShown[0]);

    // A cancelled dialog is silent.
    dialogs.CancelFileDialog();
    menus.Pick("Load reference dataset");
    e.ShowPlotMenu(PlotId::PreampLinear, 3, 3);
    EXPECT_EQ(dialogs.MessageBoxes().size(), 1u);

    // A relative name is joined to its folder.
    e.OnReferenceDatasetChosen(PlotId::PowerAmpLinear, WDL_String("menu_bad_reference.csv"),
                               WDL_String(::testing::TempDir()));
    ASSERT_EQ(dialogs.MessageBoxes().size(), 2u);
    EXPECT_EQ(dialogs.MessageBoxes()[1].text, "A reference dataset must contain at least two numeric x,y points.");
    std::remove(path.c_str());

    // A clipboard that refuses the text is reported.
    host.refuseClipboard = true;
    e.CopyPlotDatasetToClipboard(PlotId::PowerAmpLinear);
    ASSERT_EQ(dialogs.MessageBoxes().size(), 3u);
    EXPECT_EQ(dialogs.MessageBoxes()[2].text, "Could not copy the plot dataset to the clipboard.");
    EXPECT_EQ(dialogs.MessageBoxes()[2].caption, "Tubrix");
}

TEST(EditorMenusDetached, NothingOpensWithoutADrawingContext)
{
    EditorCallbacks callbacks;
    int calls = 0;
    // The control is never attached, so it has no context to open a menu in. Only this callback is
    // set, and the counter shows whether a preset was requested all the same.
    callbacks.requestPresetByIndex = [&](int) { ++calls; };
    auto e = MakeTubrixGUIControl(IRECT(0, 0, 1392, 783), std::move(callbacks), EditorStartValues{});
    e->ShowPresetsMenu(1, 1);
    e->ShowPlotMenu(PlotId::ToneStack, 1, 1);
    EXPECT_FALSE(e->presetsMenuOpen);
    // No items at all: the call returns before the menu is filled, not just before it is shown.
    EXPECT_EQ(e->presetsMenu.NItems(), 0);
    // -1 means that the plot menu has not been opened for a plot.
    EXPECT_EQ(e->plotMenuPlot, -1);
    // Copy and paste reach the clipboard through the context, so without one they must return
    // quietly.
    e->CopyDnaBlock(44, 16);
    e->PasteDnaBlock(44, 16, kDnaBlockToneStack);
    EXPECT_EQ(calls, 0);
}
