// Device contexts and objects: a table of 16-bit handles, the state of each
// context, the recorder lines, and the dispatch of drawing calls to the
// rasteriser and the text module.
#include "surface/gdi.h"
#include "base/handle_table.h"
#include "base/real.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "surface/codepage.h"
#include "surface/framebuffer.h"
#include "surface/raster.h"
#include "surface/recorder.h"
#include "surface/text.h"

namespace {

using surface::DevicePoint;
using surface::Ink;
using surface::Rasteriser;

enum class Kind : std::uint8_t { Pen, Brush, Font, Context };

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// Device coordinates are kept within this bound so that the rasteriser's
// arithmetic cannot overflow, whatever the scale.
constexpr Real kDeviceLimit = 268435456.0L; // 2^28
// The widest pen in device pixels.
constexpr Real kMaxPenWidth = 4096.0L;

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
    int selections = 0; // live contexts that have this object selected
};

struct PenObject : Object {
    static constexpr Kind kKind = Kind::Pen;
    PenObject() : Object(kKind) {}
    std::int16_t style = ps_Solid;
    std::int16_t width = 1;
    COLORREF colour = kBlack;
};

struct BrushObject : Object {
    static constexpr Kind kKind = Kind::Brush;
    BrushObject() : Object(kKind) {}
    COLORREF colour = kWhite;
};

struct FontObject : Object {
    static constexpr Kind kKind = Kind::Font;
    FontObject() : Object(kKind) {}
    surface::FontRequest request;
    // The font last realised for a context, and that context's scale.
    std::shared_ptr<surface::DeviceFont> realised;
    Real realisedScale = 0;
};

struct ContextObject : Object {
    static constexpr Kind kKind = Kind::Context;
    ContextObject() : Object(kKind) {}
    Framebuffer* target = nullptr;
    Recorder* recorder = nullptr;
    Real scale = 1.0L;
    bool unitScale = true;
    TPoint position{0, 0};
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    COLORREF textColour = kBlack;
    COLORREF backgroundColour = kWhite;
    std::int16_t backgroundMode = Opaque;
    std::int16_t mixMode = r2_CopyPen;
};

// Puts a recycled object back into the state of a new one.
void clearObject(PenObject& pen) {
    pen = PenObject();
}
void clearObject(BrushObject& brush) {
    brush = BrushObject();
}
void clearObject(ContextObject& dc) {
    dc = ContextObject();
}
void clearObject(FontObject& font) {
    font.stock = false;
    font.selections = 0;
    font.request.face.clear(); // keeps its capacity
    font.request.height = font.request.width = font.request.weight = 0;
    font.request.italic = false;
    font.realised.reset();
    font.realisedScale = 0;
}

// Every live object by handle, owned here (each issued handle owns its
// object until erase), with the stock objects, the count of each kind and
// a few deleted objects of each kind kept for reuse.
class ObjectTable {
public:
    ObjectTable() {
        stockPen_ = insertStock(acquire<PenObject>());
        stockBrush_ = insertStock(acquire<BrushObject>());
        auto font = acquire<FontObject>();
        static_cast<FontObject&>(*font).request.face = "System";
        static_cast<FontObject&>(*font).request.height = 16;
        stockFont_ = insertStock(std::move(font));
    }

    ~ObjectTable() {
        for (std::size_t handle = 0; handle <= handles_.highest(); ++handle)
            delete handles_.find(std::uint16_t(handle));
    }

    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;

    // A new object of type T in its initial state; a deleted one of the
    // same kind is reused, so creating and deleting in every paint does not
    // touch the heap once the program has run a while.
    template <class T> std::unique_ptr<Object> acquire() {
        auto& spare = spare_[std::size_t(T::kKind)];
        if (spare.empty())
            return std::make_unique<T>();
        std::unique_ptr<Object> object = std::move(spare.back());
        spare.pop_back();
        clearObject(static_cast<T&>(*object));
        return object;
    }

