// Dispatch by index: the table of the class first, then those of its bases.
#include "framework/message.h"

THandler FindHandler(const TResponseTable& table, std::uint16_t index) {
    for (const TResponseTable* t = &table; t != nullptr; t = t->base)
        for (std::size_t i = 0; i < t->count; ++i)
            if (t->entries[i].index == index)
                return t->entries[i].handler;
    return nullptr;
}
