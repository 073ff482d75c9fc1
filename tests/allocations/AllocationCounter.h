// Counts the heap allocations that the calling thread makes while a counter
// exists. Works by replacing malloc, calloc, realloc, the aligned allocation
// functions and every form of operator new and delete in the program that
// links it.
#pragma once

class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter &) = delete;
    AllocationCounter &operator=(const AllocationCounter &) = delete;

    // Allocations made by this thread since the counter was created.
    long count() const;
};
