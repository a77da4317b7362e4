// A double-ended byte queue: a ring that grows as needed. Bytes go in at the back (or back in at the
// front) and leave from the front; the front can be read in place, one contiguous piece at a time.
#pragma once
#include <cstddef>
#include <vector>

class xByteQueue
{
public:
    size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    void Clear();
    void Append(const char* data, size_t length);
    // Puts bytes back before the front, keeping their order.
    void PushFront(const char* data, size_t length);
    // Moves up to max bytes from the front into out; returns how many.
    size_t TakeFront(char* out, size_t max);
    // The first contiguous piece of the front (null and 0 when empty).
    const char* FrontPiece(size_t* length) const;
    // Removes length bytes (at most Size()) from the front.
    void Drop(size_t length);

private:
    void Reserve(size_t needed);
    size_t Mask() const { return m_ring.size() - 1; }

    std::vector<char> m_ring;
    size_t m_head = 0;
    size_t m_size = 0;
};
