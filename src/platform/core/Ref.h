#pragma once
// Safe references between objects. A Ref reads as none once its target is destroyed,
// so a component that still points at a destroyed enemy sees a clean "none", never a
// dangling pointer.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace kz {

// Shared by an object and every Ref to it; cleared when the object is destroyed.
struct Lifetime {
    bool alive = true;
};

// Base of everything a Ref can point at (game objects and components).
class Object {
public:
    Object() : lifetime_(std::make_shared<Lifetime>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { lifetime_->alive = false; }

    bool alive() const { return lifetime_->alive; }
    const std::shared_ptr<Lifetime>& lifetimeToken() const { return lifetime_; }
    void markDestroyed() { lifetime_->alive = false; }

private:
    std::shared_ptr<Lifetime> lifetime_;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target), life_(target ? target->lifetimeToken() : nullptr) {}
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<Lifetime> life_;
};

}  // namespace kz
