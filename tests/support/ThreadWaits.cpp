/*
 * Helpers for tests that wait on other threads: a polling wait with a deadline, and a read of the
 * futex value a thread is blocked on, taken from Linux's per-thread syscall file under /proc.
 */
#include "support/ThreadWaits.h"

#include <sys/syscall.h>

#include <fstream>
#include <string>
#include <thread>

namespace TavTest {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Polls once a millisecond. The condition is checked before the deadline, so a condition that
    // already holds returns true even with a zero limit.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::optional<unsigned long> FutexWaitValue(pid_t thread) {
    // The system call a thread is blocked in, then its arguments: a futex's address, operation, value.
    std::ifstream state("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    std::string address;
    std::string operation;
    std::string value;
    // A running thread leaves a word, not a number, in the file, so the read fails and gives none.
    // Any system call other than futex gives none too.
    if (!(state >> number >> address >> operation >> value) || number != SYS_futex) {
        return std::nullopt;
    }
    return std::stoul(value, nullptr, 16);
}

}  // namespace TavTest
