/*
 * Keeps paths in a fixed static array, so that a signal handler can unlink them without allocating
 * or locking. Add takes a slot from free through filling to active and Remove frees it again. The
 * handler unlinks the active paths, then raises the signal anew under its default action.
 */
#include "TempFileRegistry.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace zorvi {

namespace {

enum : int { kFree = 0, kFilling = 1, kActive = 2 };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};

Slot gSlots[TempFileRegistry::kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTempFilesAndDie(int sig) {
    for (Slot& slot : gSlots)
        if (slot.state.load(std::memory_order_acquire) == kActive) unlink(slot.path);
    // Die as the signal would have made us die, so the parent sees the same status.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    // The signal is blocked while its own handler runs; raise would otherwise leave it pending
    // until the handler returns.
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(sig);
}

void InstallHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int sig : kSignals) {
            struct sigaction old {};
            if (sigaction(sig, nullptr, &old) != 0) continue;
            // An ignored signal or a handler of the program's own stays as it is.
            if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
            struct sigaction act {};
            act.sa_handler = RemoveTempFilesAndDie;
            sigemptyset(&act.sa_mask);
            // Blocks the other two as well, so a second signal cannot interrupt the clean-up.
            for (int other : kSignals) sigaddset(&act.sa_mask, other);
            sigaction(sig, &act, nullptr);
        }
    });
}

}  // namespace

int TempFileRegistry::Add(const char* path) {
    InstallHandlers();
    if (std::strlen(path) >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        // The exchange lets one thread alone claim a free slot; while it is kFilling the handler
        // skips its half-copied path.
        if (!gSlots[i].state.compare_exchange_strong(expected, kFilling)) continue;
        std::strcpy(gSlots[i].path, path);
        gSlots[i].state.store(kActive, std::memory_order_release);
        return i;
    }
    return -1;
}

void TempFileRegistry::Remove(int slot) {
    // The -1 of a failed Add is accepted and changes nothing.
    if (slot >= 0 && slot < kSlots) gSlots[slot].state.store(kFree, std::memory_order_release);
}

int TempFileRegistry::Count() {
    int n = 0;
    for (const Slot& slot : gSlots) n += slot.state.load() == kActive ? 1 : 0;
    return n;
}

}  // namespace zorvi
