#pragma once

#include <string>
#include <string_view>

// The text of a small file as UTF-8, whichever form a Windows editor saved it in: a UTF-8 byte-order mark
// is dropped, and a file that starts with a UTF-16 byte-order mark (little- or big-endian, Notepad's
// "Unicode") is converted, an unpaired surrogate or a lone last byte becoming U+FFFD. Anything else comes
// back as it is.
std::string Utf8TextFromFileBytes(std::string_view bytes);
