/*
 * Plays one clip at a time on its object and keeps a running time for it. Starting a clip picks
 * its slot in the loaded list and writes its pose at time 0; each tick then advances the time,
 * writes the pose and sends the events passed. A generation counter, raised by every play, stop
 * and reload, tells a tick that an event handler changed the playback under it.
 */
#include "platform/anim/Animation.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <cmath>

namespace kz {

void Animation::onCreate() { ensureClips(); }

void Animation::beforeFirstFrame() {
    if (playAutomatically && !isPlaying() && !clips.empty()) play();
}

bool Animation::ensureClips() {
    // A changed clip list causes a reload, except while a pose or events are being evaluated, when
    // replacing the list would invalidate the slot in use.
    if (loadTried_ && (evaluating_ || clips == loadedFrom_)) return !loaded_.empty();
    loadTried_ = true;
    loadedFrom_ = clips;
    loaded_.clear();
    playing_ = -1;
    ++generation_;
    for (const std::string& ref : clips) {
        std::string error;
        if (ClipHandle clip = loadClip(ref, error))
            loaded_.push_back(std::move(clip));
        else
            log::error("Animation on \"{}\": {}", gameObject().path(), error);
    }
    pose_.bind(gameObject(), loaded_, "Animation on \"" + gameObject().path() + "\"");
    return !loaded_.empty();
}

int Animation::slotOf(std::string_view name) const {
    for (size_t i = 0; i < loaded_.size(); ++i)
        if (loaded_[i]->name == name) return static_cast<int>(i);
    return -1;
}

bool Animation::play() {
    if (!ensureClips()) {
        log::warning("Animation on \"{}\" has no clip to play", gameObject().path());
        return false;
    }
    return play(loaded_.front()->name);
}

bool Animation::play(std::string_view name) {
    ensureClips();
    const int slot = slotOf(name);
    if (slot < 0) {
        log::warning("Animation on \"{}\" has no clip \"{}\"", gameObject().path(), name);
        return false;
    }
    playing_ = slot;
    loop_ = loaded_[slot]->loop;
    time_ = 0;
    // Lies before time 0, so an event at 0 is still ahead of the first tick.
    eventsDone_ = -1;
    clipName_ = loaded_[slot]->name;
    ++generation_;
    if (!evaluating_) {
        evaluating_ = true;
        applyPose();
        evaluating_ = false;
    }
    return true;
}

void Animation::stop() {
    playing_ = -1;
    ++generation_;
}

bool Animation::isPlaying(std::string_view name) const { return playing_ >= 0 && clipName_ == name; }

void Animation::applyPose() {
    if (playing_ < 0) return;
    const AnimationClip& clip = *loaded_[playing_];
    pose_.beginPose();
    pose_.sample(0, playing_, clipTimeAt(time_, clip.length, loop_));
    pose_.write(0, false);
}

void Animation::afterFrameSteps() { tick(animationDeltaTime(updateMode)); }

void Animation::tick(float dt) {
    // The slot is tested again because a reload inside ensureClips resets it to -1.
    if (playing_ < 0 || !ensureClips() || playing_ < 0) return;
    // A zero, negative or non-finite speed gives a step of 0, which holds the clip.
    const double step = static_cast<double>(dt) * (std::isfinite(speed) && speed > 0 ? speed : 0.f);
    if (!(step > 0)) return;
    evaluating_ = true;
    const ClipHandle clip = loaded_[playing_];  // stays whole while events run
    const double from = eventsDone_;
    time_ += step;
    eventsDone_ = time_;
    applyPose();
    // Decided before the events run, since a handler may start another clip and change the loop
    // flag.
    const bool ended = !loop_ && time_ >= clip->length;
    const unsigned generation = generation_;
    forEachEventPassed(*clip, from, time_, loop_, [&](const AnimationEvent& e) {
        sendMessage(e.operation, e.arg);
        return alive() && generation_ == generation;
    });
    if (ended && generation_ == generation) playing_ = -1;
    evaluating_ = false;
}

void Animation::reflect(TypeBuilder<Animation>& t) {
    t.field("clips", &Animation::clips)
        .field("playAutomatically", &Animation::playAutomatically)
        .field("speed", &Animation::speed)
        .field("updateMode", &Animation::updateMode)
        .state("clip", &Animation::clipName_)
        .op("play", &Animation::opPlay)
        .op("stop", &Animation::stop);
}

KZ_REGISTER_COMPONENT(Animation);

}  // namespace kz
