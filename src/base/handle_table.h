// The table behind every 16-bit handle the program is given (device
// contexts, pens, brushes, fonts, windows): one slot per handle value, so a
// look-up is one load, and the policy of issuing them: handles count upwards
// and wrap, skipping 0 and every live handle, so a handle is never reused
// while its object is alive and not soon after it is gone.
#pragma once

#include "base/verify.h"
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace base {

// Handles of objects of type T. The table does not own the objects; whoever
// issues a handle releases it. The slots come zeroed from calloc, which for
// a block this size maps fresh pages: memory is only touched for the
// handles in use, not 512 kB at start.
template <class T> class HandleTable {
public:
    static constexpr std::size_t kSlots = 0x10000; // one per 16-bit value

    HandleTable() : slots_(static_cast<T**>(std::calloc(kSlots, sizeof(T*)))) {
        if (!slots_)
            throw std::bad_alloc();
    }
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // A new handle for `object` (not null), or 0 when every handle is live.
    std::uint16_t issue(T* object) {
        VERIFY(object != nullptr);
        for (std::size_t tries = 0; tries < kSlots; ++tries) {
            const std::uint16_t handle = next_++;
            if (handle == 0 || slots_[handle] != nullptr)
                continue;
            slots_[handle] = object;
            highest_ = handle > highest_ ? handle : highest_;
            return handle;
        }
        return 0;
    }

    // Frees `handle` and returns its object (null for 0 or a free handle).
    T* release(std::uint16_t handle) {
        T* object = slots_[handle];
        slots_[handle] = nullptr;
        return object;
    }

    // The object of `handle`; null for 0 and for a handle not issued now.
    T* find(std::uint16_t handle) const { return slots_[handle]; }

    // No handle above this one was ever issued: a walk over the live
    // objects stops here.
    std::uint16_t highest() const { return highest_; }

private:
    struct FreeSlots {
        void operator()(T** slots) const { std::free(slots); }
    };

    std::unique_ptr<T*[], FreeSlots> slots_;
    std::uint16_t next_ = 1;
    std::uint16_t highest_ = 0;
};

} // namespace base
