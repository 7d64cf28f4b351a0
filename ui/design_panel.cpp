#include "design_panel.h"

#include "artwork.h"
#include "code_field.h"
#include "design_fonts.h"
#include "error_grid.h"
#include "fitted_label.h"
#include "object_names.h"
#include "picture_box.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace {

constexpr Qt::Alignment TOP_LEFT = Qt::AlignLeft | Qt::AlignTop;
constexpr int NOTE_GAP = 4;
constexpr int NOTE_HEIGHT = 14;

// A part the design gives a fixed size: the layout takes that size without
// asking the widget for hints it would work out for nothing (a label lays
// its text out for them, a measurable part of start-up).
class FixedPart : public QWidgetItem {
public:
    explicit FixedPart(QWidget *part) : QWidgetItem(part) { setAlignment(TOP_LEFT); }
    [[nodiscard]] QSize sizeHint() const override { return widget()->minimumSize(); }
    [[nodiscard]] QSize minimumSize() const override { return sizeHint(); }
    [[nodiscard]] QSize maximumSize() const override { return sizeHint(); }
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return false; }
};

// A box of fixed parts, with no spacing of its own and anchored at the top
// left: given more room than its parts take, it spreads nothing.
QBoxLayout *fixedBox(QBoxLayout::Direction direction)
{
    auto *box = new QBoxLayout(direction);
    box->setSpacing(0);
    box->setContentsMargins(0, 0, 0, 0);
    box->setAlignment(TOP_LEFT);
    return box;
}

} // namespace

DesignPanel::DesignPanel(QWidget *parent) : QWidget(parent)
{
    QLabel *prompt =
        makeFittedLabel(this, tr("Enter Error code that apears on QORT5 screen"), QSize(224, 14), font());
    prompt->setObjectName(QLatin1String(ObjectNames::PROMPT));
    QLabel *codeCaption = makeFittedLabel(this, tr("Error Code:"), QSize(87, 21), DesignFonts::text(17));
    codeCaption->setObjectName(QLatin1String(ObjectNames::CODE_CAPTION));

    codeField_ = new CodeField(this);
    codeField_->setObjectName(QLatin1String(ObjectNames::CODE_FIELD));
    codeField_->setAccessibleName(tr("Error code"));
    codeField_->setFixedSize(57, 21);

    auto *logo = new PictureBox(this);
    logo->setObjectName(QLatin1String(ObjectNames::LOGO));
    logo->setFixedSize(109, 56);
    logo->setPixmap(Artwork::logo());

    errorGrid_ = new ErrorGrid(this);

    // The design's pixels: the logo's top is the panel's top, the grid's
    // left edge its left; the logo reaches a pixel past the grid, into the
    // design's margin of 8 beside it.
    QBoxLayout *codeRow = fixedBox(QBoxLayout::LeftToRight);
    codeRow->addItem(new FixedPart(codeCaption));
    codeRow->addSpacing(9);
    codeRow->addItem(new FixedPart(codeField_));
    QBoxLayout *entry = fixedBox(QBoxLayout::TopToBottom);
    entry->addSpacing(2);
    entry->addItem(new FixedPart(prompt));
    entry->addSpacing(10);
    entry->addLayout(codeRow);
    QBoxLayout *heading = fixedBox(QBoxLayout::LeftToRight);
    heading->addLayout(entry);
    heading->addSpacing(5);
    heading->addItem(new FixedPart(logo));

    layout_ = fixedBox(QBoxLayout::TopToBottom);
    layout_->setContentsMargins(8, 6, 7, 8);
    layout_->addLayout(heading);
    layout_->addSpacing(2);
    layout_->addItem(new FixedPart(errorGrid_));
    layout_->addSpacing(NOTE_GAP);
    // Kept free, so that the window is never made too small for the note.
    noteLine_ = new QSpacerItem(errorGrid_->width(), std::max(NOTE_HEIGHT, fontMetrics().height()),
        QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout_->addItem(noteLine_);
    setLayout(layout_);
}

void DesignPanel::showNote(const QString &text, int milliseconds)
{
    if (!note_) {
        // Where the design has nothing: hidden, the panel is the design's.
        note_ = new QLabel(this);
        note_->setObjectName(QLatin1String(ObjectNames::COPIED_NOTE));
        note_->setTextFormat(Qt::PlainText);
        note_->setFixedSize(noteLine_->sizeHint());
        // Its line stays kept while it is hidden.
        QSizePolicy policy = note_->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        note_->setSizePolicy(policy);
        const int at = layout_->indexOf(noteLine_);
        layout_->removeItem(noteLine_);
        delete noteLine_;
        noteLine_ = nullptr;
        layout_->insertItem(at, new FixedPart(note_));
        noteShown_ = new QTimer(this);
        noteShown_->setSingleShot(true);
        connect(noteShown_, &QTimer::timeout, note_, &QWidget::hide);
    }
    note_->setText(text);
    note_->show();
    noteShown_->start(milliseconds);
}
