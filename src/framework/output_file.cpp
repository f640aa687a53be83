#include "framework/output_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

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

// The file a symbolic link `path` names when that file does not exist yet,
// following links to links; `path` itself when it is no link.
std::string DanglingLinkTarget(std::string path) {
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char next[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), next, sizeof next - 1);
        if (length <= 0)
            return path;
        const std::string named(next, std::size_t(length));
        path = named[0] == '/' ? named : FolderOf(path) + "/" + named;
    }
    return path; // a loop of links: the write fails with ELOOP
}

// A name for a temporary file that no other writer picks: hidden, beside
// the target, short enough for any file system.
std::string TemporaryName(const std::string& target, unsigned attempt, const char* kind) {
    static unsigned counter = 0;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const unsigned long long mix = (static_cast<unsigned long long>(::getpid()) << 32) ^
                                   static_cast<unsigned long long>(now) ^
                                   (static_cast<unsigned long long>(++counter) << 16) ^ attempt;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%06llx.%s", mix & 0xFFFFFFull, kind);
    const std::string folder = FolderOf(target);
    const std::string name = NameOf(target).substr(0, 200);
    return (folder == "/" ? "" : folder) + "/." + name + suffix;
}

// Gives the unnamed temporary file in `fd` the name `name`; false with errno.
bool LinkDescriptor(int fd, const std::string& name) {
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != ENOENT)
        return false;
    // Without /proc: the superuser can link a descriptor directly.
    return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd); // the new name is in place; this only hastens it to the disk
    ::close(fd);
}

ssize_t RealWrite(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}

const OutputFile::SystemCalls kRealCalls{RealWrite, ::fsync, ::rename};
const OutputFile::SystemCalls* gCalls = &kRealCalls;

// The signals that end a process and that a program may catch; SIGPIPE and
// SIGXFSZ are not among them, they become failed writes.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGSTKFLT, SIGXCPU, SIGPWR,  SIGABRT};

// The named temporary files in existence, for the signal handler: a list
// changed only while the signals are held.
OutputFile* volatile gNamed = nullptr;

// How many SignalsHeld live, and a signal that came meanwhile.
std::atomic<int> gHolds{0};
std::atomic<int> gHeldSignal{0};

void RemoveTemporariesAndEnd(int signal) {
    if (signal != SIGABRT && gHolds.load() > 0) {
        gHeldSignal.store(signal);
        return;
    }
    OutputFile::RemoveTemporaries();
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

OutputIdentity IdentityOfOutput(const std::string& path) {
    OutputIdentity id;
    struct stat st {};
    if (path == "-" ? ::fstat(STDOUT_FILENO, &st) == 0 : ::stat(path.c_str(), &st) == 0) {
        id = {st.st_dev, st.st_ino, "", true};
    } else if (path != "-" && errno == ENOENT) {
        const std::string target = DanglingLinkTarget(path);
        if (::stat(FolderOf(target).c_str(), &st) == 0)
            id = {st.st_dev, st.st_ino, NameOf(target), true};
    }
    return id;
}

SignalsHeld::SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndingSignals)
        if (signal != SIGABRT)
            sigaddset(&set, signal);
    ::pthread_sigmask(SIG_BLOCK, &set, &old_);
    gHolds.fetch_add(1);
}

SignalsHeld::~SignalsHeld() {
    const bool last = gHolds.fetch_sub(1) == 1;
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); // one for this thread comes now
    if (const int signal = last ? gHeldSignal.exchange(0) : 0; signal != 0)
        ::raise(signal); // one that reached another thread meanwhile
}

void OutputFile::UseSystemCalls(const SystemCalls* calls) {
    gCalls = calls != nullptr ? calls : &kRealCalls;
}

OutputFile::~OutputFile() {
    if (!committed_)
        Discard();
    else
        DropOlder();
}

bool OutputFile::Open(const std::string& path) {
    Discard();
    mode_ = Mode::Closed;
    error_ = 0;
    finished_ = committed_ = exists_ = false;
    target_.clear();
    identity_ = {};
    mode_bits_ = 0666;
    path_ = path;
    if (path.empty())
        return Fail(ENOENT);
    if (path == "-") {
        identity_ = IdentityOfOutput(path);
        if (!identity_.known)
            return Fail(EBADF); // standard output is closed
        mode_ = Mode::Kept;
        fd_ = STDOUT_FILENO;
        return true;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return Fail(errno);
        // A new file, perhaps named by a symbolic link that leads nowhere yet.
        target_ = DanglingLinkTarget(path);
        identity_ = IdentityOfOutput(target_);
        if (!identity_.known) {
            struct stat folder {};
            return Fail(::stat(FolderOf(target_).c_str(), &folder) != 0 ? errno : ENOENT);
        }
        return TryTemporary();
    }
    if (S_ISDIR(st.st_mode))
        return Fail(EISDIR);
    if (!S_ISREG(st.st_mode))
        return OpenKept(path);
    identity_ = {st.st_dev, st.st_ino, "", true};
    char resolved[PATH_MAX];
    target_ = ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
    // A file that nobody may write stays as it is, also for the superuser.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return Fail(EACCES);
    if (::access(target_.c_str(), W_OK) != 0)
        return Fail(errno);
    exists_ = true;
    mode_bits_ = st.st_mode & 07777;
    return TryTemporary();
}

