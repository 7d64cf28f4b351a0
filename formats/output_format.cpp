/*
 * Holds the OutputFormat code that all formats share. report() builds a decoded code's line from
 * the format's ReportShape pieces, or hands an undecodable code to appendUndecodable; the default
 * appendTimedFailure leaves out untouched and adds "unit U: " (when there is a unit), the time, a
 * space and the reason to message.
 */
#include "output_format.h"

std::string OutputFormat::report(const ErrorReport &report) const
{
    std::string text;
    if (!report.decoded()) {
        // An absent failure is passed on as an empty reason.
        appendUndecodable(text, report.input, report.failure.value_or(std::string()));
        return text;
    }
    const ReportShape &shape = reportShape();
    text += shape.beforeCode;
    text += report.code;
    text += shape.afterCode;
    if (report.active.empty())
        text += shape.none;
    for (std::size_t i = 0; i < report.active.size(); ++i) {
        if (i > 0)
            text += shape.betweenErrors;
        text += shape.active(report.active[i]);
    }
    text += shape.end;
    text += shape.lineEnd;
    return text;
}

void OutputFormat::appendTimedFailure(std::string &, std::string &message, std::string_view unit,
    std::string_view time, std::string_view, std::string_view reason) const
{
    if (!unit.empty()) {
        // As a change's lines name it.
        message += "unit ";
        message += unit;
        message += ": ";
    }
    message += time;
    message += ' ';
    message += reason;
}
