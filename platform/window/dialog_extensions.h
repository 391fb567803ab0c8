#pragma once
// The file dialogs' extension lists, as the editor passes them: names separated by spaces ("tbx",
// "csv txt tsv"), with or without a leading dot.

#include <string>
#include <vector>

// The names without dots, in order; empty names are dropped.
std::vector<std::string> SplitDialogExtensions(const std::string& extensions);
