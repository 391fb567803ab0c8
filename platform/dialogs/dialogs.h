#pragma once

#include <functional>
#include <string>

// Modal message boxes and file dialogs of an open editor window. Every call is modal to the window
// and its completion runs on the UI thread, either before the call returns or later, from the
// window's event handling (an editor inside a host never holds the host's thread in a loop while
// a box or dialog is open). Callers therefore carry on in the completion, never after the call.
// Completions may open further boxes or dialogs (a question, then a save dialog from its
// completion). Where no editor window is open there is no IDialogs at all, and callers behave as
// if nothing could be shown.

enum class EMsgBoxType
{
    OK,
    YESNOCANCEL,
};

enum class EMsgBoxResult
{
    OK,
    CANCEL,
    YES,
    NO,
};

enum class EFileAction
{
    Open, // the chosen file must exist
    Save, // the user is asked before an existing file is replaced
};

// Called with the message box's answer.
using MessageBoxCompletion = std::function<void(EMsgBoxResult)>;

// Called with the chosen file's full path and its folder (ending in '/'); both empty when the
// dialog was cancelled.
using FileDialogCompletion = std::function<void(const std::string& fileName, const std::string& folder)>;

class IDialogs
{
public:
    virtual ~IDialogs() = default;

    // Shows text under caption with the buttons of type. The completion may be empty.
    // Returns the answer when it was given before the call returned (the completion has it too),
    // else CANCEL.
    virtual EMsgBoxResult ShowMessageBox(const std::string& text, const std::string& caption, EMsgBoxType type,
                                         MessageBoxCompletion completion) = 0;

    // Lets the user choose a file. fileName proposes a name (may be empty), folder the folder to
    // start in, extension the one extension offered without its dot ("tbx"). On Save a chosen
    // name without ".<extension>" gets it appended, and choosing an existing file asks first
    // whether to replace it; declining that question counts as a cancel.
    virtual void PromptForFile(const std::string& fileName, const std::string& folder, EFileAction action,
                               const std::string& extension, FileDialogCompletion completion) = 0;
};

// Pieces every implementation shares.

// The folder part of a full path, up to and including its last '/'; empty when there is none.
std::string DialogFolderOf(const std::string& path);

// path with "." + extension appended unless its last element already ends in it (exact case).
std::string WithSaveExtension(const std::string& path, const std::string& extension);
