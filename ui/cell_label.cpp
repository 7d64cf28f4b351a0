#include "cell_label.h"

#include "design_fonts.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>

namespace {

// Smaller than this, a caption is no longer read at a glance: a word still
// too wide is cut at its end instead.
constexpr int SMALLEST_PIXEL_SIZE = 9;

// The text as drawn: "&&" is one '&', and a single '&' only marks the next character.
QString withoutMnemonics(const QString &text)
{
    QString shown;
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (text[k] == u'&' && ++k == text.size())
            break;
        shown += text[k];
    }
    return shown;
}

// The pieces that a line cannot break inside, each with the blanks after it.
QStringList unbreakablePieces(const QString &text)
{
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() > start) {
        pieces << text.mid(start, finder.position() - start);
        start = finder.position();
    }
    return pieces;
}

int widthOf(const QFontMetrics &metrics, const QString &piece)
{
    return metrics.horizontalAdvance(piece.trimmed());
}

// Whether a piece fits width for sure, without shaping it (shaping each
// piece cost more than the rest of a caption's first paint): its
// characters' advances add up to well inside, and kerning moves a few
// characters by less than the margin.
bool surelyFits(const QFontMetrics &metrics, const QString &piece, int width)
{
    constexpr int KERNING_MARGIN = 3;
    int sum = 0;
    for (const QChar c : piece.trimmed()) {
        if (c.isSurrogate() || c.category() == QChar::Mark_NonSpacing)
            return false; // drawn as a cluster: only shaping tells
        sum += metrics.horizontalAdvance(c);
    }
    return sum <= width - KERNING_MARGIN;
}

} // namespace

CellLabel::CellLabel(QWidget *parent) : QWidget(parent)
{
    // The cell underneath shows through and takes the mouse, for its tooltip.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CellLabel::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    forgetDrawing();
}

void CellLabel::forgetDrawing()
{
    caption_ = {};
    fitted_.reset();
    update();
}

const CellLabel::Fitted &CellLabel::fitted() const
{
    if (fitted_)
        return *fitted_;
    // The usual caption, whose words fit, is drawn as it is.
    fitted_ = Fitted{text_, font()};
    const QStringList pieces = unbreakablePieces(withoutMnemonics(text_));
    QString widest;
    int widestWidth = 0;
    const QFontMetrics metrics(font());
    for (const QString &piece : pieces) {
        if (surelyFits(metrics, piece, width()))
            continue;
        if (const int pieceWidth = widthOf(metrics, piece); pieceWidth > widestWidth) {
            widest = piece.trimmed();
            widestWidth = pieceWidth;
        }
    }
    if (widestWidth <= width())
        return *fitted_;
    fitted_->font = DesignFonts::fittedToWidth(font(), widest, width(), SMALLEST_PIXEL_SIZE);
    const QFontMetrics smaller(fitted_->font);
    if (widthOf(smaller, widest) <= width())
        return *fitted_;
    // Centred, a word wider than the label would lose both its ends.
    QString text;
    for (const QString &piece : pieces) {
        const QString word = piece.trimmed();
        text += widthOf(smaller, word) <= width() ? piece
                                                  : smaller.elidedText(word, Qt::ElideRight, width())
                + piece.mid(piece.indexOf(word) + word.size());
    }
    fitted_->text = text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return *fitted_;
}

void CellLabel::paintEvent(QPaintEvent * /*event*/)
{
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    const qreal devicePixelRatio = devicePixelRatioF();
    if (caption_.isNull() || caption_.devicePixelRatio() != devicePixelRatio
        || caption_.deviceIndependentSize() != QSizeF(size())) {
        // Most labels are painted once, when the window opens; only those
        // painted again are worth the memory of a caption.
        if (!paintedBefore_) {
            paintedBefore_ = true;
            drawText(painter);
            return;
        }
        drawCaption(devicePixelRatio);
    }
    painter.drawImage(QPoint(0, 0), caption_);
}

void CellLabel::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
        caption_ = {};
        fitted_.reset();
        break;
    default: break;
    }
    QWidget::changeEvent(event);
}

void CellLabel::resizeEvent(QResizeEvent *event)
{
    fitted_.reset();
    QWidget::resizeEvent(event);
}

void CellLabel::drawCaption(qreal devicePixelRatio)
{
    caption_ = QImage(size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    caption_.setDevicePixelRatio(devicePixelRatio);
    caption_.fill(Qt::transparent);
    QPainter painter(&caption_);
    painter.setLayoutDirection(layoutDirection());
    drawText(painter);
}

void CellLabel::drawText(QPainter &painter) const
{
    const Fitted &shown = fitted();
    painter.setFont(shown.font);
    style()->drawItemText(&painter, rect(),
        Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic, palette(), isEnabled(),
        shown.text, QPalette::WindowText);
}
