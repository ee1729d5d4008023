#pragma once

#include <new>
#include <utility>

/** In-place holder of one user-interface object: createInstance destroys the
    object held (without freeing the storage) and builds a new one from new
    arguments. Owns the object; destroys it with itself. Message thread. */
template <typename T>
class SingleAllocator
{
public:
    SingleAllocator() = default;
    ~SingleAllocator() { reset(); }

    template <typename... Args>
    T* createInstance (Args&&... args)
    {
        reset();
        object = ::new (static_cast<void*> (storage)) T (std::forward<Args> (args)...);
        constructed = true;
        return object;
    }

    /** Destroys the held object, if any. */
    void reset()
    {
        if (constructed)
            object->~T();
        constructed = false;
        object = nullptr;
    }

    T* get() const noexcept { return object; }
    T* operator->() const noexcept { return object; }

private:
    alignas (T) unsigned char storage[sizeof (T)];
    bool constructed = false;
    T* object = nullptr;

    SingleAllocator (const SingleAllocator&) = delete;
    SingleAllocator& operator= (const SingleAllocator&) = delete;
};
