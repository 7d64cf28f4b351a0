#pragma once

// A started window over a temporary folder, and what the user sees of it.

#include "error_shape.h"
#include "main_window.h"
#include "mask_edit.h"

#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class WindowFixture {
public:
    // errorTexts: the content of Qort5_Error.dat beside the executable, or no file.
    explicit WindowFixture(const std::optional<QByteArray> &errorTexts);
    // prepare puts whatever it likes at the error text file's path first.
    explicit WindowFixture(const std::function<bool(const QString &errorTextsPath)> &prepare);

    [[nodiscard]] bool started() const { return form_ != nullptr; }
    [[nodiscard]] TForm1 &form() const { return *form_; }
    [[nodiscard]] MaskEdit &field() const;
    [[nodiscard]] QString executablePath() const { return dir_.filePath(QStringLiteral("qort5-decoder")); }
    [[nodiscard]] QString errorTextsPath() const { return dir_.filePath(QStringLiteral("Qort5_Error.dat")); }
    [[nodiscard]] QString labelText(int cellNumber) const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<TForm1> form_;
};

// Where cell n's fill shows in the window: inside its outline, below its label.
QPoint cellFillPixel(int cellNumber);

// Cell numbers whose fill is pure red in the picture; a fill that is neither
// pure red nor pure white is reported as cell -n.
QList<int> redCells(const QImage &window);
QList<int> redCells(QWidget &window);
