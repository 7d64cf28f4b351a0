#pragma once

// A started window over a temporary folder, and what the user sees of it.

#include "code_field.h"
#include "decoder_window.h"
#include "error_cell.h"
#include "error_grid.h"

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
    // A file named fileName in the temporary folder, with contents, opened as
    // --texts opens it (a .csv or .tsv name makes it an error table).
    WindowFixture(const QString &fileName, const QByteArray &contents);

    [[nodiscard]] bool started() const { return window_ != nullptr; }
    [[nodiscard]] DecoderWindow &decoder() const { return *window_; }
    [[nodiscard]] CodeField &field() const { return window_->codeField(); }
    [[nodiscard]] ErrorGrid &grid() const { return window_->errorGrid(); }
    [[nodiscard]] QString executablePath() const { return dir_.filePath(QStringLiteral("qort5-decoder")); }
    [[nodiscard]] QString errorTextsPath() const
    {
        return dir_.filePath(namedFile_.value_or(QStringLiteral("Qort5_Error.dat")));
    }
    [[nodiscard]] QString captionText(int bit) const;

private:
    void start(const std::function<bool(const QString &errorTextsPath)> &prepare);

    QTemporaryDir dir_;
    std::optional<QString> namedFile_;
    std::unique_ptr<DecoderWindow> window_;
};

// Where bit's cell fill shows in the window: inside its outline, below its caption.
QPoint cellFillPixel(int bit);

// The bits whose cell fill is pure red in the picture; a cell whose fill is
// neither pure red nor pure white is reported as NEITHER_RED_NOR_WHITE + bit.
inline constexpr int NEITHER_RED_NOR_WHITE = 100;
QList<int> redBits(const QImage &window);
QList<int> redBits(QWidget &window);
