#include "cell_texts.h"

#include "text_encoding.h"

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

CellTexts loadCellTexts(std::string_view executablePath, const std::string &errorTextsPath)
{
    const bool besideExecutable = errorTextsPath.empty();
    const ErrorTextsResult loaded =
        besideExecutable ? loadErrorTextsBeside(executablePath) : loadErrorTextsFrom(errorTextsPath);
    CellTexts cells;
    if (const auto *failure = std::get_if<LoadFailure>(&loaded)) {
        cells.failure = {besideExecutable ? errorTextsFilePath(executablePath) : errorTextsPath, *failure};
        return cells;
    }
    for (const std::string &line : std::get<std::vector<std::string>>(loaded))
        cells.texts.push_back(errorTextAsUtf8(line));
    return cells;
}
