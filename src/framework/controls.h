// Child controls: a horizontal or vertical scroll bar and a push button, each
// shown by the backend as a control inside its parent's client area. A control notifies its
// parent through the parent's binding at id_First + its id.
#pragma once

#include <cstdint>

#include "framework/window.h"

// A scroll bar. Actions (sb_* codes) move the position by LineMagnitude or
// PageMagnitude, to the thumb position carried along, or to an end; every new
// position is clamped into the range; sb_EndScroll changes nothing. After each
// action the parent receives id_First + id with WParam = the action code and
// LParamLo = the thumb position it carried.
class TScrollBar : public TWindow {
public:
    TScrollBar(TWindow* AParent, std::int16_t AnId, std::int16_t X, std::int16_t Y, std::int16_t W,
               std::int16_t H, bool IsHScrollBar);
    ~TScrollBar() override;

    std::int16_t LineMagnitude = 1;
    std::int16_t PageMagnitude = 10;

    void SetRange(std::int16_t LoVal, std::int16_t HiVal);
    void GetRange(std::int16_t& LoVal, std::int16_t& HiVal) const;
    // Sets the position (clamped into the range).
    void SetPosition(std::int16_t ThumbPos);
    std::int16_t GetPosition() const;

    // Carries out one scroll action as a person's input would and notifies
    // the parent.
    void ScrollAction(std::uint16_t code, std::int16_t thumbPos = 0);

    std::int16_t Id() const { return id_; }
    bool IsHorizontal() const { return horizontal_; }

protected:
    // The backend's scroll bar in the parent's client area.
    std::unique_ptr<WindowElement> MakeElement() override;

private:
    // Shows range, steps and position on the backend's scroll bar.
    void SyncWidget();

    std::int16_t id_;
    bool horizontal_;
    std::int16_t lo_ = 0;
    std::int16_t hi_ = 100;
    std::int16_t pos_ = 0;
};

// A push button; a click notifies the parent (LParamHi = bn_Clicked).
class TButton : public TWindow {
public:
    TButton(TWindow* AParent, std::int16_t AnId, const char* AText, std::int16_t X, std::int16_t Y,
            std::int16_t W, std::int16_t H, bool IsDefault);
    ~TButton() override;

    std::int16_t Id() const { return id_; }
    bool IsDefault() const { return default_; }
    // Clicks the button as a person would: the real push button is pressed.
    void Click();
    // The click's notification to the parent: id_First + id, WParam = id,
    // LParamLo = the button's handle, LParamHi = bn_Clicked.
    void Notify();

protected:
    // The backend's push button in the parent's client area.
    std::unique_ptr<WindowElement> MakeElement() override;

private:
    std::int16_t id_;
    bool default_;
};
