#include "framework/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// The folder part of `path` ("." for a bare name) and the name in it.
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a rename of `path` should replace: the target of a symbolic link
// that leads somewhere, otherwise `path` itself.
std::string ReplacedFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// A name for the temporary file that no other writer picks: hidden, beside
// the target, short enough for any file system.
std::string TemporaryName(const std::string& target, unsigned attempt) {
    static unsigned counter = 0;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const unsigned long long mix = (static_cast<unsigned long long>(::getpid()) << 32) ^
                                   static_cast<unsigned long long>(now) ^
                                   (static_cast<unsigned long long>(++counter) << 16) ^ attempt;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%06llx.tmp", mix & 0xFFFFFFull);
    const std::string folder = FolderOf(target);
    const std::string name = NameOf(target).substr(0, 200);
    return (folder == "/" ? "" : folder) + "/." + name + suffix;
}

// The temporary files in existence, for the signal handler: pointers to
// their names, set and cleared with the signals blocked.
constexpr int kTemporarySlots = 64;
const char* volatile gTemporaries[kTemporarySlots] = {};

void RemoveTemporariesAndEnd(int signal) {
    OutputFile::RemoveTemporaries();
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Blocks the signals that remove temporary files while it lives.
class SignalsBlocked {
public:
    SignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGABRT})
            sigaddset(&set, signal);
        ::sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsBlocked() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_;
};

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd); // the new name is in place; this only hastens it to the disk
    ::close(fd);
}

} // namespace

OutputFile::~OutputFile() {
    if (!committed_)
        Discard();
}

bool OutputFile::Open(const std::string& path) {
    Discard();
    mode_ = Mode::Closed;
    error_ = 0;
    finished_ = committed_ = false;
    target_.clear();
    path_ = path;
    if (path.empty())
        return Fail(ENOENT);
    if (path == "-") {
        mode_ = Mode::Kept;
        fd_ = STDOUT_FILENO;
        return true;
    }
    target_ = ReplacedFile(path);
    struct stat st {};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return Fail(errno);
    if (exists && S_ISDIR(st.st_mode))
        return Fail(EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a pipe: written in place, at the end.
        if (::access(target_.c_str(), W_OK) != 0)
            return Fail(errno);
        mode_ = Mode::Kept;
        return true;
    }
    // A file that nobody may write stays as it is, also for the superuser.
    if (exists && ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
        return Fail(EACCES);
    if (exists && ::access(target_.c_str(), W_OK) != 0)
        return Fail(errno);
    return CreateTemporary(exists, st.st_mode & 07777);
}

// A new temporary file beside target_, known to the signal handler from the
// moment it exists; with the permissions `mode` of the file it replaces.
bool OutputFile::CreateTemporary(bool exists, unsigned mode) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary_ = TemporaryName(target_, attempt);
        const SignalsBlocked blocked;
        for (int slot = 0; slot < kTemporarySlots && slot_ < 0; ++slot)
            if (gTemporaries[slot] == nullptr)
                slot_ = slot;
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            if (slot_ >= 0)
                gTemporaries[slot_] = temporary_.c_str();
            mode_ = Mode::Temporary;
            if (exists)
                (void)::fchmod(fd_, mode);
            // Opened again by the first write: an output waiting for its
            // bytes holds no descriptor.
            ::close(fd_);
            fd_ = -1;
            return true;
        }
        const int error = errno;
        temporary_.clear();
        slot_ = -1;
        if (error != EEXIST)
            return Fail(error);
    }
    return Fail(EEXIST);
}

void OutputFile::ForgetTemporary() {
    const SignalsBlocked blocked;
    if (slot_ >= 0)
        gTemporaries[slot_] = nullptr;
    slot_ = -1;
    temporary_.clear();
}

void OutputFile::RemoveTemporaries() {
    for (const char* volatile& name : gTemporaries)
        if (const char* file = name)
            ::unlink(file);
}

