#include "cell_details.h"

#include "object_names.h"

#include <QEvent>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int MARGIN = 4;
constexpr int GAP = 2;
constexpr int WIDEST = 400;

} // namespace

CellDetails::CellDetails(QWidget *window) : QLabel(window)
{
    setObjectName(QLatin1String(ObjectNames::CELL_DETAILS));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A tooltip's look, as the mouse shows the same text on hover.
    setFont(QToolTip::font());
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(3);
    setWordWrap(true);
    hide();
    window->installEventFilter(this);
}

void CellDetails::showFor(QWidget *anchor, const QString &text)
{
    anchor_ = anchor;
    setText(text);
    place();
    raise();
    show();
}

bool CellDetails::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}

void CellDetails::place()
{
    const QWidget *window = parentWidget();
    if (!anchor_ || !window)
        return;
    // adjustSize() takes the height for the unclamped width, and a long
    // text then loses its last lines: the height for the width it gets.
    const int fitting = std::min(sizeHint().width(), std::clamp(window->width() - 2 * MARGIN, 1, WIDEST));
    resize(fitting, heightForWidth(fitting));
    const QRect cell(anchor_->mapTo(window, QPoint(0, 0)), anchor_->size());
    const int x = std::clamp(cell.left(), MARGIN, std::max(MARGIN, window->width() - MARGIN - width()));
    int y = cell.bottom() + 1 + GAP;
    if (y + height() > window->height() - MARGIN) {
        const int above = cell.top() - GAP - height();
        y = above >= MARGIN ? above : std::max(0, window->height() - height());
    }
    move(x, y);
}