    // A handle for `object`, which the table then owns; 0 (and the object
    // gone) when every handle is live.
    HGDIOBJ insert(std::unique_ptr<Object> object) {
        const HGDIOBJ handle = handles_.issue(object.get());
        if (handle == 0)
            return 0;
        if (!object->stock)
            ++counts_[std::size_t(object->kind)];
        (void)object.release();
        return handle;
    }

    Object* find(HGDIOBJ handle) const { return handles_.find(handle); }

    template <class T> T* find(HGDIOBJ handle, Kind kind) const {
        Object* object = find(handle);
        return object != nullptr && object->kind == kind ? static_cast<T*>(object) : nullptr;
    }

    void erase(HGDIOBJ handle) {
        Object* object = find(handle);
        if (object == nullptr)
            return;
        if (!object->stock)
            --counts_[std::size_t(object->kind)];
        std::unique_ptr<Object> owned(handles_.release(handle));
        auto& spare = spare_[std::size_t(object->kind)];
        if (spare.size() < kSpareLimit)
            spare.push_back(std::move(owned));
    }

    std::size_t count(Kind kind) const { return counts_[std::size_t(kind)]; }
    HPEN stockPen() const { return stockPen_; }
    HBRUSH stockBrush() const { return stockBrush_; }
    HFONT stockFont() const { return stockFont_; }

private:
    HGDIOBJ insertStock(std::unique_ptr<Object> object) {
        object->stock = true;
        return insert(std::move(object));
    }

    static constexpr std::size_t kSpareLimit = 64;
    // Each issued handle owns its object (deleted in erase or by the
    // destructor).
    base::HandleTable<Object> handles_;
    std::array<std::vector<std::unique_ptr<Object>>, 4> spare_;
    std::array<std::size_t, 4> counts_{};
    HPEN stockPen_ = 0;
    HBRUSH stockBrush_ = 0;
    HFONT stockFont_ = 0;
};

ObjectTable& table() {
    static ObjectTable instance;
    return instance;
}

ContextObject* findContext(HDC dc) {
    return table().find<ContextObject>(dc, Kind::Context);
}

// --- Recorder lines ----------------------------------------------------------

std::string hexColour(COLORREF colour) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", GetRValue(colour), GetGValue(colour),
                  GetBValue(colour));
    return text;
}

// A text in double quotes, decoded from Windows-1252, '"' escaped.
std::string quoted(const char* bytes, std::size_t length) {
    std::string out = "\"";
    for (std::size_t i = 0; i < length; ++i) {
        if (bytes[i] == '"')
            out += '\\';
        AppendUtf8(out, Cp1252ToUnicode(std::uint8_t(bytes[i])));
    }
    out += '"';
    return out;
}

std::string numbers(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) {
        out += ' ';
        out += std::to_string(v);
    }
    return out;
}

std::string selectionLine(const Object& object) {
    switch (object.kind) {
    case Kind::Pen: {
        const auto& pen = static_cast<const PenObject&>(object);
        return "SelectObject pen" + numbers({pen.style, pen.width}) + " " + hexColour(pen.colour);
    }
    case Kind::Brush:
        return "SelectObject brush " + hexColour(static_cast<const BrushObject&>(object).colour);
    case Kind::Font: {
        const auto& font = static_cast<const FontObject&>(object).request;
        return "SelectObject font" + numbers({font.height, font.width}) + " " +
               quoted(font.face.data(), font.face.size());
    }
    case Kind::Context:
        break;
    }
    return {};
}

// Writes the line `makeLine()` builds, only when a recorder listens: without
// one, drawing builds no text at all.
template <class MakeLine> void record(const ContextObject& dc, MakeLine makeLine) {
    if (dc.recorder != nullptr)
        dc.recorder->appendLine(makeLine());
}

// --- Device mapping ------------------------------------------------------------

std::int64_t toDevice(const ContextObject& dc, std::int16_t logical) {
    if (dc.unitScale)
        return logical;
    Real scaled = std::clamp(logical * dc.scale, -kDeviceLimit, kDeviceLimit);
    return std::int64_t(real::nearbyint(scaled));
}

