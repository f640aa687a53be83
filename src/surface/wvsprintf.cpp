/*
 * Formats 16-bit integers into a caller's buffer in one pass over the format string. Plain text,
 * %% and unknown conversions are copied, while %d and %i each take the next argument. All output
 * goes through one BoundedWriter, so the result counts the characters kept, not those the full
 * text would need.
 */
#include <cstdio>

#include "surface/gdi.h"

namespace {

// Writes into a fixed buffer, keeping one byte for the terminator and
// silently dropping whatever does not fit.
class BoundedWriter {
public:
    // A size of 0 would wrap the limit around; wvsprintf returns before that.
    BoundedWriter(char* buffer, std::size_t size) : buffer_(buffer), limit_(size - 1) {}
    void put(char c) {
        if (length_ < limit_)
            buffer_[length_++] = c;
    }
    void putRepeated(char c, int count) {
        for (int i = 0; i < count; ++i)
            put(c);
    }
    int finish() {
        buffer_[length_] = '\0';
        return int(length_);
    }

private:
    char* buffer_;
    std::size_t limit_;
    std::size_t length_ = 0;
};

// Reads the decimal field width after '%'; advances `format`.
int readWidth(const char*& format) {
    int width = 0;
    while (*format >= '0' && *format <= '9') {
        // Digits past this bound are skipped but not added, so width stays at or below 99999.
        if (width < 10000)
            width = width * 10 + (*format - '0');
        ++format;
    }
    return width;
}

void writeInteger(BoundedWriter& out, std::int16_t value, int width) {
    char digits[8];
    int length = std::snprintf(digits, sizeof digits, "%d", int(value));
    // Width 5 and value -42 give two spaces; a negative count writes none.
    out.putRepeated(' ', width - length);
    for (int i = 0; i < length; ++i)
        out.put(digits[i]);
}

} // namespace

int wvsprintf(char* buffer, std::size_t size, const char* format, const std::int16_t* args) {
    if (buffer == nullptr || size == 0)
        return 0;
    BoundedWriter out(buffer, size);
    if (format == nullptr)
        return out.finish();
    std::size_t next = 0;
    while (*format != '\0') {
        if (*format != '%') {
            out.put(*format++);
            continue;
        }
        // Remembers the '%' so that "%5x" comes out unchanged: "%5" here, then "x" as plain text.
        const char* conversion = format++;
        if (*format == '%') {
            out.put('%');
            ++format;
            continue;
        }
        int width = readWidth(format);
        if (*format == 'i' || *format == 'd') {
            writeInteger(out, args != nullptr ? args[next] : 0, width);
            ++next;
            ++format;
            continue;
        }
        // Not a conversion this formatter knows: copy it as it stands.
        while (conversion != format)
            out.put(*conversion++);
    }
    return out.finish();
}
