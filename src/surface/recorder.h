// Writes each drawing call of a device context as one line of text:
//
//   MoveTo X Y
//   LineTo X Y
//   Polyline X,Y X,Y ...
//   Rectangle L T R B
//   TextOut X Y "TEXT"
//   SelectObject pen STYLE WIDTH RRGGBB
//   SelectObject brush RRGGBB
//   SelectObject font HEIGHT WIDTH "FACE"
//   SetTextColor RRGGBB
//   SetROP2 MODE
//
// Integers in decimal, coordinates as passed (logical), colours as six hex
// digits with red first, TEXT converted to UTF-8 with '"' written as '\"',
// FACE as given to CreateFont. Creating and deleting objects and measuring
// text write nothing.
#pragma once

#include <string>

class Recorder {
public:
    // Everything recorded so far, one call per line, each ending in '\n'.
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }
    void appendLine(const std::string& line) {
        text_ += line;
        text_ += '\n';
        if (also_ != nullptr)
            also_->appendLine(line);
    }
    // Every line appended from now on goes to `also` as well (nullptr:
    // no more); `also` must outlive that.
    void alsoTo(Recorder* also) { also_ = also; }

private:
    std::string text_;
    Recorder* also_ = nullptr;
};