// The first row the target holds: drawing into a band of an area is
// drawing into the whole area shifted up by it, cut to the band's rows.
std::int64_t targetTop(const ContextObject& dc) {
    return dc.target != nullptr ? dc.target->top() : 0;
}

// A device row in the rows the target holds, within the rasteriser's range.
std::int64_t toTargetRow(const ContextObject& dc, std::int64_t deviceRow) {
    return std::max(deviceRow - targetTop(dc), -DevicePoint::kLimit);
}

// A logical point in the device pixels of the rows the target holds.
DevicePoint toDevice(const ContextObject& dc, std::int16_t x, std::int16_t y) {
    return {toDevice(dc, x), toTargetRow(dc, toDevice(dc, y))};
}

// A device length back in logical units, rounded to the nearest.
std::int64_t toLogical(const ContextObject& dc, std::int64_t device) {
    if (dc.unitScale)
        return device;
    return std::int64_t(real::nearbyint(device / dc.scale));
}

// The target row below an opaque text cell at logical row y whose font is
// `deviceHeight` device rows tall: where the logical cell (the height
// GetTextExtent reports) ends, so that at a fractional scale the rounded
// device height does not cover a line drawn just below the text.
std::int64_t cellBottom(const ContextObject& dc, std::int16_t y, std::int64_t deviceHeight) {
    const std::int64_t top = toDevice(dc, y);
    if (dc.unitScale)
        return toTargetRow(dc, top + deviceHeight);
    const Real logicalBottom = Real(y) + Real(toLogical(dc, deviceHeight));
    const Real scaled = std::clamp(logicalBottom * dc.scale, -kDeviceLimit, kDeviceLimit);
    const std::int64_t bottom = std::int64_t(real::nearbyint(scaled));
    return toTargetRow(dc, std::min(top + deviceHeight, bottom));
}

// Width 0 is one device pixel; wider pens grow with the scale. The default
// pen of a fresh context is one pixel on every device.
int devicePenWidth(const ContextObject& dc, const PenObject& pen) {
    if (pen.width <= 1 && dc.unitScale)
        return 1;
    if (pen.width <= 0 || pen.stock)
        return 1;
    // Wider than any page: more would only cost time and memory.
    if (dc.unitScale) // the screen: no rounding needed
        return std::min(int(pen.width), int(kMaxPenWidth));
    Real scaled = std::min(pen.width * dc.scale, kMaxPenWidth);
    return std::max(1, int(real::nearbyint(scaled)));
}

Ink penInk(const ContextObject& dc, const PenObject& pen) {
    return {pen.colour, dc.mixMode == r2_NotXORPen};
}

const PenObject& selectedPen(const ContextObject& dc) {
    return *table().find<PenObject>(dc.pen, Kind::Pen);
}

surface::DeviceFont& selectedFont(const ContextObject& dc) {
    auto& font = *table().find<FontObject>(dc.font, Kind::Font);
    if (!font.realised || font.realisedScale != dc.scale) {
        font.realised = surface::RealiseFont(font.request, dc.scale);
        font.realisedScale = dc.scale;
    }
    return *font.realised;
}

// Device points of a polyline, kept between calls.
std::vector<DevicePoint>& pointScratch() {
    thread_local std::vector<DevicePoint> points;
    return points;
}

// The device points of `count` logical points, in a buffer kept between
// calls (valid until the next call).
const std::vector<DevicePoint>& devicePoints(const ContextObject& dc, const TPoint* points,
                                             int count) {
    std::vector<DevicePoint>& device = pointScratch();
    device.resize(std::size_t(count));
    if (dc.unitScale) {
        const std::int64_t top = targetTop(dc);
        for (std::size_t i = 0; i < device.size(); ++i)
            device[i] = {points[i].x, points[i].y - top};
    } else {
        for (std::size_t i = 0; i < device.size(); ++i)
            device[i] = toDevice(dc, points[i].x, points[i].y);
    }
    return device;
}

