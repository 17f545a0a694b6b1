// The block pools components live in: one per component type, each handing out blocks of one
// size from chunks that grow as the type is used, a freed block first in line to be reused.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/core.h"

// Under AddressSanitizer every block is an allocation of its own, so that the sanitizer still
// sees each component freed (a pooled block would hide a use after free).
#if defined(__SANITIZE_ADDRESS__)
#define CITYBUS_POOL_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CITYBUS_POOL_BLOCKS 0
#endif
#endif
#ifndef CITYBUS_POOL_BLOCKS
#define CITYBUS_POOL_BLOCKS 1
#endif

namespace cb::detail {

class BlockPool {
public:
    BlockPool(std::size_t size, std::size_t align)
        : align_(std::max(align, alignof(void*))),
          size_((std::max(size, sizeof(void*)) + align_ - 1) / align_ * align_) {}

    void* take() {
        if constexpr (!CITYBUS_POOL_BLOCKS) return ::operator new (size_, std::align_val_t{align_});
        // Worlds on several threads may make components of one type at once.
        const std::lock_guard lock(mutex_);
        if (free_) {
            void* block = free_;
            free_ = *static_cast<void**>(free_);
            return block;
        }
        if (left_ == 0) grow();
        std::byte* block = next_;
        next_ += size_;
        --left_;
        return block;
    }

    void give(void* block) noexcept {
        if constexpr (!CITYBUS_POOL_BLOCKS) return ::operator delete (block, std::align_val_t{align_});
        const std::lock_guard lock(mutex_);
        *static_cast<void**>(block) = free_;
        free_ = block;
    }

private:
    struct AlignedDelete {
        std::size_t align;
        void operator()(std::byte* p) const { ::operator delete (p, std::align_val_t{align}); }
    };

    // Chunks double from 16 blocks to 4,096, so a type used a few times costs little.
    void grow() {
        const std::size_t blocks =
            std::min<std::size_t>(std::size_t{16} << std::min<std::size_t>(chunks_.size(), 8), 4096);
        auto* chunk = static_cast<std::byte*>(::operator new (blocks* size_, std::align_val_t{align_}));
        chunks_.emplace_back(chunk, AlignedDelete{align_});
        next_ = chunk;
        left_ = blocks;
    }

    std::size_t align_;
    std::size_t size_;
    std::mutex mutex_;
    void* free_ = nullptr;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
    std::vector<std::unique_ptr<std::byte, AlignedDelete>> chunks_;
};

BlockPool& new_block_pool(std::size_t size, std::size_t align) {
    // Never freed: a handle held in a static registration may drop its block after main returns.
    return *new BlockPool(size, align);  // NOLINT(cppcoreguidelines-owning-memory)
}

void* take_block(BlockPool& pool) { return pool.take(); }
void give_block(BlockPool& pool, void* block) noexcept { pool.give(block); }

}  // namespace cb::detail
