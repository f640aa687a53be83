// One way to write a file, all-or-nothing: the bytes go into a temporary
// file in the target's folder, every write is checked, the file is flushed
// to the disk and only then renamed over the final name. On any failure the
// file that was there before is untouched and no temporary file is left.
//
// Standard output ("-") and targets that are not regular files (a device
// such as /dev/full, a pipe) cannot be replaced by a rename: their bytes are
// kept in memory and written out, checked to the last byte, when the file
// is finished.
//
// File names are bytes, taken as they are, whatever the locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class OutputFile {
public:
    OutputFile() = default;
    // Discards what was written unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Prepares writing `path` ("-": standard output). A target that may not
    // be written is refused here, before any byte is made: a folder, a
    // read-only file, a missing folder or one closed to us. Returns false
    // with the cause in error() and Message().
    bool Open(const std::string& path);

    // Appends `size` bytes. After the first failure every call fails and
    // the first cause is kept.
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }

    // Every byte on its way: the temporary file flushed to the disk and
    // closed, or the kept bytes written to standard output or the device.
    // Nothing is renamed yet. Returns false on any failure.
    bool Finish();

    // Finishes if not done, then the temporary file takes the final name.
    // Returns false on any failure, with nothing renamed.
    bool Commit();

    // Removes the temporary file; the target stays as it was.
    void Discard();

    bool isOpen() const { return mode_ != Mode::Closed; }
    // The bytes go into a temporary file that a rename puts into place (not
    // standard output or a device).
    bool byRename() const { return mode_ == Mode::Temporary; }
    bool failed() const { return error_ != 0; }
    bool committed() const { return committed_; }
    const std::string& path() const { return path_; }
    // errno of the first failure (0 if none).
    int error() const { return error_; }
    // "Die Datei „…“ kann nicht geschrieben werden: <cause>." in German.
    std::string Message() const;

    // From now on SIGINT, SIGTERM, SIGHUP and SIGABRT first remove every
    // temporary file in existence, then end the process as the signal would.
    static void RemoveTemporariesOnSignals();
    // Removes every temporary file in existence (async-signal-safe), for a
    // process that ends without running destructors.
    static void RemoveTemporaries();

private:
    enum class Mode { Closed, Temporary, Kept };

    bool Fail(int error);
    bool CreateTemporary(bool exists, unsigned mode);
    void ForgetTemporary();
    bool WriteAll(int fd, const char* data, std::size_t size);

    Mode mode_ = Mode::Closed;
    std::string path_;      // as given
    std::string target_;    // the file the rename replaces (symbolic links followed)
    std::string temporary_; // the temporary file beside target_
    std::string kept_;      // bytes for standard output or a device
    int fd_ = -1;
    int slot_ = -1; // in the table of temporary files the signal handler removes
    int error_ = 0;
    bool finished_ = false;
    bool committed_ = false;
};

// The cause of a failed write, in German, for an errno value.
std::string WriteFailureCause(int error);
