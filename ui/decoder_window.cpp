#include "decoder_window.h"

#include "accessibility.h"
#include "cell_texts.h"
#include "code_field.h"
#include "design_fonts.h"
#include "design_panel.h"
#include "error_grid.h"
#include "error_texts_file.h"
#include "failure_report.h"
#include "follow_dialog.h"
#include "history_lanes.h"
#include "history_pane.h"
#include "history_record.h"
#include "live_following.h"
#include "object_names.h"
#include "spoken_summary.h"
#include "translations.h"
#include "window_placement.h"
#include "window_texts.h"

#include "error_code_decoder.h"
#include "output_format.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <array>
#include <filesystem>

DecoderWindow::DecoderWindow(
    const std::string &executablePath, const std::optional<std::string> &errorTextsPath, QWidget *parent)
    : QWidget(parent)
{
    Accessibility::install();
    Translations::install();
    createParts();
    textsFile_ = new ErrorTextsFile(executablePath, errorTextsPath, this);
    loadTexts();

    codeField_->setCode(QStringLiteral("00000000"));
    // The field already showed its blanks as "00000000", and the cells start
    // white: only the report is new.
    report_ = makeErrorReport(codeField_->shownText().toStdString(), definitions_);
    // Qt leaves the cursor past the end, where typing does nothing.
    codeField_->setCursorPosition(0);
    codeField_->setFocus();
    spokenSummary_->setInitial(report_);
    connect(codeField_, &CodeField::shownTextChanged, this,
        [this] { FailureReport::guarded([this] { onCodeChanged(); }); });
    connect(errorGrid_, &ErrorGrid::bitToggleRequested, this,
        [this](int bit) { FailureReport::guarded([this, bit] { toggleBit(bit); }); });
    connect(codeField_, &CodeField::pasteRefused, this,
        [](const QString &why) { FailureReport::reportRefused(why); });
    connect(textsFile_, &ErrorTextsFile::reloaded, this, &DecoderWindow::useTexts);
    connect(textsFile_, &ErrorTextsFile::failed, this,
        [this](const QString &report) { FailureReport::showError(this, report); });
    // Once the event loop runs: nothing of it stands before the first paint.
    QTimer::singleShot(0, textsFile_, &ErrorTextsFile::watch);
}

void DecoderWindow::createParts()
{
    setObjectName(QLatin1String(ObjectNames::WINDOW));
    setWindowTitle(title());
    move(808, 179);
    setFont(DesignFonts::text(11));
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, windowPalette.color(QPalette::Button));
    setPalette(windowPalette);

    designPanel_ = new DesignPanel(this);
    codeField_ = &designPanel_->codeField();
    errorGrid_ = &designPanel_->errorGrid();
    // The design's panel, and a pane beside or below it: never smaller than
    // what they show.
    composition_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    composition_->setContentsMargins(0, 0, 0, 0);
    composition_->setSpacing(0);
    composition_->addWidget(designPanel_);
    // Its least size is set now, before the window is made: once made,
    // each change goes to the window system.
    composition_->activate();
    resize(designPanel_->sizeHint());

    spokenSummary_ = new SpokenSummary(codeField_, this);

    copyReportAction_ = new QAction(tr("Copy error report"), this);
    copyReportAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    addAction(copyReportAction_);
    connect(copyReportAction_, &QAction::triggered, this, [this] {
        FailureReport::guarded([this] {
            copyReport();
            confirmCopy();
        });
    });
    openTextsAction_ = new QAction(tr("Open error texts..."), this);
    openTextsAction_->setShortcut(QKeySequence::Open);
    addAction(openTextsAction_);
    connect(openTextsAction_, &QAction::triggered, this,
        [this] { FailureReport::guarded([this] { openTexts(); }); });
    followAction_ = new QAction(tr("Follow device..."), this);
    followAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    addAction(followAction_);
    connect(followAction_, &QAction::triggered, this,
        [this] { FailureReport::guarded([this] { followOrResume(); }); });
    historyAction_ = new QAction(tr("History"), this);
    historyAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    historyAction_->setCheckable(true);
    addAction(historyAction_);
    connect(historyAction_, &QAction::toggled, this,
        [this](bool shown) { FailureReport::guarded([this, shown] { showHistory(shown); }); });
    openLogAction_ = new QAction(tr("Open log..."), this);
    openLogAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    addAction(openLogAction_);
    connect(openLogAction_, &QAction::triggered, this,
        [this] { FailureReport::guarded([this] { askForLog(); }); });
    // A file dropped on the window is opened the same way.
    setAcceptDrops(true);

    for (QWidget *widget : {static_cast<QWidget *>(codeField_), static_cast<QWidget *>(errorGrid_)}) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this,
            [this, widget](const QPoint &position) { showContextMenu(widget, position); });
    }

    new WindowPlacement(this);
}

