#include "cell_texts.h"

#include "error_table.h"

#include <exception>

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
    const auto readTable = [&](const std::string &path) {
        auto table = loadErrorTableFrom(path);
        if (const auto *failure = std::get_if<LoadFailure>(&table))
            return failed(*failure);
        ErrorTable &read = std::get<ErrorTable>(table);
        cells.definitions = std::move(read.definitions);
        cells.unusedColumns = std::move(read.unusedColumns);
        for (const std::optional<ErrorDefinition> &definition : cells.definitions)
            cells.texts.push_back(definition ? definition->text : std::string());
        return cells;
    };
    if (errorTextsPath && isErrorTablePath(*errorTextsPath))
        return readTable(*errorTextsPath);
    const std::optional<std::string> path =
        errorTextsPath ? errorTextsPath : errorTextsFilePath(executablePath);
    if (!path)
        return failed(LoadFailure{LoadFailure::Kind::FolderUnknown, {}});
    // The whole capped file: its start tells the encoding of all of it.
    FileBytesResult read = readErrorFile(*path, MAX_ERROR_TEXTS_FILE_BYTES + LONGEST_CHARACTER_TAIL);
    if (const auto *failure = std::get_if<LoadFailure>(&read))
        return failed(*failure);
    const std::string &bytes = std::get<std::string>(read);
    // A table that a spreadsheet saved as tab-separated text, under the name
    // it gives: read line by line, every cell would name the wrong error.
    if (startsWithTabSeparatedHeader(bytes))
        return readTable(*path);
    try {
        cells.texts = errorTextLines(bytes);
    } catch (const std::exception &e) {
        return failed(LoadFailure{LoadFailure::Kind::Exception, e.what()});
    }
    cells.definitions = definitionsFromLines(cells.texts);
    return cells;
}
