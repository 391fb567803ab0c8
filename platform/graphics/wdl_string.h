#pragma once
// A growable UTF-8 string as the file dialogs and the clipboard hand it over.

#include <string>

class WDL_String {
 public:
  WDL_String() = default;
  WDL_String(const char* s) { Set(s); }  // NOLINT: built from literals at call sites
  WDL_String(const std::string& s) : mText(s) {}

  // Always a valid NUL-terminated pointer, "" when empty.
  const char* Get() const { return mText.c_str(); }
  int GetLength() const { return static_cast<int>(mText.size()); }
  bool Empty() const { return mText.empty(); }

  // maxLen > 0 copies at most that many bytes.
  void Set(const char* s, int maxLen = 0) {
    if (!s) { mText.clear(); return; }
    if (maxLen > 0) mText.assign(s, strnlen_(s, static_cast<std::size_t>(maxLen)));
    else mText.assign(s);
  }
  void Set(const std::string& s) { mText = s; }
  void Append(const char* s) { if (s) mText.append(s); }
  void Append(const std::string& s) { mText.append(s); }
  void Clear() { mText.clear(); }
  const std::string& Str() const { return mText; }

  bool operator==(const WDL_String& o) const { return mText == o.mText; }

 private:
  static std::size_t strnlen_(const char* s, std::size_t n) {
    std::size_t i = 0;
    while (i < n && s[i]) ++i;
    return i;
  }
  std::string mText;
};
