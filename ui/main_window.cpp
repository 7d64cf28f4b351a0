#include "main_window.h"

#include "accessibility.h"
#include "announcer.h"
#include "artwork.h"
#include "cell_label.h"
#include "cell_texts.h"
#include "design_fonts.h"
#include "error_shape.h"
#include "failure_report.h"
#include "mask_edit.h"
#include "picture_box.h"

#include <QAction>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

constexpr int CELL_COLUMNS = 4;
constexpr int CELL_STEP_X = 72;
constexpr int CELL_STEP_Y = 48;
constexpr QPoint FIRST_SHAPE(24, 36);
constexpr QSize SHAPE_SIZE(CELL_STEP_X + 1, CELL_STEP_Y + 1);
constexpr QPoint LABEL_INSET(5, 4);
constexpr QSize LABEL_SIZE(64, 41);
constexpr int PANEL_BACKGROUND = 14670037; // a BGR value: RGB (213, 216, 223)

QString cellObjectName(const char *prefix, int cellNumber)
{
    return QLatin1String(prefix) + QString::number(cellNumber);
}

QPoint shapePosition(int cellNumber)
{
    const int row = (cellNumber - 1) / CELL_COLUMNS;
    const int column = (cellNumber - 1) % CELL_COLUMNS;
    return FIRST_SHAPE + QPoint(CELL_STEP_X * column, CELL_STEP_Y * row);
}

QColor bgrColor(int bgr)
{
    return {bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff};
}

QLabel *makeLabel(
    QWidget *parent, const char *name, const QString &caption, const QRect &geometry, const QFont &font)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    label->setFont(DesignFonts::fittedToWidth(font, caption, geometry.width()));
    return label;
}

} // namespace

TForm1::TForm1(std::string executablePath, std::string errorTextsPath, QWidget *parent)
    : QWidget(parent),
      executablePath_(std::move(executablePath)),
      errorTextsPath_(std::move(errorTextsPath))
{
    Accessibility::install();
    createControls();
    FormCreate();
}

