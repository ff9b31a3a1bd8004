/*
 * Runs test code in child processes. RunChild forks and execs a program with a filtered
 * environment, captures its output through files, and reaps it against a 30 s kill deadline.
 * InForkedChild runs a callable in a fork and collects the text it returns through a pipe.
 * InChildWith reruns the current gtest test in a child of this executable with one variable set,
 * and LogLines strips spdlog's prefixes from captured output.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "support/TempDir.h"

extern char** environ;

namespace TavTest {

namespace {

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Inherited entries are kept minus every TAV_ one and minus any the caller names; then the
// caller's set values are appended in map order. Example: with FOO=1 inherited, {FOO: nullopt}
// leaves FOO out and {FOO: "2"} gives FOO=2.
std::vector<std::string> ChildEnvironment(const std::map<std::string, std::optional<std::string>>& variables) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // A variable the caller names replaces the inherited one: getenv would find the first.
        const bool named = variables.contains(std::string(text.substr(0, text.find('='))));
        if (!text.starts_with("TAV_") && !named) {
            entries.emplace_back(text);
        }
    }
    for (const auto& [name, value] : variables) {
        if (value) {
            entries.push_back(name + "=" + *value);
        }
    }
    return entries;
}

}  // namespace

ChildResult RunChild(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::optional<std::string>>& variables,
                     const std::filesystem::path& workingDirectory) {
    // Output goes to files rather than pipes, so a chatty child can never block on a full pipe.
    const TempDir capture;
    const std::filesystem::path outPath = capture.Path() / "out";
    const std::filesystem::path errPath = capture.Path() / "err";

    std::vector<std::string> argvText{program.string()};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    // These char pointers point into argvText and envText, so neither vector may change once the
    // arrays are built.
    std::vector<char*> argv;
    for (auto& text : argvText) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envText = ChildEnvironment(variables);
    std::vector<char*> envp;
    for (auto& text : envText) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open("/dev/null", O_RDONLY);
        // A failed redirect or change of folder ends the child with 127, the same code as a failed
        // execve, so the parent cannot tell the two apart.
        if (out < 0 || err < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0)) {
            _exit(127);
        }
        // execve takes argv[0] as the path and does no PATH search, so program must name the
        // executable itself.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // A child that hangs (say, a deadlock at exit) is killed, so the test fails instead of stalling.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    bool timedOut = false;
    // Polls with WNOHANG every 2 ms rather than blocking, so the deadline can be checked. After
    // SIGKILL the loop goes on until waitpid reaps the child.
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        // A result of 0 means the child is still running, and EINTR is simply retried.
        if (done < 0 && errno != EINTR) {
            throw std::runtime_error("waitpid failed");
        }
        if (!timedOut && std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            timedOut = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ChildResult result;
    // A killed child has WIFEXITED false, so its exitCode is -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadWhole(outPath);
    result.err = ReadWhole(errPath);
    if (timedOut) {
        result.err += "\n(killed after 30 s)\n";
    }
    return result;
}

std::string InForkedChild(const std::function<std::string()>& call, unsigned limitSeconds) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        // The alarm's default action ends the child by SIGALRM, which the parent reports as a call
        // that had not returned.
        alarm(limitSeconds);
        const std::string said = call();
        for (std::size_t written = 0; written < said.size();) {
            const ssize_t count = write(ends[1], said.data() + written, said.size() - written);
            if (count <= 0) {
                _exit(1);
            }
            written += static_cast<std::size_t>(count);
        }
        // _exit leaves the forked copy without running atexit handlers or static destructors.
        _exit(0);
    }
    close(ends[1]);
    std::string said;
    char buffer[256];
    // Reads until end of file, which comes once the child's write end closes at its exit. A failed
    // fork skips the loop. On EINTR the count is clamped to zero, so nothing is appended.
    for (ssize_t count; child > 0 && (count = read(ends[0], buffer, sizeof buffer)) != 0;) {
        if (count < 0 && errno != EINTR) {
            break;
        }
        said.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
    }
    close(ends[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        return said + " (no child process)";
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
        return said + " (the call had not returned after " + std::to_string(limitSeconds) + " s)";
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // The raw wait status is printed as a number, not decoded.
        return said + " (the child ended with status " + std::to_string(status) + ")";
    }
    return said;
}

bool InChildWith(const std::string& variable, const std::string& value) {
    // In the child, the variable holds exactly this value, so the test body runs here.
    if (const char* set = std::getenv(variable.c_str()); set != nullptr && set == value) {
        return true;
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Reruns only the current test, by suite and name, in this same executable, found through
    // /proc/self/exe.
    const ChildResult child =
        RunChild(std::filesystem::read_symlink("/proc/self/exe"),
                 {std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()}, {{variable, value}});
    EXPECT_EQ(child.exitCode, 0) << child.out << child.err;
    // The summary is checked as well, since gtest also exits 0 when the filter matched no test.
    EXPECT_THAT(child.out, ::testing::HasSubstr("[  PASSED  ] 1 test"));
    return false;
}

std::filesystem::path TestProgram(const std::string& name) {
    return std::filesystem::path(TAV_TEST_PROGRAM_DIR) / name;
}

std::vector<std::string> LogLines(const std::string& output) {
    constexpr std::string_view kLoggerName = "] [TAV] ";
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Only text ending in '\n' is taken, so a last line without a newline is left out. Example:
    // "[t] [TAV] [info] [IO] opened" becomes "[info] [IO] opened".
    for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = output.substr(start, end - start);
        const std::size_t name = line.find(kLoggerName);
        lines.push_back(line.starts_with('[') && name != std::string::npos ? line.substr(name + kLoggerName.size())
                                                                           : line);
    }
    return lines;
}

}  // namespace TavTest
