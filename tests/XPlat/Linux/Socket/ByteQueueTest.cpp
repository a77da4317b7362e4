// The line queue's double-ended byte queue against a plain model, across wrap-around and growth.
#include "XPlat/X/xByteQueue.h"
#include <deque>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace
{
// Reads the whole queue without changing it: every byte is taken off the front into a string, and
// the same block is pushed back on the front. The check only works if PushFront keeps a multi-byte
// block in its given order.
std::string Contents(xByteQueue& q)
{
    std::string all(q.Size(), '\0');
    size_t n = q.TakeFront(all.data(), all.size());
    all.resize(n);
    q.PushFront(all.data(), all.size());
    return all;
}
} // namespace

TEST(ByteQueue, BehavesLikeADequeThroughWrapAndGrowth)
{
    // A fixed seed makes the 20000-step run repeat exactly, so the step number printed by a
    // failing size check can be replayed.
    std::mt19937 random(12345);
    xByteQueue q;
    std::deque<char> model;
    char next = 'a';
    for (int step = 0; step < 20000; ++step)
    {
        int op = static_cast<int>(random() % 4);
        // n runs from 0 to 699. The same n sizes pushes, takes and drops, so zero-length calls are
        // exercised too.
        size_t n = random() % 700;
        std::string bytes;
        // The bytes cycle b..z then a, continuing across steps, so a byte landing in the wrong
        // place shows up as a content mismatch.
        for (size_t i = 0; i < n; ++i)
            bytes += next = static_cast<char>(next == 'z' ? 'a' : next + 1);
        if (op == 0)
        {
            q.Append(bytes.data(), n);
            model.insert(model.end(), bytes.begin(), bytes.end());
        }
        else if (op == 1)
        {
            q.PushFront(bytes.data(), n);
            model.insert(model.begin(), bytes.begin(), bytes.end());
        }
        else if (op == 2)
        {
            std::string out(n, '\0');
            size_t taken = q.TakeFront(out.data(), n);
            // TakeFront must return min(n, size). For example, asking for 500 with 120 queued
            // gives 120.
            ASSERT_EQ(taken, std::min(n, model.size()));
            ASSERT_TRUE(std::equal(out.begin(), out.begin() + static_cast<long>(taken), model.begin()));
            model.erase(model.begin(), model.begin() + static_cast<long>(taken));
        }
        else
        {
            size_t length;
            // FrontPiece may return fewer bytes than the queue holds, so the test requires only
            // length <= size, and a matching prefix when length is nonzero.
            const char* piece = q.FrontPiece(&length);
            ASSERT_LE(length, model.size());
            ASSERT_TRUE(length == 0 || std::equal(piece, piece + length, model.begin()));
            size_t drop = std::min(n, length);
            q.Drop(drop);
            model.erase(model.begin(), model.begin() + static_cast<long>(drop));
        }
        ASSERT_EQ(q.Size(), model.size()) << "step " << step;
    }
    // Contents leaves the queue as it was, so Clear still has the full contents to empty.
    EXPECT_EQ(Contents(q), std::string(model.begin(), model.end()));
    q.Clear();
    EXPECT_TRUE(q.Empty());
    // length is preset to 1, so the next check shows that FrontPiece writes 0 on an empty queue
    // rather than leaving the variable untouched.
    size_t length = 1;
    EXPECT_EQ(q.FrontPiece(&length), nullptr);
    EXPECT_EQ(length, 0u);
}
