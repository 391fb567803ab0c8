// The dialog contract shared by every implementation, as the scripted one keeps it.
#include <gtest/gtest.h>

#include "platform/dialogs/scripted_dialogs.h"
#include "temp_folder.h"

namespace
{
// These tests pin down the dialog rules with no window open: how a save path gets its extension,
// what folder a path yields, and how scripted answers are consumed. Answers are queued on a
// ScriptedDialogs object before the call, the result arrives through a completion callback, and
// the object logs each dialog shown for checking afterwards.
TEST(DialogHelpers, SaveExtensionAndFolder)
{
    struct Case
    {
        const char* path;
        const char* saved;
    };
    // The extension is added unless the file name already ends in exactly ".tbx" after some other
    // text; a dot in a folder name doesn't count.
    const Case cases[] = {
        {"/a/b/Clean", "/a/b/Clean.tbx"},
        {"/a/b/Clean.tbx", "/a/b/Clean.tbx"},
        {"/a/b/Clean.TBX", "/a/b/Clean.TBX.tbx"}, // the extension is compared exactly
        {"/a/b/Clean.tbx.bak", "/a/b/Clean.tbx.bak.tbx"},
        {"/a/b/.tbx", "/a/b/.tbx.tbx"}, // a leading dot only: no extension yet
        {"/a.tbx/Clean", "/a.tbx/Clean.tbx"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(WithSaveExtension(c.path, "tbx"), c.saved);
    }
    // The folder keeps its trailing slash, and a bare file name gives an empty one.
    EXPECT_EQ(DialogFolderOf("/a/b/Clean.tbx"), "/a/b/");
    EXPECT_EQ(DialogFolderOf("Clean.tbx"), "");
}

TEST(ScriptedDialogs, MessageBoxesAnswerInOrderAndRunTheirCompletionFirst)
{
    ScriptedDialogs dialogs;
    dialogs.AnswerMessageBox(EMsgBoxResult::NO);
    std::vector<EMsgBoxResult> seen;
    const auto answer = dialogs.ShowMessageBox("Question?", "Caption", EMsgBoxType::YESNOCANCEL,
                                               [&](EMsgBoxResult r) { seen.push_back(r); });
    EXPECT_EQ(answer, EMsgBoxResult::NO);
    // The callback has received the answer by the time the call returns, so a caller may rely on
    // either.
    EXPECT_EQ(seen, std::vector<EMsgBoxResult>{EMsgBoxResult::NO});
    // Nothing scripted: a cancel, counted.
    EXPECT_EQ(dialogs.ShowMessageBox("Again?", "Caption", EMsgBoxType::YESNOCANCEL, {}), EMsgBoxResult::CANCEL);
    EXPECT_EQ(dialogs.Unanswered(), 1);
    // The unanswered box is logged as well, and its empty callback was accepted.
    ASSERT_EQ(dialogs.MessageBoxes().size(), 2u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text, "Question?");
}

TEST(ScriptedDialogs, FileDialogsKeepTheOpenAndSaveRules)
{
    TempFolder folder;
    WriteWholeFile(folder / "Existing.tbx", "{}");
    struct Case
    {
        const char* what;
        EFileAction action;
        std::string answer;
        bool cancel;
        bool replace;
        std::string chosen;
        bool askedToReplace;
    };
    // Opening a missing file ends like a cancel. When saving, the extension is added before the
    // check for an existing file: "Existing" becomes "Existing.tbx", which exists, so the replace
    // question comes up. Declining it also gives an empty choice.
    const Case cases[] = {
        {"open an existing file", EFileAction::Open, folder / "Existing.tbx", false, true, folder / "Existing.tbx", false},
        {"open a missing file", EFileAction::Open, folder / "Missing.tbx", false, true, "", false},
        {"open cancelled", EFileAction::Open, "", true, true, "", false},
        {"save a new name", EFileAction::Save, folder / "New", false, true, folder / "New.tbx", false},
        {"save over, confirmed", EFileAction::Save, folder / "Existing", false, true, folder / "Existing.tbx", true},
        {"save over, declined", EFileAction::Save, folder / "Existing.tbx", false, false, "", true},
        {"save cancelled", EFileAction::Save, "", true, true, "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptedDialogs dialogs;
        if (c.cancel)
            dialogs.CancelFileDialog();
        else
            dialogs.AnswerFileDialog(c.answer, c.replace);
        // The start value tells "called with an empty name" apart from "not called": a cancelled
        // dialog must still run the callback.
        std::string gotName = "unset";
        std::string gotFolder = "unset";
        dialogs.PromptForFile("Proposed.tbx", folder.Path().string(), c.action, "tbx",
                              [&](const std::string& name, const std::string& dir) {
                                  gotName = name;
                                  gotFolder = dir;
                              });
        EXPECT_EQ(gotName, c.chosen);
        // On success the folder is passed with a trailing slash; with nothing chosen it is empty
        // like the name.
        EXPECT_EQ(gotFolder, c.chosen.empty() ? std::string() : folder.Path().string() + "/");
        ASSERT_EQ(dialogs.FileDialogs().size(), 1u);
        EXPECT_EQ(dialogs.FileDialogs()[0].askedToReplace, c.askedToReplace);
        EXPECT_EQ(dialogs.FileDialogs()[0].fileName, "Proposed.tbx");
        EXPECT_EQ(dialogs.FileDialogs()[0].extension, "tbx");
    }
}
} // namespace
