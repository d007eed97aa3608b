#include "platform/sdl/PixelMemory.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <unistd.h>
#define VEMO_PIXEL_MEMORY_MAPS 1
#endif

namespace vemo::sdl::PixelMemory {
namespace {

#if VEMO_PIXEL_MEMORY_MAPS
// A mapping starts with its header; the buffer follows it, so every large
// buffer sits this far into a page. A heap pointer can too: only one found
// in the table of live mappings is ours.
constexpr size_t kHeader = 64;
constexpr size_t kMaxLive = 512;
constexpr size_t kMaxKept = 8;

struct Header {
    size_t capacity;  // the whole mapping, header included
    size_t touched;   // bytes of it written so far, at most
    size_t size;      // asked for
};

SDL_malloc_func heapMalloc = std::malloc;
SDL_calloc_func heapCalloc = std::calloc;
SDL_realloc_func heapRealloc = std::realloc;
SDL_free_func heapFree = std::free;

struct Store {
    std::mutex mutex;
    std::array<void*, kMaxLive> live{};  // mapping starts, unordered
    size_t liveCount = 0;
    struct Kept {
        void* map;
        size_t capacity;
        size_t touched;
        bool keptSinceAge;
    };
    std::array<Kept, kMaxKept> kept{};
    size_t keptCount = 0;
    Figures figures;
};

Store& TheStore() {
    static Store* store = new Store;  // outlives every static that frees
    return *store;
}

size_t PageSize() {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

size_t PageRound(size_t bytes) {
    return (bytes + PageSize() - 1) / PageSize() * PageSize();
}

// A mapping has room to grow by half: a buffer freed by one frame of a
// growing animation then serves the next ones. Only the pages written take
// memory.
size_t CapacityFor(size_t size) {
    return PageRound(size + kHeader + size / 2);
}

bool IsOurs(Store& s, void* p, size_t* index) {
    if (reinterpret_cast<uintptr_t>(p) % PageSize() != kHeader) {
        return false;
    }
    void* map = static_cast<char*>(p) - kHeader;
    for (size_t i = 0; i < s.liveCount; ++i) {
        if (s.live[i] == map) {
            *index = i;
            return true;
        }
    }
    return false;
}

// Under the store's lock. Null when there is no room in the table or no
// memory: the caller falls back to the heap.
void* MapLarge(Store& s, size_t size, bool* zeroed) {
    if (s.liveCount == kMaxLive) {
        return nullptr;
    }
    const size_t need = size + kHeader;
    void* map = nullptr;
    size_t capacity = 0, touched = 0;
    // The smallest kept buffer that holds it, else the largest one grown:
    // its written pages move along and need no fresh zeroed pages.
    size_t fits = s.keptCount, largest = s.keptCount;
    for (size_t i = 0; i < s.keptCount; ++i) {
        const size_t c = s.kept[i].capacity;
        if (c >= need && (fits == s.keptCount || c < s.kept[fits].capacity)) {
            fits = i;
        }
        if (largest == s.keptCount || c > s.kept[largest].capacity) {
            largest = i;
        }
    }
    const size_t take = fits < s.keptCount ? fits : largest;
    if (take < s.keptCount) {
        const Store::Kept k = s.kept[take];
        s.kept[take] = s.kept[--s.keptCount];
        s.figures.keptBytes -= k.touched;
        map = k.map;
        capacity = k.capacity;
        touched = k.touched;
        if (capacity < need) {
            void* grown = mremap(map, capacity, CapacityFor(size), MREMAP_MAYMOVE);
            if (grown == MAP_FAILED) {
                munmap(map, capacity);
                map = nullptr;
            } else {
                map = grown;
                capacity = CapacityFor(size);
            }
        }
        *zeroed = false;
    }
    if (map) {
        ++s.figures.reused;
    } else {
        touched = 0;
        capacity = CapacityFor(size);
        map = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) {
            return nullptr;
        }
        ++s.figures.mapped;
        *zeroed = true;
    }
    auto* h = static_cast<Header*>(map);
    h->capacity = capacity;
    // Callers write what they asked for: count it as taken from then on.
    h->touched = std::max(touched, PageRound(need));
    h->size = size;
    s.live[s.liveCount++] = map;
    s.figures.liveBytes += h->touched;
    return static_cast<char*>(map) + kHeader;
}

// Under the store's lock: the live mapping at `index` is freed. It is kept
// for reuse within kKeptBytes of written pages; the oldest kept go first.
void FreeLarge(Store& s, size_t index) {
    void* map = s.live[index];
    s.live[index] = s.live[--s.liveCount];
    const Header h = *static_cast<Header*>(map);
    s.figures.liveBytes -= h.touched;
    if (h.touched > kKeptBytes) {
        munmap(map, h.capacity);
        return;
    }
    while (s.keptCount == kMaxKept || s.figures.keptBytes + h.touched > kKeptBytes) {
        munmap(s.kept[0].map, s.kept[0].capacity);
        s.figures.keptBytes -= s.kept[0].touched;
        std::move(s.kept.begin() + 1, s.kept.begin() + s.keptCount, s.kept.begin());
        --s.keptCount;
    }
    s.kept[s.keptCount++] = {map, h.capacity, h.touched, true};
    s.figures.keptBytes += h.touched;
}
#endif

}  // namespace

void* Allocate(size_t size) {
#if VEMO_PIXEL_MEMORY_MAPS
    if (size >= kLarge) {
        Store& s = TheStore();
        std::lock_guard lock(s.mutex);
        bool zeroed = false;
        if (void* p = MapLarge(s, size, &zeroed)) {
            return p;
        }
    }
    return heapMalloc(size);
#else
    return std::malloc(size);
#endif
}

void* AllocateZeroed(size_t count, size_t size) {
#if VEMO_PIXEL_MEMORY_MAPS
    if (size != 0 && count > SIZE_MAX / size) {
        return nullptr;
    }
    if (count * size >= kLarge) {
        Store& s = TheStore();
        std::lock_guard lock(s.mutex);
        bool zeroed = false;
        if (void* p = MapLarge(s, count * size, &zeroed)) {
            if (!zeroed) {
                std::memset(p, 0, count * size);
            }
            return p;
        }
    }
    return heapCalloc(count, size);
#else
    return std::calloc(count, size);
#endif
}

void* Reallocate(void* p, size_t size) {
#if VEMO_PIXEL_MEMORY_MAPS
    if (!p) {
        return Allocate(size);
    }
    size_t old = 0;
    {
        Store& s = TheStore();
        std::lock_guard lock(s.mutex);
        size_t index = 0;
        if (!IsOurs(s, p, &index)) {
            return heapRealloc(p, size);
        }
        auto* h = reinterpret_cast<Header*>(static_cast<char*>(p) - kHeader);
        if (size + kHeader <= h->capacity && size >= kLarge) {
            const size_t touched = std::max(h->touched, PageRound(size + kHeader));
            s.figures.liveBytes += touched - h->touched;
            h->touched = touched;
            h->size = size;
            return p;
        }
        old = h->size;
    }
    void* moved = Allocate(size);
    if (moved) {
        std::memcpy(moved, p, std::min(old, size));
        Free(p);
    }
    return moved;
#else
    return std::realloc(p, size);
#endif
}

void Free(void* p) {
#if VEMO_PIXEL_MEMORY_MAPS
    if (!p) {
        return;
    }
    {
        Store& s = TheStore();
        std::lock_guard lock(s.mutex);
        size_t index = 0;
        if (IsOurs(s, p, &index)) {
            FreeLarge(s, index);
            return;
        }
    }
    heapFree(p);
#else
    std::free(p);
#endif
}

void Install() {
#if VEMO_PIXEL_MEMORY_MAPS
    static std::once_flag once;
    std::call_once(once, [] {
        SDL_GetOriginalMemoryFunctions(&heapMalloc, &heapCalloc, &heapRealloc, &heapFree);
        SDL_SetMemoryFunctions(Allocate, AllocateZeroed, Reallocate, Free);
    });
#endif
}

void Age() {
#if VEMO_PIXEL_MEMORY_MAPS
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    size_t n = 0;
    for (size_t i = 0; i < s.keptCount; ++i) {
        if (s.kept[i].keptSinceAge) {
            s.kept[i].keptSinceAge = false;
            s.kept[n++] = s.kept[i];
        } else {
            munmap(s.kept[i].map, s.kept[i].capacity);
            s.figures.keptBytes -= s.kept[i].touched;
        }
    }
    s.keptCount = n;
#endif
}

void Release() {
#if VEMO_PIXEL_MEMORY_MAPS
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    for (size_t i = 0; i < s.keptCount; ++i) {
        munmap(s.kept[i].map, s.kept[i].capacity);
    }
    s.keptCount = 0;
    s.figures.keptBytes = 0;
#endif
}

Figures Now() {
#if VEMO_PIXEL_MEMORY_MAPS
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.figures;
#else
    return {};
#endif
}

}  // namespace vemo::sdl::PixelMemory
