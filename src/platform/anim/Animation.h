#pragma once
// Simple animations: a list of clips on an object, played one at a time by name, without a
// controller. A clip that does not loop stops on its last pose; stopping or disabling the
// component holds the pose where it is.
//
// Scene data:
//   {"type": "Animation", "fields": {"clips": ["BaseTurn", "animations/Other.clip.json"],
//     "playAutomatically": false}}
//
// Clips are named by the file name without ".clip.json". Only the properties of the playing clip
// are written; the events it passes are called on the object's components.
#include "platform/anim/AnimationPose.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <string>
#include <string_view>
#include <vector>

namespace kz {

class Animation : public Component {
public:
    // The first clip of the list.
    bool play();
    bool play(std::string_view clipName);
    void stop();
    bool isPlaying() const { return playing_ >= 0; }
    bool isPlaying(std::string_view clipName) const;
    // The clip playing, or the one played last; "" before any.
    const std::string& clipName() const { return clipName_; }
    // Seconds the clip has played.
    float time() const { return static_cast<float>(time_); }

    void onCreate() override;
    void beforeFirstFrame() override;
    void afterFrameSteps() override;

    static void reflect(TypeBuilder<Animation>& t);

    // ---- scene-configured ----
    std::vector<std::string> clips;  // clip names or content paths
    bool playAutomatically = true;   // play the first clip when the object first runs
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

private:
    bool ensureClips();
    int slotOf(std::string_view clipName) const;
    void applyPose();
    void tick(float dt);
    void opPlay(std::string clipName) { play(clipName); }

    std::vector<ClipHandle> loaded_;  // the clips that loaded, in list order (= pose slots)
    std::vector<std::string> loadedFrom_;
    bool loadTried_ = false;
    AnimationPose pose_;
    int playing_ = -1;
    bool loop_ = false;
    double time_ = 0;
    double eventsDone_ = -1;
    bool evaluating_ = false;
    unsigned generation_ = 0;  // bumped by every play and stop
    std::string clipName_;
};

}  // namespace kz
