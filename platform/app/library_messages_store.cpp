/*
 * Keeps library messages in a ring of fixed slots, or prints them at once when verbose. Writers
 * claim a slot by advancing gNext; TakeLibraryMessages reads from gTaken up to it.
 */
#include "platform/app/library_messages.h"
#include "platform/app/library_messages_store.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{
constexpr unsigned kSlots = 32;
constexpr unsigned kLength = 240;
char gLines[kSlots][kLength];
std::atomic<bool> gReady[kSlots];
std::atomic<unsigned> gNext{0};
unsigned gTaken = 0; // main thread only
std::atomic<bool> gVerbose{false};
} // namespace

bool LibraryMessagesVerbose()
{
    return gVerbose.load();
}

void SetLibraryMessagesVerbose(bool verbose)
{
    gVerbose = verbose;
}

void KeepLibraryMessage(const char* text)
{
    if (gVerbose.load())
    {
        std::fprintf(stderr, "%s\n", text);
        return;
    }
    const unsigned index = gNext.fetch_add(1) % kSlots;
    // The slot is marked unready while its text changes; the release store below publishes the
    // finished line to the reader's acquire load.
    gReady[index].store(false, std::memory_order_relaxed);
    std::strncpy(gLines[index], text, kLength - 1);
    gLines[index][kLength - 1] = '\0';
    gReady[index].store(true, std::memory_order_release);
}

std::vector<std::string> TakeLibraryMessages()
{
    std::vector<std::string> lines;
    const unsigned end = gNext.load();
    unsigned begin = gTaken;
    // After 40 messages with none taken, begin becomes 8: the first eight were overwritten.
    if (end - begin > kSlots)
        begin = end - kSlots;
    for (unsigned i = begin; i != end; ++i)
        if (gReady[i % kSlots].load(std::memory_order_acquire))
            lines.emplace_back(gLines[i % kSlots]);
    gTaken = end;
    return lines;
}
