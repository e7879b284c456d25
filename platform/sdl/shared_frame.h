#pragma once

#include <cstdint>
#include <mutex>

#include "platform/display.h"

namespace quinzelot {

// The latest display snapshot, handed from the game thread to the main thread that renders it.
// A copy under a lock: a Display is small enough that copying beats any sharing scheme.
class SharedFrame {
  public:
    // Game thread: `display` becomes the latest snapshot.
    void publish(const Display& display);
    // Main thread: copies the latest snapshot into `out` if it is newer than the one taken last;
    // returns whether it did.
    bool take_newer(Display& out);

  private:
    std::mutex m_mutex;
    Display m_display;
    std::uint64_t m_published = 0;
    std::uint64_t m_taken = 0;
};

}  // namespace quinzelot
