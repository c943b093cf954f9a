// The floor of a wakeup on this machine: a program that sleeps a fixed
// interval and does nothing when it wakes. scripts/bench-idle runs it beside
// the shell, Bytrove and vnstatd, so that what a wakeup costs by itself here
// (the scheduler, the timer, caches gone cold) is measured in the same
// window as what each of them spends per wakeup.
//
//   empty_waker [INTERVAL_MS]   (default 1000)
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  long ms = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
  if (ms <= 0) ms = 1000;
  timespec interval{ms / 1000, (ms % 1000) * 1000000L};
  for (;;) nanosleep(&interval, nullptr);
}
