#include "room/RoomCall.h"

namespace room {

std::optional<int> deskNumber(const QString& desk) {
    const QString name = desk.trimmed();
    qsizetype start = name.size();
    while (start > 0 && name.at(start - 1).isDigit() && name.at(start - 1).unicode() < 128)
        --start;
    // Five digits at most: a desk is spoken as a number the clips can say.
    if (start == name.size() || name.size() - start > 5)
        return std::nullopt;
    return name.mid(start).toInt();
}

} // namespace room
