// Ownership helpers for surface objects: an owned pen, brush or font is
// deleted when its owner goes; a selection is undone when its scope ends.
#pragma once

#include <utility>

#include "surface/gdi.h"

// Owns one pen, brush or font handle; deletes it on destruction or reset.
class OwnedObject {
public:
    OwnedObject() = default;
    explicit OwnedObject(HGDIOBJ handle) : handle_(handle) {}
    OwnedObject(const OwnedObject&) = delete;
    OwnedObject& operator=(const OwnedObject&) = delete;
    OwnedObject(OwnedObject&& other) noexcept : handle_(std::exchange(other.handle_, 0)) {}
    OwnedObject& operator=(OwnedObject&& other) noexcept {
        reset(std::exchange(other.handle_, 0));
        return *this;
    }
    ~OwnedObject() { reset(); }

    HGDIOBJ get() const { return handle_; }
    explicit operator bool() const { return handle_ != 0; }

    // Deletes the held object (if any) and takes `handle` instead.
    void reset(HGDIOBJ handle = 0) {
        if (handle_ != 0)
            DeleteObject(handle_);
        handle_ = handle;
    }

private:
    HGDIOBJ handle_ = 0;
};

// Selects an object into a context and puts the replaced one back when the
// scope ends.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;
    ~ScopedSelect() { restore(); }
    HGDIOBJ previous() const { return previous_; }

    // Puts the replaced object back now (once); the destructor then does nothing.
    void restore() {
        if (previous_ != 0)
            SelectObject(dc_, previous_);
        previous_ = 0;
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};