void DecoderWindow::loadTexts()
{
    CellTexts cells = textsFile_->load();
    if (cells.failure) {
        FailureReport::showError(
            this, WindowTexts::loadingReport(cells.failure->path, cells.failure->failure));
    }
    definitions_ = std::move(cells.definitions);
    errorGrid_->setDefinitions(definitions_);
    showTextsSource();
}

void DecoderWindow::useTexts(const ErrorDefinitions &definitions)
{
    definitions_ = definitions;
    if (historyPane_)
        historyPane_->setDefinitions(definitions_);
    errorGrid_->setDefinitions(definitions_);
    showTextsSource();
    // The code and its colours stay; what is said of them follows the texts.
    report_ = makeErrorReport(codeField_->shownText().toStdString(), definitions_);
    spokenSummary_->setInitial(report_);
}

namespace {

// A path named relative to the working folder, as the whole path from the root.
QString fullPath(const std::string &path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return QFile::decodeName(QByteArray::fromStdString(path));
    std::filesystem::path full;
    for (const std::filesystem::path &part : absolute) {
        if (!part.empty() && part != ".")
            full /= part;
    }
    return QFile::decodeName(QByteArray::fromStdString(full.native()));
}

} // namespace

void DecoderWindow::showTextsSource()
{
    // Where the file is named, so is each column of it that is not read:
    // a typo in a heading is never dropped without a word.
    QStringList unused;
    for (const std::string &column : textsFile_->unusedColumns())
        unused << WindowTexts::unusedColumn(column);
    errorGrid_->setHeadingToolTip(
        (textsFile_->isBesideProgram() ? unused : QStringList{fullPath(textsFile_->path())} + unused)
            .join(QLatin1Char('\n')));
    updateTitle();
}

void DecoderWindow::updateTitle()
{
    QString fullTitle = title();
    if (!textsFile_->isBesideProgram()) {
        const QString path = QFile::decodeName(QByteArray::fromStdString(textsFile_->path()));
        fullTitle = tr("%1 - %2", "window title: the program, then the texts file")
                        .arg(fullTitle, QFileInfo(path).fileName());
    }
    if (following_ && following_->isFollowing())
        fullTitle = tr("%1 - following %2", "window title: the program, then the device followed")
                        .arg(fullTitle, following_->stateText());
    else if (!logShown_.isEmpty())
        fullTitle = tr("%1 - history of %2", "window title: the program, then the log opened")
                        .arg(fullTitle, logShown_);
    // Qt appends the application's display name to a title that does not
    // end with it; the name of the application is that of its window.
    if (!QGuiApplication::applicationDisplayName().isEmpty())
        QGuiApplication::setApplicationDisplayName(fullTitle);
    setWindowTitle(fullTitle);
}

