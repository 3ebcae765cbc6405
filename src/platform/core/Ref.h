#pragma once
// Safe references between objects. A Ref reads as none once its target is destroyed,
// so a component that still points at a destroyed enemy sees a clean "none", never a
// dangling pointer. Check a Ref like an optional before using it:
//
//   if (target) target->transform().setPosition(p);   // or: if (auto* t = target.get()) ...
//
// Using an empty or dead Ref through -> or * is a fault: a failed check that names the
// destroyed object (fatal in Debug builds and tests; in Release a log line, then null).
// A Ref is made from a raw pointer only on purpose: Ref(pointer), never by conversion.
#include <cstddef>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace kz {

// Shared by an object and every Ref to it; cleared when the object is destroyed. Counted by
// hand (everything that touches objects runs on the main thread), so an object costs one
// pointer for it and a Ref two.
struct Lifetime {
    unsigned refs = 1;  // the object itself, and each Ref
    bool alive = true;
    std::string what;  // what the object was ("EnemyHealth on \"Enemy\""), kept for messages

    void hold() { ++refs; }
    void release() {
        if (--refs == 0) delete this;
    }
};

// Base of everything a Ref can point at (game objects and components).
class Object {
public:
    Object() : lifetime_(new Lifetime) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() {
        lifetime_->alive = false;
        lifetime_->release();
    }

    bool alive() const { return lifetime_->alive; }
    Lifetime* lifetimeToken() const { return lifetime_; }
    // Refs read as none from here on; they remember what the object was.
    void markDestroyed() {
        if (!lifetime_->alive) return;
        lifetime_->what = describe();
        lifetime_->alive = false;
    }
    // For messages: what this object is, in the game's words.
    virtual std::string describe() const { return "an object"; }

private:
    Lifetime* lifetime_;
};

// Reports the use of an empty or dead Ref (see Check.h); yields nothing when it returns.
void refUseFailed(const Lifetime* life, const std::type_info& target);

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(T* target) : ptr_(target), life_(target ? target->lifetimeToken() : nullptr) {
        if (life_) life_->hold();
    }
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {}
    Ref(const Ref& o) : ptr_(o.ptr_), life_(o.life_) {
        if (life_) life_->hold();
    }
    Ref(Ref&& o) noexcept : ptr_(o.ptr_), life_(o.life_) {
        o.ptr_ = nullptr;
        o.life_ = nullptr;
    }
    Ref& operator=(const Ref& o) {
        if (o.life_) o.life_->hold();
        if (life_) life_->release();
        ptr_ = o.ptr_;
        life_ = o.life_;
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            if (life_) life_->release();
            ptr_ = o.ptr_;
            life_ = o.life_;
            o.ptr_ = nullptr;
            o.life_ = nullptr;
        }
        return *this;
    }
    ~Ref() {
        if (life_) life_->release();
    }

    // The target, or null when there is none (the checked way in).
    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        if (life_) life_->release();
        ptr_ = nullptr;
        life_ = nullptr;
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* checked() const {
        if (life_ && life_->alive) return ptr_;
        refUseFailed(life_, typeid(T));
        return nullptr;
    }

    T* ptr_ = nullptr;
    Lifetime* life_ = nullptr;
};

template <typename T>
Ref(T*) -> Ref<T>;

}  // namespace kz
