#pragma once

namespace eng {

/// SIGINT and SIGTERM as a request to end the run: while a StopSignals lives, either signal
/// only sets a flag, which the loops (frames, loading) read through stopSignal() and end at
/// their next check, so the run closes as it would at its end (progress and trace intact).
/// The handlers before it come back when it goes. One at a time, on the main thread.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
};

/// The signal that asked the run to stop (SIGINT or SIGTERM), or 0 when none has.
int stopSignal();

/// The name of a stop signal for messages ("SIGINT", "SIGTERM").
const char* stopSignalName(int signal);

}  // namespace eng
