// Opening and saving hold the one design size limit: a design that could not be written back is not
// opened, and one that could not be read back is not saved; both say so in a box.
#include "design_handling_fixture.h"
#include "design/design_json.h"

namespace
{
class DesignSizeLimitHandling : public DesignHandlingTest
{
protected:
    static Design DescribedTo(Design d, std::size_t bytes)
    {
        d.description.clear();
        d.description.assign(bytes - DesignFileBytesAtMost(d), 'x');
        return d;
    }
};

TEST_F(DesignSizeLimitHandling, ADesignWhoseFittedValuesOutgrowTheLimitIsNotOpened)
{
    OpenEditorWindow();
    const std::string script = "slider: \"Gain\"\ngain = x\nslider: \"Volume\"\nmaster = x";
    // Stored with both values it is at the limit. The other, stored without values, is at the limit too,
    // until the open gives its two sliders their values.
    const Design full = DescribedTo(NamedDesign("Full", script, {10.0, 20.0}), kMaxDesignFileBytes);
    const Design bare = DescribedTo(NamedDesign("Bare", script, {}), kMaxDesignFileBytes);
    WriteDesign(Elsewhere("full.tbx"), full);
    WriteDesign(Elsewhere("bare.tbx"), bare);

    ASSERT_TRUE(plug->OpenDesign(Elsewhere("full.tbx"), true));
    EXPECT_EQ(WorkingName(), "Full");
    EXPECT_FALSE(plug->OpenDesign(Elsewhere("bare.tbx"), true));
    EXPECT_EQ(WorkingName(), "Full");
    EXPECT_EQ(plug->currentDesignPath, Elsewhere("full.tbx"));
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text, std::string("Could not open Tubrix design:\n") + kDesignTooLargeText);
}

TEST_F(DesignSizeLimitHandling, SavingADesignOverTheLimitWritesNothingAndSaysSo)
{
    OpenEditorWindow();
    WriteDesign(User("a.tbx"), "Alpha");
    ASSERT_TRUE(plug->OpenDesign(User("a.tbx"), false));
    const std::string before = ReadWholeFile(User("a.tbx"));
    {
        std::lock_guard<std::mutex> lock(plug->designMutex);
        plug->pluginState.design = DescribedTo(plug->pluginState.design, kMaxDesignFileBytes + 1);
    }
    plug->UpdateDirtyState();
    EXPECT_FALSE(plug->SaveDesign(User("a.tbx")));
    EXPECT_FALSE(plug->SaveDesign(User("b.tbx")));
    EXPECT_EQ(ReadWholeFile(User("a.tbx")), before);
    EXPECT_FALSE(std::filesystem::exists(User("b.tbx")));
    EXPECT_TRUE(plug->dirty);
    ASSERT_EQ(dialogs.MessageBoxes().size(), 2u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text, std::string("Could not save Tubrix design:\n") + kDesignTooLargeText);
}
} // namespace
