// One way to write a file, all-or-nothing: the bytes go into an unnamed
// temporary file in the target's folder, every write is checked, the file
// is flushed to the disk and only then gets a name and is renamed over the
// final one. On any failure the file that was there before is untouched;
// a process ended by any signal, SIGKILL included, leaves no temporary file,
// as an unnamed file goes with its last descriptor. Where the file system
// has no unnamed files, a hidden named temporary stands in, removed on
// failure and by the signals that end a process.
//
// Standard output ("-") and targets that are not regular files (a device
// such as /dev/full, a pipe) cannot be replaced by a rename: their bytes are
// kept in memory and written out, checked to the last byte, when the file
// is finished.
//
// A symbolic link as target stays: the file it leads to is written, also
// one it names that does not exist yet.
//
// File names are bytes, taken as they are, whatever the locale.
#pragma once

#include <sys/types.h>

#include <csignal>

#include <cstddef>
#include <string>
#include <string_view>

// What makes two outputs the same: the device and inode of the file a
// write reaches (a file that exists, standard output, a device or a pipe),
// or those of the folder and the name of a file still to be made. Two names
// of one file through a link, another spelling of the folder or a bind
// mount have the same identity.
struct OutputIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name; // empty for a file that exists
    bool known = false;

    bool operator==(const OutputIdentity& other) const {
        return known && other.known && device == other.device && inode == other.inode &&
               name == other.name;
    }
};

// The identity of what `path` ("-": standard output) would write now;
// unknown when it cannot be found out (the write then fails by itself).
OutputIdentity IdentityOfOutput(const std::string& path);

class OutputFile {
public:
    OutputFile() = default;
    // Discards what was written unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Prepares writing `path` ("-": standard output). A target that may not
    // be written is refused here, before any byte is made: a folder, a
    // read-only file, a missing folder or one closed to us, a pipe that
    // nobody reads. Returns false with the cause in Error() and Message().
    bool Open(const std::string& path);

    // Appends `size` bytes. After the first failure every call fails and
    // the first cause is kept.
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }

    // Every byte on its way: the temporary file flushed to the disk, or the
    // kept bytes written to standard output or the device. Nothing is
    // renamed yet. Returns false on any failure.
    bool Finish();

    // Finishes if not done, then the temporary file takes the final name.
    // With `keepOlder`, the file it replaced stays under a hidden name until
    // DropOlder or PutBackOlder. Returns false on any failure, with nothing
    // replaced. The signals that end the process wait while it runs.
    bool Commit(bool keepOlder = false);

    // After Commit(true): the older file takes the final name again (where
    // there was none, the new file goes). False if that failed.
    bool PutBackOlder();
    // After Commit(true): the older file's hidden name goes.
    void DropOlder();

    // Removes the temporary file; the target stays as it was.
    void Discard();

    bool IsOpen() const { return mode_ != Mode::Closed; }
    // The bytes go into a temporary file that a rename puts into place (not
    // standard output or a device).
    bool ByRename() const { return mode_ == Mode::Temporary; }
    bool Failed() const { return error_ != 0; }
    bool Committed() const { return committed_; }
    const std::string& Path() const { return path_; }
    // What Open found the target to be (see OutputIdentity).
    const OutputIdentity& Identity() const { return identity_; }
    // errno of the first failure (0 if none).
    int Error() const { return error_; }
    // "Die Datei „…“ kann nicht geschrieben werden: <cause>." in German.
    std::string Message() const;

    // From now on the signals that end a process (SIGINT, SIGTERM, SIGHUP,
    // SIGQUIT, SIGUSR1, SIGALRM, ...; not those ignored or caught already)
    // first remove every named temporary file in existence, then end the
    // process as the signal would; while a SignalsHeld lives they wait.
    // SIGXFSZ is ignored: a file past the size limit is a failed write.
    static void RemoveTemporariesOnSignals();
    // Removes every named temporary file in existence (async-signal-safe),
    // for a process that ends without running destructors.
    static void RemoveTemporaries();

    // The system calls a write goes through, for tests that inject
    // failures; UseSystemCalls(nullptr) restores the real ones.
    struct SystemCalls {
        ssize_t (*write)(int fd, const void* data, std::size_t size);
        int (*fsync)(int fd);
        int (*rename)(const char* from, const char* to);
    };
    static void UseSystemCalls(const SystemCalls* calls);

private:
    enum class Mode { Closed, Temporary, Kept };

    bool Fail(int error);
    bool OpenKept(const std::string& target);
    bool TryTemporary();
    bool CreateTemporary();
    bool CreateNamedTemporary();
    bool NameTemporary();
    bool KeepOlder();
    void RemoveName(std::string& name);
    void Register();
    void Unregister();
    bool WriteAll(int fd, const char* data, std::size_t size);

    Mode mode_ = Mode::Closed;
    std::string path_;      // as given
    std::string target_;    // the file the rename replaces (symbolic links followed)
    std::string temporary_; // the name of the temporary file, if it has one
    std::string older_;     // the hidden name of the replaced file after Commit(true)
    std::string kept_;      // bytes for standard output or a device
    OutputIdentity identity_;
    int fd_ = -1;
    unsigned mode_bits_ = 0666;
    bool exists_ = false;     // the target was there at Open
    bool unnamed_ = true;     // the file system gives unnamed temporary files
    bool olderMoved_ = false; // older_ is the replaced file itself, not a second link
    bool registered_ = false; // in the list of named temporaries the signals remove
    OutputFile* next_ = nullptr;
    int error_ = 0;
    bool finished_ = false;
    bool committed_ = false;
};

// While it lives, the signals that end the process (those of
// RemoveTemporariesOnSignals) wait, also when they reach another thread;
// one that came meanwhile ends the process when the last one goes. For the
// commit of a set of outputs, which must not stop half-way.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t old_;
};

// The cause of a failed write, in German, for an errno value.
std::string WriteFailureCause(int error);