void strokeLine(ContextObject& dc, DevicePoint from, DevicePoint to) {
    const PenObject& pen = selectedPen(dc);
    Rasteriser raster(*dc.target);
    int width = devicePenWidth(dc, pen);
    if (width == 1) {
        raster.thinLine(from, to, penInk(dc, pen));
        return;
    }
    DevicePoint ends[2] = {from, to};
    raster.wideStroke(ends, 2, width, penInk(dc, pen));
}

// Pen ring and brush inside of a rectangle in device pixels, corners in order.
void paintRectangle(ContextObject& dc, std::int64_t l, std::int64_t t, std::int64_t r,
                    std::int64_t b) {
    const PenObject& pen = selectedPen(dc);
    const auto& brush = *table().find<BrushObject>(dc.brush, Kind::Brush);
    int w = devicePenWidth(dc, pen);
    std::int64_t h = w / 2;
    // The outline lines are columns l and r - 1, rows t and b - 1; a pen w
    // wide centred on coordinate c covers c - h up to c - h + w - 1.
    std::int64_t outerL = l - h, outerT = t - h, outerR = r - 1 - h + w, outerB = b - 1 - h + w;
    std::int64_t innerL = outerL + w, innerT = outerT + w, innerR = r - 1 - h, innerB = b - 1 - h;
    Rasteriser raster(*dc.target);
    Ink penColour = penInk(dc, pen);
    if (innerL >= innerR || innerT >= innerB) {
        raster.fillBox(outerL, outerT, outerR, outerB, penColour);
        return;
    }
    raster.fillBox(outerL, outerT, outerR, innerT, penColour);
    raster.fillBox(outerL, innerB, outerR, outerB, penColour);
    raster.fillBox(outerL, innerT, innerL, innerB, penColour);
    raster.fillBox(innerR, innerT, outerR, innerB, penColour);
    raster.fillBox(innerL, innerT, innerR, innerB, {brush.colour, dc.mixMode == r2_NotXORPen});
}

std::uint32_t packExtent(std::int64_t width, std::int64_t height) {
    auto clamp16 = [](std::int64_t v) {
        return std::uint32_t(std::clamp<std::int64_t>(v, 0, 0xFFFF));
    };
    return clamp16(width) | (clamp16(height) << 16);
}

} // namespace

// --- Device contexts -------------------------------------------------------------

HDC CreateDC(Framebuffer* target, Recorder* recorder, Real scale) {
    if (!(scale > 0) || !real::isfinite(scale))
        return 0;
    ObjectTable& objects = table();
    std::unique_ptr<Object> object = objects.acquire<ContextObject>();
    auto* dc = static_cast<ContextObject*>(object.get());
    dc->target = target;
    dc->recorder = recorder;
    dc->scale = scale;
    dc->unitScale = scale == 1.0L;
    dc->pen = objects.stockPen();
    dc->brush = objects.stockBrush();
    dc->font = objects.stockFont();
    for (HGDIOBJ selected : {dc->pen, dc->brush, dc->font})
        ++objects.find(selected)->selections;
    return objects.insert(std::move(object));
}

bool DeleteDC(HDC handle) {
    ContextObject* dc = findContext(handle);
    if (dc == nullptr)
        return false;
    for (HGDIOBJ selected : {dc->pen, dc->brush, dc->font})
        --table().find(selected)->selections;
    table().erase(handle);
    return true;
}

void SetDCRecorder(HDC handle, Recorder* recorder) {
    if (ContextObject* dc = findContext(handle))
        dc->recorder = recorder;
}

void SetDCTarget(HDC handle, Framebuffer* target) {
    if (ContextObject* dc = findContext(handle))
        dc->target = target;
}

// --- Objects -----------------------------------------------------------------------

