#pragma once

// The shared store behind library_messages.h, fed by each system's handlers.
void SetLibraryMessagesVerbose(bool verbose);
void KeepLibraryMessage(const char* text);
