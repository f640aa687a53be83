#include "framework/qt/room_to_run.h"

#include <QSemaphore>
#include <QString>
#include <QThreadPool>
#include <QtGlobal>

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>

namespace fw::qt {

namespace {

// Threads of the pool: enough for the fills of a window, each with a stack
// that such a fill needs, not the 8 MiB a thread gets by default.
constexpr int kPoolThreads = 4;
constexpr unsigned kPoolStackBytes = 512 * 1024;
// Every other thread's stack (see LimitThreadStacks). It is the process's
// default, not the pool's alone: Qt's own threads (the X connection's
// reader QXcbEventQueue, the session bus's QDBusConnection, which also
// carries the accessibility bridge) take no stack size from the program,
// and they touch 12 and 16 KiB of it. Libraries that start threads later
// (input methods, CUPS in the print dialog, a GL driver) are written for
// musl too, whose default thread stack is 128 KiB; a thread that needs more
// asks for its own size, which this leaves alone.
constexpr std::size_t kThreadStackBytes = 1024 * 1024;
// Address space left over after the start, for a window's pixels, a print
// and what Qt allocates on the way.
constexpr std::size_t kReserveBytes = 16u * 1024 * 1024;
// How long the pool's threads may take to start; they start within
// milliseconds, one that cannot start never does.
constexpr int kStartMilliseconds = 20000;

bool AddressSpaceFree(std::size_t bytes) {
    void* reserve = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserve == MAP_FAILED)
        return false;
    ::munmap(reserve, bytes);
    return true;
}

// Set when Qt says a thread could not start; QThread::start says so in
// the thread that starts it, at once.
bool gThreadFailed = false;

void NoteThreadFailure(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.startsWith(QLatin1String("QThread::start:")))
        gThreadFailed = true;
}

// Whether a thread with the process's default attributes starts now.
bool ThreadStarts() {
    pthread_t thread;
    if (::pthread_create(
            &thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr) != 0)
        return false;
    ::pthread_join(thread, nullptr);
    return true;
}

bool StartPoolThreads() {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = std::clamp(QThread::idealThreadCount(), 1, kPoolThreads);
    pool->setStackSize(kPoolStackBytes);
    pool->setMaxThreadCount(threads);
    pool->setExpiryTimeout(-1);
    // Each task waits until all have started, so that each has a thread of
    // its own.
    QSemaphore started;
    QSemaphore go;
    gThreadFailed = false;
    const QtMessageHandler previous = qInstallMessageHandler(NoteThreadFailure);
    for (int i = 0; i < threads && !gThreadFailed; ++i)
        pool->start([&started, &go] {
            started.release();
            go.acquire();
        });
    qInstallMessageHandler(previous);
    const bool all = !gThreadFailed && started.tryAcquire(threads, kStartMilliseconds);
    go.release(threads);
    if (all)
        pool->waitForDone(kStartMilliseconds);
    return all;
}

} // namespace

void LimitThreadStacks() {
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) != 0)
        return;
    ::pthread_attr_setstacksize(&attributes, kThreadStackBytes);
    ::pthread_setattr_default_np(&attributes);
    ::pthread_attr_destroy(&attributes);
}

bool PrepareRoomToRun() {
    return AddressSpaceFree(kReserveBytes) && StartPoolThreads() && ThreadStarts();
}

} // namespace fw::qt
