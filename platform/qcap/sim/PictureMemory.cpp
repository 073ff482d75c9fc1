#include "PictureMemory.h"

#include <cstring>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace qcapsim {

PictureMemory::PictureMemory(size_t bytes)
{
    if (bytes == 0)
        return;
#ifdef __linux__
    // Whole 2 MiB pages, aligned to one, so that the kernel may back them with
    // huge pages; a hint only, ordinary pages work the same.
    constexpr size_t HugePage = size_t(2) << 20;
    const size_t reserved = (bytes + HugePage - 1) / HugePage * HugePage;
    void *memory = std::aligned_alloc(HugePage, reserved);
    if (memory)
        madvise(memory, reserved, MADV_HUGEPAGE);
#else
    void *memory = std::malloc(bytes);
#endif
    if (!memory)
        throw std::bad_alloc();
    std::memset(memory, 0, bytes);
    m_bytes.reset(static_cast<uint8_t *>(memory));
}

} // namespace qcapsim
