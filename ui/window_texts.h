#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

struct ActiveError;
struct ErrorReport;
struct LoadFailure;
struct PastedCode;
struct TableFault;
enum class TableProblem;

// The window's words for what the core reports, in one place and through
// tr(). Their English is the design's where the design has words.
class WindowTexts {
    Q_DECLARE_TR_FUNCTIONS(WindowTexts)

public:
    WindowTexts() = delete;

    // Why a whole paste was not taken.
    [[nodiscard]] static QString pasteRefused(const PastedCode &pasted);
    // The decoder's failure for digits, the field's text with blanks as 0.
    [[nodiscard]] static QString invalidCode(std::string_view digits);
    // The same in English: a copied report shows it as the terminal prints it.
    [[nodiscard]] static std::string invalidCodeInReport(std::string_view digits);
    // Why an error table was refused.
    [[nodiscard]] static QString tableProblem(TableProblem problem);
    // The same with where: "line N (row R): ...", as the terminal says it.
    [[nodiscard]] static QString tableFault(const TableFault &fault);
    // A column of a table's header that is none of those read.
    [[nodiscard]] static QString unusedColumn(std::string_view column);
    // Loading the texts from path failed: a heading line, then the failure
    // and its kind.
    [[nodiscard]] static QString loadingReport(std::string_view path, const LoadFailure &failure);
    // What a table says of an error beyond its text, a line each
    // ("Severity: ...", "Cause: ...", "Remedy: ..."), only those it gives.
    [[nodiscard]] static QStringList definitionLines(const ActiveError &error);
    // In the text's place, for a bit that no line or row defines.
    [[nodiscard]] static QString noText();
    // "2 active: <text>; <text>" or "No active errors"; empty for an
    // undecodable code, whose own report already speaks.
    [[nodiscard]] static QString spokenSummary(const ErrorReport &report);
};
