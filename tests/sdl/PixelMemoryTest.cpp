// Large pixel buffers come from their own mappings and go back to the
// system; a freed one is reused while kept, and never handed out dirty
// where zeroed memory was asked for.
#include "platform/sdl/PixelMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace vemo::sdl {
namespace {

bool All(const void* p, size_t size, unsigned char value) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != value) {
            return false;
        }
    }
    return true;
}

TEST(PixelMemory, ALargeBufferIsKeptReusedZeroedOnAskAndReturned) {
    PixelMemory::Release();
    const size_t liveBefore = PixelMemory::Now().liveBytes;
    const size_t big = PixelMemory::kLarge * 4;
    void* a = PixelMemory::Allocate(big);
    ASSERT_NE(a, nullptr);
    std::memset(a, 0xAB, big);
    const PixelMemory::Figures start = PixelMemory::Now();
    EXPECT_GE(start.liveBytes, big);
    PixelMemory::Free(a);
    EXPECT_GE(PixelMemory::Now().keptBytes, big);

    // The freed buffer serves the next request, wiped when zeroes are asked.
    void* z = PixelMemory::AllocateZeroed(big / 4, 4);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(PixelMemory::Now().reused, start.reused + 1);
    EXPECT_EQ(PixelMemory::Now().mapped, start.mapped);
    EXPECT_TRUE(All(z, big, 0));

    // Grown and shrunk, the contents stay; a shrink below kLarge moves it to
    // the heap.
    std::memset(z, 0x5C, big);
    void* grown = PixelMemory::Reallocate(z, big * 3);
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(All(grown, big, 0x5C));
    std::memset(grown, 0x33, big * 3);
    void* small = PixelMemory::Reallocate(grown, 100);
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(All(small, 100, 0x33));
    PixelMemory::Free(small);

    // Kept buffers go back to the system: after two ages untaken, or at once.
    void* b = PixelMemory::Allocate(big);
    PixelMemory::Free(b);
    EXPECT_GT(PixelMemory::Now().keptBytes, 0u);
    PixelMemory::Age();
    EXPECT_GT(PixelMemory::Now().keptBytes, 0u);
    PixelMemory::Age();
    EXPECT_EQ(PixelMemory::Now().keptBytes, 0u);
    void* c = PixelMemory::Allocate(big);
    PixelMemory::Free(c);
    PixelMemory::Release();
    EXPECT_EQ(PixelMemory::Now().keptBytes, 0u);
    EXPECT_EQ(PixelMemory::Now().liveBytes, liveBefore);
}

TEST(PixelMemory, HeapPointersAndSmallBuffersPassThrough) {
    // What SDL allocated before the store was installed is the heap's.
    void* before = std::malloc(PixelMemory::kLarge * 2);
    ASSERT_NE(before, nullptr);
    void* moved = PixelMemory::Reallocate(before, PixelMemory::kLarge * 3);
    ASSERT_NE(moved, nullptr);
    PixelMemory::Free(moved);
    const PixelMemory::Figures start = PixelMemory::Now();
    for (int i = 0; i < 1000; ++i) {
        void* p = PixelMemory::Allocate(16 + i);
        ASSERT_NE(p, nullptr);
        std::memset(p, 1, 16 + i);
        PixelMemory::Free(p);
    }
    EXPECT_EQ(PixelMemory::Now().mapped, start.mapped);
    EXPECT_EQ(PixelMemory::Now().reused, start.reused);
    PixelMemory::Free(nullptr);
}

}  // namespace
}  // namespace vemo::sdl
