#include "platform/app/library_messages.h"
#include "platform/app/library_messages_store.h"

// WASAPI and DirectSound print nothing of their own; only the verbosity applies.
void CaptureLibraryMessages(bool verbose)
{
    SetLibraryMessagesVerbose(verbose);
}