HPEN CreatePen(std::int16_t style, std::int16_t width, COLORREF colour) {
    std::unique_ptr<Object> object = table().acquire<PenObject>();
    auto& pen = static_cast<PenObject&>(*object);
    pen.style = style;
    pen.width = width;
    pen.colour = colour & 0xFFFFFF;
    return table().insert(std::move(object));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    std::unique_ptr<Object> object = table().acquire<BrushObject>();
    static_cast<BrushObject&>(*object).colour = colour & 0xFFFFFF;
    return table().insert(std::move(object));
}

HFONT CreateFont(std::int16_t height, std::int16_t width, std::int16_t /*escapement*/,
                 std::int16_t /*orientation*/, std::int16_t weight, std::uint8_t italic,
                 std::uint8_t /*underline*/, std::uint8_t /*strikeOut*/, std::uint8_t /*charSet*/,
                 std::uint8_t /*outputPrecision*/, std::uint8_t /*clipPrecision*/,
                 std::uint8_t /*quality*/, std::uint8_t /*pitchAndFamily*/, const char* face) {
    std::unique_ptr<Object> object = table().acquire<FontObject>();
    surface::FontRequest& request = static_cast<FontObject&>(*object).request;
    request.face.assign(face != nullptr ? face : "");
    request.height = height;
    request.width = width;
    request.weight = weight;
    request.italic = italic != 0;
    return table().insert(std::move(object));
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ objectHandle) {
    ContextObject* dc = findContext(handle);
    Object* object = table().find(objectHandle);
    if (dc == nullptr || object == nullptr)
        return 0;
    HGDIOBJ* slot = nullptr;
    switch (object->kind) {
    case Kind::Pen:
        slot = &dc->pen;
        break;
    case Kind::Brush:
        slot = &dc->brush;
        break;
    case Kind::Font:
        slot = &dc->font;
        break;
    case Kind::Context:
        return 0;
    }
    HGDIOBJ previous = *slot;
    --table().find(previous)->selections;
    ++object->selections;
    *slot = objectHandle;
    record(*dc, [&] { return selectionLine(*object); });
    return previous;
}

bool DeleteObject(HGDIOBJ handle) {
    Object* object = table().find(handle);
    if (object == nullptr || object->kind == Kind::Context || object->stock ||
        object->selections > 0)
        return false;
    table().erase(handle);
    return true;
}

std::size_t GdiObjectCount(GdiKind kind) {
    switch (kind) {
    case GdiKind::Pen:
        return table().count(Kind::Pen);
    case GdiKind::Brush:
        return table().count(Kind::Brush);
    case GdiKind::Font:
        return table().count(Kind::Font);
    }
    return 0;
}

std::size_t GdiContextCount() {
    return table().count(Kind::Context);
}

// --- Drawing -------------------------------------------------------------------------

TPoint MoveTo(HDC handle, std::int16_t x, std::int16_t y) {
    ContextObject* dc = findContext(handle);
    if (dc == nullptr)
        return {0, 0};
    record(*dc, [&] { return "MoveTo" + numbers({x, y}); });
    TPoint previous = dc->position;
    dc->position = {x, y};
    return previous;
}

bool LineTo(HDC handle, std::int16_t x, std::int16_t y) {
    ContextObject* dc = findContext(handle);
    if (dc == nullptr)
        return false;
    record(*dc, [&] { return "LineTo" + numbers({x, y}); });
    if (dc->target != nullptr)
        strokeLine(*dc, toDevice(*dc, dc->position.x, dc->position.y), toDevice(*dc, x, y));
    dc->position = {x, y};
    return true;
}

bool Polyline(HDC handle, const TPoint* points, std::int16_t count) {
    ContextObject* dc = findContext(handle);
    if (dc == nullptr || points == nullptr || count < 1)
        return false;
    if (dc->recorder != nullptr) {
        std::string line = "Polyline";
        for (int i = 0; i < count; ++i)
            line += " " + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
        dc->recorder->appendLine(line);
    }
    if (count < 2)
        return false;
    if (dc->target == nullptr)
        return true;
    const PenObject& pen = selectedPen(*dc);
    const int width = devicePenWidth(*dc, pen);
    const Ink ink = penInk(*dc, pen);
    const std::vector<DevicePoint>& device = devicePoints(*dc, points, count);
    Rasteriser raster(*dc->target);
    if (width == 1) {
        for (std::size_t i = 1; i < device.size(); ++i)
            raster.thinLine(device[i - 1], device[i], ink);
        return true;
    }
    raster.wideStroke(device.data(), device.size(), width, ink);
    return true;
}

