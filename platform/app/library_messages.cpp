/*
 * Routes libasound's error callback into the shared message store, formatting each message in a
 * fixed stack buffer.
 */
#include "platform/app/library_messages.h"
#include "platform/app/library_messages_store.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// libasound's handler: the same text it would print, as one line.
void OnAlsaError(const char* file, int line, const char* function, int err, const char* fmt, ...)
{
    char text[240];
    int n = std::snprintf(text, sizeof text, "ALSA lib %s:%i:(%s) ", file ? file : "?", line, function ? function : "?");
    if (n < 0)
        n = 0;
    // snprintf returns the length it wanted, so a long prefix can exceed the buffer; the
    // subtraction below would then wrap.
    if (static_cast<std::size_t>(n) < sizeof text)
    {
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(text + n, sizeof text - static_cast<std::size_t>(n), fmt, args);
        va_end(args);
    }
    if (err != 0)
    {
        // Measured afresh, because the message may have been cut short.
        const std::size_t used = std::strlen(text);
        std::snprintf(text + used, sizeof text - used, ": %s", snd_strerror(err));
    }
    KeepLibraryMessage(text);
}
} // namespace

void CaptureLibraryMessages(bool verbose)
{
    SetLibraryMessagesVerbose(verbose);
    snd_lib_error_set_handler(&OnAlsaError);
}