// A device or a pipe, written in place at the end: opened now without
// waiting, so that a pipe nobody reads is told at once instead of hanging.
bool OutputFile::OpenKept(const std::string& target) {
    target_ = target;
    fd_ = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0)
        return Fail(errno);
    struct stat st {};
    if (::fstat(fd_, &st) == 0)
        identity_ = {st.st_dev, st.st_ino, "", true};
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0)
        (void)::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK); // writes wait for a slow reader
    mode_ = Mode::Kept;
    return true;
}

// Whether a temporary file can be made beside target_: an unnamed one is
// made and goes at once (the first write makes it again); where the file
// system has none, the named one is made now and kept.
bool OutputFile::TryTemporary() {
    const int fd = ::open(FolderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        unnamed_ = true;
        mode_ = Mode::Temporary;
        return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return Fail(errno);
    unnamed_ = false;
    if (!CreateNamedTemporary())
        return false;
    // Opened again by the first write: an output waiting for its bytes
    // holds no descriptor.
    ::close(fd_);
    fd_ = -1;
    mode_ = Mode::Temporary;
    return true;
}

// A new named temporary file beside target_ in fd_, known to the signal
// handler from the moment it exists.
bool OutputFile::CreateNamedTemporary() {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const SignalsHeld held;
        temporary_ = TemporaryName(target_, attempt, "tmp");
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            Register();
            if (exists_)
                (void)::fchmod(fd_, mode_bits_);
            return true;
        }
        const int error = errno;
        temporary_.clear();
        if (error != EEXIST)
            return Fail(error);
    }
    return Fail(EEXIST);
}

// The temporary file open in fd_ for writing.
bool OutputFile::CreateTemporary() {
    if (fd_ >= 0)
        return true;
    if (!unnamed_) {
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CLOEXEC);
        return fd_ >= 0 || Fail(errno);
    }
    fd_ = ::open(FolderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0)
        return Fail(errno);
    if (exists_)
        (void)::fchmod(fd_, mode_bits_);
    return true;
}

void OutputFile::Register() {
    const SignalsHeld held;
    next_ = gNamed;
    gNamed = this;
    registered_ = true;
}

void OutputFile::Unregister() {
    if (!registered_)
        return;
    const SignalsHeld held;
    for (OutputFile* volatile* link = &gNamed; *link != nullptr; link = &(*link)->next_)
        if (*link == this) {
            *link = next_;
            break;
        }
    next_ = nullptr;
    registered_ = false;
}

void OutputFile::RemoveTemporaries() {
    for (const OutputFile* file = gNamed; file != nullptr; file = file->next_)
        if (!file->temporary_.empty())
            ::unlink(file->temporary_.c_str());
}

void OutputFile::RemoveTemporariesOnSignals() {
    for (int signal : kEndingSignals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 ||
            old.sa_handler != SIG_DFL)
            continue; // ignored on purpose (nohup) or caught by someone else: stays so
        struct sigaction action {};
        action.sa_handler = RemoveTemporariesAndEnd;
        sigemptyset(&action.sa_mask);
        for (int other : kEndingSignals)
            sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
    // A file past the size limit (ulimit -f) is a failed write, told as such.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool OutputFile::WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = gCalls->write(fd, data, size);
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
    if (Failed() || finished_ || mode_ == Mode::Closed)
        return Fail(Failed() ? error_ : EBADF);
    if (mode_ == Mode::Temporary)
        return CreateTemporary() && WriteAll(fd_, static_cast<const char*>(data), size);
    try {
        kept_.append(static_cast<const char*>(data), size);
    } catch (const std::bad_alloc&) {
        return Fail(ENOMEM);
    }
    return true;
}

bool OutputFile::Finish() {
    if (Failed() || mode_ == Mode::Closed)
        return Fail(Failed() ? error_ : EBADF);
    if (finished_)
        return true;
    if (mode_ == Mode::Temporary) {
        if (!CreateTemporary())
            return false;
        if (gCalls->fsync(fd_) != 0)
            return Fail(errno);
        if (!unnamed_) { // an unnamed file lives by its descriptor until it has a name
            const int fd = std::exchange(fd_, -1);
            if (::close(fd) != 0)
                return Fail(errno);
        }
    } else {
        if (fd_ == STDOUT_FILENO && std::fflush(stdout) != 0)
            return Fail(errno);
        if (!WriteAll(fd_, kept_.data(), kept_.size()))
            return false;
        std::string().swap(kept_);
        struct stat st {};
        if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && gCalls->fsync(fd_) != 0)
            return Fail(errno);
        if (fd_ != STDOUT_FILENO) {
            const int fd = std::exchange(fd_, -1);
            if (::close(fd) != 0)
                return Fail(errno);
        }
    }
    finished_ = true;
    return true;
}

