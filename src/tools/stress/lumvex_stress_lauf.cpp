// lumvex-stress, the runner: fork, shared report page, exit status.
#include "tools/stress/lumvex_stress_lauf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/stress/lumvex_stress_programm.h"

namespace lumvex::stress {

Ergebnis Lauf(Quelle quelle, bool leise, bool zeiten) {
    // The mapping is shared, so what the child writes stays readable here even after it crashes.
    // Ordinary memory would be duplicated by fork.
    void* speicher =
        ::mmap(nullptr, sizeof(Bericht), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (speicher == MAP_FAILED) {
        std::perror("lumvex-stress: mmap");
        std::exit(2);
    }
    auto* bericht = new (speicher) Bericht{};
    // Output still buffered would be inherited by the child and written a second time when it
    // exits.
    std::fflush(nullptr);
    const pid_t kind = ::fork();
    if (kind < 0) {
        std::perror("lumvex-stress: fork");
        std::exit(2);
    }
    if (kind == 0) {
        if (leise) {
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0)
                ::dup2(null, STDERR_FILENO);
        }
        // The child must not return into the caller's code. std::exit also runs the exit handlers,
        // where leaks are detected.
        std::exit(Kind(quelle, *bericht, zeiten));
    }
    int status = 0;
    // A wait interrupted by a signal returns -1 and is repeated.
    while (::waitpid(kind, &status, 0) < 0) {
    }
    Ergebnis e;
    // Kind stores the index before it starts each action, so after a crash this names the action
    // that was running.
    e.aktion = bericht->aktion;
    // Tested first, because a broken invariant also ends the child with status 3 and would
    // otherwise be reported as a mere exit status.
    if (bericht->verletzt) {
        e.fehler = true;
        e.grund = bericht->grund;
    } else if (WIFSIGNALED(status)) {
        e.fehler = true;
        e.grund = "Absturz mit Signal " + std::to_string(WTERMSIG(status)) + " (" +
                  strsignal(WTERMSIG(status)) + ")";
    } else if (WEXITSTATUS(status) != 0) {
        e.fehler = true;
        e.grund = "Ende mit Status " + std::to_string(WEXITSTATUS(status)) +
                  " (Bericht des Sanitizers auf der Fehlerausgabe)";
    }
    // Kind sets the index to the number of actions once the loop is done: with 10 actions, 0 to 9
    // are actions and 10 is the ending.
    if (e.fehler && e.aktion >= quelle.anzahl())
        e.grund += " [beim Beenden]";
    ::munmap(speicher, sizeof(Bericht));
    return e;
}

} // namespace lumvex::stress
