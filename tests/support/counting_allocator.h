#pragma once

// Linking the counting allocator into a test binary routes every global operator new through a counter,
// so a test can show that audio-thread code allocates nothing. Only the thread that armed a count is
// counted: timer and host threads of the process don't disturb it.
namespace test_support
{
class AllocationCount
{
public:
    // Starts counting this thread's allocations from zero.
    AllocationCount();
    // Stops counting (and restores an enclosing count, which then goes on from where it was).
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    long Count() const;

private:
    bool mWasArmed;
    long mOuterCount;
};

template <class Work>
long CountAllocations(Work&& work)
{
    AllocationCount count;
    work();
    return count.Count();
}
} // namespace test_support
