#pragma once

#include "error_report.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class CodeField;
class ErrorTextsFile;
class ErrorGrid;
class PictureBox;
class QAction;
class QLabel;
class SpokenSummary;

// The decoder's one window, which only wires its parts together.
//
// A key press: CodeField turns a typed character that is no hexadecimal
// digit into "0", writes it over the position at the cursor and emits
// shownTextChanged; onCodeChanged() makes the ErrorReport of the shown text
// (decoding/error_report.h) once, and ErrorGrid::showCode() turns each cell
// red or white by its bit; SpokenSummary speaks the same report after a
// pause, and "Copy error report" puts it on the clipboard. A code that cannot
// be decoded (a pasted G) goes to FailureReport instead, and the grid keeps
// the last code it showed.
//
// The terminal mode takes another road, without this window: app/main.cpp
// hands the arguments to CommandLine, whose ReportWriter
// (decoding/report_writer.h) prints the same report for each code.
class DecoderWindow : public QWidget {
    Q_OBJECT

public:
    // The error texts are read from the folder of executablePath (bytes, as
    // the file system has them), or from errorTextsPath when it is given.
    explicit DecoderWindow(const std::string &executablePath,
        const std::optional<std::string> &errorTextsPath = std::nullopt, QWidget *parent = nullptr);

    // The window's title, which is also the application's display name.
    [[nodiscard]] static QString title() { return QStringLiteral("Error Decoder QORT5"); }

    [[nodiscard]] CodeField &codeField() const { return *codeField_; }
    [[nodiscard]] ErrorGrid &errorGrid() const { return *errorGrid_; }
    // The code shown and its active errors.
    [[nodiscard]] const ErrorReport &report() const { return report_; }
    // Puts the report on the clipboard as plain text.
    void copyReport() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createParts();
    void toggleBit(int bit);
    void loadTexts();
    void useTexts(const std::vector<std::string> &texts);
    // The title and the grid heading's tooltip name a file other than the default.
    void showTextsSource();
    void openTexts();
    void showContextMenu(QWidget *widget, const QPoint &position);
    void onCodeChanged();

    QLabel *prompt_ = nullptr;
    QLabel *codeCaption_ = nullptr;
    CodeField *codeField_ = nullptr;
    PictureBox *logo_ = nullptr;
    ErrorGrid *errorGrid_ = nullptr;
    QAction *copyReportAction_ = nullptr;
    QAction *openTextsAction_ = nullptr;
    ErrorTextsFile *textsFile_ = nullptr;
    SpokenSummary *spokenSummary_ = nullptr;
    std::vector<std::string> errorTexts_; // UTF-8, as the captions show them
    ErrorReport report_;
};
