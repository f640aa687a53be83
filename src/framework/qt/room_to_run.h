// Whether the process has the room Qt needs to run, checked once at start:
// threads that can start and a reserve of address space. Qt's raster
// engine hands large fills to the global thread pool and waits for them;
// a pool thread that cannot start (little address space, ulimit -u) would
// make that wait for ever, and Qt's window code does not survive an
// allocation that fails.
#pragma once

namespace fw::qt {

// From now on a thread gets a stack of 1 MiB of address space unless it
// asks for another, not the 8 MiB of the default: Qt's threads (the X
// connection's reader, the session bus, the pool) need far less. Before Qt
// starts its first thread.
void LimitThreadStacks();

// Starts the global thread pool's threads now, a few with small stacks,
// kept for the life of the process (so that a later fill never needs a new
// thread), checks that one more thread can start and that a reserve of
// address space is free. False when any fails; the program should then
// end.
bool PrepareRoomToRun();

} // namespace fw::qt
