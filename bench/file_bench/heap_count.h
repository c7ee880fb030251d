#pragma once
// Counts the heap blocks and bytes a piece of code allocates, for the
// bench rows that show what a model costs per object. The program's malloc
// family is replaced by one that counts only while a HeapCount is alive;
// otherwise it goes straight to the C library's allocator.

#include <cstddef>
#include <vector>

namespace heap_count {

struct Totals {
    std::size_t allocations = 0; // malloc, calloc and realloc calls
    std::size_t bytes = 0; // the bytes those calls asked for
    long long live_bytes = 0; // change of the allocator's bytes in use
};

class HeapCount {
public:
    HeapCount();
    ~HeapCount();
    HeapCount(const HeapCount&) = delete;
    HeapCount& operator=(const HeapCount&) = delete;
    // What was allocated since construction.
    Totals totals() const;

private:
    std::size_t allocations_;
    std::size_t bytes_;
    long long in_use_;
};

// While alive, notes the size of every block asked for into `sizes`, up to
// the room reserved in it beforehand (it never grows, so noting allocates
// nothing).
class SizeRecording {
public:
    explicit SizeRecording(std::vector<std::size_t>& sizes);
    ~SizeRecording();
    SizeRecording(const SizeRecording&) = delete;
    SizeRecording& operator=(const SizeRecording&) = delete;
};

} // namespace heap_count