LiveFollowing &DecoderWindow::liveFollowing()
{
    if (following_)
        return *following_;
    following_ = new LiveFollowing(this, [this](int bit) {
        const ActiveError error = activeError(bit, definitions_);
        return error.text ? QString::fromStdString(*error.text) : WindowTexts::noText();
    });
    connect(following_, &LiveFollowing::stateChanged, this, &DecoderWindow::updateTitle);
    connect(following_, &LiveFollowing::showCode, this, [this](quint32 code) {
        // Its raised and cleared errors are said as they come; a summary
        // after them would say it twice, late, and out of turn.
        liveCode_ = true;
        codeField_->setCode(QString::asprintf("%08X", unsigned(code)));
        liveCode_ = false;
    });
    // Only the user's edits pause: the live code is set, not edited.
    connect(codeField_, &QLineEdit::textEdited, following_, &LiveFollowing::pause);
    connect(following_, &LiveFollowing::codeSeen, this, [this](quint32 code, qint64 seen) {
        const auto offset = std::chrono::minutes(QDateTime::fromMSecsSinceEpoch(seen).offsetFromUtc() / 60);
        history().record().feed(
            LogTime::fromSystemClock(
                std::chrono::system_clock::time_point(std::chrono::milliseconds(seen)), offset),
            code);
        historyPane_->refreshSoon();
    });
    connect(
        following_, &LiveFollowing::healthChanged, this, [this](DeviceFollower::Health health, qint64 seen) {
            if (health == DeviceFollower::Health::Lost || health == DeviceFollower::Health::Stale)
                history().record().gapFrom(health == DeviceFollower::Health::Lost ? HistoryRecord::Gap::Lost
                                                                                  : HistoryRecord::Gap::Stale,
                    seen);
            else
                history().record().gapEnds(seen);
            historyPane_->refresh();
        });
    return *following_;
}

HistoryPane &DecoderWindow::history()
{
    if (historyPane_)
        return *historyPane_;
    historyPane_ = new HistoryPane(this);
    historyPane_->setDefinitions(definitions_);
    historyPane_->hide();
    // The panel keeps the design's size; the pane takes the rest, down to
    // its own least size.
    historyPane_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    composition_->addWidget(historyPane_, 1);
    connect(historyPane_, &HistoryPane::cursorCode, this, &DecoderWindow::showMoment);
    return *historyPane_;
}

namespace {

// What a window frame takes beyond the window, about.
constexpr QSize FRAME_ALLOWANCE(16, 40);
// The pane's least room beside or below the design's panel, and its most.
constexpr QSize PANE_LEAST(320, 240);
constexpr QSize PANE_MOST(640, 640);
// Beside the panel, the window is as tall as the screen allows up to this,
// for the lanes and the episodes' list.
constexpr int TALLEST_BESIDE = 720;

} // namespace

void DecoderWindow::showHistory(bool shown)
{
    if (historyAction_->isChecked() != shown) {
        historyAction_->setChecked(shown); // comes back here
        return;
    }
    if (!shown && !historyPane_)
        return;
    const QSize design = designPanel_->sizeHint();
    if (shown) {
        // Beside the design's panel where the screen leaves room for it (an
        // 800x600 screen does), else below it; as large as the screen
        // leaves room for, within bounds.
        const QSize available =
            screen() ? screen()->availableGeometry().size() : design + PANE_MOST + FRAME_ALLOWANCE;
        const QSize room = available - design - FRAME_ALLOWANCE;
        const bool beside = room.width() >= PANE_LEAST.width();
        composition_->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        history().show();
        composition_->activate();
        if (beside)
            resize(design.width() + std::min(room.width(), PANE_MOST.width()),
                std::max(height(),
                    design.height() + std::clamp(room.height(), 0, TALLEST_BESIDE - design.height())));
        else
            resize(std::max(width(), design.width() + std::max(0, room.width())),
                design.height() + std::clamp(room.height(), PANE_LEAST.height(), PANE_MOST.height()));
        historyPane_->lanes().setFocus();
    } else {
        historyPane_->hide();
        // The smaller least size first: resize() keeps to the one in force.
        composition_->activate();
        resize(design);
        codeField_->setFocus();
    }
}

void DecoderWindow::keepTimeGoing()
{
    // The lanes' time goes on while the source says nothing, lost or quiet:
    // its gap is seen as it grows, not only once it is back.
    if (!liveClock_) {
        liveClock_ = new QTimer(this);
        liveClock_->setInterval(1000);
        connect(liveClock_, &QTimer::timeout, this, [this] {
            if (!following_ || !following_->isFollowing() || !historyPane_) {
                liveClock_->stop();
                return;
            }
            history().record().reach(QDateTime::currentMSecsSinceEpoch());
            historyPane_->lanes().recordChanged();
        });
    }
    liveClock_->start();
}

