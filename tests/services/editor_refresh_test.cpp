// What design handling writes into an open editor: the design fields and the preset browser.
#include "design_handling_fixture.h"
#include "editor/gui_control_factory.h"

namespace
{
// Checks that opening a design, creating one and switching the preset list push their results into
// an attached editor control. The fixture builds a real control without drawing it and hands the
// plug-in a raw pointer to it. Each test then drives the plug-in and reads the control's public
// fields, so a value that never travels from plug-in to editor shows up as a mismatch.
class EditorRefresh : public DesignHandlingTest
{
protected:
    void SetUp() override
    {
        DesignHandlingTest::SetUp();
        OpenEditorWindow();
        control = MakeTubrixGUIControl(IRECT(0.f, 0.f, 1392.f, 783.f), EditorCallbacks{}, EditorStartValues{});
        plug->editor = control.get();
    }
    void TearDown() override
    {
        // The fixture owns the control and the plug-in only borrows it, so the borrowed pointer is
        // cleared before the control is destroyed. The base teardown then runs with no editor
        // attached.
        plug->editor = nullptr;
        control.reset();
        DesignHandlingTest::TearDown();
    }

    std::unique_ptr<TubrixGUIControl> control;
};

TEST_F(EditorRefresh, OpenedDesignReachesEveryEditorField)
{
    // The script declares two sliders and the design carries one value for each; the second,
    // 130.0, is deliberately too high.
    Design d = NamedDesign("Beta", "slider: \"Gain\"\ngain = x\nslider: \"Volume\"\nmaster = x", {20.0, 130.0});
    d.description = "bright";
    d.dna[5] = 77;
    d.knobs[2] = 61.0;
    d.sections[3] = false;
    d.bypassGainDb[1] = -6.0;
    d.toneStackPosition = 2;
    d.inputGainDb = 12.0;
    d.outputGainDb = -30.0;
    WriteDesign(User("b.tbx"), d);
    WriteDesign(User("a.tbx"), "Alpha");
    {
        std::lock_guard<std::mutex> lock(plug->designMutex);
        plug->pluginState.instance.oversampling = 2;
    }

    ASSERT_TRUE(plug->OpenDesign(User("b.tbx"), true));
    EXPECT_EQ(control->designNameField.text, "Beta");
    EXPECT_EQ(control->designDescriptionField.text, "bright");
    EXPECT_EQ(control->designDna, d.dna);
    EXPECT_EQ(control->designKnobs, d.knobs);
    EXPECT_EQ(control->designSections, d.sections);
    EXPECT_EQ(control->sectionBypassGains, d.bypassGainDb);
    EXPECT_EQ(control->toneStackPosition, 2);
    EXPECT_EQ(control->oversampling, 2); // the instance's factor, untouched by the open
    EXPECT_EQ(control->inputTrimDb, 12.0);
    EXPECT_EQ(control->outputTrimDb, -30.0);
    EXPECT_EQ(control->userControlScript.controls.size(), 2u);
    // 20.0 passes through unchanged while the stored 130.0 arrives as 100.0, so the editor gets
    // values already limited to the slider's range.
    EXPECT_EQ(control->playerControlValues, (std::vector<double>{20.0, 100.0}));

    const PresetBrowserState& browser = control->presetBrowser;
    // b.tbx was written first, yet Alpha leads: the list order doesn't follow the order of
    // writing.
    EXPECT_EQ(browser.names, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_FALSE(browser.factoryCollection);
    EXPECT_FALSE(browser.activePresetFactory);
    EXPECT_FALSE(browser.modified);
    EXPECT_TRUE(browser.folderExists);
    // The selection counts from 1: Beta has index 1 in names and is reported as 2. The shown name
    // is the file's name, not the design's.
    EXPECT_EQ(browser.selected, 2);
    EXPECT_EQ(browser.count, 2);
    EXPECT_EQ(browser.shownName, "b.tbx");

    Rename("Beta 2");
    EXPECT_TRUE(control->presetBrowser.modified);
}

TEST_F(EditorRefresh, NewDesignAndMissingFolders)
{
    plug->factoryFolder = root / "no-such-factory-folder";
    plug->RequestPresetCollection(PresetCollection::User); // empty user list: a new design
    EXPECT_EQ(control->designNameField.text, "Untitled");
    EXPECT_TRUE(control->playerControlValues.empty());
    EXPECT_TRUE(control->presetBrowser.folderExists);
    EXPECT_EQ(control->presetBrowser.count, 0);
    // With no entries the selection is -1 rather than 0, and the shown name is empty.
    EXPECT_EQ(control->presetBrowser.selected, -1);
    EXPECT_EQ(control->presetBrowser.shownName, "");

    // The factory list without its folder holds only the embedded design.
    plug->RequestPresetCollection(PresetCollection::Factory);
    EXPECT_FALSE(control->presetBrowser.folderExists);
    EXPECT_TRUE(control->presetBrowser.factoryCollection);
    EXPECT_TRUE(control->presetBrowser.activePresetFactory);
    EXPECT_EQ(control->presetBrowser.names, std::vector<std::string>{"Tubrix default"});
    // The embedded design is the first entry, hence 1 in the same counting from 1.
    EXPECT_EQ(control->presetBrowser.selected, 1);
    EXPECT_EQ(control->presetBrowser.shownName, "Default.tbx");
    EXPECT_EQ(control->designNameField.text, "Tubrix default");
}
} // namespace
