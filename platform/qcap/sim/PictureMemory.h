// Zeroed memory for one large picture. On Linux it lies on transparent huge
// pages where the system offers them: the first painting of a 1080p picture on
// ordinary pages costs about a thousand page faults, which are slow on virtual
// machines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace qcapsim {

class PictureMemory
{
public:
    PictureMemory() = default;
    explicit PictureMemory(size_t bytes);

    uint8_t *data() const { return m_bytes.get(); }
    bool isEmpty() const { return !m_bytes; }

private:
    struct Release
    {
        void operator()(uint8_t *bytes) const { std::free(bytes); }
    };
    std::unique_ptr<uint8_t, Release> m_bytes;
};

} // namespace qcapsim
