/*
 * Plays back queued answers in order and logs what was shown. Boxes and file dialogs draw from
 * separate queues, so the script does not fix their order relative to each other. A call is logged
 * before its completion runs, and the completion runs before the call returns, so a box opened
 * from a completion takes the next answer and is logged after the one that led to it.
 */
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/system/utf8_path.h"

#include <filesystem>
#include <system_error>

void ScriptedDialogs::AnswerMessageBox(EMsgBoxResult answer)
{
    boxAnswers.push_back(answer);
}

void ScriptedDialogs::AnswerFileDialog(std::string path, bool replaceExisting)
{
    fileAnswers.push_back({std::move(path), false, replaceExisting});
}

void ScriptedDialogs::CancelFileDialog()
{
    fileAnswers.push_back({{}, true, true});
}

EMsgBoxResult ScriptedDialogs::ShowMessageBox(const std::string& text, const std::string& caption,
                                              EMsgBoxType type, MessageBoxCompletion completion)
{
    // An OK box has only one way to close: it takes no scripted answer.
    EMsgBoxResult answer = EMsgBoxResult::OK;
    if (type != EMsgBoxType::OK)
    {
        answer = EMsgBoxResult::CANCEL;
        if (boxAnswers.empty())
            ++unanswered;
        else
        {
            answer = boxAnswers.front();
            boxAnswers.pop_front();
        }
    }
    messageBoxes.push_back({text, caption, type, answer});
    if (completion)
        completion(answer);
    return answer;
}

void ScriptedDialogs::PromptForFile(const std::string& fileName, const std::string& folder, EFileAction action,
                                    const std::string& extension, FileDialogCompletion completion)
{
    FileDialogCall call{fileName, folder, action, extension, {}, false};
    // Starts as a cancel, so an empty script follows the same path as CancelFileDialog.
    FileAnswer answer{{}, true, true};
    if (fileAnswers.empty())
        ++unanswered;
    else
    {
        answer = fileAnswers.front();
        fileAnswers.pop_front();
    }

    std::string chosen;
    if (!answer.cancel && !answer.path.empty())
    {
        std::error_code ec;
        if (action == EFileAction::Save)
        {
            // The existence test must use the final name: "/tmp/a" with extension "tbx" is looked
            // up as "/tmp/a.tbx".
            chosen = WithSaveExtension(answer.path, extension);
            if (std::filesystem::exists(PathFromUtf8(chosen), ec))
            {
                call.askedToReplace = true;
                if (!answer.replaceExisting)
                    chosen.clear();
            }
        }
        else if (std::filesystem::is_regular_file(PathFromUtf8(answer.path), ec))
            chosen = answer.path;
    }

    // Empty after a cancel, a declined replacement or an Open of something that is not a regular
    // file; the completion cannot tell these apart.
    call.chosenPath = chosen;
    fileDialogs.push_back(call);
    if (completion)
        completion(chosen, chosen.empty() ? std::string() : DialogFolderOf(chosen));
}
