/*
 * Puts its own malloc, calloc, realloc and free in front of the C library's for the whole program.
 * The three that allocate report the requested size to count() before passing the call on. The
 * totals are shared and never reset, so a HeapCount keeps their values from its construction and
 * totals() returns the difference.
 */
#include "heap_count.h"

#include <malloc.h>

#include <atomic>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);
}

namespace {

std::atomic<int> counting{0};
std::atomic<std::size_t> allocations{0};
std::atomic<std::size_t> bytes{0};

std::atomic<std::vector<std::size_t>*> recording{nullptr};

void count(std::size_t size)
{
    // Room is checked before push_back because growing the vector would call malloc, and so
    // count() again.
    if (std::vector<std::size_t>* sizes = recording.load(std::memory_order_relaxed);
        sizes != nullptr && sizes->size() < sizes->capacity()) {
        sizes->push_back(size);
    }
    if (counting.load(std::memory_order_relaxed) != 0) {
        allocations.fetch_add(1, std::memory_order_relaxed);
        bytes.fetch_add(size, std::memory_order_relaxed);
    }
}

long long in_use()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

} // namespace

extern "C" {

void* malloc(std::size_t size)
{
    count(size);
    return __libc_malloc(size);
}

void* calloc(std::size_t n, std::size_t size)
{
    count(n * size);
    return __libc_calloc(n, size);
}

void* realloc(void* p, std::size_t size)
{
    count(size);
    return __libc_realloc(p, size);
}

void free(void* p)
{
    __libc_free(p);
}

} // extern "C"

namespace heap_count {

HeapCount::HeapCount()
    : allocations_(allocations.load())
    , bytes_(bytes.load())
    , in_use_(in_use())
{
    // A number rather than a flag, so with two HeapCounts alive the end of one leaves counting on
    // for the other.
    counting.fetch_add(1);
}

HeapCount::~HeapCount()
{
    counting.fetch_sub(1);
}

SizeRecording::SizeRecording(std::vector<std::size_t>& sizes)
{
    recording.store(&sizes);
}

SizeRecording::~SizeRecording()
{
    recording.store(nullptr);
}

Totals HeapCount::totals() const
{
    return {allocations.load() - allocations_, bytes.load() - bytes_, in_use() - in_use_};
}

} // namespace heap_count
