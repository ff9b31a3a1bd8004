#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>

namespace TavTest {

// Checks the condition until it holds or the limit has passed; the threads it waits for make
// progress on their own. False when the limit passed first.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::milliseconds(10'000));

// The value a thread of this process sleeps on a futex for (glibc's contended mutex: 2; a join: the
// joined thread's id), read from /proc; none while it is in no futex wait.
std::optional<unsigned long> FutexWaitValue(pid_t thread);

}  // namespace TavTest
