// A reference-counted handle whose member access raises NilObjectException when it holds nothing,
// the way the framework's object references behave.
#pragma once

#include <memory>
#include <utility>

#include "framework/core/NilObjectException.h"

namespace fw {

// Copies share ownership of one object through std::shared_ptr; a default or nullptr Ref is nil,
// and only dereferencing it throws, so testing it with IsNil or bool is always quiet.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(std::shared_ptr<T> p) : ptr_(std::move(p)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.Shared()) {}

    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    explicit operator bool() const { return ptr_ != nullptr; }
    bool IsNil() const { return ptr_ == nullptr; }
    T* Get() const { return ptr_.get(); }
    const std::shared_ptr<T>& Shared() const { return ptr_; }

    // Two Refs are equal only when they hold the same object, or are both nil; the objects'
    // contents are never compared.
    friend bool operator==(const Ref& a, const Ref& b) { return a.ptr_ == b.ptr_; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.ptr_ == nullptr; }

private:
    T& Checked() const {
        if (!ptr_) throw NilObjectException();
        return *ptr_;
    }
    std::shared_ptr<T> ptr_;
};

template <class T, class... Args>
Ref<T> MakeRef(Args&&... args) {
    return Ref<T>(std::make_shared<T>(std::forward<Args>(args)...));
}

// The result is nil when r is nil or when its object is not a T, so callers test it before use.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    return Ref<T>(std::dynamic_pointer_cast<T>(r.Shared()));
}

}  // namespace fw