void DecoderWindow::showNoCode()
{
    // Nothing of the new source is known yet: no code of another stays in
    // sight as if it were its.
    browsing_ = false;
    codeField_->setReadOnly(false);
    liveCode_ = true;
    codeField_->setCode(QStringLiteral("00000000"));
    liveCode_ = false;
}

QString DecoderWindow::openLog(const QString &path)
{
    if (following_ && following_->isFollowing()) {
        following_->stop();
        showNoCode();
    }
    history().restart();
    const QString why = readHistoryLog(path, historyPane_->record(), logRules_);
    // Following stopped for it: the title says what is shown instead.
    logShown_ = QFileInfo(path).fileName();
    updateTitle();
    historyPane_->refresh();
    historyPane_->lanes().showAll();
    showHistory(true);
    return why;
}

void DecoderWindow::askForLog()
{
    const QString chosen = QFileDialog::getOpenFileName(
        this, tr("Open log"), QString(), tr("Logs (*.log *.txt);;All files (*)"));
    if (chosen.isEmpty())
        return;
    const QString why = openLog(chosen);
    if (!why.isEmpty())
        FailureReport::showError(this, why);
}

void DecoderWindow::showMoment(quint32 code)
{
    browsing_ = true;
    if (following_)
        following_->pause();
    codeField_->setReadOnly(true);
    codeField_->setCode(QString::asprintf("%08X", unsigned(code)));
}

void DecoderWindow::resume()
{
    if (browsing_) {
        browsing_ = false;
        codeField_->setReadOnly(false);
    }
    if (following_) {
        following_->resume();
        if (historyPane_ && following_->isFollowing())
            historyPane_->backToLive();
    }
}

QString DecoderWindow::setLogRules(
    const std::optional<std::string> &codePattern, const std::optional<std::string> &timePattern)
{
    return logRules_.set(codePattern, timePattern);
}

QString DecoderWindow::follow(const QString &source, const SourceSettings &settings)
{
    const QString why = liveFollowing().follow(source, settings, logRules_.codePatternText());
    if (why.isEmpty()) {
        logShown_.clear();
        showNoCode();
        keepTimeGoing();
        history().restart();
        showHistory(true);
        // Typing pauses following: the field keeps the focus.
        codeField_->setFocus();
    }
    return why;
}

void DecoderWindow::followOrResume()
{
    if (browsing_ || (following_ && following_->isPaused())) {
        resume();
        return;
    }
    askForDevice();
}

void DecoderWindow::askForDevice()
{
    FollowDialog dialog(this);
    if (following_ && following_->isFollowing())
        dialog.setCurrent(following_->source(), following_->settings(), following_->followsSerialPort());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString why = follow(dialog.source(), dialog.settings());
    if (!why.isEmpty())
        FailureReport::showError(this, why);
}

void DecoderWindow::openTexts()
{
    // Through URLs, which keep a file name's bytes where a QString would not.
    const std::string current = textsFile_->path();
    const QUrl folder = urlOfPath(current).adjusted(QUrl::RemoveFilename);
    const QUrl chosen = QFileDialog::getOpenFileUrl(
        this, tr("Open error texts"), folder, tr("Error texts (*.dat *.csv *.tsv);;All files (*)"));
    const std::string path = localPathBytes(chosen);
    if (!path.empty())
        textsFile_->openFile(path);
}

namespace {

// The one local file a drag carries, if that is all it carries.
QUrl droppedFile(const QMimeData *data)
{
    const QList<QUrl> urls = data->urls();
    return urls.size() == 1 && urls.front().isLocalFile() ? urls.front() : QUrl();
}

} // namespace

void DecoderWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!localPathBytes(droppedFile(event->mimeData())).empty())
        event->acceptProposedAction();
}

void DecoderWindow::dropEvent(QDropEvent *event)
{
    const std::string file = localPathBytes(droppedFile(event->mimeData()));
    if (file.empty())
        return;
    event->acceptProposedAction();
    FailureReport::guarded([this, &file] { textsFile_->openFile(file); });
}

