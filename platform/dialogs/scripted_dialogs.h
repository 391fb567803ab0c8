#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/dialogs/dialogs.h"

// IDialogs that answers from a script instead of a person: tests queue the answers, run the
// code under test and read back what was shown. It keeps the contract of the real dialogs
// (modal completions, ".<extension>" appended on Save, the replace question, Open only of an
// existing file), so code tested against it behaves the same on screen.
class ScriptedDialogs final : public IDialogs
{
public:
    struct MessageBoxCall
    {
        std::string text;
        std::string caption;
        EMsgBoxType type;
        EMsgBoxResult answer;
    };

    struct FileDialogCall
    {
        std::string fileName;
        std::string folder;
        EFileAction action;
        std::string extension;
        std::string chosenPath; // what the completion got; empty when cancelled
        bool askedToReplace = false;
    };

    // One answer to a file dialog: the name the user typed or picked (a full path), or a cancel.
    struct FileAnswer
    {
        std::string path;
        bool cancel = false;
        bool replaceExisting = true; // the answer to the replace question, when it is asked
    };

    // Answers for YES/NO/CANCEL boxes, in order; OK boxes close by themselves.
    void AnswerMessageBox(EMsgBoxResult answer);
    void AnswerFileDialog(std::string path, bool replaceExisting = true);
    void CancelFileDialog();

    EMsgBoxResult ShowMessageBox(const std::string& text, const std::string& caption, EMsgBoxType type,
                                 MessageBoxCompletion completion) override;
    void PromptForFile(const std::string& fileName, const std::string& folder, EFileAction action,
                       const std::string& extension, FileDialogCompletion completion) override;

    const std::vector<MessageBoxCall>& MessageBoxes() const { return messageBoxes; }
    const std::vector<FileDialogCall>& FileDialogs() const { return fileDialogs; }
    // Boxes or dialogs shown with no answer left in the script (answered with a cancel).
    int Unanswered() const { return unanswered; }
    bool ScriptUsedUp() const { return boxAnswers.empty() && fileAnswers.empty(); }

private:
    std::deque<EMsgBoxResult> boxAnswers;
    std::deque<FileAnswer> fileAnswers;
    std::vector<MessageBoxCall> messageBoxes;
    std::vector<FileDialogCall> fileDialogs;
    int unanswered = 0;
};
