// Waiting for background work without timing it: call the service's poll() and test the
// condition, with a short pause between tries and a bounded number of tries.
#pragma once

#include <chrono>
#include <thread>

namespace cb::test {

// Returns whether `done()` became true within `tries` rounds of `poll()`.
template <class Poll, class Done>
bool poll_until(Poll&& poll, Done&& done, int tries = 2000) {
    for (int i = 0; i < tries; ++i) {
        poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace cb::test
