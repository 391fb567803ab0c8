/*
 * Points std::cerr at a temporary buffer while `work` runs, unless verbose, and discards what was
 * written there.
 */
#pragma once

#include <iostream>
#include <sstream>

bool LibraryMessagesVerbose();

template <class Work>
void WithLibraryOutputKept(Work&& work)
{
    if (LibraryMessagesVerbose())
    {
        work();
        return;
    }
    std::ostringstream kept;
    std::streambuf* previous = std::cerr.rdbuf(kept.rdbuf());
    try
    {
        work();
    }
    catch (...)
    {
        /* Restored before unwinding destroys `kept`, whose buffer std::cerr still uses. */
        std::cerr.rdbuf(previous);
        throw;
    }
    std::cerr.rdbuf(previous);
}
