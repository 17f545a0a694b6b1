// While a FullDisk lives, no file of this process (and of the processes it starts) may grow: a
// write past a file's end fails with EFBIG, as on a full disk, instead of raising SIGXFSZ. Pipes
// and terminals are not bound by it.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <stdexcept>

namespace cb::test {

class FullDisk {
public:
    FullDisk() {
        if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) throw std::runtime_error("cannot read the file size limit");
        old_handler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        none.rlim_cur = 0;
        if (setrlimit(RLIMIT_FSIZE, &none) != 0) throw std::runtime_error("cannot limit the file size");
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, old_handler_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit saved_{};
    sighandler_t old_handler_ = SIG_DFL;
};

}  // namespace cb::test
