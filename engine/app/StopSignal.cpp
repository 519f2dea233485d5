/*
 * Keeps the latest stop signal's number in one flag, which the handler sets and stopSignal()
 * reads, while the replaced handlers wait beside it for the destructor to restore.
 */
#include "engine/app/StopSignal.h"

#include <csignal>

namespace eng {

namespace {

// A signal handler may portably write this type; volatile makes each check reread it.
volatile std::sig_atomic_t requested = 0;
struct sigaction oldInt {
}, oldTerm{};

extern "C" void onStopSignal(int signal) {
  requested = signal;
}

}  // namespace

StopSignals::StopSignals() {
  requested = 0;
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  // Interrupted system calls that support it resume instead of failing with EINTR.
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, &oldInt);
  sigaction(SIGTERM, &sa, &oldTerm);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);
  requested = 0;
}

int stopSignal() {
  return requested;
}

const char* stopSignalName(int signal) {
  return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

}  // namespace eng