// A hidden name beside target_ for the unnamed temporary file.
bool OutputFile::NameTemporary() {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryName(target_, attempt, "tmp");
        if (LinkDescriptor(fd_, name)) {
            temporary_ = std::move(name);
            return true;
        }
        if (errno != EEXIST)
            return Fail(errno);
    }
    return Fail(EEXIST);
}

// The file now at target_ also under the hidden name older_: a second link,
// or the file itself moved there where the file system has no links.
bool OutputFile::KeepOlder() {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryName(target_, attempt, "old");
        if (::link(target_.c_str(), name.c_str()) == 0) {
            older_ = std::move(name);
            olderMoved_ = false;
            return true;
        }
        if (errno == EEXIST)
            continue;
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS)
            return false;
        if (gCalls->rename(target_.c_str(), name.c_str()) != 0)
            return false;
        older_ = std::move(name);
        olderMoved_ = true;
        return true;
    }
    errno = EEXIST;
    return false;
}

void OutputFile::RemoveName(std::string& name) {
    if (!name.empty())
        ::unlink(name.c_str());
    name.clear();
}

bool OutputFile::Commit(bool keepOlder) {
    if (committed_)
        return true;
    const SignalsHeld held;
    if (!Finish())
        return false;
    if (mode_ == Mode::Temporary) {
        // A new file takes its name at once; one that replaces another
        // first gets a hidden name to rename from.
        bool inPlace = false;
        if (unnamed_ && !exists_) {
            inPlace = LinkDescriptor(fd_, target_);
            if (!inPlace && errno != EEXIST)
                return Fail(errno);
            exists_ = !inPlace; // made meanwhile by someone else: replaced as usual
        }
        if (!inPlace) {
            if (unnamed_ && !NameTemporary())
                return false;
            if (keepOlder && exists_ && !KeepOlder())
                return Fail(errno);
            if (gCalls->rename(temporary_.c_str(), target_.c_str()) != 0) {
                const int error = errno;
                if (olderMoved_)
                    (void)gCalls->rename(older_.c_str(), target_.c_str());
                else
                    RemoveName(older_);
                older_.clear();
                return Fail(error);
            }
            temporary_.clear();
            Unregister();
        }
        if (fd_ >= 0)
            ::close(std::exchange(fd_, -1));
        SyncFolder(FolderOf(target_));
    }
    committed_ = true;
    return true;
}

bool OutputFile::PutBackOlder() {
    if (!committed_ || mode_ != Mode::Temporary)
        return false;
    bool back = false;
    if (!older_.empty())
        back = gCalls->rename(older_.c_str(), target_.c_str()) == 0;
    else if (!exists_)
        back = ::unlink(target_.c_str()) == 0;
    if (back) {
        older_.clear();
        SyncFolder(FolderOf(target_));
    }
    return back;
}

void OutputFile::DropOlder() {
    RemoveName(older_);
}

void OutputFile::Discard() {
    if (fd_ >= 0 && fd_ != STDOUT_FILENO)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        const SignalsHeld held;
        RemoveName(temporary_);
        Unregister();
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
    case EBUSY:
    case ETXTBSY:
        return "Die Datei ist belegt und lässt sich nicht ersetzen";
    case EBADF:
        return "Die Ausgabe ist geschlossen (ungültiger Dateideskriptor)";
    case ENXIO:
        return "Niemand liest aus der Pipe";
    case ENODEV:
        return "Das Gerät ist nicht vorhanden";
    case EXDEV:
        return "Die Datei ist ein eingehängter Datenträger und lässt sich nicht ersetzen";
    case EMLINK:
        return "Zu viele Verknüpfungen auf die Datei";
    case EAGAIN:
        return "Das Ziel nimmt gerade nichts an";
    case EINVAL:
    case EOPNOTSUPP:
        return "Der Datenträger unterstützt das nicht";
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
        return "Der Netzwerkdatenträger ist nicht erreichbar";
    default: {
        // A cause without words of its own keeps its number and its name.
#if defined(__GLIBC__)
        const char* name = ::strerrorname_np(error);
#else
        const char* name = nullptr;
#endif
        return "Systemfehler " + std::to_string(error) +
               (name != nullptr ? std::string(" (") + name + ")" : std::string());
    }
    }
}
