#pragma once

#include <glib-object.h>

#include <utility>

namespace zelvani::support {

// Move-only owner of one GObject reference. Whether a pointer is adopted or
// retained is spelled out at every call site, because mixing the two up is the
// classic GObject leak or double unref.
template <typename T>
class GObjectPtr {
public:
    GObjectPtr() = default;

    // Takes over a reference the caller already owns (a "transfer full" return).
    static GObjectPtr adopt(T* object) { return GObjectPtr(object); }

    // Adds a reference of our own; a floating reference is sunk.
    static GObjectPtr retain(T* object)
    {
        return GObjectPtr(object ? static_cast<T*>(g_object_ref_sink(object)) : nullptr);
    }

    GObjectPtr(GObjectPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr other) noexcept
    {
        std::swap(m_ptr, other.m_ptr);
        return *this;
    }
    GObjectPtr(const GObjectPtr&) = delete;
    ~GObjectPtr()
    {
        if (m_ptr)
            g_object_unref(m_ptr);
    }

    T* get() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    explicit GObjectPtr(T* object) : m_ptr(object) {}
    T* m_ptr = nullptr;
};

} // namespace zelvani::support

namespace zelvani::support {

// A weak reference that notices when its object is finalized. For callbacks
// that may run after the object they mean is gone (a reply arriving after
// its web view closed).
template <typename T>
class GWeakPtr {
public:
    explicit GWeakPtr(T* object) { g_weak_ref_init(&m_ref, object); }
    ~GWeakPtr() { g_weak_ref_clear(&m_ref); }
    GWeakPtr(const GWeakPtr&) = delete;
    GWeakPtr& operator=(const GWeakPtr&) = delete;

    // A strong reference while the object lives, or an empty pointer.
    GObjectPtr<T> lock() { return GObjectPtr<T>::adopt(static_cast<T*>(g_weak_ref_get(&m_ref))); }

private:
    GWeakRef m_ref;
};

} // namespace zelvani::support
