#pragma once

namespace zorvi {

// The temporary files being written at this moment. A fatal signal (SIGINT, SIGTERM, SIGHUP)
// removes them before the process ends as the signal would have ended it, so an interrupted
// save leaves nothing behind. The handlers are installed on first use, and only for signals
// whose disposition is still the default; the handler uses async-signal-safe calls only.
class TempFileRegistry {
  public:
    static constexpr int kSlots = 32;

    // Registers path; returns its slot, or -1 when every slot is taken (the file is then
    // simply not removed by a signal). Safe to call from any thread.
    static int Add(const char* path);
    static void Remove(int slot);

    // The paths registered now (for tests).
    static int Count();
};

}  // namespace zorvi
