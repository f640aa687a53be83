// The device contexts of GetDC on a client area: released contexts are put
// back into the state of a fresh one and kept for the next GetDC, so that
// drawing outside a paint (the cross-hair) allocates nothing; a release
// hands only the changed pixels to the screen.
#include <algorithm>

#include "framework/element.h"

namespace {

struct StockObjects {
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
};

// The objects a fresh context starts with, learnt once from a fresh context.
const StockObjects& Stock() {
    static const StockObjects stock = [] {
        StockObjects s;
        const HDC probe = CreateDC(nullptr, nullptr, 1.0L);
        const HPEN pen = CreatePen(ps_Solid, 1, 0);
        const HBRUSH brush = CreateSolidBrush(0);
        const HFONT font = CreateFont(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "");
        s.pen = SelectObject(probe, pen);
        s.brush = SelectObject(probe, brush);
        s.font = SelectObject(probe, font);
        DeleteDC(probe);
        DeleteObject(pen);
        DeleteObject(brush);
        DeleteObject(font);
        return s;
    }();
    return stock;
}

// Puts a context back into the state of a fresh one, without recording it.
void ResetToDefaults(HDC dc) {
    const StockObjects& stock = Stock();
    SetDCRecorder(dc, nullptr);
    SelectObject(dc, stock.pen);
    SelectObject(dc, stock.brush);
    SelectObject(dc, stock.font);
    SetROP2(dc, r2_CopyPen);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, Opaque);
    MoveTo(dc, 0, 0);
}

} // namespace

namespace fw {

HDC AcquireDC(WindowElement& element) {
    HDC dc = 0;
    // Contexts kept from before a change of the device scale draw at the old one.
    if (element.dcScale != element.scale) {
        for (HDC old : element.freeDCs)
            DeleteDC(old);
        element.freeDCs.clear();
        element.dcScale = element.scale;
    }
    if (!element.freeDCs.empty()) {
        dc = element.freeDCs.back();
        element.freeDCs.pop_back();
    } else {
        dc = CreateDC(&element.fb, nullptr, Real(element.scale));
        if (dc == 0)
            return 0;
        (void)Stock();
        element.usedDCs.reserve(element.usedDCs.size() + 1);
        element.freeDCs.reserve(element.usedDCs.capacity());
    }
    if (element.paintingBands) {
        // A band's paint: what GetDC drew after the last paint is drawn
        // into the band from its record, so nothing more here.
        SetDCTarget(dc, nullptr);
        SetDCRecorder(dc, nullptr);
    } else if (element.fb.banded()) {
        // Nothing is drawn now: the calls are kept for the bands (and
        // still reach the window's recorder).
        element.outsidePaint.alsoTo(nullptr);
        element.outsidePaint.appendLine("GetDC");
        element.outsidePaint.alsoTo(element.recorder);
        SetDCTarget(dc, &element.fb);
        SetDCRecorder(dc, &element.outsidePaint);
    } else {
        SetDCTarget(dc, &element.fb);
        SetDCRecorder(dc, element.recorder);
    }
    element.usedDCs.push_back(dc);
    return dc;
}

bool ReleaseClientDC(WindowElement& element, HDC dc) {
    auto& used = element.usedDCs;
    const auto it = std::find(used.begin(), used.end(), dc);
    if (dc == 0 || it == used.end())
        return false;
    *it = used.back();
    used.pop_back();
    ResetToDefaults(dc);
    element.freeDCs.push_back(dc);
    // Only what was drawn goes to the screen: a few thin rectangles for the
    // lines of a cross-hair, not one box around them.
    ShowPixels(element, element.fb.takeDirtyRects());
    return true;
}

} // namespace fw
