// Checks for our own mistakes: CB_ASSERT(condition, message) stops the program at the line that
// broke an invariant, printing file:line, the condition and the message. Active in every build
// except Release (CB_ASSERTS is set by the build), where it compiles to nothing and the condition
// is not evaluated. Outside data (files, the network, scripts, remote settings) never reaches an
// assertion: it gets one log line and a fallback (platform/log.h).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace cb::detail {

[[noreturn]] inline void assertion_failed(const char* file, int line, const char* condition, std::string_view message) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s: %.*s\n", file, line, condition, static_cast<int>(message.size()),
                 message.data());
    std::fflush(stderr);
    std::abort();
}

}  // namespace cb::detail

#if defined(CB_ASSERTS) && CB_ASSERTS
#define CB_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0) : ::cb::detail::assertion_failed(__FILE__, __LINE__, #condition, (message)))
#else
// sizeof keeps the condition compiled (so it cannot rot) without evaluating it.
#define CB_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#endif
