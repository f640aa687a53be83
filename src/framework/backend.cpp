// The process's backend and the extension points: what is chosen or set
// once and asked by the rest of the framework.
#include "framework/backend.h"

#include "base/verify.h"
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "framework/element.h"
#include "framework/extension.h"

namespace {

fw::Backend* gBackend = nullptr;

// These three are empty until set, and an empty one means that nobody has asked to step in.
fw::DialogObserver gDialogObserver;
fw::MessageSink gMessageSink;
fw::PrintDestinationChooser gPrintChooser;

} // namespace

namespace fw {

void SetBackend(Backend& backend) {
    gBackend = &backend;
}

Backend& CurrentBackend() {
    VERIFY(gBackend != nullptr && "no backend chosen: call fw::SetBackend first");
    if (gBackend == nullptr) {
        std::fputs("lumvex: no framework backend chosen\n", stderr);
        std::abort();
    }
    return *gBackend;
}

void SetDialogObserver(DialogObserver observer) {
    gDialogObserver = std::move(observer);
}

void SetMessageSink(MessageSink sink) {
    gMessageSink = std::move(sink);
}

void SetPrintDestinationChooser(PrintDestinationChooser chooser) {
    gPrintChooser = std::move(chooser);
}

// This getter and the two below return the slot itself, not a copy. It may be empty, so test it
// before calling, and a later Set call changes what the reference shows; code that runs the
// function while it might be replaced needs a copy, as in ShowMessage.
const DialogObserver& CurrentDialogObserver() {
    return gDialogObserver;
}

const MessageSink& CurrentMessageSink() {
    return gMessageSink;
}

const PrintDestinationChooser& CurrentPrintDestinationChooser() {
    return gPrintChooser;
}

void ShowMessage(HWND parent, const std::string& utf8Text, const std::string& utf8Caption,
                 bool warning) {
    // A sink takes the place of the box entirely: the parent and the warning flag are dropped and
    // the backend is not asked.
    if (gMessageSink) {
        // A copy: the sink may replace itself.
        const MessageSink sink = gMessageSink;
        sink(utf8Text, utf8Caption);
        return;
    }
    CurrentBackend().MessageBox(parent, utf8Text, utf8Caption, warning);
}

void TaskQueue::Post(std::function<void()> task) {
    tasks_.push_back(std::move(task));
}

bool TaskQueue::RunAll() {
    bool ran = false;
    while (!tasks_.empty()) {
        // Taken off the queue before it runs, so a task may post more or call RunAll itself
        // without being run twice. With A and B queued and A posting C, one call runs A, B, C.
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        task();
        ran = true;
    }
    return ran;
}

} // namespace fw