void TForm1::createControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Error Decoder QORT5"));
    move(808, 179);
    resize(368, 554);
    setFont(DesignFonts::text(11));
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, windowPalette.color(QPalette::Button));
    setPalette(windowPalette);

    Label2 = makeLabel(this, "Label2", QStringLiteral("Enter Error code that apears on QORT5 screen"),
        QRect(8, 8, 224, 14), font());

    Label1 =
        makeLabel(this, "Label1", QStringLiteral("Error Code:"), QRect(8, 32, 87, 21), DesignFonts::text(17));

    MaskEdit1 = new MaskEdit(this);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit1->setAccessibleName(QStringLiteral("Error code"));
    MaskEdit1->setGeometry(104, 32, 57, 21);
    MaskEdit1->setMaxLength(8);
    // Eight digits at a 6-pixel pitch, as in the design's font, with room
    // for the cursor at either end.
    MaskEdit1->setFont(DesignFonts::code(10));
    // The design's square, sunken edit box. Fusion's rounded, antialiased
    // frame also cost more than a third of a keystroke's repaint.
    if (QStyle *classic = QStyleFactory::create(QStringLiteral("Windows"))) {
        classic->setParent(MaskEdit1);
        MaskEdit1->setStyle(classic);
    }
    // Filling its background makes the field opaque, so a keystroke does not
    // repaint the window behind it.
    MaskEdit1->setBackgroundRole(QPalette::Window);
    MaskEdit1->setAutoFillBackground(true);
    // QLineEdit's own margins would leave too little room for eight digits.
    MaskEdit1->setTextMargins(-2, 0, -2, 0);

    Image1 = new PictureBox(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(237, 6, 109, 56);
    Image1->setPixmap(Artwork::logo());

    Panel13 = new QFrame(this);
    Panel13->setObjectName(QStringLiteral("Panel13"));
    Panel13->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel13->setLineWidth(1);
    Panel13->setGeometry(8, 64, 337, 447);
    Panel13->setAutoFillBackground(true);
    QPalette panelPalette = Panel13->palette();
    panelPalette.setColor(QPalette::Window, bgrColor(PANEL_BACKGROUND));

    // The cells' fills and the panel are fixed colours, so are the captions on
    // them: a dark colour scheme's light text would vanish on the white cells.
    panelPalette.setColor(QPalette::WindowText, Qt::black);
    Panel13->setPalette(panelPalette);

    // Positions count from the panel's top-left corner: its bevel is drawn
    // inside the same area. Siblings stack in creation order: rectangles, then
    // their labels on top, half a grid at a time.
    constexpr int HALF = ERROR_FLAG_COUNT / 2;
    for (const int first : {1, HALF + 1}) {
        for (int n = first; n < first + HALF; ++n) {
            auto *shape = new ErrorShape(Panel13);
            shape->setObjectName(cellObjectName("shpRealTimeError", n));
            shape->setGeometry(QRect(shapePosition(n), SHAPE_SIZE));
        }
        for (int n = first; n < first + HALF; ++n) {
            auto *label = new CellLabel(Panel13);
            label->setObjectName(cellObjectName("lblRealTimeError", n));
            label->setGeometry(QRect(shapePosition(n) + LABEL_INSET, LABEL_SIZE));
        }
    }

    QFont headingFont = DesignFonts::text(11);
    headingFont.setBold(true);
    lblErrorTable = makeLabel(
        Panel13, "lblErrorTable", QStringLiteral("Error table"), QRect(24, 16, 61, 14), headingFont);
    QPalette headingPalette = lblErrorTable->palette();
    headingPalette.setColor(QPalette::WindowText, Qt::red);
    lblErrorTable->setPalette(headingPalette);

    announcer_ = Announcer::create(this);

    copyReportAction_ = new QAction(QStringLiteral("Copy error report"), this);
    copyReportAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    addAction(copyReportAction_);
    connect(copyReportAction_, &QAction::triggered, this,
        [this] { FailureReport::guarded([this] { copyReport(); }); });
    for (QWidget *widget : {static_cast<QWidget *>(MaskEdit1), static_cast<QWidget *>(Panel13)}) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this,
            [this, widget](const QPoint &position) { showContextMenu(widget, position); });
    }

    MaskEdit1->setKeyPressHandler([this](QChar &key) { MaskEdit1KeyPress(MaskEdit1, key); });
    connect(MaskEdit1, &MaskEdit::shownTextChanged, this,
        [this] { FailureReport::guarded([this] { MaskEdit1Change(MaskEdit1); }); });
}

void TForm1::FormCreate()
{
    for (int n = 1; n <= ERROR_FLAG_COUNT; ++n)
        ErrorLabelArray[n] = Panel13->findChild<CellLabel *>(cellObjectName("lblRealTimeError", n));
    for (int n = 1; n <= ERROR_FLAG_COUNT; ++n)
        ErrorShapeArray[n] = Panel13->findChild<ErrorShape *>(cellObjectName("shpRealTimeError", n));

    CellTexts cells = loadCellTexts(executablePath_, errorTextsPath_);
    if (cells.failure) {
        const LoadingReport report = loadingReport(cells.failure->path, cells.failure->failure);
        FailureReport::showError(this, QString::fromStdString(report.heading + '\n' + report.failure));
    } else {
        errorTexts_ = std::move(cells.texts);
        for (std::size_t line = 0; line < errorTexts_.size(); ++line)
            ErrorLabelArray[int(line) + 1]->setText(QString::fromStdString(errorTexts_[line]));
    }

    for (int n = 1; n <= ERROR_FLAG_COUNT; ++n) {
        const auto line = std::size_t(n - 1);
        const QString caption = QString::fromStdString(
            line < errorTexts_.size() ? withoutMnemonics(errorTexts_[line]) : std::string());
        const QString bit =
            QStringLiteral("Bit %1, %2").arg(n - 1).arg(QString::fromStdString(maskText(1u << (n - 1))));
        ErrorShapeArray[n]->setAccessibleName(
            caption.isEmpty() ? QStringLiteral("Bit %1").arg(n - 1) : caption);
        ErrorShapeArray[n]->setAccessibleDescription(bit);
        // The whole text, which the label's box may clip; escaped, since a
        // tooltip would take a text with tags for rich text.
        ErrorShapeArray[n]->setToolTip(caption.isEmpty()
                ? bit
                : QStringLiteral("<p style=\"white-space:pre-wrap\">%1<br>%2</p>")
                      .arg(caption.toHtmlEscaped(), bit));
    }

    MaskEdit1->setText(QStringLiteral("00000000"));
    // The field already showed its blanks as "00000000": no change to tell.
    MaskEdit1Change(MaskEdit1);
    // Qt leaves the cursor past the end, where typing does nothing.
    MaskEdit1->setCursorPosition(0);
    MaskEdit1->setFocus();
    // Where-am-I reads the summary from the start; later changes are spoken.
    MaskEdit1->setAccessibleDescription(QString::fromStdString(formatSpokenSummary(report())));
    connect(MaskEdit1, &MaskEdit::shownTextChanged, this, &TForm1::scheduleSummary);
}

