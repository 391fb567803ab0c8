#pragma once

#include <string>
#include <vector>

// The audio and MIDI libraries' own diagnostics (libasound's "ALSA lib ..." lines) are kept rather than
// printed: with `verbose` they go to stderr as they come, otherwise the program shows them only when they
// are the final reason a device did not open. Safe to be called on any thread, the audio thread included
// (fixed storage, no lock).
void CaptureLibraryMessages(bool verbose);

// The lines kept since the last call, oldest first (at most the last 32).
std::vector<std::string> TakeLibraryMessages();

// Runs `work` with the libraries' direct writes to std::cerr kept out of the program's own messages (RtMidi
// prints an error before it throws the same text).
template <class Work>
void WithLibraryOutputKept(Work&& work);

#include "platform/app/library_messages_impl.h"
