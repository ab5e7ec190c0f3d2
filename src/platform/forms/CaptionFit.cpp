#include "platform/forms/CaptionFit.h"

#include <algorithm>
#include <limits>

namespace {

bool shareARow(const QRect &a, const QRect &b)
{
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

// The x where the control would start to cover a sibling to its right; none
// there, no limit (the parent clips what goes past its edge).
int rightLimit(const QWidget *control)
{
    int limit = std::numeric_limits<int>::max();
    const QWidget *parent = control->parentWidget();
    if (!parent)
        return limit;
    const QRect own = control->geometry();
    for (const QObject *child : parent->children()) {
        const auto *sibling = qobject_cast<const QWidget *>(child);
        if (!sibling || sibling == control || sibling->isWindow())
            continue;
        const QRect other = sibling->geometry();
        if (other.left() > own.left() && shareARow(own, other))
            limit = std::min(limit, other.left());
    }
    return limit;
}

} // namespace

void widenToFitCaption(std::initializer_list<QWidget *> controls)
{
    for (QWidget *control : controls) {
        const int wanted = control->sizeHint().width();
        if (wanted <= control->width())
            continue;
        const int limit = rightLimit(control);
        const int room = limit == std::numeric_limits<int>::max() ? wanted : limit - control->x();
        control->resize(std::max(control->width(), std::min(wanted, room)), control->height());
    }
}