void TForm1::copyReport() const
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(formatPlainReport(report())));
}

void TForm1::showContextMenu(QWidget *widget, const QPoint &position)
{
    // The field keeps its own editing entries.
    QMenu *menu = widget == MaskEdit1 ? MaskEdit1->createStandardContextMenu() : new QMenu(widget);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!menu->isEmpty())
        menu->addSeparator();
    menu->addAction(copyReportAction_);
    menu->popup(widget->mapToGlobal(position));
}

// Spoken once the user pauses, so that typing eight digits does not give
// eight summaries; built only for someone who listens.
void TForm1::scheduleSummary()
{
    if (!Accessibility::isListening())
        return;
    if (!summaryTimer_) {
        constexpr int PAUSE_MS = 500;
        summaryTimer_ = new QTimer(this);
        summaryTimer_->setSingleShot(true);
        summaryTimer_->setInterval(PAUSE_MS);
        connect(summaryTimer_, &QTimer::timeout, this,
            [this] { FailureReport::guarded([this] { speakSummary(); }); });
    }
    summaryTimer_->start();
}

void TForm1::speakSummary()
{
    // An undecodable code has its own report, which speaks for itself.
    const std::string summary = formatSpokenSummary(report());
    if (summary.empty())
        return;
    const QString text = QString::fromStdString(summary);
    MaskEdit1->setAccessibleDescription(text);
    announcer_->announce(text);
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || !windowHandle() || placed_)
        return;
    placed_ = true;
    keepOnScreen();
    // The window manager's frame is known only once the window is on screen.
    windowHandle()->installEventFilter(this);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        keepOnScreen();
    }
    return QWidget::eventFilter(watched, event);
}

// The design's position, unless the window would not fit there: a small
// screen must still show the whole window, frame included.
void TForm1::keepOnScreen()
{
    const QScreen *shown = screen();
    if (!shown)
        return;
    const QRect available = shown->availableGeometry();
    const QRect frame = frameGeometry();
    const QPoint topLeft(
        std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width())),
        std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height())));
    if (topLeft != frame.topLeft())
        move(topLeft);
}

void TForm1::MaskEdit1Change(QObject * /*sender*/)
{
    report_ = makeErrorReport(MaskEdit1->shownText().toStdString(), errorTexts_);
    if (report_.failure) {
        FailureReport::reportUnhandled(QString::fromStdString(*report_.failure));
        return; // the grid keeps the last code it could show
    }
    for (int n = 1; n <= ERROR_FLAG_COUNT; ++n)
        ErrorShapeArray[n]->setOn((report_.value >> (n - 1) & 1U) != 0);
}

void TForm1::MaskEdit1KeyPress(QObject * /*sender*/, QChar &key)
{
    if (key.unicode() >= 0x80 || !isHexDigit(char(key.unicode())))
        key = u'0';
}
