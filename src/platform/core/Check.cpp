/*
 * Logs failed checks and, when the fatal flag is set, aborts the program. The flag starts from the
 * build type or the environment and setChecksFatal() can change it later; misuse of a reference
 * comes in through refUseFailed() and takes the same path.
 */
#include "platform/core/Check.h"

#include "platform/core/Log.h"
#include "platform/core/Ref.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <memory>

namespace kz {

namespace {
bool initialFatal() {
#ifndef NDEBUG
    return true;
#else
    const char* env = std::getenv("KOZMIK_CHECKS");
    return env && std::strcmp(env, "fatal") == 0;
#endif
}
bool& fatalFlag() {
    // Set on first use, so the environment is read at most once.
    static bool fatal = initialFatal();
    return fatal;
}
}  // namespace

bool checksFatal() { return fatalFlag(); }
void setChecksFatal(bool fatal) { fatalFlag() = fatal; }

bool checkFailed(const std::string& message, const char* file, int line) {
    if (file) {
        const char* base = std::strrchr(file, '/');
        log::error("Check failed: {} ({}:{})", message, base ? base + 1 : file, line);
    } else {
        log::error("Check failed: {}", message);
    }
    if (checksFatal()) {
        // abort() need not flush stdio buffers, so buffered messages could be lost.
        std::fflush(stderr);
        std::abort();
    }
    return false;
}

std::string readableTypeName(const char* mangled) {
    int status = 0;
    // The demangler allocates with malloc, hence std::free; a name it cannot read is returned as
    // given.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(mangled);
}

}  // namespace kz

namespace kz {

void refUseFailed(const Lifetime* life, const std::type_info& target) {
    if (life)
        checkFailed("a reference to " + life->what + " was used after it was destroyed", nullptr, 0);
    else
        checkFailed("an empty Ref<" + readableTypeName(target.name()) + "> was used", nullptr, 0);
}

}  // namespace kz
