// Starts the real program for a test: resources, application object, main
// window and temperature window on Qt's offscreen platform, from the start
// state of every setting. Each test gets a fresh program with a fresh state;
// the Qt application itself lives for the whole test process.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/lumvexapp.h"
#include "app/lumvexwin.h"
#include "automation/automation.h"
#include "framework/controls.h"
#include "framework/qt/backend.h"
#include "ids/lumvexde.h"
#include "interaction/einstellwin.h"
#include "model/model.h"
#include "resources/lumvex_resources.h"
#include "surface/framebuffer.h"
#include "surface/recorder.h"

class LumvexProgram : public ::testing::Test {
protected:
    void SetUp() override {
        lumvex::RegisterLumvexResources();
        fw::SetBackend(fw::qt::QtBackend());
        app_ = std::make_unique<lumvex::TLumvexApp>(argc_, argv_);
        app_->Init("LumvexApp");
        ProcessPendingEvents();
        Z = &app_->Zustand;
        win = dynamic_cast<lumvex::TLumvexWin*>(app_->MainWindow);
        ASSERT_NE(win, nullptr);
        ASSERT_NE(win->HWindow, 0);
        temp = win->EinstellWin;
        ASSERT_NE(temp, nullptr);
    }

    void TearDown() override {
        if (win != nullptr && win->HWindow != 0)
            SetWindowRecorder(win->HWindow, nullptr);
        CloseProgram();
    }

    // Ends the program the way the user does, with the main window's close.
    void CloseProgram() {
        if (app_ && app_->MainWindow != nullptr)
            ChooseMenuCommand(app_->MainWindow->HWindow, cm_Exit);
        ProcessPendingEvents();
        app_.reset();
        Z = nullptr;
        win = nullptr;
        temp = nullptr;
    }

    // Ends the program and starts a fresh one from the start state.
    void Restart() {
        TearDown();
        SetUp();
    }

    // Client area of the main window exactly w x h, with its size message and
    // paint handled.
    void ClientSize(std::int16_t w, std::int16_t h) {
        SetClientSize(win->HWindow, w, h);
        ProcessPendingEvents();
    }

    // Sets the scroll bar to `kelvin` and presses "Zeichnen".
    void Zeichnen(std::int16_t kelvin) {
        temp->AScrollBar->ScrollAction(sb_ThumbPosition, kelvin);
        temp->AButton->Click();
        ProcessPendingEvents();
    }

    // The drawing calls of the next full repaint of the main window.
    std::string PaintLog() {
        Recorder recorder;
        SetWindowRecorder(win->HWindow, &recorder);
        win->Neu_zeichnen();
        SetWindowRecorder(win->HWindow, nullptr);
        return recorder.text();
    }

    // A copy of what the main window's client area shows.
    std::vector<std::uint32_t> Pixels() const {
        const Framebuffer* fb = ClientFramebuffer(win->HWindow);
        return {fb->data(), fb->data() + std::size_t(fb->width()) * std::size_t(fb->height())};
    }

    lumvex::TLumvexApp& App() { return *app_; }

    lumvex::TZustand* Z = nullptr; // the program's settings and curves
    lumvex::TLumvexWin* win = nullptr;
    lumvex::TEinstellWin* temp = nullptr;

private:
    static inline int argc_ = 1;
    static inline char arg0_[] = "lumvex-test";
    static inline char* argv_[] = {arg0_, nullptr};
    std::unique_ptr<lumvex::TLumvexApp> app_;
};

// The lines of `log` that start with `prefix`, in order.
inline std::vector<std::string> LinesStartingWith(const std::string& log,
                                                  const std::string& prefix) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < log.size()) {
        std::size_t end = log.find('\n', pos);
        if (end == std::string::npos)
            end = log.size();
        std::string line = log.substr(pos, end - pos);
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

// Index of the first line of `log` starting with `prefix` (npos if none).
inline std::size_t FirstLine(const std::string& log, const std::string& prefix) {
    if (log.rfind(prefix, 0) == 0)
        return 0;
    const std::size_t at = log.find("\n" + prefix);
    return at == std::string::npos ? std::string::npos : at + 1;
}

// Number of points of a recorded "Polyline X,Y X,Y ..." line.
inline std::size_t PolylinePoints(const std::string& line) {
    std::size_t count = 0;
    for (char ch : line)
        count += ch == ',';
    return count;
}
