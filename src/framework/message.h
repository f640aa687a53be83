// Messages and their binding to handlers. A window class binds a handler to
// an index (wm_First + message number, cm_First + command id, id_First +
// control id) in a response table; dispatch walks the table of the class and
// then those of its bases. There is no central switch.
#pragma once

#include <cstddef>
#include <cstdint>

using HWND = std::uint16_t;
using HMENU = std::uint16_t;

// The message record every handler receives.
struct TMessage {
    HWND Receiver = 0;
    std::uint16_t Message = 0;
    std::uint16_t WParam = 0;
    union {
        std::uint32_t LParam = 0;
        struct {
            std::uint16_t LParamLo;
            std::uint16_t LParamHi;
        };
    };
    std::int32_t Result = 0;
};

// Index bases of the three kinds of binding.
constexpr std::uint16_t wm_First = 0x0000;
constexpr std::uint16_t id_First = 0x8000;
constexpr std::uint16_t cm_First = 0xA000;

// Window messages the program uses.
constexpr std::uint16_t wm_Destroy = 0x0002;
constexpr std::uint16_t wm_Move = 0x0003;
constexpr std::uint16_t wm_Size = 0x0005;
constexpr std::uint16_t wm_Paint = 0x000F;
constexpr std::uint16_t wm_Close = 0x0010;
constexpr std::uint16_t wm_Command = 0x0111;
constexpr std::uint16_t wm_HScroll = 0x0114;
constexpr std::uint16_t wm_VScroll = 0x0115;
constexpr std::uint16_t wm_MouseMove = 0x0200;
constexpr std::uint16_t wm_LButtonDown = 0x0201;
constexpr std::uint16_t wm_LButtonUp = 0x0202;

// Key and button state in WParam of the mouse messages.
constexpr std::uint16_t mk_LButton = 0x0001;
constexpr std::uint16_t mk_RButton = 0x0002;
constexpr std::uint16_t mk_Shift = 0x0004;
constexpr std::uint16_t mk_Control = 0x0008;
constexpr std::uint16_t mk_MButton = 0x0010;

// Size message kinds (WParam of wm_Size).
constexpr std::uint16_t sizeNormal = 0;
constexpr std::uint16_t sizeIconic = 1;
constexpr std::uint16_t sizeFullScreen = 2;

// Scroll actions (WParam of a scroll bar's notification).
constexpr std::uint16_t sb_LineUp = 0;
constexpr std::uint16_t sb_LineDown = 1;
constexpr std::uint16_t sb_PageUp = 2;
constexpr std::uint16_t sb_PageDown = 3;
constexpr std::uint16_t sb_ThumbPosition = 4;
constexpr std::uint16_t sb_ThumbTrack = 5;
constexpr std::uint16_t sb_Top = 6;
constexpr std::uint16_t sb_Bottom = 7;
constexpr std::uint16_t sb_EndScroll = 8;

// Button notification (LParamHi of a button's notification).
constexpr std::uint16_t bn_Clicked = 0;

// The framework's exit command ("&Beenden").
constexpr std::uint16_t cm_Exit = 24340;

// Dialog results and the ids of the standard buttons.
constexpr std::int16_t id_Ok = 1;
constexpr std::int16_t id_Cancel = 2;

class TWindow;

using THandler = void (*)(TWindow&, TMessage&);

struct TResponseEntry {
    std::uint16_t index;
    THandler handler;
};

// The bindings of one window class; `base` is the table of its base class.
struct TResponseTable {
    const TResponseTable* base;
    const TResponseEntry* entries;
    std::size_t count;
};

// Adapts a member function of window class W to a table entry.
template <class W, void (W::*Method)(TMessage&)> void Handler(TWindow& window, TMessage& msg) {
    (static_cast<W&>(window).*Method)(msg);
}

// The handler bound to `index` in `table` or its bases, or nullptr.
THandler FindHandler(const TResponseTable& table, std::uint16_t index);
