#include "cell_texts.h"

#include "error_table.h"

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
    CellTexts cells;
    const auto failed = [&](const LoadFailure &failure) {
        // With the program's folder unknown, the report can name the file only.
        cells.failure = {errorTextsPath
                ? *errorTextsPath
                : errorTextsFilePath(executablePath).value_or(std::string(ERROR_TEXTS_FILE_NAME)),
            failure};
        cells.definitions.assign(ERROR_FLAG_COUNT, std::nullopt);
        return cells;
    };
    if (errorTextsPath && isErrorTablePath(*errorTextsPath)) {
        auto table = loadErrorTableFrom(*errorTextsPath);
        if (const auto *failure = std::get_if<LoadFailure>(&table))
            return failed(*failure);
        cells.definitions = std::get<ErrorDefinitions>(std::move(table));
        for (const std::optional<ErrorDefinition> &definition : cells.definitions)
            cells.texts.push_back(definition ? definition->text : std::string());
        return cells;
    }
    const ErrorTextsResult loaded =
        errorTextsPath ? loadErrorTextsFrom(*errorTextsPath) : loadErrorTextsBeside(executablePath);
    if (const auto *failure = std::get_if<LoadFailure>(&loaded))
        return failed(*failure);
    cells.texts = std::get<std::vector<std::string>>(loaded);
    cells.definitions = definitionsFromLines(cells.texts);
    return cells;
}
