/*
 * Splits at whitespace and strips leading dots, so ".csv  ..txt ." gives "csv" and "txt".
 */
#include "platform/window/dialog_extensions.h"

#include <sstream>

std::vector<std::string> SplitDialogExtensions(const std::string& extensions) {
  std::vector<std::string> out;
  std::istringstream in(extensions);
  std::string ext;
  while (in >> ext) {
    while (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    if (!ext.empty()) out.push_back(ext);
  }
  return out;
}
