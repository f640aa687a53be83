// Extension points of the framework: whoever drives the program (a test, the
// render tool) can watch dialogs, receive the framework's messages and choose
// where printing goes. None is set in the program itself; each defaults to
// what a person sees.
#pragma once

#include <functional>
#include <memory>
#include <string>

class TDialog;

namespace fw {

class PrintDestination;

// Called in every dialog's modal run once its set-up is done (its controls
// exist and the dialog is running); empty: none.
using DialogObserver = std::function<void(TDialog& dialog)>;
void SetDialogObserver(DialogObserver observer);

// Receives MessageBox and the framework's own messages instead of a box
// being shown; empty: boxes are shown.
using MessageSink =
    std::function<void(const std::string& utf8Text, const std::string& utf8Caption)>;
void SetMessageSink(MessageSink sink);

// Asked at every printer set-up and print with the printer's standard
// destination; what it returns takes that destination's place for this one
// set-up or print (null: the standard one). Empty: always the standard one.
enum class PrintRequest { Setup, Print };
using PrintDestinationChooser = std::function<std::unique_ptr<PrintDestination>(
    PrintDestination& standard, PrintRequest request)>;
void SetPrintDestinationChooser(PrintDestinationChooser chooser);

// What is set now (for the framework itself).
const DialogObserver& CurrentDialogObserver();
const MessageSink& CurrentMessageSink();
const PrintDestinationChooser& CurrentPrintDestinationChooser();

} // namespace fw
