#pragma once
// Checks of the engine's own invariants and of misuse of its API (a destroyed object used
// through a reference, a type that was never registered, a second system of a kind).
//
//   if (!KZ_CHECK(target, "a delayed call needs a live component")) return;
//
// A failed check writes its message, with file and line, to the platform log. Where checks
// are fatal (Debug builds, the test programs, any run with KOZMIK_CHECKS=fatal in the
// environment) the program then stops at the fault; elsewhere the check yields false and the
// caller takes its safe path. The message expression is evaluated only when the check fails.
#include <string>

namespace kz {

// Logs the failure; does not return when checks are fatal. Always yields false.
bool checkFailed(const std::string& message, const char* file, int line);

// Whether a failed check stops the program. Default: on in Debug builds and when the
// environment sets KOZMIK_CHECKS=fatal, off otherwise.
bool checksFatal();
void setChecksFatal(bool fatal);

// A readable C++ type name ("kz::Collider") for messages.
std::string readableTypeName(const char* mangled);

}  // namespace kz

#define KZ_CHECK(condition, message) \
    (static_cast<bool>(condition) ? true : ::kz::checkFailed((message), __FILE__, __LINE__))
