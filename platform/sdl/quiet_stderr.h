#pragma once

namespace quinzelot {

// While it lives, what the process writes to standard error goes nowhere. The system libraries
// behind SDL's video and audio (the sound server clients, ALSA) print their own complaints there
// when a device is missing; the program says what matters in one line of its own instead.
class QuietStderr {
  public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int m_saved = -1;
};

}  // namespace quinzelot