void DecoderWindow::onCodeChanged()
{
    report_ = makeErrorReport(codeField_->shownText().toStdString(), definitions_);
    if (!report_.decoded()) {
        FailureReport::reportUnhandled(WindowTexts::invalidCode(withBlanksAsZeros(report_.input)));
        return; // the grid keeps the last code it could show
    }
    errorGrid_->showCode(report_.value);
    if (liveCode_)
        spokenSummary_->setInitial(report_);
    else
        spokenSummary_->codeChanged(report_);
}

void DecoderWindow::toggleBit(int bit)
{
    // Through the field, as typing goes: the field's change does the rest,
    // and Ctrl+Z takes it back.
    if (!report_.decoded()) {
        // From the code the grid shows, not from a text with a G in it.
        const std::array<char, CODE_DIGITS> toggled =
            withBitToggled(upperCaseDigits(errorGrid_->shownCode()), bit);
        codeField_->replaceCode(QString::fromLatin1(toggled.data(), qsizetype(toggled.size())));
        return;
    }
    const QString shown = codeField_->shownText();
    std::array<char, CODE_DIGITS> digits{};
    for (std::size_t k = 0; k < digits.size(); ++k)
        digits[k] = char(shown.at(qsizetype(k)).unicode());
    const std::size_t position = digitPosition(bit);
    codeField_->setDigit(int(position), QLatin1Char(withBitToggled(digits, bit)[position]));
}

void DecoderWindow::keyPressEvent(QKeyEvent *event)
{
    // A digit typed while a cell has the focus goes where digits go.
    const QString text = event->text();
    if (text.size() == 1 && text.front().unicode() < 0x80 && isHexDigit(char(text.front().unicode()))
        && errorGrid_->isAncestorOf(focusWidget())) {
        // Typed first: the field is read out, with its new summary, as the
        // focus arrives.
        codeField_->typeKey(event);
        codeField_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Shift+F10 opens the focused part's menu, where Qt opens it for the Menu key.
    QWidget *focused = focusWidget();
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier && focused) {
        const QPoint at = focused->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, at, focused->mapToGlobal(at));
        QCoreApplication::sendEvent(focused, &menuEvent);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool DecoderWindow::focusNextPrevChild(bool next)
{
    const bool moved = QWidget::focusNextPrevChild(next);
    // Qt has announced the focus by now; the field's caret may move.
    if (moved && QApplication::focusWidget() == codeField_)
        codeField_->placeCaretAfterTab();
    return moved;
}

void DecoderWindow::copyReport() const
{
    ErrorReport report = report_;
    if (!report.decoded())
        report.failure = WindowTexts::invalidCodeInReport(withBlanksAsZeros(report.input));
    QGuiApplication::clipboard()->setText(QString::fromStdString(plainOutput().report(report)));
}

void DecoderWindow::confirmCopy()
{
    const QString copied = tr("Error report copied");
    spokenSummary_->announce(copied);
    designPanel_->showNote(copied, COPIED_NOTE_MILLISECONDS);
}

void DecoderWindow::showContextMenu(QWidget *widget, const QPoint &position)
{
    // The field keeps its own editing entries.
    QMenu *menu = widget == codeField_ ? codeField_->createContextMenu() : new QMenu(widget);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!menu->isEmpty())
        menu->addSeparator();
    menu->addAction(copyReportAction_);
    menu->addAction(openTextsAction_);
    const bool resumable = browsing_ || (following_ && following_->isPaused());
    // Ctrl+L resumes while there is something to resume: shown there alone.
    if (resumable)
        menu->addAction(followAction_->text(), this, &DecoderWindow::askForDevice);
    else
        menu->addAction(followAction_);
    menu->addAction(historyAction_);
    menu->addAction(openLogAction_);
    if (resumable)
        // Ctrl+L is Follow device's own shortcut: shown here, taken there.
        menu->addAction(
            tr("Resume") + QLatin1Char('\t') + followAction_->shortcut().toString(QKeySequence::NativeText),
            this, &DecoderWindow::resume);
    if (following_ && following_->isFollowing())
        menu->addAction(tr("Stop following"), following_, &LiveFollowing::stop);
    menu->popup(widget->mapToGlobal(position));
}
