#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace TavTest {

struct ChildResult {
    int exitCode = -1;  // -1 when the child did not exit normally (a signal, a sanitizer abort)
    std::string out;
    std::string err;
};

// Runs a program to completion in the given working folder (an empty path: this process's), with
// standard output and error captured apart. The child gets this process's environment without any
// TAV_ variable, with the given variables set over it (a value of std::nullopt unsets one). A
// child still running after 30 s is killed and reported with exit code -1.
ChildResult RunChild(const std::filesystem::path& program, const std::vector<std::string>& arguments = {},
                     const std::map<std::string, std::optional<std::string>>& variables = {},
                     const std::filesystem::path& workingDirectory = {});

// Runs the call in a forked child of this process and returns the text it returned, followed by how
// the child ended when it did not exit normally: a call that crashed, or that had not returned when
// the alarm of `limitSeconds` went off. The child may change its own mounts, limits and users: they
// go with it.
std::string InForkedChild(const std::function<std::string()>& call, unsigned limitSeconds = 30);

// The logger reads its levels once, at load, so a test that needs one runs again, alone, in a child
// of this program with the variable set, and makes its checks there. True in that child; elsewhere
// it runs the child, expects the test to pass there, and returns false.
bool InChildWith(const std::string& variable, const std::string& value);

// The path of a program from tests/programs.
std::filesystem::path TestProgram(const std::string& name);

// The lines of a child's output, log lines as "[level] [CATEGORY] text" (spdlog's time and logger
// name dropped), other lines whole.
std::vector<std::string> LogLines(const std::string& output);

}  // namespace TavTest
