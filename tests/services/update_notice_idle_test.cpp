// The idle tick shows the update notice only through an open editor window.
#include "design_handling_fixture.h"
#include "plugin/update_check.h"

namespace
{
class UpdateNoticeIdle : public DesignHandlingTest
{
protected:
    void TearDown() override
    {
        UpdateCheckData& data = TheUpdateCheckData();
        {
            std::lock_guard<std::mutex> lock(data.updateMutex);
            data.updateAvailable = false;
            data.latestVersion.clear();
            data.lastNoticeDate.clear();
        }
        data.done.store(false);
        data.noticeShown.store(false);
        DesignHandlingTest::TearDown();
    }
};

TEST_F(UpdateNoticeIdle, WaitsForAnOpenEditorThenShowsOnce)
{
    UpdateCheckData& data = TheUpdateCheckData();
    StopUpdateCheck(); // the plug-in's own check has ended, so nothing overwrites the staged answer
    {
        std::lock_guard<std::mutex> lock(data.updateMutex);
        data.updateAvailable = true;
        data.latestVersion = "1.0.4";
        data.lastNoticeDate.clear();
    }
    data.noticeShown.store(false);
    data.done.store(true);

    plug->TickIdle();
    EXPECT_TRUE(dialogs.MessageBoxes().empty());
    EXPECT_FALSE(data.noticeShown.load());

    OpenEditorWindow();
    plug->TickIdle();
    plug->TickIdle();
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].caption, "Update available");
    // The date went to the settings file in the temporary data folder.
    EXPECT_NE(ReadWholeFile(root / "data/Brenvale.Tubrix.settings.json").find("lastUpdateNoticeDate"),
              std::string::npos);
}
} // namespace
