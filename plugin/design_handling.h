#pragma once

#include <string>

class IDialogs;
class Tubrix;

// Texts of the design-handling boxes.
inline constexpr const char* kUnsavedChangesCaption = "Unsaved design";
inline constexpr const char* kUnsavedChangesText = "Save your changes before continuing?";
inline constexpr const char* kUnsavedFactoryChangesText = "Save your changes as a user preset before continuing?";
inline constexpr const char* kDesignFileErrorCaption = "Tubrix";
inline constexpr const char* kDesignFileExtension = "tbx";

// Whether the file at path lies directly in folder: the path's parent and the folder, both
// lexically normalised ("." and ".." resolved, runs of separators as one, a trailing separator
// ignored, nothing asked of the disk), compare equal element by element, case-sensitive. An
// empty folder contains nothing.
bool IsInFolder(const std::string& path, const std::string& folder);

// Whether two paths name the same file after lexical normalisation, compared as IsInFolder does.
bool SameNormalPath(const std::string& a, const std::string& b);

// The folder part of path, up to and including its last separator; empty when it has none.
std::string FolderPartOf(const std::string& path);

// "Could not <verb> Tubrix design:" and the reason on the next line.
std::string DesignFileErrorText(const std::string& verb, const std::string& reason);

// The dialogs of the instance's open editor window, or null while none is open.
IDialogs* OpenEditorDialogs(const Tubrix& plug);