void OutputFile::RemoveTemporariesOnSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGABRT}) {
        struct sigaction action {};
        action.sa_handler = RemoveTemporariesAndEnd;
        sigemptyset(&action.sa_mask);
        for (int other : {SIGINT, SIGTERM, SIGHUP, SIGABRT})
            sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
}

bool OutputFile::WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(errno);
        if (n == 0)
            return Fail(ENOSPC);
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool OutputFile::Write(const void* data, std::size_t size) {
    if (failed() || finished_ || mode_ == Mode::Closed)
        return Fail(failed() ? error_ : EBADF);
    if (mode_ == Mode::Temporary) {
        if (fd_ < 0 && (fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CLOEXEC)) < 0)
            return Fail(errno);
        return WriteAll(fd_, static_cast<const char*>(data), size);
    }
    try {
        kept_.append(static_cast<const char*>(data), size);
    } catch (const std::bad_alloc&) {
        return Fail(ENOMEM);
    }
    return true;
}

bool OutputFile::Finish() {
    if (failed() || mode_ == Mode::Closed)
        return Fail(failed() ? error_ : EBADF);
    if (finished_)
        return true;
    if (mode_ == Mode::Temporary) {
        if (fd_ < 0 && (fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CLOEXEC)) < 0)
            return Fail(errno);
        if (::fsync(fd_) != 0)
            return Fail(errno);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            return Fail(errno);
    } else {
        if (fd_ == STDOUT_FILENO && std::fflush(stdout) != 0)
            return Fail(errno);
        if (fd_ < 0 && (fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC)) < 0)
            return Fail(errno);
        if (!WriteAll(fd_, kept_.data(), kept_.size()))
            return false;
        std::string().swap(kept_);
        struct stat st {};
        if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd_) != 0)
            return Fail(errno);
        if (fd_ != STDOUT_FILENO) {
            const int fd = fd_;
            fd_ = -1;
            if (::close(fd) != 0)
                return Fail(errno);
        }
    }
    finished_ = true;
    return true;
}

bool OutputFile::Commit() {
    if (committed_)
        return true;
    if (!Finish())
        return false;
    if (mode_ == Mode::Temporary) {
        if (::rename(temporary_.c_str(), target_.c_str()) != 0)
            return Fail(errno);
        ForgetTemporary();
        SyncFolder(FolderOf(target_));
    }
    committed_ = true;
    return true;
}

void OutputFile::Discard() {
    if (fd_ >= 0 && fd_ != STDOUT_FILENO)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        ForgetTemporary();
    }
    std::string().swap(kept_);
    if (!committed_)
        mode_ = Mode::Closed;
}

bool OutputFile::Fail(int error) {
    if (error_ == 0)
        error_ = error != 0 ? error : EIO;
    Discard();
    return false;
}

std::string OutputFile::Message() const {
    const std::string cause = WriteFailureCause(error_);
    if (path_ == "-")
        return "Die Standardausgabe kann nicht geschrieben werden: " + cause + ".";
    return "Die Datei \u201E" + path_ + "\u201C kann nicht geschrieben werden: " + cause + ".";
}

std::string WriteFailureCause(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "Kein Platz mehr auf dem Datenträger";
    case ENOENT:
    case ENOTDIR:
        return "Ordner nicht gefunden";
    case EACCES:
    case EPERM:
        return "Keine Berechtigung";
    case EROFS:
        return "Der Datenträger ist schreibgeschützt";
    case EISDIR:
        return "Ist ein Ordner";
    case ENOMEM:
        return "Zu wenig Speicher";
    case EFBIG:
        return "Die Datei wird zu groß";
    case ENAMETOOLONG:
        return "Der Name ist zu lang";
    case EIO:
        return "Ein- oder Ausgabefehler des Datenträgers";
    case EPIPE:
        return "Der Empfänger hat die Ausgabe geschlossen";
    case EMFILE:
    case ENFILE:
        return "Zu viele offene Dateien";
    case ELOOP:
        return "Zu viele symbolische Verknüpfungen";
    default:
        return "Systemfehler " + std::to_string(error);
    }
}
