#include "cell_texts.h"

std::string withoutMnemonics(std::string_view text)
{
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            plain += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            plain += '&';
            ++i;
        }
    }
    return plain;
}

CellTexts loadCellTexts(std::string_view executablePath, const std::optional<std::string> &errorTextsPath)
{
    const ErrorTextsResult loaded =
        errorTextsPath ? loadErrorTextsFrom(*errorTextsPath) : loadErrorTextsBeside(executablePath);
    CellTexts cells;
    if (const auto *failure = std::get_if<LoadFailure>(&loaded)) {
        // With the program's folder unknown, the report can name the file only.
        cells.failure = {errorTextsPath
                ? *errorTextsPath
                : errorTextsFilePath(executablePath).value_or(std::string(ERROR_TEXTS_FILE_NAME)),
            *failure};
        return cells;
    }
    cells.texts = std::get<std::vector<std::string>>(loaded);
    return cells;
}
