#pragma once
// Base of every behaviour attached to a game object. The engine calls the callbacks below in
// the frame order written once in Engine::frame. Override only what a component needs: the
// registry notices which callbacks a type overrides and calls only those.
#include "platform/core/ObjectPool.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Value.h"

#include <cstddef>
#include <string_view>

namespace kz {

// The callbacks the engine runs in loops, each over the components whose type overrides it
// (the registry notices which), in the order they joined the world. Adding one: declare the
// virtual in Component below, add its line here, and run its loop at its place in
// Engine::frame (runLoop<Callback::Name>).
#define KZ_LOOP_CALLBACKS(X)             \
    X(Frame, eachFrame)                  \
    X(PhysicsStep, eachPhysicsStep)      \
    X(AfterFrame, afterFrameSteps)       \
    X(Overlay, onOverlayDraw)

enum class Callback : unsigned char {
#define KZ_CALLBACK_ENUM(name, function) name,
    KZ_LOOP_CALLBACKS(KZ_CALLBACK_ENUM)
#undef KZ_CALLBACK_ENUM
    Count
};
inline constexpr std::size_t kCallbackCount = static_cast<std::size_t>(Callback::Count);
constexpr unsigned callbackBit(Callback c) { return 1u << static_cast<unsigned>(c); }

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

class Component : public Object {
public:
    ~Component() override = default;

    // Components come from the object pool (see ObjectPool.h); the sized delete of the
    // virtual destructor hands back the size of the actual type.
    static void* operator new(std::size_t size) { return poolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { poolFree(p, size); }

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const TypeInfo& type() const;
    // "EnemyHealth on \"Enemy\"", for messages.
    std::string describe() const override;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool hasStarted() const { return started_; }
    // Started, and enabled on an active object (onEnable ran without a matching onDisable;
    // destruction disables first). Reads only this component, so the frame loops stay cheap.
    bool runsCallbacks() const { return runs_; }

    // Callbacks, in the words of the game's design.
    virtual void onCreate() {}           // once, when first active
    virtual void onEnable() {}           // each time it becomes enabled and active
    virtual void beforeFirstFrame() {}   // once, before its first frame or physics step
    virtual void eachFrame() {}
    virtual void eachPhysicsStep() {}
    virtual void afterFrameSteps() {}    // after every component's eachFrame
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    // Draws over the 3D view and the UI's canvases (the flight HUD's pointer, markers); not
    // called while a window owns the screen (see EngineSystem::holdsComponentOverlays).
    virtual void onOverlayDraw() {}

    // Delayed and repeating calls of this component's own named operations (game time).
    void invoke(std::string_view operation, float delay);
    void invokeRepeating(std::string_view operation, float delay, float repeatRate);
    void cancelInvoke();
    void cancelInvoke(std::string_view operation);
    bool isInvoking(std::string_view operation) const;

    // Timed routines: run at once up to their first wait; they end with the object.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Named messages to every component of this object (or upwards to its parents) that has an
    // operation of that name. No receiver is required.
    void sendMessage(std::string_view operation, const Arg& arg = {}) const;
    void sendMessageUpwards(std::string_view operation, const Arg& arg = {}) const;

    template <typename T>
    T* getComponent() const;

private:
    friend class World;
    friend class GameObject;
    void setStarted() {
        started_ = true;
        runs_ = enabledCalled_;
    }
    void setEnabledCalled(bool on) {
        enabledCalled_ = on;
        runs_ = on && started_;
    }

    // The flags first: runs_ (started_ && enabledCalled_) is what the frame loops read, and
    // here it shares the cache line of the object's start.
    bool runs_ = false;
    bool enabled_ = true;
    bool created_ = false;        // onCreate ran
    bool started_ = false;        // beforeFirstFrame ran
    bool enabledCalled_ = false;  // onEnable ran without a matching onDisable
    // The registered type, by its registration number (TypeInfo::id): with the flags it fills
    // the word after the object's header, keeping components small.
    unsigned short typeId_ = kNoType;
    static constexpr unsigned short kNoType = 0xFFFF;
    GameObject* owner_ = nullptr;
};

}  // namespace kz
