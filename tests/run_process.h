// Running a built program as a child process of a test: its environment,
// limits, standard output and exit, and a private folder for its files.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The lines of `text`, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A fresh folder of the test's own, removed again with the object.
struct TempDir {
    explicit TempDir(const std::string& name)
        : path(std::filesystem::temp_directory_path() /
               ("lumvex-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path path;
};

struct Outcome {
    bool exited = false;
    int status = -1; // exit status, or the signal
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::map<std::string, std::string> env{}; // an empty value unsets the variable
    std::optional<long> addressSpaceMb{};     // RLIMIT_AS of the child
    std::optional<long> openFiles{};          // RLIMIT_NOFILE of the child
    std::optional<long> fileSizeBytes{};      // RLIMIT_FSIZE of the child (ulimit -f)
    std::string stdoutPath{};                 // standard output to this file, not captured
    bool closedStdout = false;                // standard output closed (>&-)
};

// Starts `program` with `args` in a child process; its standard output and
// error go to `out` and `err` (or standard output to options.stdoutPath).
inline pid_t StartProcess(const std::string& program, const std::vector<std::string>& args,
                          const ProcessOptions& options, const std::filesystem::path& out,
                          const std::filesystem::path& err) {
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    for (const auto& [name, value] : options.env)
        value.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), value.c_str(), 1);
    if (options.addressSpaceMb) {
        const rlim_t bytes = rlim_t(*options.addressSpaceMb) * 1024 * 1024;
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    if (options.fileSizeBytes) {
        const rlimit limit{rlim_t(*options.fileSizeBytes), rlim_t(*options.fileSizeBytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const std::string outPath = options.stdoutPath.empty() ? out.string() : options.stdoutPath;
    const int outFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(outFd, STDOUT_FILENO);
    ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
    for (int fd = 3; fd < 1024; ++fd)
        ::close(fd);
    if (options.closedStdout)
        ::close(STDOUT_FILENO);
    if (options.openFiles) {
        const rlimit limit{rlim_t(*options.openFiles), rlim_t(*options.openFiles)};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

// Waits for `child`; its exit status or signal and what it printed.
inline Outcome FinishProcess(pid_t child, const std::filesystem::path& out,
                             const std::filesystem::path& err) {
    int status = 0;
    ::waitpid(child, &status, 0);
    Outcome o;
    o.exited = WIFEXITED(status);
    o.status = o.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    o.out = ReadFile(out);
    o.err = ReadFile(err);
    return o;
}

// Runs `program` with `args` to its end.
inline Outcome RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const ProcessOptions& options = {}) {
    TempDir io("io");
    const auto out = io.path / "out";
    const auto err = io.path / "err";
    return FinishProcess(StartProcess(program, args, options, out, err), out, err);
}

} // namespace testsupport
