#pragma once

#include "error_code_decoder.h"
#include "error_report.h"

#include <QWidget>

#include <array>
#include <string>
#include <vector>

class Announcer;
class CellLabel;
class ErrorShape;
class MaskEdit;
class PictureBox;
class QAction;
class QFrame;
class QLabel;
class QTimer;

// References to the 32 cells' parts, addressed by cell number 1 to 32.
// The window owns the widgets.
template <class Part> class CellArray {
public:
    [[nodiscard]] Part *&operator[](int cellNumber) { return parts_.at(std::size_t(cellNumber - 1)); }

private:
    std::array<Part *, ERROR_FLAG_COUNT> parts_{};
};

using TErrorShapeArray = CellArray<ErrorShape>;
using TErrorLabelArray = CellArray<CellLabel>;

// The decoder window: a code entry field and a grid of 32 cells, one per bit.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // The error texts are read from the folder of executablePath (bytes, as
    // the file system has them), or from errorTextsPath when it is given.
    explicit TForm1(std::string executablePath, std::string errorTextsPath = {}, QWidget *parent = nullptr);

    // The code shown and its active errors, as the grid, the clipboard and a
    // screen reader get them: decoded once per change of the field.
    [[nodiscard]] const ErrorReport &report() const { return report_; }
    // Puts the report on the clipboard as plain text.
    void copyReport() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void keepOnScreen();
    void showContextMenu(QWidget *widget, const QPoint &position);
    void scheduleSummary();
    void speakSummary();
    void FormCreate();
    void MaskEdit1Change(QObject *sender);
    void MaskEdit1KeyPress(QObject *sender, QChar &key);

    std::string executablePath_;
    std::string errorTextsPath_;
    std::vector<std::string> errorTexts_; // UTF-8, as the labels show them
    ErrorReport report_;
    bool placed_ = false;
    QAction *copyReportAction_ = nullptr;
    Announcer *announcer_ = nullptr;
    QTimer *summaryTimer_ = nullptr; // made once someone listens
    QLabel *Label2 = nullptr;
    QLabel *Label1 = nullptr;
    MaskEdit *MaskEdit1 = nullptr;
    PictureBox *Image1 = nullptr;
    QFrame *Panel13 = nullptr;
    QLabel *lblErrorTable = nullptr;
    TErrorShapeArray ErrorShapeArray;
    TErrorLabelArray ErrorLabelArray;
};
