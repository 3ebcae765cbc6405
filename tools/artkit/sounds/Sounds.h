#pragma once
// The sound makers of artkit_sounds. Each reads its numbers from one entry of sounds.json
// and returns mono samples at 44.1 kHz; main.cpp sets the level and writes the file.
#include "Synth.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>

namespace artkit {

using Json = nlohmann::json;
using SoundMaker = std::function<Buffer(const Json&)>;

// One-shot and looping effects by kind ("laser", "explosion", "thruster_loop", ...).
const std::map<std::string, SoundMaker>& effectMakers();
// A music loop: pad chords, an arpeggio and a bass line, a whole number of beats long.
Buffer music(const Json& d);

}  // namespace artkit