bool Rectangle(HDC handle, std::int16_t left, std::int16_t top, std::int16_t right,
               std::int16_t bottom) {
    ContextObject* dc = findContext(handle);
    if (dc == nullptr)
        return false;
    record(*dc, [&] { return "Rectangle" + numbers({left, top, right, bottom}); });
    if (dc->target == nullptr)
        return true;
    DevicePoint a = toDevice(*dc, left, top), b = toDevice(*dc, right, bottom);
    if (a.x > b.x)
        std::swap(a.x, b.x);
    if (a.y > b.y)
        std::swap(a.y, b.y);
    if (a.x == b.x || a.y == b.y)
        return true;
    paintRectangle(*dc, a.x, a.y, b.x, b.y);
    return true;
}

bool TextOut(HDC handle, std::int16_t x, std::int16_t y, const char* text, std::int16_t length) {
    ContextObject* dc = findContext(handle);
    if (dc == nullptr || length < 0 || (text == nullptr && length > 0))
        return false;
    record(*dc, [&] {
        return "TextOut" + numbers({x, y}) + " " + quoted(text, std::size_t(length));
    });
    if (dc->target == nullptr || length == 0)
        return true;
    surface::DeviceFont& font = selectedFont(*dc);
    DevicePoint corner = toDevice(*dc, x, y);
    Rasteriser raster(*dc->target);
    if (dc->backgroundMode != Opaque) {
        font.drawGlyphs(raster, corner.x, corner.y, text, length, dc->textColour);
        return true;
    }
    const surface::DeviceFont::FilledCell cell{dc->backgroundColour, font.textWidth(text, length)};
    raster.fillBox(corner.x, corner.y, corner.x + cell.width, cellBottom(*dc, y, font.cellHeight()),
                   {cell.background, false});
    font.drawGlyphs(raster, corner.x, corner.y, text, length, dc->textColour, &cell);
    return true;
}

std::uint32_t GetTextExtent(HDC handle, const char* text, std::int16_t length) {
    ContextObject* dc = findContext(handle);
    if (dc == nullptr)
        return 0;
    surface::DeviceFont& font = selectedFont(*dc);
    std::int64_t width = (text == nullptr || length <= 0) ? 0 : font.textWidth(text, length);
    return packExtent(toLogical(*dc, width), toLogical(*dc, font.cellHeight()));
}

COLORREF SetTextColor(HDC handle, COLORREF colour) {
    ContextObject* dc = findContext(handle);
    if (dc == nullptr)
        return 0;
    record(*dc, [&] { return "SetTextColor " + hexColour(colour); });
    return std::exchange(dc->textColour, colour & 0xFFFFFF);
}

COLORREF SetBkColor(HDC handle, COLORREF colour) {
    ContextObject* dc = findContext(handle);
    if (dc == nullptr)
        return 0;
    return std::exchange(dc->backgroundColour, colour & 0xFFFFFF);
}

std::int16_t SetBkMode(HDC handle, std::int16_t mode) {
    ContextObject* dc = findContext(handle);
    if (dc == nullptr || (mode != Transparent && mode != Opaque))
        return 0;
    return std::exchange(dc->backgroundMode, mode);
}

std::int16_t SetROP2(HDC handle, std::int16_t mode) {
    ContextObject* dc = findContext(handle);
    if (dc == nullptr || (mode != r2_CopyPen && mode != r2_NotXORPen))
        return 0;
    record(*dc, [&] { return "SetROP2" + numbers({mode}); });
    return std::exchange(dc->mixMode, mode);
}
