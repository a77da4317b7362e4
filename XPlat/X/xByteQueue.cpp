// The ring of the double-ended byte queue; its capacity is always a power of two.
#include "XPlat/X/xByteQueue.h"
#include <cstring>

void xByteQueue::Clear()
{
    m_head = 0;
    m_size = 0;
}

void xByteQueue::Reserve(size_t needed)
{
    if (needed <= m_ring.size())
        return;
    // Capacity starts at 1024 and doubles, so it is always a power of two and Mask works: needing
    // 3000 from 1024 gives 2048, then 4096.
    size_t capacity = m_ring.empty() ? 1024 : m_ring.size();
    while (capacity < needed)
        capacity *= 2;
    std::vector<char> ring(capacity);
    if (m_size > 0)
    {
        // The old contents are unwrapped into the new ring: head to end first, then the wrapped
        // part from index 0. The head becomes 0.
        size_t first = m_size < m_ring.size() - m_head ? m_size : m_ring.size() - m_head;
        std::memcpy(ring.data(), m_ring.data() + m_head, first);
        std::memcpy(ring.data() + first, m_ring.data(), m_size - first);
    }
    m_ring.swap(ring);
    m_head = 0;
}

void xByteQueue::Append(const char* data, size_t length)
{
    if (length == 0)
        return;
    Reserve(m_size + length);
    // For example, with ring 1024, head 1000 and size 20 the tail is 1020; appending 10 puts 4
    // bytes at 1020 to 1023 and 6 at 0 to 5.
    size_t tail = (m_head + m_size) & Mask();
    size_t first = length < m_ring.size() - tail ? length : m_ring.size() - tail;
    std::memcpy(m_ring.data() + tail, data, first);
    std::memcpy(m_ring.data(), data + first, length - first);
    m_size += length;
}

void xByteQueue::PushFront(const char* data, size_t length)
{
    if (length == 0)
        return;
    Reserve(m_size + length);
    // The subtraction may wrap below zero as size_t, but masking with a power of two still lands
    // right: head 2, length 5 and ring 1024 give 1021.
    m_head = (m_head - length) & Mask();
    size_t first = length < m_ring.size() - m_head ? length : m_ring.size() - m_head;
    std::memcpy(m_ring.data() + m_head, data, first);
    std::memcpy(m_ring.data(), data + first, length - first);
    m_size += length;
}

const char* xByteQueue::FrontPiece(size_t* length) const
{
    if (m_size == 0)
    {
        *length = 0;
        return nullptr;
    }
    size_t untilEnd = m_ring.size() - m_head;
    *length = m_size < untilEnd ? m_size : untilEnd;
    return m_ring.data() + m_head;
}

void xByteQueue::Drop(size_t length)
{
    if (length > m_size)
        length = m_size;
    m_size -= length;
    // An emptied queue restarts at 0, so the next append is contiguous.
    m_head = m_size == 0 ? 0 : (m_head + length) & Mask();
}

size_t xByteQueue::TakeFront(char* out, size_t max)
{
    size_t taken = 0;
    while (taken < max && m_size > 0)
    {
        size_t length;
        const char* piece = FrontPiece(&length);
        // The front is at most two pieces, so this loop runs at most twice.
        if (length > max - taken)
            length = max - taken;
        std::memcpy(out + taken, piece, length);
        taken += length;
        Drop(length);
    }
    return taken;
}
