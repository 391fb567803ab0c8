#include <filesystem>
#include <system_error>

#include "platform/dialogs/dialogs.h"
#include "platform/folders/create_folders.h"
#include "platform/system/utf8_path.h"
#include "plugin/design_handling.h"
#include "plugin/host_state.h"
#include "plugin/tubrix.h"

// The questions and file dialogs around open, save, replace and closing the program. Every box and
// dialog is modal; its completion, and the continuation it carries, may run only after the call that
// showed it has returned (from the window's events), so nothing follows a question but its completion.

namespace
{
bool IsExistingFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
    try
    {
        std::error_code ec;
        return std::filesystem::is_directory(PathFromUtf8(folder), ec);
    }
    catch (...)
    {
        return false;
    }
}

// The nearest folder at or above folder that exists; empty when there is none.
std::string NearestExistingFolder(const std::string& folder)
{
    try
    {
        std::filesystem::path p = PathFromUtf8(folder).lexically_normal();
        while (!p.empty())
        {
            std::error_code ec;
            if (std::filesystem::is_directory(p, ec))
                return Utf8FromPath(p);
            if (!p.has_relative_path())
                break;
            p = p.parent_path();
        }
    }
    catch (...)
    {
    }
    return {};
}

// Where a save dialog opens: the folder asked for when it exists, else the user preset folder, made now
// when a fresh system has none (a file saved there is listed under USER). A dialog given a folder that
// is not there, or none, opens wherever the process was started, where nobody looks for a design.
std::string SaveDialogFolder(const std::string& preferred, const std::string& userFolder)
{
    if (IsExistingFolder(preferred))
        return preferred;
    if (!userFolder.empty() && CreateFolders(userFolder))
        return userFolder;
    // The user folder cannot be made (a file in its way, no rights): the nearest folder that is there.
    return NearestExistingFolder(userFolder.empty() ? preferred : userFolder);
}
} // namespace

void Tubrix::ConfirmDiscardChanges(std::function<void()> continuation)
{
    IDialogs* dialogs = OpenEditorDialogs(*this);
    if (!dirty || !dialogs)
    {
        if (continuation)
            continuation();
        return;
    }
    const char* text = activePresetIsFactory ? kUnsavedFactoryChangesText : kUnsavedChangesText;
    dialogs->ShowMessageBox(text, kUnsavedChangesCaption, EMsgBoxType::YESNOCANCEL,
                            [this, continuation](EMsgBoxResult answer) {
                                HandleUnsavedChangesAnswer(answer, continuation);
                            });
}

void Tubrix::HandleUnsavedChangesAnswer(EMsgBoxResult answer, const std::function<void()>& continuation)
{
    switch (answer)
    {
    case EMsgBoxResult::YES:
        if (activePresetIsFactory)
            PromptSaveDesignAs(continuation, userFolder);
        // A path restored from a project made elsewhere (or the resource address) is never
        // written without asking: it goes through the save dialog like a design without a path.
        else if (!IsUsableSavePath(currentDesignPath))
            PromptSaveDesignAs(continuation, lastFolder);
        else if (SaveDesign(currentDesignPath) && continuation)
            continuation();
        break;
    case EMsgBoxResult::NO:
        if (continuation)
            continuation();
        break;
    default:
        break;
    }
}

void Tubrix::PromptSaveDesignAs(std::function<void()> continuation, const std::string& startFolder)
{
    IDialogs* dialogs = OpenEditorDialogs(*this);
    if (!dialogs)
        return;
    std::string name;
    {
        std::lock_guard<std::mutex> lock(designMutex);
        name = pluginState.design.name;
    }
    dialogs->PromptForFile(name + ".tbx", SaveDialogFolder(startFolder, userFolder), EFileAction::Save,
                           kDesignFileExtension,
                           [this, continuation](const std::string& fileName, const std::string& folder) {
                               OnSaveAsDialogResult(fileName, folder, continuation);
                           });
}

void Tubrix::OnSaveAsDialogResult(const std::string& fileName, const std::string& folder,
                                  const std::function<void()>& continuation)
{
    if (fileName.empty())
        return;
    const bool saved = SaveDesign(fileName);
    if (!folder.empty())
        lastFolder = folder;
    if (saved && continuation)
        continuation();
}

void Tubrix::OnCloseRequest(std::function<void()> close)
{
    ConfirmDiscardChanges(std::move(close));
}

void Tubrix::RequestOpenDesign()
{
    ConfirmDiscardChanges([this] { PromptOpenDesign(); });
}

void Tubrix::PromptOpenDesign()
{
    IDialogs* dialogs = OpenEditorDialogs(*this);
    if (!dialogs)
        return;
    dialogs->PromptForFile("", lastFolder, EFileAction::Open, kDesignFileExtension,
                           [this](const std::string& fileName, const std::string& folder) {
                               OnOpenDialogResult(fileName, folder);
                           });
}

void Tubrix::OnOpenDialogResult(const std::string& fileName, const std::string& folder)
{
    if (fileName.empty())
        return;
    OpenDesign(fileName, true);
    if (!folder.empty())
        lastFolder = folder;
}

void Tubrix::SaveCurrentDesign()
{
    // Factory presets are never written over.
    if (activePresetIsFactory)
        return;
    if (IsUsableSavePath(currentDesignPath))
        SaveDesign(currentDesignPath);
    else
        PromptSaveDesignAs({}, userFolder);
}

void Tubrix::SaveDesignAs()
{
    std::string startFolder = presetCollection == PresetCollection::User ? userFolder : factoryFolder;
    // The factory folder lies in the program's or bundle's own folder (read-only when installed for
    // everyone) and is no place for a user's file: the dialog starts in the user preset folder (made
    // by PromptSaveDesignAs when missing). A file saved there is listed under USER (SaveDesign rescans).
    if (SameNormalPath(startFolder, factoryFolder) && !userFolder.empty())
        startFolder = userFolder;
    PromptSaveDesignAs({}, startFolder);
}
